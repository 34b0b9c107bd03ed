#include "CaminhoNFCe.h"

#include "ArquivoDeLog.h"
#include "AutorizacaoDaNFCe.h"
#include "CalculoICMS.h"
#include "Caminhos.h"
#include "CertificadoA1.h"
#include "ChaveDeAcesso.h"
#include "ClienteDoCaixa.h"
#include "DanfeEscPos.h"
#include "DanfePdf.h"
#include "DocumentoDoDanfe.h"
#include "EmissaoNFCe.h"
#include "EscritaNaPorta.h"
#include "FalhasDoBanco.h"
#include "IniLocal.h"
#include "LinhasDoDanfe.h"
#include "Mensagens.h"
#include "OperacaoCorrente.h"
#include "ParadaSilenciosa.h"
#include "PlanoDaNFCe.h"
#include "PontoDeQueda.h"
#include "PublicacaoDaNFCe.h"
#include "Query.h"
#include "Relogio.h"
#include "Tdm.h"
#include "UnidadeDeTrabalho.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTimeZone>
#include <stdexcept>

namespace
{

// O relógio do caixa é a hora da loja; a nota a leva com o deslocamento da UF (sem horário de
// verão desde 2019).
QDateTime MomentoNaUf(const QDateTime& agora, const QString& uf)
{
    int horas = -3;
    if (uf == u"AC")
        horas = -5;
    else if (uf == u"AM" || uf == u"RO" || uf == u"RR" || uf == u"MT" || uf == u"MS")
        horas = -4;
    return QDateTime(agora.date(),
                     QTime(agora.time().hour(), agora.time().minute(), agora.time().second()),
                     QTimeZone(horas * 3600));
}

QString NumeroDaNota(int serie, int numero)
{
    return QStringLiteral("%1 (série %2)").arg(numero, 9, 10, QLatin1Char('0')).arg(serie);
}

} // namespace

QString VersaoDoEmissor()
{
    const QString versao = QCoreApplication::applicationVersion();
    return (QStringLiteral("tarmelipdv ") + (versao.isEmpty() ? QStringLiteral("1.0") : versao))
        .left(20);
}

CaminhoNFCe::CaminhoNFCe(const ServicosCaixa& caixa)
    : m_caixa(caixa), m_configuracao(LeConfiguracaoNFCe(caminhoIniLocal()))
{
}

CaminhoNFCe::~CaminhoNFCe() = default;

QString CaminhoNFCe::caminhoIniLocal() const
{
    return NomeIniLocal(m_caixa.caminhoExecutavel);
}

LojaNFCe& CaminhoNFCe::loja()
{
    if (!m_loja)
        m_loja = std::make_unique<LojaNFCe>(LojaNFCe::arquivoAoLadoDe(m_caixa.caminhoExecutavel));
    return *m_loja;
}

void CaminhoNFCe::confereAntesDaNota()
{
    QString falta;
    try {
        const ConfiguracaoNFCe& c = m_configuracao;
        if (c.csc.trimmed().isEmpty() || c.idCsc.trimmed().isEmpty())
            throw std::runtime_error("faltam o CSC e o IdCSC em [NFCe] do INI local");
        CertificadoA1::doArquivo(c.certificado, LeSenhaDoCertificado(c.arquivoSenha));
        loja();
    } catch (const std::exception& e) {
        falta = QString::fromUtf8(e.what());
    }
    if (falta.isEmpty())
        return;
    qCWarning(lcCaixa).noquote() << "NFC-e: o caixa não está pronto para emitir:" << falta;
    m_caixa.mensagens.erro(
        QString::fromUtf8("A NFC-e não pode ser emitida: %1\rA venda continua na tela.")
            .arg(falta));
    throw ParadaSilenciosa();
}

int CaminhoNFCe::reservaNumero(int operacao, const QDate& diaDosTributos)
{
    m_numero = loja().reservaNumero(serie(), operacao, m_caixa.relogio.agora(), diaDosTributos);
    // O número vai à operação só depois de estar no banco próprio: uma queda entre os dois deixa
    // a reserva, que a abertura seguinte resolve.
    Tdm& dm = m_caixa.dm;
    {
        UnidadeDeTrabalho unidade(dm.transacao());
        fb::Query q(dm.banco(), dm.transacao());
        q.setSql(QStringLiteral("update mov_nf_comercio set nr_nota_fiscal = :numero, "
                                "ds_serie_nf = :serie where id_nf_comercio = :id"));
        q.paramByName("numero").setAsInteger(m_numero);
        q.paramByName("serie").setAsString(QString::number(serie()));
        q.paramByName("id").setAsInteger(operacao);
        q.execSQL();
        unidade.confirma();
    }
    OperacaoCorrente& nf = dm.operacao;
    if (nf.carrega(operacao)) {
        nf.edita();
        nf.campo("NR_NOTA_FISCAL").setAsInteger(m_numero);
    }
    return m_numero;
}

