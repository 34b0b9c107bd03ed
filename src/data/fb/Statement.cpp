#include "Statement.h"

#include "Contadores.h"

#include "Api.h"
#include "Database.h"
#include "SqlLexico.h"
#include "Transaction.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

using namespace Firebird;

namespace fb
{

// ---------------------------------------------------------------- parâmetros nomeados

NamedSql parseNamedParams(const QString& sql)
{
    NamedSql r;
    r.text.reserve(sql.size());
    const int n = static_cast<int>(sql.size());
    auto identChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    // No corpo de um EXECUTE BLOCK (depois do AS), ":nome" é uma variável do bloco: os
    // parâmetros do comando só podem estar na lista de entrada, antes dele.
    bool corpoDeBloco = false;
    const bool bloco =
        sql.trimmed().startsWith(QLatin1String("execute block"), Qt::CaseInsensitive);
    for (int i = 0; i < n;) {
        const QChar c = sql.at(i);
        if (bloco && !corpoDeBloco && (i == 0 || !identChar(sql.at(i - 1))) &&
            sql.mid(i, 2).compare(QLatin1String("as"), Qt::CaseInsensitive) == 0 &&
            (i + 2 >= n || !identChar(sql.at(i + 2))))
            corpoDeBloco = true;
        if (corpoDeBloco) {
            r.text += sql.mid(i);
            break;
        }
        if (c == u'\'' || c == u'"') {
            const int j = lexico::depoisDoLiteral(sql, i);
            r.text += sql.mid(i, j - i);
            i = j;
        } else if (const int j = lexico::depoisDoComentario(sql, i); j != i) {
            r.text += sql.mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == u'_')) {
            int j = i + 1;
            while (j < n && identChar(sql.at(j)))
                ++j;
            r.names.push_back(sql.mid(i + 1, j - i - 1).toUpper());
            r.text += u'?';
            i = j;
        } else {
            r.text += c;
            ++i;
        }
    }
    return r;
}

int ColumnInfo::charLength() const
{
    if (type != SQL_TEXT && type != SQL_VARYING)
        return 0;
    return charSet == 4 ? static_cast<int>(length / 4) : static_cast<int>(length);
}

QString ColumnInfo::sqlType() const
{
    const auto inteiro = [this](const char* nome) {
        return scale < 0 ? QStringLiteral("numeric(18, %1)").arg(-scale)
                         : QString::fromLatin1(nome);
    };
    switch (type) {
    case SQL_TEXT:
        return QStringLiteral("char(%1)").arg(std::max(1, charLength())) +
               (charSet == 1 ? QStringLiteral(" character set octets") : QString());
    case SQL_VARYING:
        return QStringLiteral("varchar(%1)").arg(std::max(1, charLength())) +
               (charSet == 1 ? QStringLiteral(" character set octets") : QString());
    case SQL_SHORT:
        return inteiro("smallint");
    case SQL_LONG:
        return inteiro("integer");
    case SQL_INT64:
        return inteiro("bigint");
    case SQL_FLOAT:
        return QStringLiteral("float");
    case SQL_DOUBLE:
        return QStringLiteral("double precision");
    case SQL_TYPE_DATE:
        return QStringLiteral("date");
    case SQL_TYPE_TIME:
        return QStringLiteral("time");
    case SQL_TIMESTAMP:
        return QStringLiteral("timestamp");
    case SQL_BOOLEAN:
        return QStringLiteral("boolean");
    case SQL_BLOB:
        return QStringLiteral("blob sub_type %1").arg(subType);
    default:
        throw Error(
            QStringLiteral("Tipo de coluna sem declaração conhecida: %1 (%2)").arg(type).arg(name));
    }
}

// ---------------------------------------------------------------- conversões

