#include "LocalizaCliente.h"

#include "Documentos.h"
#include "Mensagens.h"
#include "ParadaSilenciosa.h"
#include "StoredProc.h"
#include "Tdm.h"
#include "Transaction.h"

#include <QDateTime>

QString ProcuraCliente::comandoDeProcura()
{
    // The parameter is cast so that Firebird does not narrow it to the width of cd_pessoa:
    // a long name typed by the operator must search, not fail with a truncation error.
    return QStringLiteral(" select pe.id_pessoa, pe.cd_pessoa, pe.no_cnpj_cpf, pe.nm_pessoa, "
                          "pe.nm_pesquisa from cad_pessoa pe where ((lower(pe.cd_pessoa) = "
                          "cast(:texto as varchar(200))) or (lower(pe.no_cnpj_cpf) like '%' || "
                          "cast(:texto as varchar(200))) or (lower(pe.nm_pessoa) like '%' || "
                          "cast(:texto as varchar(200)) || '%') or (lower(pe.nm_pesquisa) like "
                          "'%' || cast(:texto as varchar(200)) || '%'))");
}

int ProcuraCliente::LocalizaCliente(const QString& texto, bool cria)
{
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql(comandoDeProcura());
    q.paramByName("texto").setAsString(texto);
    q.open();
    if (q.recordCount() == 1)
        return q.fieldByName("id_pessoa").asInteger();
    if (q.recordCount() > 1)
        return escolhe ? escolhe(comandoDeProcura(), texto) : 0;
    if (!cria)
        return 0;

    const QString documento = texto.trimmed();
    const bool valido = documento.size() < 14 ? ValidaCPF(documento) : ValidaCNPJ(documento);
    if (!valido) {
        mensagens.simples(QStringLiteral("Cliente não encontrado ou CPF / CNPJ inválido"));
        throw ParadaSilenciosa();
    }
    fb::StoredProc sp(dm.banco(), dm.transacao());
    sp.setStoredProcName("SP_GEN_CAD_PESSOA_CD_PESSOA");
    fb::Query existe(dm.banco(), dm.transacao());
    existe.setSql("select count(*) as qtde from cad_pessoa where cd_pessoa = :codigo");
    QString codigo;
    do {
        sp.execProc();
        codigo = sp.output("ID").toString();
        existe.close();
        existe.paramByName("codigo").setAsString(codigo);
        existe.open();
    } while (existe.fieldByName("qtde").asInteger() != 0);
    const int id = proximoId ? proximoId() : dm.AdicionaID("cad_pessoa", "id_pessoa");

    fb::Query insere(dm.banco(), dm.transacao());
    insere.setSql(
        " insert into cad_pessoa (id_pessoa, cd_pessoa, dt_cadastro, nm_pessoa, nm_pesquisa, "
        "no_cnpj_cpf, tp_pessoa, CT_CLIENTE, ct_empresa, ct_fabrica, ct_fornecedor, "
        "ct_funcionario, ct_outros, ct_outros_2, ct_outros_3, ct_outros_4, ct_outros_5, "
        "ct_outros_6, ct_outros_7, ct_outros_8, ct_outros_9, ct_represent, ct_transport, "
        "st_selecionado, st_ativo_inativo, ct_categoria, ct_contribuinte_icms) values "
        "(:id_pessoa, :cd_pessoa,:dt_cadastro,:nm_pessoa,:nm_pesquisa, :no_cnpj_cpf, "
        ":tp_pessoa, :CT_CLIENTE,  :ct_empresa, :ct_fabrica, :ct_fornecedor, :ct_funcionario, "
        ":ct_outros, :ct_outros_2, :ct_outros_3, :ct_outros_4, :ct_outros_5, :ct_outros_6, "
        ":ct_outros_7, :ct_outros_8, :ct_outros_9, :ct_represent, :ct_transport, "
        ":st_selecionado, :st_ativo_inativo, :ct_categoria, :ct_contribuinte_icms)");
    for (const QString& p : insere.paramNames())
        if (p.startsWith(QLatin1String("CT_")) || p == u"ST_SELECIONADO")
            insere.paramByName(p).setAsString("N");
    insere.paramByName("id_pessoa").setAsInteger(id);
    insere.paramByName("cd_pessoa").setAsString(codigo);
    insere.paramByName("dt_cadastro").setAsDate(hoje);
    insere.paramByName("nm_pessoa").setAsString(QStringLiteral("CLIENTE CPF/CNPJ ") + texto);
    insere.paramByName("nm_pesquisa").setAsString(QStringLiteral("CLIENTE CPF/CNPJ ") + texto);
    insere.paramByName("no_cnpj_cpf").setAsString(texto);
    insere.paramByName("tp_pessoa").setAsString(texto.size() == 11 ? "F" : "J");
    insere.paramByName("CT_CLIENTE").setAsString("S");
    insere.paramByName("st_ativo_inativo").setAsString("S");
    insere.paramByName("ct_categoria").setAsString("C");
    insere.execSQL();
    dm.transacao().commitRetaining();
    return id;
}

namespace
{

QString campo(Tdm& dm, const char* coluna, int id)
{
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql(QStringLiteral("select %1 from cad_pessoa where id_pessoa = :id")
                 .arg(QString::fromLatin1(coluna)));
    q.paramByName("id").setAsInteger(id);
    q.open();
    return q.field(0).asString();
}

} // namespace

QString ProcuraCliente::NomeCliente(int id)
{
    return campo(dm, "nm_pessoa", id);
}

QString ProcuraCliente::CodigoCliente(int id)
{
    return campo(dm, "cd_pessoa", id);
}

QString ProcuraCliente::DocumentoCliente(int id)
{
    return campo(dm, "no_cnpj_cpf", id);
}

ClienteDoFechamento ProcuraCliente::LeCliente(int id)
{
    ClienteDoFechamento c;
    c.id = id;
    if (id == 0)
        return c;
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql(QStringLiteral("select cd_pessoa, nm_pessoa, no_cnpj_cpf, vl_saldo, id_vendedor from "
                            "cad_pessoa where id_pessoa = :id"));
    q.paramByName("id").setAsInteger(id);
    q.open();
    if (q.isEmpty())
        return c;
    c.codigo = q.fieldByName("cd_pessoa").asString();
    c.nome = q.fieldByName("nm_pessoa").asString();
    c.documento = q.fieldByName("no_cnpj_cpf").asString();
    c.saldo = q.fieldByName("vl_saldo").asCurrency();
    c.vendedor = q.fieldByName("id_vendedor").asInteger();
    return c;
}

int ProcuraCliente::ContaDocumentoCliente(const QString& documento)
{
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql("select count(*)  from cad_pessoa where no_cnpj_cpf = :documento");
    q.paramByName("documento").setAsString(documento);
    q.open();
    return q.field(0).asInteger();
}