void CaminhoNFCe::emite(const VendaParaNota& venda)
{
    const QDateTime agora = m_caixa.relogio.agora();
    if (m_numero == 0)
        m_numero = loja().reservaNumero(serie(), venda.operacao, agora, venda.diaDosTributos);
    const ConfiguracaoNFCe& c = m_configuracao;
    NotaConsumidor nota;
    std::optional<CertificadoA1> a1;
    try {
        m_caixa.calculoICMS.Calcular({venda.operacao, venda.empresa,
                                      m_caixa.configuracoes.iTipoOPeracao, venda.uf,
                                      venda.diaDosTributos});
        nota = NotaDaVenda(m_caixa.dm, m_caixa.calculoICMS, venda, c);
        nota.emissao = MomentoNaUf(agora, nota.emitente.endereco.uf);
        nota.ambiente = c.ambiente;
        nota.serie = c.serie;
        nota.numero = m_numero;
        nota.versaoAplicativo = VersaoDoEmissor();
        a1 = CertificadoA1::doArquivo(c.certificado, LeSenhaDoCertificado(c.arquivoSenha));
    } catch (const std::exception& e) {
        naoEmitida(venda.operacao, QString::fromUtf8(e.what()));
    }
    Tentativa tentativa;
    QString semCliente;
    if (const auto servico = cliente(*a1, semCliente))
        tentativa = emiteNormal(*servico, nota, *a1, venda.operacao);
    else
        qCWarning(lcCaixa).noquote() << "NFC-e" << m_numero << "em contingência:" << semCliente;
    if (!tentativa.autorizada) {
        nota.tipoEmissao = 9;
        nota.contingencia = nota.emissao;
        nota.justificativa = c.justificativa;
        const NFCeEmitida emitida = assina(nota, *a1, venda.operacao);
        loja().guardaAssinado(serie(), m_numero, emitida.chave, emitida.xml, agora, tentativa.chave,
                              tentativa.xml);
        qCInfo(lcCaixa).noquote() << "NFC-e" << emitida.chave
                                  << "em contingência off-line, na fila (operação" << venda.operacao
                                  << ")";
    }
    const std::optional<DocumentoGuardado> documento = loja().documento(serie(), m_numero);
    if (!documento)
        return;
    PontoDeQueda("assinada");
    // Daqui em diante a nota existe: nada desfaz a venda, e o que falhar é avisado.
    publica(*documento);
    m_caixa.falhas.repete([&] { gravaColunas(venda.operacao, *documento); });
    imprime(*documento);
    PontoDeQueda("impressa");
}

std::unique_ptr<ClienteNFCe> CaminhoNFCe::cliente(const CertificadoA1& a1, QString& motivo)
{
    return ClienteDoCaixa(m_configuracao, m_caixa.caminhoExecutavel, caminhoIniLocal(),
                          m_caixa.configuracoes.sEstado, a1, m_caixa.relogio, motivo);
}

void CaminhoNFCe::naoEmitida(int operacao, const QString& motivo)
{
    qCWarning(lcCaixa).noquote() << "NFC-e" << m_numero << "da operação" << operacao
                                 << "não emitida:" << motivo;
    m_caixa.mensagens.erro(
        QString::fromUtf8("A NFC-e nº %1 não pôde ser emitida: %2\rA venda continua na "
                          "tela, com o número reservado para ela.")
            .arg(NumeroDaNota(serie(), m_numero), motivo));
    throw ParadaSilenciosa();
}

NFCeEmitida CaminhoNFCe::assina(NotaConsumidor& nota, const CertificadoA1& a1, int operacao)
{
    try {
        nota.codigoNumerico =
            SorteiaCodigoNumerico(m_numero, [] { return QRandomGenerator::global()->generate(); });
        return EmiteNFCe(nota, a1, CscDaLoja{m_configuracao.idCsc, m_configuracao.csc},
                         EnderecosNFCe(nota.emitente.endereco.uf, m_configuracao.ambiente));
    } catch (const std::exception& e) {
        naoEmitida(operacao, QString::fromUtf8(e.what()));
    }
    return {};
}

