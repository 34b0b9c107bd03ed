/*
 * Wraps every printer call in a retry loop. chama calls the function until it returns a positive
 * code, with AnalisaRetorno showing the error screen after each failure, and
 * VerificaStatusImpressora then reads the status bytes. iRetorno is the state they share, and -999
 * marks an exit or an end request. Each stop is a ParadaSilenciosa exception, and JanelaDeEspera's
 * destructor still closes the wait window.
 */
#include "ProtocoloImpressora.h"

#include "BibliotecaBematech.h"
#include "BytesEstado.h"
#include "FimDaAplicacao.h"
#include "Mensagens.h"
#include "ParadaSilenciosa.h"

#include <stdexcept>

const QString ProtocoloImpressora::AguardandoImpressora =
    QStringLiteral("Aguardando Impressora Fiscal");

ProtocoloImpressora::ProtocoloImpressora(BibliotecaBematech* biblioteca, Mensagens& mensagens,
                                         JanelasDaImpressora& janelas, FimDaAplicacao& fim,
                                         QString motivoSemBiblioteca)
    : m_biblioteca(biblioteca), m_motivoSemBiblioteca(std::move(motivoSemBiblioteca)),
      m_mensagens(mensagens), m_janelas(janelas), m_fim(fim)
{
}

BibliotecaBematech& ProtocoloImpressora::biblioteca()
{
    // Without a library, each call fails with the reason given at construction, or with a generic
    // one when none was given.
    if (!m_biblioteca)
        throw std::runtime_error(
            (m_motivoSemBiblioteca.isEmpty()
                 ? QStringLiteral("A biblioteca da impressora fiscal não está carregada")
                 : m_motivoSemBiblioteca)
                .toStdString());
    return *m_biblioteca;
}

void ProtocoloImpressora::mostraAguarde(const QString& texto)
{
    m_janelas.mostraAguarde(texto);
}

void ProtocoloImpressora::fechaAguarde()
{
    m_janelas.fechaAguarde();
}

void ProtocoloImpressora::chama(const std::function<int()>& funcao, Espera espera)
{
    JanelaDeEspera janela(*this, AguardandoImpressora, espera == Espera::ComJanela);
    // Reset so the loop always runs at least once. AnalisaRetorno then returns with a positive
    // code, throws, or returns after Repetir with the code still at or below zero, which runs the
    // call again.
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
        // The status call's own return code replaces -27, so a positive code from it counts as
        // done. With st1 from 64 to 127 and st2 zero, the command counts as done whatever that
        // code was.
        iRetorno = biblioteca().VerificaEstadoImpressora(ack, st1, st2);
        if (st1 >= 64 && st1 <= 127 && st2 == 0)
            iRetorno = 1; // só pouco papel: o comando foi feito
    }
    // Abaixo de -28 a repetição não teria fim sem o operador: a tela de erro aparece também.
    if (iRetorno > 0)
        return;
    // Checked both before and after the screen, since the screen may return because the end was
    // requested rather than because the operator answered.
    paraSeOFimFoiPedido();
    if (m_janelas.erroDaImpressora(MensagemRetorno(iRetorno)) ==
        JanelasDaImpressora::Resposta::SairDoSistema)
        SaiDoSistema();
    // SaiDoSistema leaves -999, which turns "Sair do Sistema" into a stop.
    if (iRetorno == -999)
        throw ParadaSilenciosa();
    paraSeOFimFoiPedido();
}

void ProtocoloImpressora::VerificaStatusImpressora()
{
    // The panel is cleared first, so only a paper notice from this reading stays shown.
    mostraPainel(QString());
    int ack = 0, st1 = 0, st2 = 0;
    iRetorno = biblioteca().RetornoImpressora(ack, st1, st2);
    LeituraBytes leitura;
    // Only an ACK (6) carries status bytes worth reading; 21 is the NAK that ends the application.
    if (ack == 6) {
        leitura = AnalisaBytes(st1, st2);
        if (!leitura.painel.isEmpty())
            mostraPainel(leitura.painel);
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
        // SemJanela is used because the block above already opened the wait window.
        chama([this] { return biblioteca().FlagsFiscais(iFlagFiscal); }, Espera::SemJanela);
    }
    if (iFlagFiscal & 1)
        sFlagCupomAberto = QStringLiteral("L");
}

void ProtocoloImpressora::SaiDoSistema()
{
    // Something is cancelled only when a sale screen is linked and an operation is open; the port
    // is closed either way.
    if (m_caixa && m_caixa->operacaoAberta() > 0) {
        const int modelo = m_caixa->modeloImpressora();
        if (modelo == 38 || modelo == 39)
            m_caixa->CancelaNF();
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
    paraSeOFimFoiPedido();
    iRespostaErro =
        m_janelas.erroDoBanco(textoCancelar) == JanelasDaImpressora::Resposta::Cancelar ? 1 : 0;
    paraSeOFimFoiPedido();
    return iRespostaErro;
}

void ProtocoloImpressora::paraSeOFimFoiPedido()
{
    // Com o fim pedido (um sinal do sistema), as telas não esperam mais o operador: repetir
    // sem ele seria para sempre, e sair pela tela cancelaria a venda que a próxima abertura
    // deve conferir. O passo para como está.
    if (m_fim.pedido()) {
        iRetorno = -999;
        throw ParadaSilenciosa();
    }
}

void ProtocoloImpressora::mostraPainel(const QString& texto)
{
    if (m_caixa)
        m_caixa->mostraPainel(texto);
}
