#include "ProtocoloImpressora.h"

#include "BibliotecaBematech.h"
#include "BytesEstado.h"
#include "FimDaAplicacao.h"
#include "Mensagens.h"
#include "ParadaSilenciosa.h"
#include "UnAguardeFechamento.h"
#include "UnErroSistema.h"

#include <stdexcept>

namespace {

const QString AguardandoImpressora = QStringLiteral("Aguardando Impressora Fiscal");

} // namespace

ProtocoloImpressora::ProtocoloImpressora(BibliotecaBematech* biblioteca, Mensagens& mensagens,
                                         CaixaDaImpressora& caixa, FimDaAplicacao& fim,
                                         QString motivoSemBiblioteca)
    : m_biblioteca(biblioteca), m_motivoSemBiblioteca(std::move(motivoSemBiblioteca)),
      m_mensagens(mensagens), m_caixa(caixa), m_fim(fim)
{
}

BibliotecaBematech& ProtocoloImpressora::biblioteca()
{
    if (!m_biblioteca)
        throw std::runtime_error(
            (m_motivoSemBiblioteca.isEmpty()
                 ? QStringLiteral("A biblioteca da impressora fiscal não está carregada")
                 : m_motivoSemBiblioteca)
                .toStdString());
    return *m_biblioteca;
}

ProtocoloImpressora::~ProtocoloImpressora() = default;

void ProtocoloImpressora::mostraAguarde(const QString& texto)
{
    if (!m_aguarde)
        m_aguarde = std::make_unique<TfrmAguardeFechamento>(m_caixa.janela());
    m_aguarde->mostra(texto);
}

void ProtocoloImpressora::fechaAguarde()
{
    m_aguarde.reset();
}

void ProtocoloImpressora::chama(const std::function<int()>& funcao, Espera espera)
{
    JanelaDeEspera janela(*this, AguardandoImpressora, espera == Espera::ComJanela);
    iRetorno = 0;
    while (iRetorno <= 0) {
        iRetorno = funcao();
        AnalisaRetorno();
    }
    VerificaStatusImpressora();
}

void ProtocoloImpressora::chamaUmaVez(const std::function<int()>& funcao)
{
    iRetorno = funcao();
    AnalisaRetorno();
    VerificaStatusImpressora();
}

void ProtocoloImpressora::AnalisaRetorno()
{
    if (iRetorno == -27) {
        int ack = 0, st1 = 0, st2 = 0;
        iRetorno = biblioteca().VerificaEstadoImpressora(ack, st1, st2);
        if (st1 >= 64 && st1 <= 127 && st2 == 0)
            iRetorno = 1; // só pouco papel: o comando foi feito
    }
    // Abaixo de -28 a repetição não teria fim sem o operador: a tela de erro aparece também.
    if (iRetorno > 0)
        return;
    TfrmErroSistema tela(m_caixa.janela());
    tela.defineMensagem(MensagemRetorno(iRetorno));
    tela.exec();
    if (tela.resposta() == TfrmErroSistema::Resposta::SairDoSistema)
        SaiDoSistema();
    if (iRetorno == -999)
        throw ParadaSilenciosa();
}

void ProtocoloImpressora::VerificaStatusImpressora()
{
    m_caixa.mostraPainel(QString());
    int ack = 0, st1 = 0, st2 = 0;
    iRetorno = biblioteca().RetornoImpressora(ack, st1, st2);
    LeituraBytes leitura;
    if (ack == 6) {
        leitura = AnalisaBytes(st1, st2);
        if (!leitura.painel.isEmpty())
            m_caixa.mostraPainel(leitura.painel);
    }
    if (ack == 21) {
        fechaAguarde();
        m_mensagens.aviso(
            QStringLiteral("Atenção!!!\r\nA Impressora retornou NAK. O programa será abortado."));
        m_fim.pede();
        throw ParadaSilenciosa();
    }
    if (!leitura.erros.trimmed().isEmpty()) {
        fechaAguarde();
        m_mensagens.aviso(leitura.erros + u'\r');
        throw ParadaSilenciosa();
    }
}

void ProtocoloImpressora::FlagsBematech()
{
    sFlagCupomAberto = QStringLiteral("D");
    {
        JanelaDeEspera janela(*this, AguardandoImpressora);
        chama([this] { return biblioteca().FlagsFiscais(iFlagFiscal); }, Espera::SemJanela);
    }
    if (iFlagFiscal & 1)
        sFlagCupomAberto = QStringLiteral("L");
}

void ProtocoloImpressora::SaiDoSistema()
{
    if (m_caixa.operacaoAberta() > 0) {
        const int modelo = m_caixa.modeloImpressora();
        if (modelo == 38 || modelo == 39)
            m_caixa.CancelaNF();
        if (m_biblioteca) {
            FlagsBematech();
            if (sFlagCupomAberto == u"L")
                chama([this] { return biblioteca().CancelaCupom(); }, Espera::SemJanela);
        }
    }
    if (m_biblioteca)
        m_biblioteca->FechaPortaSerial();
    iRetorno = -999;
    m_fim.pede();
}

int ProtocoloImpressora::mostraErroBanco(const QString& textoCancelar)
{
    TfrmErroSistema tela(m_caixa.janela());
    tela.modoBancoDeDados(textoCancelar);
    tela.exec();
    iRespostaErro = tela.resposta() == TfrmErroSistema::Resposta::Cancelar ? 1 : 0;
    return iRespostaErro;
}