namespace
{

constexpr unsigned CharsetNone = 0, CharsetOctets = 1, CharsetUtf8 = 4;

int64_t potencia10(int n)
{
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

Error foraDaFaixa(const QString& nome, const QString& valor)
{
    return Error(QStringLiteral("Valor fora da faixa para %1: %2").arg(nome, valor));
}

// x × 10^n sem estouro silencioso: um número grande demais é um erro claro, não um valor trocado.
int64_t multiplica(int64_t x, int n, const QString& nome)
{
    int64_t r = 0;
    if (__builtin_mul_overflow(x, potencia10(n), &r))
        throw foraDaFaixa(nome, QString::number(x));
    return r;
}

// Valor inteiro escalado para uma coluna de `casas` decimais; o que passa das casas é
// arredondado metade para longe do zero (o dinheiro vai ao banco com duas casas). Um double
// passa antes pelo dinheiro de quatro casas, como quando é posto num campo: o mesmo valor grava
// o mesmo número pelos dois caminhos.
int64_t escalado(const Value& v, int casas, const QString& nome)
{
    const auto& d = v.data();
    if (const auto* i = std::get_if<int64_t>(&d))
        return multiplica(*i, casas, nome);
    Currency c;
    if (const auto* dbl = std::get_if<double>(&d)) {
        constexpr double LimiteDoDinheiro = 9.0e14; // cabe no inteiro de quatro casas
        if (!std::isfinite(*dbl))
            throw foraDaFaixa(nome, v.toString());
        if (casas > 4 || std::fabs(*dbl) >= LimiteDoDinheiro) {
            const long double x = static_cast<long double>(*dbl) * potencia10(casas);
            if (std::fabs(x) >= 9.2e18L)
                throw foraDaFaixa(nome, v.toString());
            return static_cast<int64_t>(std::llroundl(x));
        }
        c = Currency::fromDouble(*dbl);
    } else {
        c = v.toCurrency();
    }
    if (casas >= 4)
        return multiplica(c.escalado(), casas - 4, nome);
    const int64_t divisor = potencia10(4 - casas);
    const int64_t q = c.escalado() / divisor;
    const int64_t resto = c.escalado() % divisor;
    if (2 * std::llabs(resto) >= divisor)
        return q + (c.escalado() < 0 ? -1 : 1);
    return q;
}

// OCTETS são bytes (um caractere de 0 a 255 por byte, nos dois sentidos); NONE guarda os bytes
// que a conexão UTF8 manda, sem conversão, e volta pelo mesmo caminho.
QByteArray codifica(const QString& s, unsigned charSet)
{
    if (charSet == CharsetOctets)
        return s.toLatin1();
    return s.toUtf8();
}

QString decodifica(const char* p, unsigned n, unsigned charSet)
{
    if (charSet == CharsetOctets)
        return QString::fromLatin1(p, n);
    return QString::fromUtf8(p, n);
}

Error tooLong(const QString& name, int max)
{
    return Error(QStringLiteral("Texto longo demais para o parâmetro %1 (máximo de %2 caracteres)")
                     .arg(name)
                     .arg(max));
}

// BLOB de texto vai em UTF-8 (o motor converte para a página da coluna); os outros são bytes,
// lidos e gravados um caractere de 0 a 255 por byte.
void writeBlob(Database& db, Transaction& tr, const QString& text, int subType, ISC_QUAD* id)
{
    api::Status status;
    FB_RASTREIA("blob", "grava");
    IBlob* blob = db.attachment()->createBlob(&status, tr.handle(), id, 0, nullptr);
    status.check();
    const QByteArray bytes = subType == 1 ? text.toUtf8() : text.toLatin1();
    for (qsizetype pos = 0; pos < bytes.size();) {
        const unsigned chunk = static_cast<unsigned>(qMin<qsizetype>(bytes.size() - pos, 32768));
        blob->putSegment(&status, chunk, bytes.constData() + pos);
        if (status.failed()) {
            Error e = status.error();
            api::Status s2;
            blob->cancel(&s2);
            if (s2.failed())
                blob->release();
            throw e;
        }
        pos += chunk;
    }
    blob->close(&status);
    if (status.failed()) {
        blob->release();
        status.check();
    }
}

QString readBlob(Database& db, Transaction& tr, ISC_QUAD id, unsigned subType)
{
    api::Status status;
    FB_RASTREIA("blob", "le");
    IBlob* blob = db.attachment()->openBlob(&status, tr.handle(), &id, 0, nullptr);
    status.check();
    QByteArray bytes;
    char buffer[32768];
    for (;;) {
        unsigned lidos = 0;
        const int r = blob->getSegment(&status, sizeof buffer, buffer, &lidos);
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) {
            bytes.append(buffer, lidos);
            continue;
        }
        if (r == IStatus::RESULT_NO_DATA)
            break;
        Error e = status.error();
        blob->release();
        throw e;
    }
    blob->close(&status);
    if (status.failed())
        blob->release();
    return subType == 1 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

void writeParam(Database& db, Transaction& tr, const ColumnInfo& c, unsigned char* buffer,
                const Value& v)
{
    const QString& name = c.name;
    const unsigned type = c.type;
    const unsigned length = c.length;
    const unsigned charSet = c.charSet;
    short nulo = v.isNull() ? -1 : 0;
    std::memcpy(buffer + c.nullOffset, &nulo, sizeof nulo);
    if (v.isNull())
        return;
    unsigned char* p = buffer + c.offset;
    switch (type) {
    case SQL_VARYING:
    case SQL_TEXT: {
        const QByteArray bytes = codifica(v.toString(), charSet);
        if (static_cast<unsigned>(bytes.size()) > length)
            throw tooLong(name, charSet == CharsetUtf8 ? length / 4 : length);
        if (type == SQL_VARYING) {
            const unsigned short n = static_cast<unsigned short>(bytes.size());
            std::memcpy(p, &n, sizeof n);
            std::memcpy(p + sizeof n, bytes.constData(), n);
        } else {
            std::memset(p, ' ', length);
            std::memcpy(p, bytes.constData(), bytes.size());
        }
        break;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const int64_t x = escalado(v, -c.scale, name);
        const int64_t max = type == SQL_SHORT  ? std::numeric_limits<int16_t>::max()
                            : type == SQL_LONG ? std::numeric_limits<int32_t>::max()
                                               : std::numeric_limits<int64_t>::max();
        if (x > max || x < -max - 1)
            throw Error(QStringLiteral("Valor fora da faixa para o parâmetro %1: %2")
                            .arg(name, v.toString()));
        if (type == SQL_SHORT) {
            const int16_t y = static_cast<int16_t>(x);
            std::memcpy(p, &y, sizeof y);
        } else if (type == SQL_LONG) {
            const int32_t y = static_cast<int32_t>(x);
            std::memcpy(p, &y, sizeof y);
        } else {
            std::memcpy(p, &x, sizeof x);
        }
        break;
    }
    case SQL_FLOAT: {
        const float f = static_cast<float>(v.toDouble());
        std::memcpy(p, &f, sizeof f);
        break;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        const double d = v.toDouble();
        std::memcpy(p, &d, sizeof d);
        break;
    }
    case SQL_TYPE_DATE: {
        const QDate d = v.toDate();
        const ISC_DATE x = api::util()->encodeDate(d.year(), d.month(), d.day());
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_TYPE_TIME: {
        const QTime t = v.toTime();
        const ISC_TIME x = api::util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_TIMESTAMP: {
        const QDateTime dt = v.toDateTime();
        ISC_TIMESTAMP x;
        x.timestamp_date =
            api::util()->encodeDate(dt.date().year(), dt.date().month(), dt.date().day());
        const QTime t = dt.time();
        x.timestamp_time = api::util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
        std::memcpy(p, &x, sizeof x);
        break;
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        writeBlob(db, tr, v.toString(), c.subType, &id);
        std::memcpy(p, &id, sizeof id);
        break;
    }
    case SQL_BOOLEAN: {
        const FB_BOOLEAN b = v.toInt64() != 0 ? FB_TRUE : FB_FALSE;
        std::memcpy(p, &b, sizeof b);
        break;
    }
    default:
        throw Error(
            QStringLiteral("Tipo de parâmetro não suportado (%1) em %2").arg(type).arg(name));
    }
}

Value readColumn(Database& db, Transaction& tr, const ColumnInfo& c, const unsigned char* p)
{
    switch (c.type) {
    case SQL_VARYING: {
        unsigned short n;
        std::memcpy(&n, p, sizeof n);
        return decodifica(reinterpret_cast<const char*>(p + sizeof n), n, c.charSet);
    }
    case SQL_TEXT: {
        // CHAR chega completado com brancos (4 bytes por caractere em UTF8); o programa sempre
        // leu os CHAR sem os brancos finais.
        QString s = decodifica(reinterpret_cast<const char*>(p), c.length, c.charSet);
        int fim = static_cast<int>(s.size());
        while (fim > 0 && s.at(fim - 1) == u' ')
            --fim;
        s.truncate(fim);
        return s;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        int64_t x = 0;
        if (c.type == SQL_SHORT) {
            int16_t y;
            std::memcpy(&y, p, sizeof y);
            x = y;
        } else if (c.type == SQL_LONG) {
            int32_t y;
            std::memcpy(&y, p, sizeof y);
            x = y;
        } else {
            std::memcpy(&x, p, sizeof x);
        }
        if (c.scale == 0)
            return x;
        if (c.scale >= -4)
            return Currency::fromEscalado(multiplica(x, 4 + c.scale, c.name));
        return static_cast<double>(x) / static_cast<double>(potencia10(-c.scale));
    }
    case SQL_FLOAT: {
        float f;
        std::memcpy(&f, p, sizeof f);
        return static_cast<double>(f);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double d;
        std::memcpy(&d, p, sizeof d);
        return d;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, p, sizeof x);
        unsigned y, m, d;
        api::util()->decodeDate(x, &y, &m, &d);
        return QDate(y, m, d);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, p, sizeof x);
        unsigned h, mi, s, f;
        api::util()->decodeTime(x, &h, &mi, &s, &f);
        return QTime(h, mi, s, f / 10);
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP x;
        std::memcpy(&x, p, sizeof x);
        unsigned y, m, d, h, mi, s, f;
        api::util()->decodeDate(x.timestamp_date, &y, &m, &d);
        api::util()->decodeTime(x.timestamp_time, &h, &mi, &s, &f);
        return QDateTime(QDate(y, m, d), QTime(h, mi, s, f / 10));
    }
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        return readBlob(db, tr, id, c.subType);
    }
    case SQL_BOOLEAN:
        return static_cast<int64_t>(*p ? 1 : 0);
    default:
        throw Error(
            QStringLiteral("Tipo de coluna não suportado (%1) em %2").arg(c.type).arg(c.name));
    }
}

// Buffer de mensagem alinhado em 8 bytes, do tamanho que os metadados pedem.
struct Buffer {
    explicit Buffer(IMessageMetadata* meta)
    {
        if (!meta)
            return;
        api::Status status;
        const unsigned n = meta->getMessageLength(&status);
        status.check();
        words.assign((n + 7) / 8, 0);
    }
    unsigned char* data() { return reinterpret_cast<unsigned char*>(words.data()); }
    std::vector<uint64_t> words;
};

} // namespace

