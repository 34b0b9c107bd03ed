#include "CadastroDeCliente.h"

#include "ArquivoDeLog.h"
#include "Documentos.h"
#include "Error.h"
#include "Mensagens.h"
#include "ParadaSilenciosa.h"
#include "Query.h"
#include "Relogio.h"
#include "Tdm.h"
#include "Transaction.h"
#include "UnidadeDeTrabalho.h"

#include <functional>

namespace
{

// O banco da retaguarda guarda a data vazia como o dia zero do calendário dela.
const QDate DataVazia(1899, 12, 30);

enum TipoContato {
    Cliente = 1,
    FoneResidencial = 2,
    Emprego = 3,
    Conjuge = 4,
    Pessoal = 5,
    Comercial = 6
};

fb::Value texto(const QString& s)
{
    return s.trimmed().isEmpty() ? fb::Value() : fb::Value(s);
}

fb::Value data(const QDate& d)
{
    return d.isValid() ? fb::Value(d) : fb::Value(DataVazia);
}

fb::Value anos(const QString& s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? fb::Value(n) : fb::Value();
}

QDate dataLida(const fb::Field& f)
{
    const QDate d = f.asDate();
    return d == DataVazia ? QDate() : d;
}

QString anosLidos(const fb::Field& f)
{
    return f.isNull() ? QString() : QString::number(f.asInteger());
}

// Vai para a primeira linha (na ordem da consulta) em que a condição vale.
bool vaiPara(fb::Query& q, const std::function<bool()>& condicao)
{
    for (q.first(); !q.eof(); q.next())
        if (condicao())
            return true;
    return false;
}

bool sim(fb::Query& q, const char* coluna)
{
    return q.fieldByName(QString::fromLatin1(coluna)).asString() == u"S";
}

// Os três tipos de endereço, como a ficha os separa.
bool ehResidencial(fb::Query& q)
{
    return sim(q, "ST_RESIDENCIAL");
}
bool ehComercial(fb::Query& q)
{
    return sim(q, "ST_COMERCIAL") && !sim(q, "ST_CONJUGE");
}
bool ehComercialConjuge(fb::Query& q)
{
    return sim(q, "ST_COMERCIAL") && sim(q, "ST_CONJUGE");
}

void abre(fb::Query& q, const QString& comando, int idPessoa)
{
    q.cancelUpdates();
    q.close();
    q.setSql(comando);
    q.paramByName("id").setAsInteger(idPessoa);
    q.open();
}

void leEndereco(fb::Query& q, EnderecoDaFicha& e)
{
    e.cep = q.fieldByName("NO_CEP").asString().trimmed();
    const int cidade = q.fieldByName("ID_CIDADE").asInteger();
    e.cidade = cidade > 0 ? cidade : -1;
    e.logradouro = q.fieldByName("NM_LOGRADOURO").asString();
    e.numero = q.fieldByName("DS_NUMERO").asString();
    e.complemento = q.fieldByName("DS_COMPLEMENTO").asString();
    e.bairro = q.fieldByName("NM_BAIRRO").asString();
}

void escreveEndereco(fb::Query& q, int idPessoa, const EnderecoDaFicha& e)
{
    q.fieldByName("ID_PESSOA").setAsInteger(idPessoa);
    q.fieldByName("NO_CEP").setValue(texto(e.cep));
    if (e.cidade > -1)
        q.fieldByName("ID_CIDADE").setAsInteger(e.cidade);
    q.fieldByName("NM_LOGRADOURO").setValue(texto(e.logradouro));
    q.fieldByName("DS_NUMERO").setValue(texto(e.numero));
    q.fieldByName("DS_COMPLEMENTO").setValue(texto(e.complemento));
    q.fieldByName("NM_BAIRRO").setValue(texto(e.bairro));
}

const QString ContatosDaPessoa = QStringLiteral(
    "select * from cad_contato_pessoa where id_pessoa = :id order by id_contato_pessoa");
const QString EnderecosDaPessoa =
    QStringLiteral("select * from cad_end_pessoa where id_pessoa = :id order by id_end_pessoa");

} // namespace