CaminhoNFCe::Tentativa CaminhoNFCe::emiteNormal(ClienteNFCe& cliente, NotaConsumidor nota,
                                                const CertificadoA1& a1, int operacao)
{
    nota.tipoEmissao = 1;
    const NFCeEmitida emitida = assina(nota, a1, operacao);
    const QDateTime agora = m_caixa.relogio.agora();
    // "Enviando" é gravado antes do pedido: uma queda durante o envio deixa a chave para a
    // consulta da abertura seguinte, e nada é mandado duas vezes às cegas.
    loja().guardaParaEnviar(serie(), m_numero, emitida.chave, emitida.xml, agora);
    const EnvioDaNFCe envio =
        EnviaNFCe(cliente, emitida.chave, emitida.xml, NumeroDoLote(m_numero, agora));
    switch (envio.fim) {
    case EnvioDaNFCe::Fim::Autorizada:
        loja().registraAutorizacao(serie(), m_numero, envio.chave, envio.protocolo,
                                   envio.recebimento, envio.nfeProc, m_caixa.relogio.agora());
        qCInfo(lcCaixa).noquote() << "NFC-e" << envio.chave << "autorizada, protocolo"
                                  << envio.protocolo << "(operação" << operacao << ")";
        return {true, {}, {}};
    case EnvioDaNFCe::Fim::Rejeitada: {
        loja().devolveNumero(serie(), m_numero, envio.codigo, envio.motivo,
                             m_caixa.relogio.agora());
        qCWarning(lcCaixa).noquote() << "NFC-e" << emitida.chave << "rejeitada:" << envio.mensagem;
        m_caixa.mensagens.erro(
            QString::fromUtf8("A SEFAZ rejeitou a NFC-e nº %1:\r%2 - %3\rNada foi impresso. A "
                              "venda continua na tela, com o número reservado para ela.")
                .arg(NumeroDaNota(serie(), m_numero))
                .arg(envio.codigo)
                .arg(envio.motivo));
        throw ParadaSilenciosa();
    }
    case EnvioDaNFCe::Fim::SemResposta:
        break;
    }
    qCWarning(lcCaixa).noquote() << "NFC-e" << emitida.chave
                                 << "sem resposta da SEFAZ, vai em contingência:" << envio.mensagem;
    // O pedido pode estar no autorizador: a chave fica com a contingência, para ser consultada
    // antes de a fila mandar o documento da contingência.
    if (envio.podeTerChegado)
        return {false, emitida.chave, emitida.xml};
    return {};
}

void CaminhoNFCe::concluida(int operacao)
{
    Q_UNUSED(operacao);
    if (m_numero != 0)
        loja().marca(serie(), m_numero, EstadoDaNFCe::Concluido, m_caixa.relogio.agora());
}

void CaminhoNFCe::publica(const DocumentoGuardado& documento)
{
    try {
        ExportaNFCe(m_configuracao, caminhoIniLocal(), documento);
    } catch (const std::exception& e) {
        qCWarning(lcCaixa).noquote() << "NFC-e" << documento.chave << "não exportada:" << e.what();
        m_caixa.mensagens.aviso(
            QString::fromUtf8("A cópia da NFC-e para a retaguarda não foi gravada: %1\rA nota "
                              "está guardada no caixa.")
                .arg(QString::fromUtf8(e.what())));
    }
}

void CaminhoNFCe::gravaColunas(int operacao, const DocumentoGuardado& documento)
{
    const QString& chave = documento.chave;
    OperacaoCorrente& nf = m_caixa.dm.operacao;
    if (!nf.carrega(operacao))
        throw std::runtime_error(
            QStringLiteral("a operação %1 sumiu do banco").arg(operacao).toStdString());
    nf.edita();
    nf.campo("CD_CHAVE_ACESSO_NFE").setAsString(chave);
    nf.campo("NO_COD_NUMERICO_NFE").setAsInteger(chave.mid(35, 8).toInt());
    nf.campo("ID_FORMA_EMISSAO_NFE").setAsInteger(chave.mid(34, 1).toInt());
    nf.campo("ID_AMBIENTE_NFE").setAsInteger(m_configuracao.ambiente);
    nf.campo("ID_FINALIDADE_NFE").setAsInteger(1);       // normal
    nf.campo("ID_PROCESSO_EMISSAO_NFE").setAsInteger(0); // aplicativo do contribuinte
    nf.campo("NO_VERSAO_EMISSOR_NFE").setAsString(VersaoDoEmissor());
    // A: autorizada; P: pendente de transmissão (contingência off-line, na fila).
    const bool autorizada = documento.situacao == SituacaoNaSefaz::Autorizado;
    nf.campo("ST_NFE").setAsString(autorizada ? QStringLiteral("A") : QStringLiteral("P"));
    if (autorizada) {
        nf.campo("NO_PROTOCOLO_NFE").setAsString(documento.protocolo);
        nf.campo("DH_RECEBTO_NFE").setValue(MomentoDaSefaz(documento.recebimento));
    }
    nf.campo("ID_MODELO_DOC_FISCAL").setAsInteger(65);
    nf.campo("NR_NOTA_FISCAL").setAsInteger(chave.mid(25, 9).toInt());
    nf.campo("DS_SERIE_NF").setAsString(QString::number(chave.mid(22, 3).toInt()));
    nf.gravaEConfirma();
}