// ---------------------------------------------------------------- Statement

namespace
{

// Solta uma interface do cliente Firebird que não foi entregue a ninguém (caminhos de erro).
struct Solta {
    void operator()(IReferenceCounted* i) const
    {
        if (i)
            i->release();
    }
};
template <class T> using Guardada = std::unique_ptr<T, Solta>;

// Onde cada campo de uma mensagem fica e como é, lido uma vez por comando.
std::vector<ColumnInfo> descreve(IMessageMetadata* meta)
{
    api::Status status;
    const unsigned n = meta->getCount(&status);
    status.check();
    std::vector<ColumnInfo> campos(n);
    for (unsigned i = 0; i < n; ++i) {
        ColumnInfo& c = campos[i];
        c.name = QString::fromUtf8(meta->getAlias(&status, i));
        if (c.name.isEmpty())
            c.name = QString::fromUtf8(meta->getField(&status, i));
        c.relation = QString::fromUtf8(meta->getRelation(&status, i));
        c.type = meta->getType(&status, i);
        c.subType = meta->getSubType(&status, i);
        c.scale = meta->getScale(&status, i);
        c.length = meta->getLength(&status, i);
        c.charSet = meta->getCharSet(&status, i);
        c.offset = meta->getOffset(&status, i);
        c.nullOffset = meta->getNullOffset(&status, i);
        status.check();
    }
    return campos;
}

} // namespace

