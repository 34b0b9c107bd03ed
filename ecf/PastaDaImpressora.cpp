#include "PastaDaImpressora.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ecf
{

namespace
{

const char* const ArquivoEstado = "estado.json";
const char* const ArquivoTrava = "estado.lock";
const char* const ArquivoItens = "cupom-itens.jsonl";

// Um item do cupom aberto numa linha do diário, como estado.json o escreveria.
QByteArray linhaDoItem(const Estado& comUmItem)
{
    const QJsonArray itens = comUmItem.paraJson()["cupom"].toObject()["itens"].toArray();
    return QJsonDocument(itens.at(0).toObject()).toJson(QJsonDocument::Compact) + '\n';
}

// As linhas de `itens` de `de` em diante, cada uma como estado.json a escreveria; só o item é
// convertido, não o estado inteiro.
QByteArray linhasDosItens(const Estado& modelo, const std::vector<Item>& itens, size_t de)
{
    Estado umItem;
    umItem.cupom = Cupom{};
    umItem.cupom->coo = modelo.cupom ? modelo.cupom->coo : 0;
    QByteArray linhas;
    for (size_t i = de; i < itens.size(); ++i) {
        umItem.cupom->itens = {itens[i]};
        linhas += linhaDoItem(umItem);
    }
    return linhas;
}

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
    : m_pasta(std::move(pasta)), m_caminhoEstado(QDir(m_pasta).filePath(ArquivoEstado)),
      m_caminhoItens(QDir(m_pasta).filePath(ArquivoItens))
{
}

Estado PastaDaImpressora::noDisco(const QString& pasta)
{
    qint64 bytes = 0;
    return le(QDir(pasta).filePath(ArquivoEstado), QDir(pasta).filePath(ArquivoItens), bytes);
}

Estado PastaDaImpressora::le(const QString& caminhoEstado, const QString& caminhoItens,
                             qint64& bytesDoDiario)
{
    bytesDoDiario = 0;
    QFile f(caminhoEstado);
    if (!f.open(QIODevice::ReadOnly))
        return Estado();
    QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    QJsonObject cupom = o["cupom"].toObject();
    if (cupom.contains(QStringLiteral("itensNoDiario"))) {
        // só as linhas que estado.json conta: uma a mais é de um item que não terminou
        const int n = cupom["itensNoDiario"].toInt();
        QJsonArray itens;
        QFile diario(caminhoItens);
        if (n > 0 && diario.open(QIODevice::ReadOnly)) {
            while (itens.size() < n && !diario.atEnd()) {
                const QByteArray linha = diario.readLine();
                if (!linha.endsWith('\n'))
                    break;
                itens.append(QJsonDocument::fromJson(linha).object());
            }
            bytesDoDiario = diario.pos();
        }
        cupom["itens"] = itens;
        cupom.remove(QStringLiteral("itensNoDiario"));
        o["cupom"] = cupom;
    }
    return Estado::deJson(o);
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
        struct stat aberto {
        }, naPasta{};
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
    struct stat st {
    };
    if (::stat(QFile::encodeName(m_caminhoEstado).constData(), &st) != 0)
        return {};
    return {static_cast<quint64>(st.st_ino), static_cast<qint64>(st.st_size), st.st_mtim.tv_sec,
            st.st_mtim.tv_nsec};
}

const Estado& PastaDaImpressora::estado()
{
    // um empréstimo que não voltou (o comando parou no meio): o que vale é o disco
    if (m_emprestado) {
        m_emprestado = false;
        m_estado.reset();
    }
    const Identidade agora = identidadeNoDisco();
    if (!m_estado || agora != m_identidade) {
        const bool existe = QFile::exists(m_caminhoEstado);
        m_estado = std::make_unique<Estado>(le(m_caminhoEstado, m_caminhoItens, m_bytesDoDiario));
        if (existe)
            ++m_contagem.leituras;
        m_identidade = agora;
    }
    return *m_estado;
}

Estado PastaDaImpressora::empresta()
{
    estado();
    Estado e = std::move(*m_estado);
    // Fica em memória o que a devolução compara: o estado sem os itens, quantos eram e o último.
    std::vector<Item> itens;
    if (e.cupom)
        itens.swap(e.cupom->itens);
    *m_estado = e;
    m_itensEmprestados = itens.size();
    m_ultimoItemEmprestado = itens.empty() ? std::nullopt : std::optional<Item>(itens.back());
    if (e.cupom)
        e.cupom->itens = std::move(itens);
    m_emprestado = true;
    return e;
}

bool PastaDaImpressora::gravaItens(const Estado& novo, const std::vector<Item>& itens,
                                   bool continua, bool duravel)
{
    // No mesmo cupom, só os itens novos vão ao diário, depois das linhas que valem (uma linha de
    // um item que não terminou é cortada antes); fora disso, o diário é reescrito.
    const size_t de = continua ? m_itensEmprestados : 0;
    QFile diario(m_caminhoItens);
    if (!diario.open(QIODevice::ReadWrite))
        return false;
    const qint64 inicio = de == 0 ? 0 : m_bytesDoDiario;
    const QByteArray linhas = linhasDosItens(novo, itens, de);
    const bool escrito = diario.resize(inicio) && diario.seek(inicio) &&
                         diario.write(linhas) == linhas.size() && diario.flush() &&
                         (!duravel || ::fsync(diario.handle()) == 0);
    if (escrito)
        m_bytesDoDiario = inicio + linhas.size();
    return escrito;
}

void PastaDaImpressora::grava(Estado&& novo)
{
    if (!m_emprestado)
        empresta();
    m_emprestado = false;
    const Estado& atual = *m_estado; // sem os itens do cupom
    // Os itens saem do estado novo durante a gravação e voltam a ele no fim: o que se compara e
    // o que vai a estado.json é o resto.
    std::vector<Item> itens;
    if (novo.cupom)
        itens.swap(novo.cupom->itens);
    auto devolveOsItens = [&] {
        if (novo.cupom)
            novo.cupom->itens = std::move(itens);
    };
    const bool duravel = limiteDeDocumento(atual, novo);
    // Dentro do cupom aberto os itens só crescem (a impressora não troca nem tira um item): os
    // que havia são os primeiros, e o último deles confere.
    const size_t n = m_itensEmprestados;
    const bool continua =
        !duravel && itens.size() >= n && (n == 0 || itens[n - 1] == *m_ultimoItemEmprestado);
    if (novo == atual && (!novo.cupom || (continua && itens.size() == n))) {
        devolveOsItens();
        *m_estado = std::move(novo);
        return;
    }
    // Com um cupom aberto, os itens vão ao diário ao lado e estado.json diz quantos valem: o
    // trabalho de cada item não cresce com o cupom. O diário vai antes; estado.json, trocado de
    // uma vez, é o que torna o item feito.
    QJsonObject o = novo.paraJson();
    if (novo.cupom) {
        if (!gravaItens(novo, itens, continua, duravel)) {
            m_estado.reset(); // o disco manda: relido no próximo comando
            return;
        }
        QJsonObject cupom = o["cupom"].toObject();
        cupom.remove(QStringLiteral("itens"));
        cupom["itensNoDiario"] = static_cast<int>(itens.size());
        o["cupom"] = cupom;
    }
    // escrito ao lado e trocado de uma vez: quem lê nunca vê um arquivo pela metade
    const QString temporario = m_caminhoEstado + QStringLiteral(".novo");
    QFile f(temporario);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_estado.reset();
        return;
    }
    const QByteArray json = QJsonDocument(o).toJson();
    const bool escrito =
        f.write(json) == json.size() && f.flush() && (!duravel || ::fsync(f.handle()) == 0);
    f.close();
    if (!escrito || std::rename(QFile::encodeName(temporario).constData(),
                                QFile::encodeName(m_caminhoEstado).constData()) != 0) {
        QFile::remove(temporario);
        m_estado.reset(); // o disco manda: relido no próximo comando
        return;
    }
    ++m_contagem.gravacoes;
    if (duravel)
        ++m_contagem.duraveis;
    devolveOsItens();
    *m_estado = std::move(novo);
    m_identidade = identidadeNoDisco();
}

void PastaDaImpressora::esquece()
{
    m_estado.reset();
}

} // namespace ecf