CadastroDeCliente::CadastroDeCliente(Tdm& dm, Mensagens& mensagens, const Relogio& relogio)
    : m_dm(dm), m_mensagens(mensagens), m_relogio(relogio)
{
}

FichaDoCliente CadastroDeCliente::nova() const
{
    FichaDoCliente f;
    f.cadastro = m_relogio.hoje();
    return f;
}

// ---------------------------------------------------------------- carregar

FichaDoCliente CadastroDeCliente::carrega(int idPessoa)
{
    FichaDoCliente f;
    fb::Query& pessoa = m_dm.IBQ_Cliente_inserir;
    abre(pessoa, QStringLiteral("select * from cad_pessoa where id_pessoa = :id"), idPessoa);
    if (pessoa.isEmpty())
        return nova();
    f.documento = pessoa.fieldByName("NO_CNPJ_CPF").asString();
    f.nome = pessoa.fieldByName("NM_PESSOA").asString();
    f.codigo = pessoa.fieldByName("CD_PESSOA").asString();
    f.rg = pessoa.fieldByName("NO_IE_RG").asString();
    f.cadastro = dataLida(pessoa.fieldByName("DT_CADASTRO"));
    f.naturalidade = pessoa.fieldByName("DS_NATURALIDADE").asString();
    f.pai = pessoa.fieldByName("NM_PAI").asString();
    f.mae = pessoa.fieldByName("NM_MAE").asString();
    if (pessoa.fieldByName("ID_ESTADO_CIVIL").asInteger() > 0)
        f.estadoCivil = pessoa.fieldByName("ID_ESTADO_CIVIL").asInteger();

    fb::Query& contatos = m_dm.IBQ_contato_Cliente_inserir;
    abre(contatos, ContatosDaPessoa, idPessoa);
    const auto doTipo = [&](int tipo) {
        return vaiPara(contatos,
                       [&] { return contatos.fieldByName("ID_TP_CONTATO").asInteger() == tipo; });
    };
    const auto campo = [&](const char* coluna) {
        return contatos.fieldByName(QString::fromLatin1(coluna));
    };
    if (doTipo(Cliente)) {
        f.sexo = campo("CD_SEXO").asString() == u"F" ? u'F' : u'M';
        f.nascimento = dataLida(campo("DT_NASCIMENTO"));
        f.celular = campo("NO_FONE").asString();
        f.email = campo("NM_E_MAIL").asString();
    }
    if (doTipo(Emprego)) {
        f.empresa = campo("NM_EMPRESA").asString();
        f.departamento = campo("DS_DEPARTAMENTO").asString();
        f.cargo = campo("DS_CARGO").asString();
        f.salario = campo("VL_RENDIMENTO").asCurrency();
        f.anosNaEmpresa = anosLidos(campo("QT_TEMPO_EMPRESA"));
        f.foneComercial = campo("NO_FONE").asString();
    }
    if (doTipo(Conjuge)) {
        f.conjuge = campo("NM_CONTATO").asString();
        const QString sexo = campo("CD_SEXO").asString();
        if (sexo == u"M" || sexo == u"F")
            f.sexoConjuge = sexo.at(0);
        f.nascimentoConjuge = dataLida(campo("DT_NASCIMENTO"));
        f.empresaConjuge = campo("NM_EMPRESA").asString();
        f.cargoConjuge = campo("DS_CARGO").asString();
        f.salarioConjuge = campo("VL_RENDIMENTO").asCurrency();
        f.anosNaEmpresaConjuge = anosLidos(campo("QT_TEMPO_EMPRESA"));
        f.foneConjuge = campo("NO_FONE").asString();
    }
    for (auto [tipo, referencias] : {std::pair{Comercial, &f.comerciais}, {Pessoal, &f.pessoais}}) {
        size_t n = 0;
        for (contatos.first(); !contatos.eof() && n < referencias->size(); contatos.next()) {
            if (campo("ID_TP_CONTATO").asInteger() != tipo)
                continue;
            ReferenciaDaFicha& r = (*referencias)[n++];
            r.idContato = campo("ID_CONTATO_PESSOA").asInteger();
            r.nome = campo("NM_CONTATO").asString();
            r.fone = campo("NO_FONE").asString();
            r.confirmacao = dataLida(campo("DT_CONFIRMACAO"));
        }
    }

    fb::Query& enderecos = m_dm.IBQ_end_Cliente_inserir;
    abre(enderecos, EnderecosDaPessoa, idPessoa);
    if (vaiPara(enderecos, [&] { return ehResidencial(enderecos); })) {
        leEndereco(enderecos, f.residencial);
        f.pontoDeReferencia = enderecos.fieldByName("TXT_REFERENCIA").asString();
        f.anosNoEndereco = anosLidos(enderecos.fieldByName("QT_TEMPO_ENDERECO"));
        const QString tipo = enderecos.fieldByName("TP_IMOVEL").asString();
        f.tipoImovel = tipo == u"P" || tipo == u"A" ? tipo.at(0) : u'O';
        if (doTipo(FoneResidencial)) // o fone de casa só com o endereço de casa
            f.foneResidencial = campo("NO_FONE").asString();
    }
    if (vaiPara(enderecos, [&] { return ehComercial(enderecos); }))
        leEndereco(enderecos, f.comercial);
    if (vaiPara(enderecos, [&] { return ehComercialConjuge(enderecos); }))
        leEndereco(enderecos, f.comercialConjuge);
    return f;
}