Statement::Statement(Database& database, Transaction& transaction, const QString& sql)
    : m_database(database)
{
    const NamedSql named = parseNamedParams(sql);
    m_names = named.names;
    m_generation = database.generation();
    api::Status status;
    const QByteArray texto = named.text.toUtf8();
    FB_CONTA(preparos);
    FB_RASTREIA("prepara", named.text.simplified());
    m_texto = named.text.simplified();
    m_statement =
        m_database.attachment()->prepare(&status, transaction.handle(), 0, texto.constData(), 3,
                                         IStatement::PREPARE_PREFETCH_METADATA);
    status.check();
    try {
        const unsigned flags = m_statement->getFlags(&status);
        status.check();
        m_cursor = (flags & IStatement::FLAG_HAS_CURSOR) != 0;

        // Entrada: CHAR descrito como VARCHAR, para o texto ir sem preenchimento.
        Guardada<IMessageMetadata> entrada(m_statement->getInputMetadata(&status));
        status.check();
        const unsigned n = entrada->getCount(&status);
        status.check();
        Guardada<IMetadataBuilder> builder(entrada->getBuilder(&status));
        status.check();
        for (unsigned i = 0; i < n; ++i) {
            const unsigned tipo = entrada->getType(&status, i);
            status.check();
            if (tipo == SQL_TEXT) {
                builder->setType(&status, i, SQL_VARYING);
                status.check();
            }
        }
        m_input = builder->getMetadata(&status);
        status.check();
        if (m_names.size() != n)
            throw Error(QStringLiteral("O comando tem %1 parâmetros e o texto nomeia %2")
                            .arg(n)
                            .arg(m_names.size()));
        m_params = descreve(m_input);
        for (unsigned i = 0; i < n; ++i)
            m_params[i].name = m_names[i];

        m_output = m_statement->getOutputMetadata(&status);
        status.check();
        m_columns = descreve(m_output);
    } catch (...) {
        if (m_input)
            m_input->release();
        if (m_output)
            m_output->release();
        api::Status s2;
        m_statement->free(&s2);
        if (s2.failed())
            m_statement->release();
        throw;
    }
}

