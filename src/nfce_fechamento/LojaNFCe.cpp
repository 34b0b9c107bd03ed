#include "LojaNFCe.h"

#include "Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <initializer_list>
#include <utility>

namespace
{

// O banco embutido só é aberto por este processo: o usuário é o do motor embutido.
const QString Usuario = QStringLiteral("SYSDBA");
const QString Senha = QStringLiteral("masterkey");

const char* const Tabelas[] = {
    "create table NUMERACAO (SERIE integer not null, PROXIMO integer not null, "
    "constraint PK_NUMERACAO primary key (SERIE))",
    "create table DOCUMENTO (SERIE integer not null, NUMERO integer not null, "
    "OPERACAO integer not null, ESTADO integer not null, CHAVE varchar(44), "
    "XML blob sub_type text, DIA_TRIBUTOS date, CRIADO timestamp not null, "
    "ALTERADO timestamp not null, MOTIVO varchar(250), "
    "constraint PK_DOCUMENTO primary key (SERIE, NUMERO))",
    "create index IX_DOCUMENTO_OPERACAO on DOCUMENTO (OPERACAO)",
    "create table FILA (CHAVE varchar(44) not null, SERIE integer not null, "
    "NUMERO integer not null, ENTRADA timestamp not null, "
    "constraint PK_FILA primary key (CHAVE))",
};

// As colunas da autorização, do cancelamento e da tentativa normal, acrescentadas também a um
// banco criado antes delas.
const char* const ColunasDaSefaz[][2] = {
    {"TP_EMIS", "integer"},
    {"SEFAZ", "integer default 0 not null"},
    {"PROTOCOLO", "varchar(20)"},
    {"RECEBIMENTO", "varchar(40)"},
    {"COD_SEFAZ", "integer"},
    {"MOTIVO_SEFAZ", "varchar(255)"},
    {"PROC", "blob sub_type text"},
    {"CHAVE_TENTATIVA", "varchar(44)"},
    {"XML_TENTATIVA", "blob sub_type text"},
    {"PROT_CANCEL", "varchar(20)"},
    {"DH_CANCEL", "timestamp"},
    {"PROC_CANCEL", "blob sub_type text"},
    // 1 quando a operação do banco da loja já diz o mesmo que a autorização e o cancelamento
    // daqui; cada mudança deles volta a 0, até a conferência da abertura.
    {"OPERACAO_EM_DIA", "integer default 0 not null"},
};

const char* const TabelaDasFaixas =
    "create table INUTILIZACAO (SERIE integer not null, INICIAL integer not null, "
    "FINAL integer not null, JUSTIFICATIVA varchar(255) not null, PROTOCOLO varchar(20), "
    "MOMENTO timestamp not null, PROC blob sub_type text, "
    "constraint PK_INUTILIZACAO primary key (SERIE, INICIAL))";

using Parametros = std::initializer_list<std::pair<const char*, fb::Value>>;

void Prepara(fb::Query& q, const char* sql, Parametros parametros)
{
    q.setSql(QString::fromLatin1(sql));
    for (const auto& [nome, valor] : parametros)
        q.paramByName(QString::fromLatin1(nome)).setValue(valor);
}

} // namespace

QString TextoDoEstado(EstadoDaNFCe estado)
{
    switch (estado) {
    case EstadoDaNFCe::Reservado:
        return QStringLiteral("reservado");
    case EstadoDaNFCe::Assinado:
        return QStringLiteral("assinado");
    case EstadoDaNFCe::Imprimindo:
        return QStringLiteral("imprimindo");
    case EstadoDaNFCe::Impresso:
        return QStringLiteral("impresso");
    case EstadoDaNFCe::Concluido:
        return QStringLiteral("concluído");
    case EstadoDaNFCe::Inutilizar:
        return QStringLiteral("a inutilizar");
    case EstadoDaNFCe::Enviando:
        return QStringLiteral("enviando");
    case EstadoDaNFCe::Inutilizado:
        return QStringLiteral("inutilizado");
    }
    return QString();
}

