#include "Caixa.h"

#include "TransmissorDaFila.h"

#include "ArquivoDeLog.h"
#include "Caminhos.h"
#include "ColunasDaFila.h"
#include "ConferenciaDasOperacoes.h"
#include "LocalImpressora.h"
#include "LojaNFCe.h"
#include "PontoDeQueda.h"

#include <QFileInfo>
#include <stdexcept>

Caixa::Caixa(QString caminhoExecutavel, Mensagens& mensagens, JanelasDaImpressora& janelas,
             FimDaAplicacao& fim, Relogio& relogio)
    : caminhoExecutavel(std::move(caminhoExecutavel)), mensagens(mensagens), janelas(janelas),
      fim(fim), relogio(relogio)
{
    // Um caixa parado no meio de uma gravação não pode congelar os outros para sempre.
    conexao.IBD_Teste.setLockTimeout(
        IniLocal(NomeIniLocal(this->caminhoExecutavel)).esperaBloqueio());
}

Caixa::~Caixa()
{
    desligaFila();
}

void Caixa::ligaFila(std::function<void(const VoltaDaFila&)> aoTerminar)
{
    if (configuracoes.iModeloImpressora != 65 || m_fila)
        return;
    alinhaOperacoes();
    m_fila = std::make_unique<TransmissorDaFila>(caminhoExecutavel, NomeIniLocal(caminhoExecutavel),
                                                 configuracoes.sEstado, relogio);
    m_fila->aoTerminar = [this, aoTerminar = std::move(aoTerminar)](const VoltaDaFila& volta) {
        levaAutorizacoesAoBanco(volta);
        if (aoTerminar)
            aoTerminar(volta);
    };
    m_fila->inicia();
    qCInfo(lcCaixa) << "fila da contingência das NFC-e transmitida em segundo plano";
}

void Caixa::alinhaOperacoes()
{
    try {
        LojaNFCe loja(LojaNFCe::arquivoAoLadoDe(caminhoExecutavel));
        const int acertadas = AlinhaOperacoesComALoja(servicos(), loja);
        if (acertadas > 0)
            qCInfo(lcCaixa) << acertadas << "operação(ões) acertada(s) com as NFC-e do caixa";
    } catch (const std::exception& e) {
        // As notas estão certas no caixa: a abertura seguinte confere de novo.
        qCWarning(lcCaixa).noquote()
            << "as operações das NFC-e não foram conferidas na abertura:" << e.what();
    }
}

void Caixa::desligaFila()
{
    if (!m_fila)
        return;
    m_fila.reset();
    qCInfo(lcCaixa) << "fila da contingência das NFC-e parada";
}

void Caixa::levaAutorizacoesAoBanco(const VoltaDaFila& volta)
{
    std::vector<AutorizadaNaFila> todas = std::move(m_semOperacao);
    m_semOperacao.clear();
    todas.insert(todas.end(), volta.autorizacoes.begin(), volta.autorizacoes.end());
    if (!todas.empty())
        PontoDeQueda("fila-autorizada"); // guardadas no caixa, ainda não na operação
    for (const AutorizadaNaFila& a : todas) {
        try {
            if (!GravaAutorizacaoNaOperacao(conexao.IBD_Teste, a))
                qCWarning(lcCaixa).noquote() << "NFC-e" << a.chave << "autorizada pela fila: a "
                                             << "operação" << a.operacao << "não está no banco";
        } catch (const std::exception& e) {
            // A nota está autorizada e guardada no caixa; só a operação espera a próxima volta.
            qCWarning(lcCaixa).noquote() << "NFC-e" << a.chave << "autorizada pela fila e não "
                                         << "gravada na operação" << a.operacao << ":" << e.what();
            m_semOperacao.push_back(a);
        }
    }
}

void Caixa::ligaImpressora(std::unique_ptr<BibliotecaBematech> biblioteca,
                           const QString& motivoSemBiblioteca, const QString& pastaImpressora)
{
    m_componente.reset();
    m_protocolo.reset();
    m_biblioteca = std::move(biblioteca);
    m_protocolo = std::make_unique<ProtocoloImpressora>(m_biblioteca.get(), mensagens, janelas, fim,
                                                        motivoSemBiblioteca);
    m_componente = std::make_unique<TACBrECF>(pastaImpressora);
    m_pastaImpressora = pastaImpressora;
}

void Caixa::carregaImpressora()
{
    const LocalImpressora local = LocalImpressora::doIni(
        IniLocal(NomeIniLocal(caminhoExecutavel)), QFileInfo(caminhoExecutavel).absolutePath());
    std::unique_ptr<BibliotecaBematech> biblioteca;
    QString motivo;
    try {
        biblioteca = std::make_unique<BibliotecaBematech>(local.biblioteca);
    } catch (const BibliotecaBematech::ErroCarga& e) {
        // um caixa sem impressora fiscal trabalha sem a biblioteca; os outros veem o motivo
        // na primeira chamada à impressora
        motivo = QString::fromUtf8(e.what());
    }
    ligaImpressora(std::move(biblioteca), motivo, local.pasta);
}

ServicosCaixa Caixa::servicos()
{
    if (!m_protocolo)
        throw std::logic_error("A impressora do caixa não foi ligada (Caixa::ligaImpressora)");
    return ServicosCaixa{
        mensagens, relogio,       dm,          sessao, *m_protocolo,      *m_componente,    fim,
        venda,     configuracoes, calculoICMS, falhas, caminhoExecutavel, m_pastaImpressora};
}