void CaminhoNFCe::imprime(const DocumentoGuardado& documento)
{
    const QString numero = NumeroDaNota(documento.serie, documento.numero);
    loja().marca(documento.serie, documento.numero, EstadoDaNFCe::Imprimindo,
                 m_caixa.relogio.agora());
    try {
        enviaDanfe(documento.proc.isEmpty() ? documento.xml : documento.proc, documento.chave);
        loja().marca(documento.serie, documento.numero, EstadoDaNFCe::Impresso,
                     m_caixa.relogio.agora());
    } catch (const std::exception& e) {
        qCWarning(lcCaixa).noquote()
            << "DANFE da NFC-e" << documento.chave << "não impresso:" << e.what();
        loja().marca(documento.serie, documento.numero, EstadoDaNFCe::Impresso,
                     m_caixa.relogio.agora(),
                     QStringLiteral("DANFE não saiu: ") + QString::fromUtf8(e.what()));
        m_caixa.mensagens.erro(
            QString::fromUtf8("O DANFE da NFC-e nº %1 não saiu: %2\rA nota está emitida e "
                              "guardada. Reimprima o DANFE em Outras Funções (F9).")
                .arg(numero, QString::fromUtf8(e.what())));
    }
}

void CaminhoNFCe::enviaDanfe(const QByteArray& xml, const QString& chave)
{
    const DocumentoDoDanfe documento = LeDocumentoDoDanfe(QString::fromUtf8(xml));
    const auto vias = ViasComAsLinhasDoDanfe(documento, m_configuracao.viaDoEstabelecimento);
    if (m_configuracao.danfeEmPdf) {
        const QString pasta = m_configuracao.pastaPdf;
        QDir().mkpath(pasta);
        QSaveFile arquivo(QDir(pasta).filePath(chave + QStringLiteral("-danfe.pdf")));
        const QByteArray pdf = DanfeEmPdf(vias);
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(pdf) != pdf.size() ||
            !arquivo.commit())
            throw std::runtime_error(QStringLiteral("%1: %2")
                                         .arg(arquivo.fileName(), arquivo.errorString())
                                         .toStdString());
        return;
    }
    const IniLocal ini(caminhoIniLocal());
    const QString dispositivo = ini.dispositivoPorta(m_configuracao.porta);
    const int prazo = ini.prazoPortasSegundos();
    const std::optional<QString> motivo =
        EscreveNaPorta(dispositivo, DanfeEmEscPos(vias), std::chrono::seconds(prazo));
    if (!motivo)
        throw std::runtime_error(QString::fromUtf8("a impressora (%1) não aceitou nada em %2 s")
                                     .arg(dispositivo)
                                     .arg(prazo)
                                     .toStdString());
    if (!motivo->isEmpty())
        throw std::runtime_error(QStringLiteral("%1: %2").arg(dispositivo, *motivo).toStdString());
}

int CaminhoNFCe::situacaoNoBanco(int operacao)
{
    const fb::Value v = m_caixa.dm.UmValor(
        QStringLiteral("select id_st_nf from mov_nf_comercio where id_nf_comercio = %1")
            .arg(operacao));
    return v.isNull() ? 0 : v.toInt();
}

