#pragma once

#include <QString>
#include <functional>

class BibliotecaBematech;
class FimDaAplicacao;
class Mensagens;

// O que o protocolo da impressora usa da tela de venda do caixa.
class CaixaDaImpressora
{
public:
    virtual ~CaixaDaImpressora() = default;
    virtual int modeloImpressora() const = 0;
    virtual int operacaoAberta() const = 0; // idNFComercio da tela; 0 quando não há
    virtual void CancelaNF() = 0;
    virtual void mostraPainel(const QString& texto) = 0; // painel de estado (Panel1)
};

// As janelas do protocolo: a tela de erro (da impressora ou, com outros rótulos, do banco) e a
// janela de espera. As telas do caixa as fazem; o protocolo só pergunta e espera a resposta.
class JanelasDaImpressora
{
public:
    enum class Resposta { Repetir, SairDoSistema, Cancelar };
    virtual ~JanelasDaImpressora() = default;
    // A tela de erro da impressora: "Repetir" ou "Sair do Sistema".
    virtual Resposta erroDaImpressora(const QString& mensagem) = 0;
    // A tela de falha do banco: "Repetir" ou o botão de cancelar com o texto dado.
    virtual Resposta erroDoBanco(const QString& textoCancelar) = 0;
    // A tela de falha do banco com a mensagem dada (conexão perdida, registro preso): "Repetir"
    // ou "Sair do Sistema".
    virtual Resposta falhaDoBanco(const QString& mensagem) = 0;
    // O cupom parou no meio (papel, impressora): "Repetir" continua o mesmo cupom de onde ele
    // parou; "Cancelar Cupom" cancela o cupom com a sua venda.
    virtual Resposta cupomInterrompido(const QString& mensagem) = 0;
    virtual void mostraAguarde(const QString& texto) = 0;
    virtual void fechaAguarde() = 0;
};

// O protocolo em volta de cada chamada à biblioteca da impressora (modelos 38 e 39): a janela
// de espera, a repetição enquanto o retorno for 0 ou negativo, a análise de cada retorno com a
// tela de erro (repetir ou sair do sistema) e, no fim, os bytes de estado. Uma recusa termina
// a operação em curso com ParadaSilenciosa depois do aviso; NAK e "Sair do Sistema" pedem o fim
// da aplicação.
//
// Vida útil: um por execução do programa, do Caixa; a biblioteca, as mensagens, as janelas e o
// pedido de fim devem viver mais que ele. A tela de venda se liga a ele (defineCaixa) enquanto
// existe; sem ela, "Sair do Sistema" não tem operação aberta a cancelar.
class ProtocoloImpressora
{
public:
    enum class Espera { ComJanela, SemJanela };
    // O texto da janela de espera das chamadas à impressora.
    static const QString AguardandoImpressora;

    // Sem biblioteca (caixa sem impressora fiscal, ou biblioteca que não carregou), cada chamada
    // à impressora falha com o motivo.
    ProtocoloImpressora(BibliotecaBematech* biblioteca, Mensagens& mensagens,
                        JanelasDaImpressora& janelas, FimDaAplicacao& fim,
                        QString motivoSemBiblioteca = QString());
    ProtocoloImpressora(const ProtocoloImpressora&) = delete;
    ProtocoloImpressora& operator=(const ProtocoloImpressora&) = delete;

    // A tela de venda que o protocolo avisa (painel) e cuja operação "Sair do Sistema" cancela;
    // nullptr quando ela deixa de existir.
    void defineCaixa(CaixaDaImpressora* caixa) { m_caixa = caixa; }

    bool temBiblioteca() const { return m_biblioteca != nullptr; }
    JanelasDaImpressora& janelas() { return m_janelas; }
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
    int iRetorno = 0;         // último retorno; -999 quando o operador saiu do sistema
    QString sFlagCupomAberto; // "L" cupom aberto na impressora, "D" não
    int iRespostaErro = 0;    // resposta da tela de erro em modo banco de dados
    int iFlagFiscal = 0;      // flags fiscais lidas por FlagsBematech

private:
    void paraSeOFimFoiPedido();
    void mostraPainel(const QString& texto);

    BibliotecaBematech* m_biblioteca;
    QString m_motivoSemBiblioteca;
    Mensagens& m_mensagens;
    JanelasDaImpressora& m_janelas;
    CaixaDaImpressora* m_caixa = nullptr;
    FimDaAplicacao& m_fim;
};

// A janela de espera do protocolo aberta enquanto o objeto vive: fecha também quando o caminho
// para no meio (parada silenciosa, erro), e nunca fica por cima da tela seguinte.
class JanelaDeEspera
{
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