// ---------------------------------------------------------------- gravar

void CadastroDeCliente::confereEnderecos(const FichaDoCliente& f)
{
    for (const auto& [endereco, nome] :
         {std::pair{&f.residencial, "do endereço residencial"},
          {&f.comercial, "do endereço comercial"},
          {&f.comercialConjuge, "do endereço comercial do cônjuge"}}) {
        if (endereco->vazio() || endereco->completo())
            continue;
        m_mensagens.aviso(QString::fromUtf8("Informe a cidade, o CEP e o logradouro %1, "
                                            "ou deixe-o todo em branco.\rNada foi gravado.")
                              .arg(QString::fromUtf8(nome)));
        throw ParadaSilenciosa();
    }
}

int CadastroDeCliente::grava(FichaDoCliente& f, int idPessoa)
{
    if (!f.documento.trimmed().isEmpty() && f.nome.trimmed().isEmpty())
        f.nome = QStringLiteral("CLIENTE CPF/CNPJ ") + f.documento;
    if (f.nome.trimmed().isEmpty())
        return 0;
    confereEnderecos(f);
    try {
        UnidadeDeTrabalho unidade(m_dm.transacao()); // a pessoa, os contatos e os endereços
        const int id = gravaPessoa(f, idPessoa);
        gravaContatos(f, id);
        gravaEnderecos(f, id);
        gravaReferencias(f, id);
        unidade.confirma();
        if (f.codigo.isEmpty())
            f.codigo = CodigoComDigito(QString::number(id));
        return id;
    } catch (const fb::Error& e) {
        for (fb::Query* q : {&m_dm.IBQ_Cliente_inserir, &m_dm.IBQ_contato_Cliente_inserir,
                             &m_dm.IBQ_end_Cliente_inserir}) {
            q->cancelUpdates();
            q->close();
        }
        if (e.transient())
            throw;
        qCWarning(lcCaixa).noquote()
            << "o cliente não foi gravado (" << m_parte << "):" << e.what();
        m_mensagens.erro(QString::fromUtf8("Erro ao salvar dados do Cliente, com a mensagem:\r%1: "
                                           "%2\rNada foi gravado.")
                             .arg(m_parte, QString::fromUtf8(e.what())));
        throw ParadaSilenciosa();
    }
}

