#pragma once

#include <QString>
#include <functional>
#include <memory>

class BibliotecaBematech;
class FimDaAplicacao;
class Mensagens;
class QWidget;
class TfrmAguardeFechamento;

// O que o protocolo da impressora usa da tela principal do caixa.
class CaixaDaImpressora {
public:
    virtual ~CaixaDaImpressora() = default;
    virtual int modeloImpressora() const = 0;
    virtual int operacaoAberta() const = 0; // idNFComercio da tela; 0 quando não há
    virtual void CancelaNF() = 0;
    virtual void mostraPainel(const QString& texto) = 0; // painel de estado (Panel1)
    virtual QWidget* janela() = 0;                      // pai das janelas do protocolo
};

// O protocolo em volta de cada chamada à biblioteca da impressora (modelos 38 e 39): a janela
// de espera, a repetição enquanto o retorno for 0 ou negativo, a análise de cada retorno com a
// tela de erro (repetir ou sair do sistema) e, no fim, os bytes de estado. Uma recusa termina
// a operação em curso com ParadaSilenciosa depois do aviso; NAK e "Sair do Sistema" pedem o fim
// da aplicação.
//
// Vida útil: um por execução do programa; a biblioteca, as mensagens, o caixa e o pedido de fim
// devem viver mais que ele.
class ProtocoloImpressora {
public:
    enum class Espera { ComJanela, SemJanela };

    // Sem biblioteca (caixa sem impressora fiscal, ou biblioteca que não carregou), cada chamada
    // à impressora falha com o motivo.
    ProtocoloImpressora(BibliotecaBematech* biblioteca, Mensagens& mensagens,
                        CaixaDaImpressora& caixa, FimDaAplicacao& fim,
                        QString motivoSemBiblioteca = QString());
    ~ProtocoloImpressora();

    bool temBiblioteca() const { return m_biblioteca != nullptr; }
    BibliotecaBematech& biblioteca();

    // Repete a chamada até dar certo (analisando cada retorno) e então lê os bytes de estado.
    void chama(const std::function<int()>& funcao, Espera espera = Espera::ComJanela);
    // Uma chamada só, sem repetição ("&Repetir" apenas fecha a tela de erro).
    void chamaUmaVez(const std::function<int()>& funcao);

    void AnalisaRetorno();
    void VerificaStatusImpressora();
    // Lê as flags fiscais; sFlagCupomAberto "L" quando há cupom aberto, "D" quando não.
    void FlagsBematech();
    // "Sair do Sistema" da tela de erro: cancela a operação aberta e o cupom aberto na
    // impressora, fecha a porta e pede o fim da aplicação (iRetorno -999).
    void SaiDoSistema();
    // A tela de erro em modo banco de dados; devolve iRespostaErro (0 repetir, 1 cancelar).
    int mostraErroBanco(const QString& textoCancelar);

    void mostraAguarde(const QString& texto);
    void fechaAguarde();

    // Estado compartilhado do programa inteiro.
    int iRetorno = 0;               // último retorno; -999 quando o operador saiu do sistema
    QString sFlagCupomAberto;       // "L" cupom aberto na impressora, "D" não
    int iRespostaErro = 0;          // resposta da tela de erro em modo banco de dados
    int iFlagFiscal = 0;            // flags fiscais lidas por FlagsBematech

private:
    BibliotecaBematech* m_biblioteca;
    QString m_motivoSemBiblioteca;
    Mensagens& m_mensagens;
    CaixaDaImpressora& m_caixa;
    FimDaAplicacao& m_fim;
    std::unique_ptr<TfrmAguardeFechamento> m_aguarde;
};

// A janela de espera do protocolo aberta enquanto o objeto vive: fecha também quando o caminho
// para no meio (parada silenciosa, erro), e nunca fica por cima da tela seguinte.
class JanelaDeEspera {
public:
    JanelaDeEspera(ProtocoloImpressora& protocolo, const QString& texto, bool mostrar = true)
        : m_protocolo(protocolo), m_mostrou(mostrar)
    {
        if (mostrar)
            protocolo.mostraAguarde(texto);
    }
    ~JanelaDeEspera()
    {
        if (m_mostrou)
            m_protocolo.fechaAguarde();
    }
    JanelaDeEspera(const JanelaDeEspera&) = delete;
    JanelaDeEspera& operator=(const JanelaDeEspera&) = delete;

private:
    ProtocoloImpressora& m_protocolo;
    bool m_mostrou;
};