Statement::~Statement()
{
    if (m_input)
        m_input->release();
    if (m_output)
        m_output->release();
    if (!m_statement)
        return;
    // Depois de desconectar, o comando morreu com a conexão: só solta o objeto do cliente.
    if (!m_database.connected() || m_database.generation() != m_generation) {
        m_statement->release();
        return;
    }
    api::Status status;
    m_statement->free(&status);
    if (status.failed())
        m_statement->release(); // free bem-sucedido já liberou a interface
}

Statement::Result Statement::run(Transaction& transaction, const std::vector<Value>& params,
                                 bool contaAfetadas)
{
    Result r;
    if (m_cursor) {
        openCursor(transaction, params)->fetch(r.rows, -1);
        r.affected = static_cast<unsigned>(r.rows.size());
        return r;
    }
    api::Status status;
    Buffer entrada(m_input);
    for (unsigned i = 0; i < m_params.size(); ++i)
        writeParam(m_database, transaction, m_params[i], entrada.data(),
                   i < params.size() ? params[i] : Value());
    Buffer saida(m_output);
    const bool temSaida = !m_columns.empty();
    FB_CONTA(execucoes);
    FB_RASTREIA("executa", m_texto);
    ++m_executions;
    m_statement->execute(&status, transaction.handle(), m_input, entrada.data(),
                         temSaida ? m_output : nullptr, temSaida ? saida.data() : nullptr);
    status.check();
    if (temSaida)
        r.rows.push_back(readRow(transaction, saida.data()));
    if (contaAfetadas)
        r.affected = affectedRecords();
    return r;
}

