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
    if (existe)
        return;
    for (const char* ddl : Tabelas)
        m_banco.executeImmediate(m_transacao, QString::fromLatin1(ddl));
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
                              const QDateTime& agora)
{
    fb::Transaction t(m_banco);
    fb::Query q(m_banco, t);
    Prepara(q,
            "update documento set estado = 1, chave = :chave, xml = :xml, alterado = :agora "
            "where serie = :serie and numero = :numero",
            {{"chave", chave},
             {"xml", QString::fromUtf8(xml)},
             {"agora", agora},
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
                            "criado, alterado, motivo from documento ") +
             condicao);
    q.open();
    std::vector<DocumentoGuardado> lista;
    for (q.first(); !q.eof(); q.next())
        lista.push_back({q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asInteger(),
                         static_cast<EstadoDaNFCe>(q.field(3).asInteger()),
                         q.field(4).asString().trimmed(), q.field(5).asString().toUtf8(),
                         q.field(6).asDate(), q.field(7).asDateTime(), q.field(8).asDateTime(),
                         q.field(9).asString()});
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
    return documentos(QStringLiteral("where estado in (0, 1, 2, 3) order by criado, numero"));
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
