/*
 * Reads and writes the auxiliary INI files the point of sale shares with other tools: the server
 * INI, the backup tool's IBUtil.INI, the client updater file, the master-folder marker and the Z
 * reduction return. Each reader opens an ArquivoIni on a path built by naPasta from a folder and a
 * fixed file name. Writers that replace a whole file go through gravaTexto. A failed write, a
 * missing Z reduction file or a Z reduction value that fails conversion surfaces as
 * std::runtime_error.
 */
#include "ArquivosConfiguracao.h"

#include "ArquivoIni.h"
#include "ConversaoBr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace
{

QString naPasta(const QString& pasta, const QString& nome)
{
    // QDir::filePath joins with a single separator, so a folder given with or without a trailing
    // slash yields the same path.
    return QDir(pasta).filePath(nome);
}

void gravaTexto(const QString& caminho, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, a short write or a failed commit leaves the previous file as it was before the
    // exception is thrown.
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo %1").arg(caminho).toStdString());
}

} // namespace

IniServidor IniServidor::le(const QString& caminho)
{
    const ArquivoIni ini(caminho);
    const QString secao = QStringLiteral("Database");
    return {ini.readString(secao, QStringLiteral("servidor")),
            ini.readString(secao, QStringLiteral("path")),
            ini.readString(secao, QStringLiteral("name"))};
}

QString IniServidor::nomeBanco() const
{
    // No separator is inserted between path and name. With servidor "srv", path "/dados/" and name
    // "loja.fdb" the result is "srv:/dados/loja.fdb"; with an empty servidor it is
    // "/dados/loja.fdb".
    if (servidor.isEmpty())
        return path + name;
    return servidor + u':' + path + name;
}

QString IBUtilIni::nomeArquivo(const QString& pastaExecutavel)
{
    return naPasta(pastaExecutavel, QStringLiteral("IBUtil.INI"));
}

std::optional<IBUtilIni> IBUtilIni::le(const QString& pastaExecutavel)
{
    const QString nome = nomeArquivo(pastaExecutavel);
    if (!QFileInfo::exists(nome))
        return std::nullopt;
    const ArquivoIni ini(nome);
    const QString secao = QStringLiteral("Parametros");
    IBUtilIni r;
    // Only the exact uppercase "S" turns the alert on; "s", "Sim" or a missing key leave it false.
    r.mensagemAlerta = ini.readString(secao, QStringLiteral("MensagemAlerta")) == u"S";
    r.diasMensagem = ini.readInteger(secao, QStringLiteral("DiasMensagem"), 0);
    r.ultimoBackup = ini.readString(secao, QStringLiteral("UltimoBackup"));
    return r;
}

std::optional<QDate> IBUtilIni::dataUltimoBackup() const
{
    try {
        // Taking 10 characters drops any time written after the date, and a conversion error
        // becomes an empty optional instead of propagating.
        return TextoParaData(ultimoBackup.left(10));
    } catch (const ErroConversao&) {
        return std::nullopt;
    }
}

void GravaAtualizaVersaoCliente(const QString& pastaIniServidor, const QString& pastaExecutavel,
                                const QString& nomeExecutavel)
{
    const QString nome = naPasta(pastaIniServidor, QStringLiteral("AtualizaVersaoCliente.ini"));
    // Emptying the file first means keys left by an earlier run cannot survive next to the two
    // written below. If the file cannot be created, the function throws and no key is written.
    gravaTexto(nome, QByteArray()); // esvaziado antes de receber as chaves
    ArquivoIni ini(nome);
    QString pasta = pastaExecutavel;
    // Either the native separator or a forward slash counts as an existing ending, so the folder
    // never gets a doubled separator.
    if (!pasta.endsWith(QDir::separator()) && !pasta.endsWith(u'/'))
        pasta += QDir::separator();
    ini.writeString(QStringLiteral("Parametros"), QStringLiteral("Path"), pasta);
    ini.writeString(QStringLiteral("Parametros"), QStringLiteral("Programa"), nomeExecutavel);
}

QString LePastaMestre(const QString& nomeIniExec)
{
    return ArquivoIni(nomeIniExec)
        .readString(QStringLiteral("configuracao"), QStringLiteral("pastamestre"));
}

QString RetornoReducaoZ::nomeArquivo(const QString& pastaExecutavel)
{
    return naPasta(pastaExecutavel, QStringLiteral("RetornoReducaZ.ini"));
}

void RetornoReducaoZ::grava(const QString& pastaExecutavel, const QString& texto)
{
    gravaTexto(nomeArquivo(pastaExecutavel), texto.toUtf8());
}

RetornoReducaoZ RetornoReducaoZ::le(const QString& pastaExecutavel)
{
    const QString nome = nomeArquivo(pastaExecutavel);
    // Checked up front so a missing file is reported with its path as std::runtime_error before
    // any key is read.
    if (!QFileInfo::exists(nome))
        throw std::runtime_error(
            QStringLiteral("Arquivo %1 não encontrado").arg(nome).toStdString());
    const ArquivoIni ini(nome);
    auto texto = [&](const char* secao, const char* chave) {
        return ini.readString(QString::fromLatin1(secao), QString::fromLatin1(chave));
    };
    auto inteiro = [&](const char* secao, const char* chave) {
        return TextoParaInteiro(texto(secao, chave));
    };
    auto valor = [&](const char* secao, const char* chave) {
        return TextoParaCurrency(texto(secao, chave));
    };
    // The first key that fails to convert aborts the whole read, so callers never get a partly
    // filled RetornoReducaoZ. The ErroConversao is rethrown as std::runtime_error with the same
    // text, the same type used for the missing-file case.
    try {
        RetornoReducaoZ r;
        r.dataECF = TextoParaData(texto("ECF", "DataECF").left(10));
        r.numSerie = texto("ECF", "NumSerie");
        r.numECF = inteiro("ECF", "NumECF");
        r.numCOOInicial = inteiro("ECF", "NumCOOInicial");
        r.numCOO = inteiro("ECF", "NumCOO");
        r.numCRZ = inteiro("ECF", "NumCRZ");
        r.numCRO = inteiro("ECF", "NumCRO");
        r.vendaBruta = valor("Totalizadores", "VendaBruta");
        r.vendaLiquida = valor("Totalizadores", "VendaLiquida");
        r.totalSubstituicaoTributaria = valor("OutrasICMS", "TotalSubstituicaoTributaria");
        r.totalNaoTributado = valor("OutrasICMS", "TotalNaoTributado");
        r.totalIsencao = valor("OutrasICMS", "TotalIsencao");
        return r;
    } catch (const ErroConversao& e) {
        throw std::runtime_error(e.what());
    }
}