unsigned Statement::affectedRecords()
{
    // pelo servidor isto é mais uma ida e volta: só quando alguém quer o número
    api::Status status;
    FB_CONTA(afetadas);
    FB_RASTREIA("afetadas", m_texto);
    const ISC_UINT64 afetados = m_statement->getAffectedRecords(&status);
    status.check();
    return static_cast<unsigned>(afetados);
}

std::vector<Value> Statement::readRow(Transaction& transaction, const unsigned char* saida) const
{
    std::vector<Value> linha;
    linha.reserve(m_columns.size());
    for (const ColumnInfo& c : m_columns) {
        short nulo;
        std::memcpy(&nulo, saida + c.nullOffset, sizeof nulo);
        if (nulo)
            linha.emplace_back();
        else
            linha.push_back(readColumn(m_database, transaction, c, saida + c.offset));
    }
    return linha;
}

std::unique_ptr<Statement::Cursor> Statement::openCursor(Transaction& transaction,
                                                         const std::vector<Value>& params)
{
    api::Status status;
    Buffer entrada(m_input);
    for (unsigned i = 0; i < m_params.size(); ++i)
        writeParam(m_database, transaction, m_params[i], entrada.data(),
                   i < params.size() ? params[i] : Value());
    IResultSet* cursor = m_statement->openCursor(&status, transaction.handle(), m_input,
                                                 entrada.data(), m_output, 0);
    FB_CONTA(execucoes);
    FB_CONTA(cursores);
    FB_RASTREIA("abre", m_texto);
    ++m_executions;
    status.check();
    return std::unique_ptr<Cursor>(new Cursor(*this, transaction, cursor));
}

Statement::Cursor::Cursor(Statement& statement, Transaction& transaction, IResultSet* cursor)
    : m_statement(statement), m_transaction(transaction), m_cursor(cursor),
      m_saida(Buffer(statement.m_output).words)
{
}

Statement::Cursor::~Cursor()
{
    release();
}

void Statement::Cursor::release()
{
    if (!m_cursor)
        return;
    IResultSet* cursor = std::exchange(m_cursor, nullptr);
    // com a conexão caída ou a transação já encerrada, só solta o objeto do cliente
    if (!m_statement.m_database.connected() ||
        m_statement.m_database.generation() != m_statement.m_generation ||
        !m_transaction.active()) {
        cursor->release();
        return;
    }
    api::Status status;
    cursor->close(&status);
    if (status.failed())
        cursor->release();
}

int Statement::Cursor::fetch(std::vector<std::vector<Value>>& linhas, int limite)
{
    int trazidas = 0;
    if (!m_cursor)
        return 0;
    auto* saida = reinterpret_cast<unsigned char*>(m_saida.data());
    try {
        api::Status status;
        while (limite < 0 || trazidas < limite) {
            const int f = m_cursor->fetchNext(&status, saida);
            if (f != IStatus::RESULT_OK) {
                status.check();
                m_done = true;
                release();
                break;
            }
            linhas.push_back(m_statement.readRow(m_transaction, saida));
            ++trazidas;
        }
    } catch (...) {
        m_done = true;
        release();
        throw;
    }
    return trazidas;
}

QString Statement::plan() const
{
    api::Status status;
    const char* texto = m_statement->getPlan(&status, false);
    status.check();
    return QString::fromUtf8(texto ? texto : "").trimmed();
}

} // namespace fb
