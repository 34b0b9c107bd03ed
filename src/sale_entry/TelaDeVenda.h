#pragma once

#include <QString>

// O que os caminhos da venda (registro, fechamento, cancelamento) e os diálogos do item pedem à
// tela que mostra a venda em curso. A tela principal é a de produção; os testes dos caminhos usam
// uma que grava.
class TelaDeVenda
{
public:
    virtual ~TelaDeVenda() = default;
    // A bobina da tela, o espelho do que vai para o papel.
    virtual void escreveBobina(const QString& linha) = 0;
    virtual void limpaBobina() = 0;
    // O item sendo registrado, como está no estado da venda: descrição, preço unitário e total.
    virtual void mostraItem() = 0;
    // O total da operação do estado da venda.
    virtual void mostraTotal() = 0;
    // A "limpeza da entrada" na tela: código vazio, quantidade 1, preço e descrição do estado
    // da venda, que quem chama já limpou.
    virtual void LimpaEntrada() = 0;
    virtual void ExibeFotoProduto(const QString& codigo) = 0;
    // A quantidade do próximo item, como o operador a digitou.
    virtual void mostraQuantidade(const QString& texto) = 0;
    // O código do item escolhido fora da entrada (pela pesquisa), no campo do código.
    virtual void mostraCodigo(const QString& codigo) = 0;
    // A tela não aceita teclas enquanto a confirmação de um item escolhido está aberta.
    virtual void bloqueia(bool bloqueada) = 0;
};
