#include "DiarioDoFechamento.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace
{

const char* const Estados[] = {"nada-impresso", "imprimindo", "impresso",
                               "cancelando",    "concluido",  "cancelado"};

std::optional<EstadoDoFechamento> estadoDoTexto(const QString& texto)
{
    for (int i = 0; i < 6; ++i)
        if (texto == QLatin1String(Estados[i]))
            return static_cast<EstadoDoFechamento>(i);
    return std::nullopt;
}

QJsonObject paraJson(const EntradaDoDiario& e)
{
    return {{"operacao", e.operacao},
            {"serie", e.serieImpressora},
            {"coo", e.coo},
            {"total", QString::number(e.total.escalado())}, // décimos de milésimo
            {"dia", e.diaDosTributos.toString(Qt::ISODate)},
            {"estado", TextoDoEstado(e.estado)},
            {"cancelaCupomFechado", e.cancelaCupomFechado}};
}

std::optional<EntradaDoDiario> deJson(const QJsonObject& o)
{
    const auto estado = estadoDoTexto(o.value("estado").toString());
    if (!estado || o.value("operacao").toInt() <= 0)
        return std::nullopt;
    EntradaDoDiario e;
    e.operacao = o.value("operacao").toInt();
    e.serieImpressora = o.value("serie").toString();
    e.coo = o.value("coo").toInt();
    e.total = Currency::fromEscalado(o.value("total").toString().toLongLong());
    e.diaDosTributos = QDate::fromString(o.value("dia").toString(), Qt::ISODate);
    e.estado = *estado;
    e.cancelaCupomFechado = o.value("cancelaCupomFechado").toBool();
    return e;
}

// A troca de nome só fica gravada de vez quando a pasta também vai ao disco.
void sincronizaPasta(const QString& pasta)
{
    const int fd = ::open(QFile::encodeName(pasta).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

[[noreturn]] void falha(const QString& texto)
{
    throw std::runtime_error(texto.toStdString());
}

} // namespace

QString TextoDoEstado(EstadoDoFechamento estado)
{
    return QString::fromLatin1(Estados[static_cast<int>(estado)]);
}

DiarioDoFechamento::DiarioDoFechamento(QString pasta) : m_pasta(std::move(pasta)) {}

QString DiarioDoFechamento::pastaAoLadoDe(const QString& caminhoExecutavel)
{
    return QFileInfo(caminhoExecutavel).absoluteDir().filePath(QStringLiteral("DiarioFechamento"));
}

QString DiarioDoFechamento::arquivo(int operacao) const
{
    return QDir(m_pasta).filePath(QStringLiteral("operacao-%1.json").arg(operacao));
}

void DiarioDoFechamento::grava(const EntradaDoDiario& entrada)
{
    if (!QDir().mkpath(m_pasta))
        falha(QString::fromUtf8("O diário do fechamento não pôde ser criado em %1.").arg(m_pasta));
    QSaveFile f(arquivo(entrada.operacao));
    if (!f.open(QIODevice::WriteOnly))
        falha(QString::fromUtf8("O diário do fechamento não pôde ser gravado: %1")
                  .arg(f.errorString()));
    f.write(QJsonDocument(paraJson(entrada)).toJson(QJsonDocument::Compact));
    if (!f.flush() || ::fsync(f.handle()) != 0 || !f.commit())
        falha(QString::fromUtf8("O diário do fechamento não pôde ser gravado: %1")
                  .arg(f.errorString()));
    sincronizaPasta(m_pasta);
}

void DiarioDoFechamento::marca(int operacao, EstadoDoFechamento estado)
{
    std::optional<EntradaDoDiario> e = entrada(operacao);
    if (!e)
        return;
    e->estado = estado;
    grava(*e);
}

void DiarioDoFechamento::apaga(int operacao)
{
    const QString nome = arquivo(operacao);
    if (QFile::exists(nome) && !QFile::remove(nome))
        falha(QString::fromUtf8("A entrada do diário do fechamento %1 não pôde ser apagada.")
                  .arg(nome));
    sincronizaPasta(m_pasta);
}

std::optional<EntradaDoDiario> DiarioDoFechamento::entrada(int operacao) const
{
    QFile f(arquivo(operacao));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return deJson(QJsonDocument::fromJson(f.readAll()).object());
}

std::vector<EntradaDoDiario> DiarioDoFechamento::entradas(const QString& serieImpressora) const
{
    std::vector<EntradaDoDiario> lista;
    const QStringList nomes =
        QDir(m_pasta).entryList({QStringLiteral("operacao-*.json")}, QDir::Files, QDir::Name);
    for (const QString& nome : nomes) {
        QFile f(QDir(m_pasta).filePath(nome));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const auto e = deJson(QJsonDocument::fromJson(f.readAll()).object());
        if (e && (serieImpressora.isEmpty() ||
                  e->serieImpressora.trimmed() == serieImpressora.trimmed()))
            lista.push_back(*e);
    }
    return lista;
}
