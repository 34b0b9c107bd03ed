/*
 * Handles a Windows-style profile INI by loading the whole file into a list of lines on every
 * call. Reads reparse the file each time. Writes load it, change or insert one line and save
 * everything back through QSaveFile. carrega detects the encoding and line ending and stores them
 * in Linhas, so grava writes them back the same way. procuraSecao and procuraChave provide the
 * case-insensitive lookups that the public methods share. An instance built by deTexto reads from
 * memory and throws on any write.
 */
#include "ArquivoIni.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <stdexcept>

ArquivoIni::ArquivoIni(QString caminho) : m_caminho(std::move(caminho)) {}

ArquivoIni ArquivoIni::deTexto(const QString& texto)
{
    // An empty path plus m_emMemoria makes carrega skip the disk and writeString throw.
    ArquivoIni ini{QString()};
    ini.m_textoEmMemoria = texto;
    ini.m_emMemoria = true;
    return ini;
}

namespace
{

// "[Geral] resto" is the section "Geral", since text after the first "]" is ignored. A "[" with no
// "]" is not a header, so it does not end a section.
bool ehSecao(const QString& linha, QString* nome = nullptr)
{
    const QString t = linha.trimmed();
    if (!t.startsWith(u'['))
        return false;
    const int fim = t.indexOf(u']');
    if (fim < 0)
        return false;
    if (nome)
        *nome = t.mid(1, fim - 1).trimmed();
    return true;
}

QString semAspas(QString v)
{
    v = v.trimmed();
    // Only a matching pair is stripped: "'abc\"" stays as is, and so does a single quote
    // character.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

ArquivoIni::Linhas ArquivoIni::carrega() const
{
    Linhas l;
    QString texto;
    if (m_emMemoria) {
        texto = m_textoEmMemoria;
    } else {
        QFile f(m_caminho);
        // A missing or unreadable file gives empty Linhas with the CRLF default. Reads then return
        // their defaults, and the first write creates the file with CRLF.
        if (!f.open(QIODevice::ReadOnly))
            return l;
        const QByteArray bytes = f.readAll();
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        texto = utf8.decode(bytes);
        // One invalid UTF-8 sequence makes the whole file be decoded again as Windows-1252. The
        // flag is kept so grava encodes back to the same code page.
        if (utf8.hasError()) {
            QStringDecoder cp1252("windows-1252");
            texto = cp1252.isValid() ? QString(cp1252.decode(bytes)) : QString::fromLatin1(bytes);
            l.windows1252 = true;
        }
        if (texto.startsWith(QChar(0xFEFF)))
            texto.remove(0, 1);
        // LF is kept only when the file has LF and no CRLF. A file that mixes both gets CRLF on
        // every line at the next write.
        if (!texto.isEmpty() && !texto.contains(QLatin1String("\r\n")) && texto.contains(u'\n'))
            l.fimDeLinha = QStringLiteral("\n");
    }
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    l.linhas = texto.split(u'\n');
    // "a=1\r\n" splits into ["a=1", ""] and keeps just "a=1". Empty text leaves no lines.
    if (!l.linhas.isEmpty() && l.linhas.last().isEmpty())
        l.linhas.removeLast(); // a quebra final não é uma linha
    return l;
}

void ArquivoIni::grava(const Linhas& l) const
{
    // Every line gets a line ending, including the last one.
    const QString texto = l.linhas.join(l.fimDeLinha) + l.fimDeLinha;
    QByteArray bytes;
    if (l.windows1252) {
        QStringEncoder cp1252("windows-1252");
        bytes = cp1252.isValid() ? QByteArray(cp1252.encode(texto)) : texto.toLatin1();
    } else {
        bytes = texto.toUtf8();
    }
    QSaveFile f(m_caminho);
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous file
    // untouched.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error(
            QStringLiteral("Não foi possível gravar o arquivo %1").arg(m_caminho).toStdString());
}

int ArquivoIni::procuraSecao(const QStringList& linhas, const QString& secao)
{
    QString nome;
    for (int i = 0; i < linhas.size(); ++i)
        if (ehSecao(linhas[i], &nome) && nome.compare(secao, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int ArquivoIni::procuraChave(const QStringList& linhas, int inicioSecao, const QString& chave,
                             QString* valor)
{
    // The scan stops at the next section header and skips comment lines even when they contain
    // "=". With duplicate keys, the first one wins.
    for (int i = inicioSecao + 1; i < linhas.size() && !ehSecao(linhas[i]); ++i) {
        const QString& linha = linhas[i];
        if (linha.trimmed().startsWith(u';'))
            continue;
        const int igual = linha.indexOf(u'=');
        if (igual < 0)
            continue;
        if (linha.left(igual).trimmed().compare(chave, Qt::CaseInsensitive) == 0) {
            if (valor)
                *valor = linha.mid(igual + 1);
            return i;
        }
    }
    return -1;
}

QStringList ArquivoIni::chaves(const QString& secao) const
{
    const Linhas l = carrega();
    QStringList lista;
    const int s = procuraSecao(l.linhas, secao);
    if (s < 0)
        return lista;
    for (int i = s + 1; i < l.linhas.size() && !ehSecao(l.linhas[i]); ++i) {
        const QString& linha = l.linhas[i];
        const int igual = linha.indexOf(u'=');
        if (igual > 0 && !linha.trimmed().startsWith(u';'))
            lista << linha.left(igual).trimmed();
    }
    return lista;
}

QString ArquivoIni::readString(const QString& secao, const QString& chave,
                               const QString& padrao) const
{
    const Linhas l = carrega();
    const int s = procuraSecao(l.linhas, secao);
    QString valor;
    if (s < 0 || procuraChave(l.linhas, s, chave, &valor) < 0)
        return padrao;
    return semAspas(valor);
}

int ArquivoIni::readInteger(const QString& secao, const QString& chave, int padrao) const
{
    bool ok = false;
    // A missing key reads as empty, and non-numeric text fails toInt. Both return padrao.
    const int v = readString(secao, chave).toInt(&ok);
    return ok ? v : padrao;
}

bool ArquivoIni::valueExists(const QString& secao, const QString& chave) const
{
    const Linhas l = carrega();
    const int s = procuraSecao(l.linhas, secao);
    return s >= 0 && procuraChave(l.linhas, s, chave, nullptr) >= 0;
}

void ArquivoIni::writeString(const QString& secao, const QString& chave, const QString& valor)
{
    if (m_emMemoria)
        throw std::logic_error("ArquivoIni em memória é só de leitura");
    Linhas l = carrega();
    const QString linha = chave + u'=' + valor;
    const int s = procuraSecao(l.linhas, secao);
    if (s < 0) {
        // A blank line separates the new section from the previous text unless the file is empty
        // or already ends blank.
        if (!l.linhas.isEmpty() && !l.linhas.last().trimmed().isEmpty())
            l.linhas << QString();
        l.linhas << u'[' + secao + u']' << linha;
    } else if (const int k = procuraChave(l.linhas, s, chave, nullptr); k >= 0) {
        // The whole line is replaced, so the key takes the caller's spelling and the spacing
        // around "=" is lost.
        l.linhas[k] = linha;
    } else {
        // depois da última linha não vazia da seção
        int fim = s;
        // Trailing blank lines stay after the new key. For [A], x=1, "", [B], y=2 goes in right
        // after x=1 and the gap before [B] is kept.
        for (int i = s + 1; i < l.linhas.size() && !ehSecao(l.linhas[i]); ++i)
            if (!l.linhas[i].trimmed().isEmpty())
                fim = i;
        l.linhas.insert(fim + 1, linha);
    }
    grava(l);
}

void ArquivoIni::writeInteger(const QString& secao, const QString& chave, int valor)
{
    writeString(secao, chave, QString::number(valor));
}