int CadastroDeCliente::gravaPessoa(const FichaDoCliente& f, int idPessoa)
{
    m_parte = QString::fromUtf8("Dados pessoais");
    fb::Query& q = m_dm.IBQ_Cliente_inserir;
    abre(q, QStringLiteral("select * from cad_pessoa where id_pessoa = :id"), idPessoa);
    int id = idPessoa;
    if (idPessoa != 0 && !q.isEmpty()) {
        q.edit();
    } else {
        q.append();
        id = m_dm.AdicionaID(QStringLiteral("Cad_PEssoa"), QStringLiteral("id_PEssoa"));
        q.fieldByName("ID_PESSOA").setAsInteger(id);
    }
    q.fieldByName("NO_CNPJ_CPF").setValue(texto(f.documento));
    q.fieldByName("NM_PESSOA").setAsString(f.nome);
    q.fieldByName("NM_PESQUISA").setAsString(f.nome.left(40));
    q.fieldByName("NM_PESSOA_SINTEGRA").setAsString(f.nome.left(28));
    q.fieldByName("NO_IE_RG").setValue(texto(f.rg));
    q.fieldByName("DT_CADASTRO").setValue(data(f.cadastro));
    q.fieldByName("DS_NATURALIDADE").setValue(texto(f.naturalidade));
    q.fieldByName("NM_PAI").setValue(texto(f.pai));
    q.fieldByName("NM_MAE").setValue(texto(f.mae));
    if (f.estadoCivil > -1)
        q.fieldByName("ID_ESTADO_CIVIL").setAsInteger(f.estadoCivil);
    q.fieldByName("TP_PESSOA").setAsString("F");
    q.fieldByName("CT_CLIENTE").setAsString("S");
    if (f.codigo.trimmed().isEmpty() && q.fieldByName("CD_PESSOA").asString().trimmed().isEmpty())
        q.fieldByName("CD_PESSOA").setAsString(CodigoComDigito(QString::number(id)));
    q.post();
    q.applyUpdates();
    return id;
}

