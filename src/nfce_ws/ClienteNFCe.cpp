#include "ClienteNFCe.h"

#include "AssinaturaXml.h"
#include "ChaveDeAcesso.h"
#include "EnvelopeSoap.h"
#include "Relogio.h"
#include "XmlLido.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslKey>
#include <QTimer>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcNFCeWs, "tarmelipdv.nfce.ws")

namespace
{

QString textoDoDesfecho(Desfecho d)
{
    switch (d) {
    case Desfecho::Respondido:
        return QStringLiteral("respondido");
    case Desfecho::SemConexao:
        return QStringLiteral("sem conexão");
    case Desfecho::SemResposta:
        return QStringLiteral("sem resposta");
    case Desfecho::TempoEsgotado:
        return QStringLiteral("tempo esgotado");
    case Desfecho::FalhaTls:
        return QStringLiteral("falha TLS");
    case Desfecho::ErroHttp:
        return QStringLiteral("erro HTTP");
    case Desfecho::FalhaSoap:
        return QStringLiteral("falha SOAP");
    case Desfecho::RespostaIlegivel:
        return QStringLiteral("resposta ilegível");
    case Desfecho::ErroLocal:
        return QStringLiteral("erro local");
    }
    return {};
}

void falhaLocal(RetornoDoServico& r, const QString& motivo)
{
    r.desfecho = Desfecho::ErroLocal;
    r.mensagem = motivo;
}

// O elemento assinado sai do documento que a xmlsec devolveu, para guardar com a resposta.
QByteArray elementoAssinado(const QByteArray& assinado, const char* nome)
{
    const XmlLido xml(assinado);
    return XmlLido::fragmento(
        XmlLido::nomeLocal(xml.raiz()) == QLatin1String(nome) ? xml.raiz() : xml.elemento(nome));
}

} // namespace

ClienteNFCe::ClienteNFCe(ConfiguracaoDoCliente configuracao, const Relogio& relogio)
    : m_cfg(std::move(configuracao)), m_relogio(relogio)
{
    m_ssl = QSslConfiguration::defaultConfiguration();
    m_ssl.setProtocol(QSsl::TlsV1_2OrLater);
    m_ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QSslCertificate certificado(m_cfg.a1.certificadoDer, QSsl::Der);
    const QSslKey chave(m_cfg.a1.chavePrivadaDer, QSsl::Rsa, QSsl::Der, QSsl::PrivateKey);
    if (certificado.isNull() || chave.isNull())
        m_erroDeConfiguracao =
            QStringLiteral("NFC-e: o certificado A1 não serve como certificado do cliente");
    m_ssl.setLocalCertificate(certificado);
    m_ssl.setPrivateKey(chave);
    if (!m_cfg.acsConfiaveis.isEmpty()) {
        const QList<QSslCertificate> acs = QSslCertificate::fromPath(m_cfg.acsConfiaveis);
        if (acs.isEmpty())
            m_erroDeConfiguracao = QStringLiteral("NFC-e: nenhuma AC confiável no arquivo %1")
                                       .arg(m_cfg.acsConfiaveis);
        m_ssl.setCaCertificates(acs);
    }
    if (!m_erroDeConfiguracao.isEmpty())
        qCWarning(lcNFCeWs) << m_erroDeConfiguracao;
}

