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
class UnidadeDeTrabalho;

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

private:
    void paraComLimpeza(const char* mensagem);
    void abreOperacao();
    ChaveDoItem chaveDoItem() const;
    void gravaItemSimples(const std::optional<DadosDoItem>& lido);
    bool gravaKit(Currency precoKit); // false quando não há composição
    // As linhas da bobina de um componente: escritas só depois de o kit inteiro gravado.
    struct LinhaDaBobina {
        int numero;
        QString codigo, descricao;
        Currency quantidade, unitario, total;
    };
    // `primeiro`: o componente que leva a trava da operação no comando dele.
    LinhaDaBobina gravaComponente(fb::Query& composicao, Currency precoKit,
                                  UnidadeDeTrabalho& unidade, bool primeiro);
    void comRepeticao(const QString& textoCancelar, const std::function<void()>& passo,
                      const std::function<void()>& desfaz);

    ServicosCaixa m_caixa;
    TelaDeVenda& m_tela;
    fb::Query IBQ_Gen;
    fb::StoredProc Proc_GenId_Nf_Comercio;
    // O produto lido no Enter, para a gravação do mesmo item não o ler de novo; só vale até o
    // fim daquele registro.
    std::optional<DadosDoItem> m_lido;
};