void CadastroDeCliente::gravaContatos(const FichaDoCliente& f, int idPessoa)
{
    fb::Query& q = m_dm.IBQ_contato_Cliente_inserir;
    abre(q, ContatosDaPessoa, idPessoa);
    // O contato do tipo dado: o que já existe é editado, senão entra um novo.
    const auto contato = [&](int tipo) {
        if (vaiPara(q, [&] { return q.fieldByName("ID_TP_CONTATO").asInteger() == tipo; })) {
            q.edit();
        } else {
            q.append();
            q.fieldByName("ID_CONTATO_PESSOA")
                .setAsInteger(m_dm.AdicionaID(QStringLiteral("cad_contato_Pessoa"),
                                              QStringLiteral("id_contato_Pessoa")));
            q.fieldByName("ID_TP_CONTATO").setAsInteger(tipo);
        }
        q.fieldByName("ID_PESSOA").setAsInteger(idPessoa);
    };
    const auto define = [&](const char* coluna, const fb::Value& valor) {
        q.fieldByName(QString::fromLatin1(coluna)).setValue(valor);
    };
    const QString nomeDoContato = f.nome.left(30);

    m_parte = QString::fromUtf8("Contato do cliente");
    if (f.nascimento.isValid() || !f.celular.trimmed().isEmpty() || !f.email.trimmed().isEmpty()) {
        contato(Cliente);
        define("NM_CONTATO", nomeDoContato);
        define("CD_SEXO", QString(f.sexo));
        define("DT_NASCIMENTO", data(f.nascimento));
        define("NO_FONE", texto(f.celular));
        define("NM_E_MAIL", texto(f.email));
        define("ST_FONE_PRINCIPAL", f.celular.trimmed().isEmpty() ? "N" : "S");
        define("ST_CONTATO_COBRANCA", "S");
        define("ST_CONTATO_COMERCIAL", "S");
        define("ST_EMAIL_PRINCIPAL", f.email.trimmed().isEmpty() ? "N" : "S");
        q.post();
        q.applyUpdates();
    }
    m_parte = QString::fromUtf8("Fone residencial");
    if (!f.foneResidencial.trimmed().isEmpty()) {
        contato(FoneResidencial);
        define("NM_CONTATO", nomeDoContato);
        define("NO_FONE", texto(f.foneResidencial));
        q.post();
        q.applyUpdates();
    }
    m_parte = QString::fromUtf8("Dados comerciais");
    if (!f.empresa.trimmed().isEmpty() || !f.foneComercial.trimmed().isEmpty()) {
        contato(Emprego);
        define("NM_CONTATO", nomeDoContato);
        define("NM_EMPRESA", texto(f.empresa));
        define("DS_DEPARTAMENTO", texto(f.departamento));
        define("DS_CARGO", texto(f.cargo));
        define("VL_RENDIMENTO", f.salario);
        define("QT_TEMPO_EMPRESA", anos(f.anosNaEmpresa));
        define("NO_FONE", texto(f.foneComercial));
        q.post();
        q.applyUpdates();
    }
    m_parte = QString::fromUtf8("Dados do cônjuge");
    if (!f.conjuge.trimmed().isEmpty()) {
        contato(Conjuge);
        define("NM_CONTATO", texto(f.conjuge));
        define("CD_SEXO", QString(f.sexoConjuge));
        define("DT_NASCIMENTO", data(f.nascimentoConjuge));
        define("NM_EMPRESA", texto(f.empresaConjuge));
        define("DS_CARGO", texto(f.cargoConjuge));
        define("VL_RENDIMENTO", f.salarioConjuge);
        define("QT_TEMPO_EMPRESA", anos(f.anosNaEmpresaConjuge));
        define("NO_FONE", texto(f.foneConjuge));
        q.post();
        q.applyUpdates();
    }
}

void CadastroDeCliente::gravaEnderecos(const FichaDoCliente& f, int idPessoa)
{
    fb::Query& q = m_dm.IBQ_end_Cliente_inserir;
    abre(q, EnderecosDaPessoa, idPessoa);
    // Cada endereço na sua linha: o do mesmo tipo é editado, senão entra um novo.
    const auto endereco = [&](bool (*doTipo)(fb::Query&), const EnderecoDaFicha& e) {
        if (vaiPara(q, [&] { return doTipo(q); })) {
            q.edit();
        } else {
            q.append();
            q.fieldByName("ID_END_PESSOA")
                .setAsInteger(m_dm.AdicionaID(QStringLiteral("cad_end_Pessoa"),
                                              QStringLiteral("id_end_Pessoa")));
        }
        escreveEndereco(q, idPessoa, e);
    };
    m_parte = QString::fromUtf8("Endereço residencial");
    if (!f.residencial.vazio()) {
        endereco(ehResidencial, f.residencial);
        q.fieldByName("TXT_REFERENCIA").setValue(texto(f.pontoDeReferencia));
        q.fieldByName("QT_TEMPO_ENDERECO").setValue(anos(f.anosNoEndereco));
        q.fieldByName("TP_IMOVEL").setAsString(QString(f.tipoImovel));
        for (const char* c :
             {"ST_CORRESP", "ST_COBRANCA", "ST_ENTREGA", "ST_FATURA", "ST_RESIDENCIAL"})
            q.fieldByName(QString::fromLatin1(c)).setAsString("S");
        q.post();
        q.applyUpdates();
    }
    m_parte = QString::fromUtf8("Endereço comercial");
    if (!f.comercial.vazio()) {
        endereco(ehComercial, f.comercial);
        q.fieldByName("ST_COMERCIAL").setAsString("S");
        q.post();
        q.applyUpdates();
    }
    m_parte = QString::fromUtf8("Endereço comercial do cônjuge");
    if (!f.comercialConjuge.vazio()) {
        endereco(ehComercialConjuge, f.comercialConjuge);
        q.fieldByName("ST_CONJUGE").setAsString("S");
        q.fieldByName("ST_COMERCIAL").setAsString("S");
        q.post();
        q.applyUpdates();
    }
}