void ClienteNFCe::troca(ServicoNFe servico, RetornoDoServico& r) const
{
    const QUrl url = m_cfg.enderecos.count(servico) ? m_cfg.enderecos.at(servico) : QUrl();
    if (!m_erroDeConfiguracao.isEmpty())
        return falhaLocal(r, m_erroDeConfiguracao);
    if (!url.isValid())
        return falhaLocal(
            r, QStringLiteral("NFC-e: o serviço %1 está sem endereço").arg(NomeDoServico(servico)));

    QNetworkAccessManager rede;
    QNetworkRequest pedido(url);
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, TipoDoConteudo(servico));
    pedido.setSslConfiguration(m_ssl);
    pedido.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QElapsedTimer cronometro;
    cronometro.start();
    QNetworkReply* resposta = rede.post(pedido, MontaEnvelope(servico, r.pedido));
    QList<QSslError> errosTls;
    QObject::connect(resposta, &QNetworkReply::sslErrors,
                     [&errosTls](const QList<QSslError>& erros) { errosTls = erros; });
    bool esgotou = false;
    QEventLoop laco;
    QTimer espera;
    espera.setSingleShot(true);
    espera.setTimerType(Qt::PreciseTimer);
    QObject::connect(&espera, &QTimer::timeout, &laco, [&] {
        esgotou = true;
        resposta->abort();
    });
    QObject::connect(resposta, &QNetworkReply::finished, &laco, &QEventLoop::quit);
    espera.start(m_cfg.esperaMs);
    if (!resposta->isFinished())
        laco.exec(QEventLoop::ExcludeUserInputEvents);
    r.duracaoMs = cronometro.elapsed();
    r.statusHttp = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray corpo = esgotou ? QByteArray() : resposta->readAll();
    const QNetworkReply::NetworkError erro = resposta->error();
    const QString textoDoErro = resposta->errorString();
    delete resposta;

    const QString onde = url.toString();
    if (esgotou) {
        r.desfecho = Desfecho::TempoEsgotado;
        r.mensagem = QStringLiteral("A SEFAZ não respondeu em %1 s (%2).")
                         .arg(QLocale().toString(m_cfg.esperaMs / 1000.0, 'f', 1), onde);
        return;
    }
    switch (erro) {
    case QNetworkReply::NoError:
        break;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        r.desfecho = Desfecho::SemConexao;
        r.mensagem = QStringLiteral("Sem conexão com a SEFAZ (%1): %2").arg(onde, textoDoErro);
        return;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        r.desfecho = Desfecho::TempoEsgotado;
        r.mensagem =
            QStringLiteral("A SEFAZ não respondeu a tempo (%1): %2").arg(onde, textoDoErro);
        return;
    case QNetworkReply::SslHandshakeFailedError: {
        QStringList motivos;
        for (const QSslError& e : errosTls)
            motivos << e.errorString();
        r.desfecho = Desfecho::FalhaTls;
        r.mensagem =
            QStringLiteral("Falha na conexão segura com a SEFAZ (%1): %2")
                .arg(onde, motivos.isEmpty() ? textoDoErro : motivos.join(QStringLiteral("; ")));
        return;
    }
    default:
        if (r.statusHttp == 0) {
            r.desfecho = Desfecho::SemResposta;
            r.mensagem = QStringLiteral("A conexão com a SEFAZ caiu sem resposta (%1): %2")
                             .arg(onde, textoDoErro);
            return;
        }
        break;
    }

    const CorpoDaResposta envelope = LeEnvelope(corpo);
    if (envelope.tipo == CorpoDaResposta::Tipo::Falha) {
        r.desfecho = Desfecho::FalhaSoap;
        r.mensagem = QStringLiteral("A SEFAZ devolveu uma falha SOAP (HTTP %1): %2")
                         .arg(r.statusHttp)
                         .arg(envelope.motivo);
        return;
    }
    if (r.statusHttp != 200) {
        r.desfecho = Desfecho::ErroHttp;
        r.mensagem = QStringLiteral("A SEFAZ respondeu com o erro HTTP %1 (%2).")
                         .arg(r.statusHttp)
                         .arg(onde);
        return;
    }
    if (envelope.tipo == CorpoDaResposta::Tipo::Ilegivel) {
        r.desfecho = Desfecho::RespostaIlegivel;
        r.mensagem =
            QStringLiteral("Resposta da SEFAZ ilegível (%1): %2").arg(onde, envelope.motivo);
        return;
    }
    r.desfecho = Desfecho::Respondido;
    r.resposta = envelope.mensagem;
}

void ClienteNFCe::concluiLeitura(ServicoNFe servico, bool lido, RetornoDoServico& r) const
{
    if (r.desfecho == Desfecho::Respondido && !lido) {
        r.desfecho = Desfecho::RespostaIlegivel;
        r.mensagem = QStringLiteral("Resposta da SEFAZ ilegível: o serviço %1 não devolveu a "
                                    "mensagem do seu leiaute")
                         .arg(NomeDoServico(servico));
    } else if (r.desfecho == Desfecho::Respondido && r.mensagem.isEmpty()) {
        r.mensagem = QStringLiteral("%1 - %2").arg(r.codigo).arg(r.motivo);
    }
    const QString linha = QStringLiteral("%1: %2 em %3 ms: %4")
                              .arg(NomeDoServico(servico), textoDoDesfecho(r.desfecho))
                              .arg(r.duracaoMs)
                              .arg(r.mensagem);
    if (r.desfecho == Desfecho::Respondido)
        qCInfo(lcNFCeWs).noquote() << linha;
    else
        qCWarning(lcNFCeWs).noquote() << linha;
}

RetornoStatus ClienteNFCe::StatusServico()
{
    RetornoStatus r;
    try {
        r.pedido = PedidoDeStatus(m_cfg.ambiente, CodigoDaUf(m_cfg.uf));
    } catch (const std::exception& e) {
        falhaLocal(r, QString::fromUtf8(e.what()));
    }
    if (!r.pedido.isEmpty())
        troca(ServicoNFe::StatusServico, r);
    concluiLeitura(ServicoNFe::StatusServico, r.respondido() && LeRetornoStatus(r.resposta, r), r);
    return r;
}