void CaminhoNFCe::recupera(const Passos& passos, int operacaoDaTela)
{
    for (DocumentoGuardado documento : loja().pendentes()) {
        const QString numero = NumeroDaNota(documento.serie, documento.numero);
        try {
            bool autorizadaAgora = false;
            if (PlanejaNFCe(documento.estado, 1, false).consulta) {
                if (!resolveEnvio(documento))
                    continue;
                autorizadaAgora = documento.situacao == SituacaoNaSefaz::Autorizado;
            }
            const int situacao =
                m_caixa.falhas.repete([&] { return situacaoNoBanco(documento.operacao); });
            const PassosDaNFCe p =
                PlanejaNFCe(documento.estado, situacao, documento.operacao == operacaoDaTela);
            if (p == PassosDaNFCe{})
                continue;
            qCWarning(lcCaixa).noquote()
                << "NFC-e" << numero << "da operação" << documento.operacao << "ficou"
                << TextoDoEstado(documento.estado) << "; situação no banco" << situacao;
            if (p.cancelaVenda)
                passos.cancelaVenda(documento.operacao);
            if (p.inutiliza) {
                loja().marca(documento.serie, documento.numero, EstadoDaNFCe::Inutilizar,
                             m_caixa.relogio.agora(),
                             QStringLiteral("o fechamento da operação %1 parou antes da nota")
                                 .arg(documento.operacao));
                m_caixa.mensagens.aviso(
                    QString::fromUtf8("O fechamento da operação %1 parou antes da NFC-e: o "
                                      "número %2 não foi usado e fica marcado para "
                                      "inutilização.%3")
                        .arg(documento.operacao)
                        .arg(numero)
                        .arg(p.cancelaVenda
                                 ? QString::fromUtf8("\rA venda foi cancelada. Registre os "
                                                     "itens de novo.")
                                 : QString()));
            }
            if (p.imprime)
                imprime(documento);
            // A queda pode ter vindo antes da cópia para a retaguarda, e a autorização que a
            // consulta acabou de trazer troca o documento assinado pelo nfeProc: a cópia é
            // refeita inteira.
            if (p.conclui || autorizadaAgora)
                publica(documento);
            if (p.conclui) {
                m_caixa.falhas.repete([&] { gravaColunas(documento.operacao, documento); });
                passos.conclui(documento.operacao, documento.diaDosTributos);
                m_caixa.mensagens.informacao(
                    QString::fromUtf8("A NFC-e nº %1 foi emitida e a venda dela (operação %2) "
                                      "estava sem registro completo: a venda foi concluída.%3")
                        .arg(numero)
                        .arg(documento.operacao)
                        .arg(p.avisaDanfeIncerto
                                 ? QString::fromUtf8("\rConfira se o DANFE saiu; se não, "
                                                     "reimprima-o em Outras Funções (F9).")
                                 : QString()));
            }
            if (p.avisaVendaCancelada)
                m_caixa.mensagens.aviso(
                    QString::fromUtf8("A NFC-e nº %1 foi emitida, mas a venda dela (operação "
                                      "%2) está cancelada: a nota precisa ser cancelada.")
                        .arg(numero)
                        .arg(documento.operacao));
            if (p.marcaConcluido)
                loja().marca(documento.serie, documento.numero, EstadoDaNFCe::Concluido,
                             m_caixa.relogio.agora());
        } catch (const ParadaSilenciosa&) {
            throw;
        } catch (const std::exception& e) {
            qCWarning(lcCaixa).noquote()
                << "NFC-e" << numero << "não foi conferida na abertura:" << e.what();
            m_caixa.mensagens.erro(QString::fromUtf8("A NFC-e nº %1 (operação %2) não pôde ser "
                                                     "conferida: %3\rEla volta na próxima "
                                                     "abertura do caixa.")
                                       .arg(numero)
                                       .arg(documento.operacao)
                                       .arg(QString::fromUtf8(e.what())));
        }
    }
}

std::unique_ptr<ClienteNFCe> CaminhoNFCe::clienteDoCertificado(QString& motivo)
{
    try {
        const CertificadoA1 a1 = CertificadoA1::doArquivo(
            m_configuracao.certificado, LeSenhaDoCertificado(m_configuracao.arquivoSenha));
        return cliente(a1, motivo);
    } catch (const std::exception& e) {
        motivo = QString::fromUtf8(e.what());
    }
    return nullptr;
}