void CadastroDeCliente::gravaReferencias(FichaDoCliente& f, int idPessoa)
{
    fb::Query& q = m_dm.IBQ_contato_Cliente_inserir;
    // As seis linhas são gravadas, preenchidas ou não: a retaguarda conta com elas.
    for (auto [tipo, referencias, parte] :
         {std::tuple{Comercial, &f.comerciais, "Referência comercial"},
          {Pessoal, &f.pessoais, "Referência pessoal"}}) {
        m_parte = QString::fromUtf8(parte);
        for (ReferenciaDaFicha& r : *referencias) {
            if (r.idContato > 0 && q.locate("ID_CONTATO_PESSOA", r.idContato)) {
                q.edit();
            } else {
                q.append();
                r.idContato = m_dm.AdicionaID(QStringLiteral("cad_contato_Pessoa"),
                                              QStringLiteral("id_contato_Pessoa"));
                q.fieldByName("ID_CONTATO_PESSOA").setAsInteger(r.idContato);
            }
            q.fieldByName("ID_PESSOA").setAsInteger(idPessoa);
            q.fieldByName("NM_CONTATO").setValue(texto(r.nome));
            q.fieldByName("NO_FONE").setValue(texto(r.fone));
            q.fieldByName("DT_CONFIRMACAO").setValue(data(r.confirmacao));
            q.fieldByName("ID_TP_CONTATO").setAsInteger(tipo);
            q.post();
            q.applyUpdates();
        }
    }
}

void CadastroDeCliente::atualizaDocumento(int idPessoa, const QString& documento)
{
    if (idPessoa <= 0)
        return;
    UnidadeDeTrabalho unidade(m_dm.transacao());
    fb::Query q(m_dm.banco(), m_dm.transacao());
    q.setSql(
        QStringLiteral("UPDATE cad_Pessoa set NO_CNPJ_CPF = :documento where id_pessoa = :id"));
    q.paramByName("documento").setValue(texto(documento));
    q.paramByName("id").setAsInteger(idPessoa);
    q.execSQL();
    unidade.confirma();
}

// ---------------------------------------------------------------- conferências

QString CadastroDeCliente::confereDocumento(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return QString();
    if (t.size() != 11 && t.size() != 14)
        return QString::fromUtf8("Número do CPF ou CNPJ incorreto.");
    if (t.size() == 11 && !ValidaCPF(t))
        return QString::fromUtf8("CPF inválido.");
    return QString();
}

namespace
{

// Outra pessoa com o mesmo valor na coluna (nome ou documento), sem diferença de maiúsculas.
bool existePessoaCom(Tdm& dm, const char* coluna, const QString& valor, int excetoId)
{
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql(QStringLiteral("Select id_pessoa from cad_Pessoa where UPPER(%1) = "
                            "UPPER(cast(:valor as varchar(200))) and id_pessoa <> :id")
                 .arg(QLatin1String(coluna)));
    q.paramByName("valor").setAsString(valor);
    q.paramByName("id").setAsInteger(excetoId);
    q.open();
    return !q.isEmpty();
}

} // namespace

bool CadastroDeCliente::existeDocumento(const QString& documento, int excetoId)
{
    return existePessoaCom(m_dm, "no_CNPJ_CPF", documento, excetoId);
}

bool CadastroDeCliente::existeNome(const QString& nome, int excetoId)
{
    return existePessoaCom(m_dm, "nm_PEssoa", nome, excetoId);
}