RetornoAutorizacao ClienteNFCe::Autoriza(const QByteArray& nfeAssinada, qint64 idLote)
{
    RetornoAutorizacao r;
    try {
        r.pedido = PedidoDeAutorizacao(nfeAssinada, idLote);
    } catch (const std::exception& e) {
        falhaLocal(r, QString::fromUtf8(e.what()));
    }
    if (!r.pedido.isEmpty())
        troca(ServicoNFe::Autorizacao, r);
    const bool lido = r.respondido() && LeRetornoAutorizacao(r.resposta, r);
    if (lido && r.protocolo)
        r.mensagem = QStringLiteral("%1 - %2").arg(r.protocolo->codigo).arg(r.protocolo->motivo);
    concluiLeitura(ServicoNFe::Autorizacao, lido, r);
    return r;
}

RetornoAutorizacao ClienteNFCe::ConsultaRecibo(const QString& recibo)
{
    RetornoAutorizacao r;
    try {
        r.pedido = PedidoDeRecibo(m_cfg.ambiente, recibo);
    } catch (const std::exception& e) {
        falhaLocal(r, QString::fromUtf8(e.what()));
    }
    if (!r.pedido.isEmpty())
        troca(ServicoNFe::RetAutorizacao, r);
    const bool lido = r.respondido() && LeRetornoRecibo(r.resposta, r);
    if (lido && r.protocolo)
        r.mensagem = QStringLiteral("%1 - %2").arg(r.protocolo->codigo).arg(r.protocolo->motivo);
    concluiLeitura(ServicoNFe::RetAutorizacao, lido, r);
    return r;
}

RetornoConsulta ClienteNFCe::ConsultaProtocolo(const QString& chave)
{
    RetornoConsulta r;
    try {
        r.pedido = PedidoDeConsulta(m_cfg.ambiente, chave);
    } catch (const std::exception& e) {
        falhaLocal(r, QString::fromUtf8(e.what()));
    }
    if (!r.pedido.isEmpty())
        troca(ServicoNFe::ConsultaProtocolo, r);
    concluiLeitura(ServicoNFe::ConsultaProtocolo,
                   r.respondido() && LeRetornoConsulta(r.resposta, r), r);
    return r;
}

RetornoEvento ClienteNFCe::Cancela(PedidoDeCancelamento pedido, qint64 idLote)
{
    RetornoEvento r;
    pedido.ambiente = m_cfg.ambiente;
    pedido.momento = m_relogio.agora().toTimeZone(m_cfg.fuso);
    try {
        r.pedido = AssinaXml(PedidoDeCancelamentoSemAssinatura(pedido, idLote),
                             QStringLiteral("infEvento"), m_cfg.a1);
        r.evento = elementoAssinado(r.pedido, "evento");
    } catch (const std::exception& e) {
        r.pedido.clear();
        falhaLocal(r, QString::fromUtf8(e.what()));
    }
    if (!r.pedido.isEmpty())
        troca(ServicoNFe::RecepcaoEvento, r);
    const bool lido = r.respondido() && LeRetornoEvento(r.resposta, r);
    if (lido && r.codigoDoEvento)
        r.mensagem = QStringLiteral("%1 - %2").arg(r.codigoDoEvento).arg(r.motivoDoEvento);
    concluiLeitura(ServicoNFe::RecepcaoEvento, lido, r);
    return r;
}

RetornoInutilizacao ClienteNFCe::Inutiliza(PedidoDeInutilizacao pedido)
{
    RetornoInutilizacao r;
    pedido.ambiente = m_cfg.ambiente;
    if (pedido.codigoUf == 0)
        pedido.codigoUf = CodigoDaUf(m_cfg.uf);
    if (pedido.ano == 0)
        pedido.ano = m_relogio.agora().toTimeZone(m_cfg.fuso).date().year();
    try {
        r.pedido = AssinaXml(PedidoDeInutilizacaoSemAssinatura(pedido), QStringLiteral("infInut"),
                             m_cfg.a1);
        r.inutilizacao = elementoAssinado(r.pedido, "inutNFe");
    } catch (const std::exception& e) {
        r.pedido.clear();
        falhaLocal(r, QString::fromUtf8(e.what()));
    }
    if (!r.pedido.isEmpty())
        troca(ServicoNFe::Inutilizacao, r);
    concluiLeitura(ServicoNFe::Inutilizacao, r.respondido() && LeRetornoInutilizacao(r.resposta, r),
                   r);
    return r;
}
