#include "PastaDaImpressora.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ecf {

namespace {

const char* const ArquivoEstado = "estado.json";
const char* const ArquivoTrava = "estado.lock";

// Um documento começa ou termina quando o COO anda ou o cupom abre ou fecha; o que muda dentro
// de um cupom aberto não precisa esperar o disco.
bool limiteDeDocumento(const Estado& antes, const Estado& depois)
{
    return !(antes.cupom && depois.cupom && antes.coo == depois.coo);
}

} // namespace

PastaDaImpressora& PastaDaImpressora::de(const QString& pasta)
{
    static std::mutex registro;
    static std::map<QString, std::unique_ptr<PastaDaImpressora>> pastas;
    const QString chave = QDir(pasta).absolutePath();
    std::lock_guard<std::mutex> g(registro);
    auto& p = pastas[chave];
    if (!p)
        p.reset(new PastaDaImpressora(chave));
    return *p;
}

PastaDaImpressora::PastaDaImpressora(QString pasta)
    : m_pasta(std::move(pasta)), m_caminhoEstado(QDir(m_pasta).filePath(ArquivoEstado))
{
}

PastaDaImpressora::Trava::Trava(PastaDaImpressora& p) : m_pasta(p), m_mutex(p.m_mutex)
{
    const QByteArray caminho = QFile::encodeName(QDir(p.m_pasta).filePath(ArquivoTrava));
    // A pasta pode ter sido apagada e criada de novo (uma impressora nova): a trava que vale é a
    // do arquivo que está lá agora, não a do que este processo abriu antes.
    for (int tentativa = 0; tentativa < 3 && !m_travada; ++tentativa) {
        if (p.m_arquivoTrava < 0) {
            QDir().mkpath(p.m_pasta);
            p.m_arquivoTrava = ::open(caminho.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (p.m_arquivoTrava < 0)
                return;
        }
        if (::flock(p.m_arquivoTrava, LOCK_EX) != 0)
            return;
        struct stat aberto {}, naPasta {};
        if (::fstat(p.m_arquivoTrava, &aberto) == 0 && ::stat(caminho.constData(), &naPasta) == 0 &&
            aberto.st_ino == naPasta.st_ino && aberto.st_dev == naPasta.st_dev) {
            m_travada = true;
        } else {
            ::close(p.m_arquivoTrava);
            p.m_arquivoTrava = -1;
            p.m_estado.reset();
        }
    }
}

PastaDaImpressora::Trava::~Trava()
{
    solta();
}

void PastaDaImpressora::Trava::solta()
{
    if (m_travada)
        ::flock(m_pasta.m_arquivoTrava, LOCK_UN);
    m_travada = false;
    if (m_mutex.owns_lock())
        m_mutex.unlock();
}

PastaDaImpressora::Identidade PastaDaImpressora::identidadeNoDisco() const
{
    struct stat st {};
    if (::stat(QFile::encodeName(m_caminhoEstado).constData(), &st) != 0)
        return {};
    return {static_cast<quint64>(st.st_ino), static_cast<qint64>(st.st_size), st.st_mtim.tv_sec,
            st.st_mtim.tv_nsec};
}

const Estado& PastaDaImpressora::estado()
{
    const Identidade agora = identidadeNoDisco();
    if (!m_estado || agora != m_identidade) {
        Estado e;
        QFile f(m_caminhoEstado);
        if (f.open(QIODevice::ReadOnly)) {
            e = Estado::deJson(QJsonDocument::fromJson(f.readAll()).object());
            ++m_contagem.leituras;
        }
        m_estado = std::make_unique<Estado>(std::move(e));
        m_identidade = agora;
    }
    return *m_estado;
}

void PastaDaImpressora::grava(const Estado& novo)
{
    const Estado& atual = estado();
    if (novo == atual)
        return;
    const bool duravel = limiteDeDocumento(atual, novo);
    // escrito ao lado e trocado de uma vez: quem lê nunca vê um arquivo pela metade
    const QString temporario = m_caminhoEstado + QStringLiteral(".novo");
    QFile f(temporario);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const QByteArray json = QJsonDocument(novo.paraJson()).toJson();
    const bool escrito = f.write(json) == json.size() && f.flush() &&
                         (!duravel || ::fsync(f.handle()) == 0);
    f.close();
    if (!escrito ||
        std::rename(QFile::encodeName(temporario).constData(),
                    QFile::encodeName(m_caminhoEstado).constData()) != 0) {
        QFile::remove(temporario);
        m_estado.reset(); // o disco manda: relido no próximo comando
        return;
    }
    ++m_contagem.gravacoes;
    if (duravel)
        ++m_contagem.duraveis;
    *m_estado = novo;
    m_identidade = identidadeNoDisco();
}

void PastaDaImpressora::esquece()
{
    m_estado.reset();
}

} // namespace ecf