bool CaminhoNFCe::resolveEnvio(DocumentoGuardado& documento)
{
    const QString numero = NumeroDaNota(documento.serie, documento.numero);
    QString motivo;
    const auto servico = clienteDoCertificado(motivo);
    EnvioDaNFCe envio;
    if (servico) {
        // A consulta primeiro: o pedido pode ter chegado antes da queda.
        envio = ConsultaNFCe(*servico, documento.chave, documento.xml);
        if (envio.fim == EnvioDaNFCe::Fim::Rejeitada && envio.codigo == 217)
            envio = EnviaNFCe(*servico, documento.chave, documento.xml,
                              NumeroDoLote(documento.numero, m_caixa.relogio.agora()));
        motivo = envio.mensagem;
    }
    const QDateTime agora = m_caixa.relogio.agora();
    if (servico && envio.fim == EnvioDaNFCe::Fim::Autorizada) {
        loja().registraAutorizacao(documento.serie, documento.numero, envio.chave, envio.protocolo,
                                   envio.recebimento, envio.nfeProc, agora);
        qCInfo(lcCaixa).noquote() << "NFC-e" << envio.chave << "autorizada na abertura, protocolo"
                                  << envio.protocolo;
        documento = *loja().documento(documento.serie, documento.numero);
        return true;
    }
    if (servico && envio.fim == EnvioDaNFCe::Fim::Rejeitada) {
        loja().devolveNumero(documento.serie, documento.numero, envio.codigo, envio.motivo, agora);
        documento.estado = EstadoDaNFCe::Reservado;
        m_caixa.mensagens.erro(QString::fromUtf8("A SEFAZ rejeitou a NFC-e nº %1 (operação %2):"
                                                 "\r%3 - %4\rNada foi impresso.")
                                   .arg(numero)
                                   .arg(documento.operacao)
                                   .arg(envio.codigo)
                                   .arg(envio.motivo));
        return true;
    }
    qCWarning(lcCaixa).noquote() << "NFC-e" << documento.chave
                                 << "ficou enviando e a SEFAZ não respondeu:" << motivo;
    m_caixa.mensagens.aviso(
        QString::fromUtf8("A NFC-e nº %1 (operação %2) foi enviada à SEFAZ, mas a resposta não "
                          "chegou, e a consulta agora também não: %3\rEla volta na próxima "
                          "abertura do caixa.")
            .arg(numero)
            .arg(documento.operacao)
            .arg(motivo));
    return false;
}

CaminhoNFCe::Situacao CaminhoNFCe::situacao()
{
    Situacao s;
    s.naFila = static_cast<int>(loja().fila().size());
    s.rejeitadas = static_cast<int>(loja().rejeitados().size());
    QString motivo;
    if (const auto servico = clienteDoCertificado(motivo)) {
        const RetornoStatus r = servico->StatusServico();
        s.servicoNoAr = r.emOperacao();
        s.servico = r.mensagem;
    } else {
        s.servico = motivo;
    }
    return s;
}

QStringList CaminhoNFCe::rejeitadasDaFila()
{
    QStringList linhas;
    for (const DocumentoGuardado& d : loja().rejeitados())
        linhas << QString::fromUtf8("%1  operação %2  %3  rejeitada: %4 - %5")
                      .arg(NumeroDaNota(d.serie, d.numero))
                      .arg(d.operacao)
                      .arg(d.chave)
                      .arg(d.codigoSefaz)
                      .arg(d.motivoSefaz);
    return linhas;
}

void CaminhoNFCe::reimprimeUltimoDanfe()
{
    const std::optional<DocumentoGuardado> ultimo = loja().ultimoAssinado();
    if (!ultimo) {
        m_caixa.mensagens.informacao(QString::fromUtf8("Nenhuma NFC-e foi emitida neste caixa."));
        return;
    }
    try {
        enviaDanfe(ultimo->proc.isEmpty() ? ultimo->xml : ultimo->proc, ultimo->chave);
    } catch (const std::exception& e) {
        qCWarning(lcCaixa).noquote() << "reimpressão do DANFE" << ultimo->chave << ":" << e.what();
        m_caixa.mensagens.erro(
            QString::fromUtf8("O DANFE da NFC-e nº %1 não saiu: %2")
                .arg(NumeroDaNota(ultimo->serie, ultimo->numero), QString::fromUtf8(e.what())));
    }
}

QStringList CaminhoNFCe::textoDaFila()
{
    QStringList linhas;
    for (const NaFila& f : loja().fila())
        linhas << QStringLiteral("%1  %2  %3")
                      .arg(NumeroDaNota(f.serie, f.numero),
                           f.entrada.toString(QStringLiteral("dd/MM/yyyy hh:mm")), f.chave);
    for (const DocumentoGuardado& d : loja().paraInutilizar())
        linhas << QString::fromUtf8("%1  a inutilizar: %2")
                      .arg(NumeroDaNota(d.serie, d.numero), d.motivo);
    return linhas;
}
