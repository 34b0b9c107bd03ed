#include "TransmissorDaFila.h"

#include "AutorizacaoDaNFCe.h"
#include "ClienteDoCaixa.h"
#include "InutilizacaoDeNumeros.h"
#include "PublicacaoDaNFCe.h"
#include "Relogio.h"

#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

Q_LOGGING_CATEGORY(lcFilaNFCe, "tarmelipdv.nfce.fila")

namespace
{

const QString JustificativaDaVirada =
    QStringLiteral("Numeros reservados pelo caixa e nao usados por nenhuma NFC-e autorizada");

// Falso quando a SEFAZ parou de responder: a volta acaba aqui.
bool TransmiteUm(ClienteNFCe& cliente, LojaNFCe& loja, const ConfiguracaoNFCe& c,
                 const QString& iniLocal, const DocumentoGuardado& d, const Relogio& relogio,
                 VoltaDaFila& volta)
{
    auto autoriza = [&](const EnvioDaNFCe& e) {
        loja.registraAutorizacao(d.serie, d.numero, e.chave, e.protocolo, e.recebimento, e.nfeProc,
                                 relogio.agora());
        ++volta.autorizadas;
        volta.autorizacoes.push_back({d.operacao, e.chave, e.protocolo, e.recebimento});
        qCInfo(lcFilaNFCe).noquote()
            << "NFC-e" << e.chave << "da fila autorizada, protocolo" << e.protocolo;
        try {
            ExportaNFCe(c, iniLocal, *loja.documento(d.serie, d.numero), d.chave);
        } catch (const std::exception& erro) {
            qCWarning(lcFilaNFCe).noquote()
                << "nfeProc" << e.chave << "não exportado:" << erro.what();
        }
    };
    if (!d.chaveTentativa.isEmpty()) {
        const EnvioDaNFCe t = ConsultaNFCe(cliente, d.chaveTentativa, d.xmlTentativa);
        if (t.fim == EnvioDaNFCe::Fim::SemResposta)
            return false;
        if (t.fim == EnvioDaNFCe::Fim::Autorizada) {
            // A emissão normal tinha chegado: ela é a nota, e a contingência nunca é mandada.
            qCWarning(lcFilaNFCe).noquote()
                << "NFC-e" << d.numero << ": a emissão normal" << d.chaveTentativa
                << "estava autorizada; o DANFE saiu com a chave da contingência" << d.chave;
            autoriza(t);
            return true;
        }
    }
    const EnvioDaNFCe e =
        EnviaNFCe(cliente, d.chave, d.xml, NumeroDoLote(d.numero, relogio.agora()));
    switch (e.fim) {
    case EnvioDaNFCe::Fim::Autorizada:
        autoriza(e);
        return true;
    case EnvioDaNFCe::Fim::Rejeitada:
        loja.registraRejeicao(d.serie, d.numero, e.codigo, e.motivo, relogio.agora());
        ++volta.rejeitadas;
        qCWarning(lcFilaNFCe).noquote()
            << "NFC-e" << d.chave << "impressa em contingência e rejeitada:" << e.mensagem;
        return true;
    case EnvioDaNFCe::Fim::SemResposta:
        break;
    }
    qCWarning(lcFilaNFCe).noquote() << "fila parada em" << d.chave << ":" << e.mensagem;
    return false;
}

} // namespace

VoltaDaFila TransmiteFila(ClienteNFCe& cliente, LojaNFCe& loja, const ConfiguracaoNFCe& c,
                          const QString& caminhoIniLocal, const Relogio& relogio)
{
    VoltaDaFila volta;
    const RetornoStatus status = cliente.StatusServico();
    volta.servicoNoAr = status.emOperacao();
    volta.servico = status.mensagem;
    if (volta.servicoNoAr) {
        for (const NaFila& f : loja.fila()) {
            const std::optional<DocumentoGuardado> d = loja.documento(f.serie, f.numero);
            if (d && !TransmiteUm(cliente, loja, c, caminhoIniLocal, *d, relogio, volta))
                break;
        }
        const InutilizacaoFeita feita = InutilizaMarcados(cliente, loja, JustificativaDaVirada,
                                                          relogio.agora(), relogio.agora().date());
        volta.inutilizadas = feita.faixas;
        for (const QString& falha : feita.falhas)
            qCWarning(lcFilaNFCe).noquote() << "inutilização:" << falha;
    }
    volta.naFila = static_cast<int>(loja.fila().size());
    return volta;
}

TransmissorDaFila::TransmissorDaFila(QString caminhoExecutavel, QString caminhoIniLocal, QString uf,
                                     const Relogio& relogio)
    : m_executavel(std::move(caminhoExecutavel)), m_iniLocal(std::move(caminhoIniLocal)),
      m_uf(std::move(uf)), m_relogio(relogio), m_contexto(std::make_unique<QObject>())
{
}

TransmissorDaFila::~TransmissorDaFila()
{
    m_temporizador.reset();
    m_contexto.reset(); // o aviso do fim de uma volta não chega mais a este objeto
    if (m_linha) {
        m_linha->wait();
        delete m_linha;
    }
}

void TransmissorDaFila::inicia()
{
    if (!m_temporizador) {
        m_temporizador = std::make_unique<QTimer>();
        QObject::connect(m_temporizador.get(), &QTimer::timeout, [this] { transmiteAgora(); });
    }
    m_temporizador->start(LeConfiguracaoNFCe(m_iniLocal).intervaloFilaMs);
    transmiteAgora();
}

bool TransmissorDaFila::ocupado() const
{
    return m_linha != nullptr;
}

VoltaDaFila TransmissorDaFila::ultimaVolta() const
{
    std::lock_guard trava(m_trava);
    return m_ultima;
}

VoltaDaFila TransmissorDaFila::volta()
{
    VoltaDaFila v;
    try {
        const ConfiguracaoNFCe c = LeConfiguracaoNFCe(m_iniLocal);
        LojaNFCe loja(LojaNFCe::arquivoAoLadoDe(m_executavel));
        const CertificadoA1 a1 =
            CertificadoA1::doArquivo(c.certificado, LeSenhaDoCertificado(c.arquivoSenha));
        QString motivo;
        const auto cliente =
            ClienteDoCaixa(c, m_executavel, m_iniLocal, m_uf, a1, m_relogio, motivo);
        if (!cliente) {
            v.servico = motivo;
            v.naFila = static_cast<int>(loja.fila().size());
            return v;
        }
        v = TransmiteFila(*cliente, loja, c, m_iniLocal, m_relogio);
    } catch (const std::exception& e) {
        // Nada lança para o laço de eventos: a volta seguinte tenta de novo.
        v.servico = QString::fromUtf8(e.what());
        qCWarning(lcFilaNFCe).noquote() << "volta da fila interrompida:" << e.what();
    }
    return v;
}

bool TransmissorDaFila::transmiteAgora()
{
    if (m_linha)
        return false;
    m_linha = QThread::create([this] {
        const VoltaDaFila v = volta();
        std::lock_guard trava(m_trava);
        m_ultima = v;
    });
    // O fim da volta volta ao laço de eventos do caixa (o contexto vive na linha dele).
    QObject::connect(m_linha, &QThread::finished, m_contexto.get(), [this] {
        m_linha->wait();
        delete m_linha;
        m_linha = nullptr;
        if (aoTerminar)
            aoTerminar(ultimaVolta());
    });
    m_linha->start();
    return true;
}
