#pragma once

#include "TelaDeVenda.h"

#include <QStringList>

namespace teste {

// O que os caminhos pedem à tela de venda, guardado para o teste conferir.
class TelaGravada : public TelaDeVenda {
public:
    void escreveBobina(const QString& linha) override { bobina << linha; }
    void limpaBobina() override { bobina.clear(); }
    void mostraItem() override { ++itensMostrados; }
    void mostraTotal() override { ++totaisMostrados; }
    void LimpaEntrada() override { ++limpezas; }
    void ExibeFotoProduto(const QString& codigo) override { fotos << codigo; }
    void mostraQuantidade(const QString& texto) override { quantidade = texto; }
    void mostraCodigo(const QString& texto) override { codigo = texto; }
    void bloqueia(bool b) override { bloqueada = b; }

    QStringList bobina;
    QStringList fotos;
    int itensMostrados = 0;
    int totaisMostrados = 0;
    int limpezas = 0;
    QString quantidade;
    QString codigo;
    bool bloqueada = false;
};

} // namespace teste