LojaNFCe::LojaNFCe(const QString& arquivo) : m_transacao(m_banco)
{
    const bool novo = !QFileInfo::exists(arquivo);
    if (novo) {
        QDir().mkpath(QFileInfo(arquivo).absolutePath());
        fb::Database::create(arquivo, Usuario, Senha, QStringLiteral("UTF8"));
    }
    m_banco.connect(arquivo, Usuario, Senha);
    criaTabelas();
}

QString LojaNFCe::arquivoAoLadoDe(const QString& caminhoExecutavel)
{
    return QFileInfo(caminhoExecutavel).absoluteDir().filePath(QStringLiteral("nfce.fdb"));
}

void LojaNFCe::criaTabelas()
{
    // Uma queda entre a criação do arquivo e a das tabelas deixa o arquivo vazio: as tabelas
    // que faltam são criadas na abertura seguinte.
    fb::Query q(m_banco, m_transacao);
    q.setSql(
        QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'DOCUMENTO'"));
    q.open();
    const bool existe = q.field(0).asInteger() > 0;
    q.close();
    m_transacao.commit();
    if (!existe) {
        for (const char* ddl : Tabelas)
            m_banco.executeImmediate(m_transacao, QString::fromLatin1(ddl));
        m_transacao.commit();
    }
    acrescentaColunas();
}

void LojaNFCe::acrescentaColunas()
{
    fb::Query q(m_banco, m_transacao);
    auto conta = [&](const QString& sql) {
        q.setSql(sql);
        q.open();
        const int n = q.field(0).asInteger();
        q.close();
        return n;
    };
    for (const auto& [nome, tipo] : ColunasDaSefaz) {
        if (conta(QStringLiteral("select count(*) from rdb$relation_fields where "
                                 "rdb$relation_name = 'DOCUMENTO' and rdb$field_name = '%1'")
                      .arg(QLatin1String(nome))) > 0)
            continue;
        m_transacao.commit();
        m_banco.executeImmediate(m_transacao, QStringLiteral("alter table DOCUMENTO add %1 %2")
                                                  .arg(QLatin1String(nome), QLatin1String(tipo)));
    }
    const bool faixas = conta(QStringLiteral("select count(*) from rdb$relations where "
                                             "rdb$relation_name = 'INUTILIZACAO'")) > 0;
    m_transacao.commit();
    if (!faixas)
        m_banco.executeImmediate(m_transacao, QString::fromLatin1(TabelaDasFaixas));
    m_transacao.commit();
}

int LojaNFCe::reservaNumero(int serie, int operacao, const QDateTime& agora,
                            const QDate& diaDosTributos)
{
    fb::Transaction t(m_banco);
    fb::Query q(m_banco, t);
    Prepara(q,
            "select first 1 numero from documento where serie = :serie and operacao = :operacao "
            "and estado = 0",
            {{"serie", serie}, {"operacao", operacao}});
    q.open();
    if (!q.isEmpty())
        return q.field(0).asInteger();
    q.close();
    Prepara(q,
            "update or insert into numeracao (serie, proximo) values (:serie, coalesce((select "
            "proximo from numeracao where serie = :serie), 1) + 1) matching (serie) "
            "returning old.proximo",
            {{"serie", serie}});
    q.open();
    const int numero = q.field(0).isNull() ? 1 : q.field(0).asInteger();
    q.close();
    Prepara(q,
            "insert into documento (serie, numero, operacao, estado, dia_tributos, criado, "
            "alterado) values (:serie, :numero, :operacao, 0, :dia, :agora, :agora)",
            {{"serie", serie},
             {"numero", numero},
             {"operacao", operacao},
             {"dia", diaDosTributos},
             {"agora", agora}});
    q.execSQL();
    t.commit();
    return numero;
}

void LojaNFCe::guardaAssinado(int serie, int numero, const QString& chave, const QByteArray& xml,
                              const QDateTime& agora, const QString& chaveTentativa,
                              const QByteArray& xmlTentativa)
{
    fb::Transaction t(m_banco);
    fb::Query q(m_banco, t);
    Prepara(q,
            "update documento set estado = 1, chave = :chave, xml = :xml, alterado = :agora, "
            "tp_emis = 9, sefaz = 0, chave_tentativa = :tentativa, xml_tentativa = :xmlt "
            "where serie = :serie and numero = :numero",
            {{"chave", chave},
             {"xml", QString::fromUtf8(xml)},
             {"agora", agora},
             {"tentativa", chaveTentativa.isEmpty() ? fb::Value() : fb::Value(chaveTentativa)},
             {"xmlt",
              xmlTentativa.isEmpty() ? fb::Value() : fb::Value(QString::fromUtf8(xmlTentativa))},
             {"serie", serie},
             {"numero", numero}});
    q.execSQL();
    Prepara(q,
            "update or insert into fila (chave, serie, numero, entrada) values (:chave, :serie, "
            ":numero, :agora) matching (chave)",
            {{"chave", chave}, {"serie", serie}, {"numero", numero}, {"agora", agora}});
    q.execSQL();
    t.commit();
}

void LojaNFCe::guardaParaEnviar(int serie, int numero, const QString& chave, const QByteArray& xml,
                                const QDateTime& agora)
{
    fb::Transaction t(m_banco);
    fb::Query q(m_banco, t);
    Prepara(q,
            "update documento set estado = 6, chave = :chave, xml = :xml, alterado = :agora, "
            "tp_emis = 1, sefaz = 0 where serie = :serie and numero = :numero",
            {{"chave", chave},
             {"xml", QString::fromUtf8(xml)},
             {"agora", agora},
             {"serie", serie},
             {"numero", numero}});
    q.execSQL();
    t.commit();
}

void LojaNFCe::registraAutorizacao(int serie, int numero, const QString& chave,
                                   const QString& protocolo, const QString& recebimento,
                                   const QByteArray& proc, const QDateTime& agora)
{
    fb::Transaction t(m_banco);
    fb::Query q(m_banco, t);
    Prepara(q,
            "update documento set sefaz = 1, estado = iif(estado = 6, 1, estado), chave = :chave, "
            "protocolo = :protocolo, operacao_em_dia = 0, "
            "recebimento = :recebimento, proc = :proc, cod_sefaz = 100, motivo_sefaz = null, "
            "alterado = :agora where serie = :serie and numero = :numero",
            {{"chave", chave},
             {"protocolo", protocolo},
             {"recebimento", recebimento},
             {"proc", QString::fromUtf8(proc)},
             {"agora", agora},
             {"serie", serie},
             {"numero", numero}});
    q.execSQL();
    Prepara(q, "delete from fila where serie = :serie and numero = :numero",
            {{"serie", serie}, {"numero", numero}});
    q.execSQL();
    t.commit();
}

void LojaNFCe::registraRejeicao(int serie, int numero, int codigo, const QString& motivo,
                                const QDateTime& agora)
{
    fb::Transaction t(m_banco);
    fb::Query q(m_banco, t);
    Prepara(q,
            "update documento set sefaz = 2, cod_sefaz = :codigo, motivo_sefaz = :motivo, "
            "alterado = :agora where serie = :serie and numero = :numero",
            {{"codigo", codigo},
             {"motivo", motivo.left(255)},
             {"agora", agora},
             {"serie", serie},
             {"numero", numero}});
    q.execSQL();
    Prepara(q, "delete from fila where serie = :serie and numero = :numero",
            {{"serie", serie}, {"numero", numero}});
    q.execSQL();
    t.commit();
}

void LojaNFCe::devolveNumero(int serie, int numero, int codigo, const QString& motivo,
                             const QDateTime& agora)
{
    fb::Transaction t(m_banco);
    fb::Query q(m_banco, t);
    Prepara(q,
            "update documento set estado = 0, chave = null, xml = null, tp_emis = null, "
            "sefaz = 0, cod_sefaz = :codigo, motivo_sefaz = :motivo, alterado = :agora "
            "where serie = :serie and numero = :numero",
            {{"codigo", codigo},
             {"motivo", motivo.left(255)},
             {"agora", agora},
             {"serie", serie},
             {"numero", numero}});
    q.execSQL();
    Prepara(q, "delete from fila where serie = :serie and numero = :numero",
            {{"serie", serie}, {"numero", numero}});
    q.execSQL();
    t.commit();
}

void LojaNFCe::registraCancelamento(int serie, int numero, const QString& protocolo,
                                    const QDateTime& momento, const QByteArray& proc)
{
    fb::Transaction t(m_banco);
    fb::Query q(m_banco, t);
    Prepara(q,
            "update documento set sefaz = 3, prot_cancel = :protocolo, dh_cancel = :momento, "
            "proc_cancel = :proc, operacao_em_dia = 0, alterado = :momento "
            "where serie = :serie and numero = :numero",
            {{"protocolo", protocolo},
             {"momento", momento},
             {"proc", proc.isEmpty() ? fb::Value() : fb::Value(QString::fromUtf8(proc))},
             {"serie", serie},
             {"numero", numero}});
    q.execSQL();
    t.commit();
}

void LojaNFCe::registraInutilizacao(const FaixaInutilizada& faixa)
{
    fb::Transaction t(m_banco);
    fb::Query q(m_banco, t);
    Prepara(
        q,
        "update or insert into inutilizacao (serie, inicial, final, justificativa, "
        "protocolo, momento, proc) values (:serie, :inicial, :final, :justificativa, "
        ":protocolo, :momento, :proc) matching (serie, inicial)",
        {{"serie", faixa.serie},
         {"inicial", faixa.inicial},
         {"final", faixa.final},
         {"justificativa", faixa.justificativa},
         {"protocolo", faixa.protocolo},
         {"momento", faixa.momento},
         {"proc", faixa.proc.isEmpty() ? fb::Value() : fb::Value(QString::fromUtf8(faixa.proc))}});
    q.execSQL();
    Prepara(q,
            "update documento set estado = 7, alterado = :momento where serie = :serie and "
            "numero between :inicial and :final and estado = 5",
            {{"momento", faixa.momento},
             {"serie", faixa.serie},
             {"inicial", faixa.inicial},
             {"final", faixa.final}});
    q.execSQL();
    t.commit();
}

void LojaNFCe::marca(int serie, int numero, EstadoDaNFCe estado, const QDateTime& agora,
                     const QString& motivo)
{
    fb::Transaction t(m_banco);
    fb::Query q(m_banco, t);
    Prepara(q,
            "update documento set estado = :estado, alterado = :agora, motivo = coalesce(:motivo, "
            "motivo) where serie = :serie and numero = :numero",
            {{"estado", static_cast<int>(estado)},
             {"agora", agora},
             {"motivo", motivo.isEmpty() ? fb::Value() : fb::Value(motivo)},
             {"serie", serie},
             {"numero", numero}});
    q.execSQL();
    t.commit();
}

std::vector<DocumentoGuardado> LojaNFCe::documentos(const QString& condicao)
{
    fb::Transaction t(m_banco);
    fb::Query q(m_banco, t);
    q.setSql(QStringLiteral("select serie, numero, operacao, estado, chave, xml, dia_tributos, "
                            "criado, alterado, motivo, tp_emis, sefaz, protocolo, recebimento, "
                            "cod_sefaz, motivo_sefaz, proc, chave_tentativa, xml_tentativa, "
                            "prot_cancel, dh_cancel from documento ") +
             condicao);
    q.open();
    std::vector<DocumentoGuardado> lista;
    for (q.first(); !q.eof(); q.next()) {
        DocumentoGuardado d;
        d.serie = q.field(0).asInteger();
        d.numero = q.field(1).asInteger();
        d.operacao = q.field(2).asInteger();
        d.estado = static_cast<EstadoDaNFCe>(q.field(3).asInteger());
        d.chave = q.field(4).asString().trimmed();
        d.xml = q.field(5).asString().toUtf8();
        d.diaDosTributos = q.field(6).asDate();
        d.criado = q.field(7).asDateTime();
        d.alterado = q.field(8).asDateTime();
        d.motivo = q.field(9).asString();
        d.tipoEmissao = q.field(10).isNull() ? 0 : q.field(10).asInteger();
        d.situacao = static_cast<SituacaoNaSefaz>(q.field(11).asInteger());
        d.protocolo = q.field(12).asString().trimmed();
        d.recebimento = q.field(13).asString().trimmed();
        d.codigoSefaz = q.field(14).isNull() ? 0 : q.field(14).asInteger();
        d.motivoSefaz = q.field(15).asString();
        d.proc = q.field(16).asString().toUtf8();
        d.chaveTentativa = q.field(17).asString().trimmed();
        d.xmlTentativa = q.field(18).asString().toUtf8();
        d.protocoloCancelamento = q.field(19).asString().trimmed();
        d.momentoCancelamento = q.field(20).isNull() ? QDateTime() : q.field(20).asDateTime();
        lista.push_back(std::move(d));
    }
    q.close();
    t.commit();
    return lista;
}

std::optional<DocumentoGuardado> LojaNFCe::documento(int serie, int numero)
{
    auto lista =
        documentos(QStringLiteral("where serie = %1 and numero = %2").arg(serie).arg(numero));
    if (lista.empty())
        return std::nullopt;
    return lista.front();
}

std::vector<DocumentoGuardado> LojaNFCe::pendentes()
{
    return documentos(QStringLiteral("where estado in (0, 1, 2, 3, 6) order by criado, numero"));
}

std::optional<DocumentoGuardado> LojaNFCe::ultimoAssinado()
{
    auto lista = documentos(
        QStringLiteral("where xml is not null order by criado desc, numero desc rows 1"));
    if (lista.empty())
        return std::nullopt;
    return lista.front();
}

std::vector<DocumentoGuardado> LojaNFCe::paraInutilizar()
{
    return documentos(QStringLiteral("where estado = 5 order by serie, numero"));
}

std::vector<DocumentoGuardado> LojaNFCe::enviando()
{
    return documentos(QStringLiteral("where estado = 6 order by criado, numero"));
}

std::optional<DocumentoGuardado> LojaNFCe::ultimaEmitida()
{
    auto lista = documentos(QStringLiteral("where xml is not null and estado not in (0, 5, 7) "
                                           "order by criado desc, numero desc rows 1"));
    if (lista.empty())
        return std::nullopt;
    return lista.front();
}

std::vector<DocumentoGuardado> LojaNFCe::paraConferirNaOperacao()
{
    // A emissão normal autorizada grava a operação no próprio fechamento (ou na conferência da
    // abertura, se ele caiu): só a autorização da fila e o cancelamento chegam a ela depois.
    return documentos(QStringLiteral("where estado = 4 and operacao_em_dia = 0 and (sefaz = 3 or "
                                     "(sefaz = 1 and tp_emis = 9)) order by criado, numero"));
}

void LojaNFCe::marcaOperacaoEmDia(int serie, int numero)
{
    fb::Transaction t(m_banco);
    fb::Query q(m_banco, t);
    Prepara(q, "update documento set operacao_em_dia = 1 where serie = :serie and numero = :numero",
            {{"serie", serie}, {"numero", numero}});
    q.execSQL();
    t.commit();
}

std::vector<DocumentoGuardado> LojaNFCe::rejeitados()
{
    return documentos(QStringLiteral("where sefaz = 2 order by criado, numero"));
}

std::vector<FaixaInutilizada> LojaNFCe::faixasInutilizadas()
{
    fb::Transaction t(m_banco);
    fb::Query q(m_banco, t);
    q.setSql(QStringLiteral("select serie, inicial, final, justificativa, protocolo, momento, "
                            "proc from inutilizacao order by momento, serie, inicial"));
    q.open();
    std::vector<FaixaInutilizada> lista;
    for (q.first(); !q.eof(); q.next())
        lista.push_back({q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asInteger(),
                         q.field(3).asString(), q.field(4).asString().trimmed(),
                         q.field(5).asDateTime(), q.field(6).asString().toUtf8()});
    q.close();
    t.commit();
    return lista;
}

std::vector<NaFila> LojaNFCe::fila()
{
    fb::Transaction t(m_banco);
    fb::Query q(m_banco, t);
    q.setSql(QStringLiteral("select chave, serie, numero, entrada from fila order by entrada"));
    q.open();
    std::vector<NaFila> lista;
    for (q.first(); !q.eof(); q.next())
        lista.push_back({q.field(0).asString().trimmed(), q.field(1).asInteger(),
                         q.field(2).asInteger(), q.field(3).asDateTime()});
    q.close();
    t.commit();
    return lista;
}
