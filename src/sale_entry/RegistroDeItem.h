#pragma once

#include "Currency.h"
#include "LeituraDoItem.h"
#include "Query.h"
#include "ServicosCaixa.h"
#include "StoredProc.h"

#include <QString>
#include <functional>
#include <optional>

class TelaDeVenda;

// O caminho do registro de um item, sem tela: achar o produto digitado (pelo código ou pelo do
// fabricante), o preço pelo tipo da natureza, validar, abrir a operação no primeiro item e gravar
// o item (ou os componentes do kit) com a tributação e os tributos aproximados. O que muda vai
// para o estado da venda do caixa; a tela recebe a bobina e o item para mostrar. Uma recusa avisa
// o operador e termina com ParadaSilenciosa.
//
// Vida útil: a da tela de venda que o usa; o caixa dos serviços e a tela vivem mais que ele.
class RegistroDeItem
{
public:
    RegistroDeItem(const ServicosCaixa& caixa, TelaDeVenda& tela);
    RegistroDeItem(const RegistroDeItem&) = delete;
    RegistroDeItem& operator=(const RegistroDeItem&) = delete;

    // Enter na tela de venda com o código digitado.
    void RegistraItem(const QString& codigo);
    // Abre a operação (primeiro item) e grava o item (ou os componentes do kit) do estado da
    // venda; também chamado pela confirmação do item.
    void GravaRegistroBanco();
    // O preço de PrecoDoProduto no dia do relógio: o promocional que vale no dia, senão o do
    // tipo de preço da natureza (com as faixas por quantidade no tipo 8).
    Currency RetornaValorVenda(int idNatOper, int idProduto, double quantidade);
    // O preço do item formatado pela máscara: vale o que o operador vê.
    void defineUnitario(const QString& precoFormatado);
    // Sem venda na tela, enquanto o caixa espera o próximo cliente: a chave da próxima operação
    // reservada e a transação de trabalho começada, para o primeiro item custar o que os outros
    // custam. Uma falha aqui só vai para o log (o primeiro item faz o que faltar). Falso quando
    // um caminho ainda trabalha na transação: o preparo fica para depois.
    bool PreparaProximaOperacao();
    // A transação que o preparo começou, se ninguém a usou desde então, é confirmada de vez.
    void LiberaTransacaoOciosa();

private:
    void paraComLimpeza(const char* mensagem);
    int chaveDaProximaOperacao();
    // A operação nova na memória, com a chave reservada; vai ao banco com o item.
    void preparaOperacao();
    // A operação nova que não chegou ao banco sai da memória. A chave fica reservada quando o
    // próprio banco recusou o comando; com a conexão perdida no meio, a operação pode ter sido
    // confirmada sem a resposta chegar, e a chave não é usada de novo.
    void esqueceOperacaoNova();
    // Os itens pendentes (e a operação nova) ao banco; com a operação nova, o cabeçalho da bobina.
    void incluiItens(bool operacaoNova);
    ChaveDoItem chaveDoItem() const;
    void gravaItemSimples(const std::optional<DadosDoItem>& lido, bool operacaoNova);
    bool gravaKit(Currency precoKit, bool operacaoNova); // false quando não há composição
    // As linhas da bobina de um componente: escritas só depois de o kit inteiro gravado.
    struct LinhaDaBobina {
        int numero;
        QString codigo, descricao;
        Currency quantidade, unitario, total;
    };
    // O componente incluído (pendente) na consulta dos itens.
    LinhaDaBobina incluiComponente(fb::Query& composicao, Currency precoKit);
    void comRepeticao(const QString& textoCancelar, const std::function<void()>& passo,
                      const std::function<void()>& desfaz);

    ServicosCaixa m_caixa;
    TelaDeVenda& m_tela;
    fb::Query IBQ_Gen;
    fb::StoredProc Proc_GenId_Nf_Comercio;
    // O produto lido no Enter, para a gravação do mesmo item não o ler de novo; só vale até o
    // fim daquele registro.
    std::optional<DadosDoItem> m_lido;
    // A geração da transação de trabalho que o preparo deixou começada.
    unsigned long long m_geracaoPreparada = 0;
};
