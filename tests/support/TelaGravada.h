#pragma once

#include "TelaDeVenda.h"

#include <QStringList>
#include <functional>

namespace teste
{

// O que os caminhos pedem à tela de venda, guardado para o teste conferir.
class TelaGravada : public TelaDeVenda
{
public:
    void escreveBobina(const QString& linha) override
    {
        bobina << linha;
        if (aoEscreverBobina)
            aoEscreverBobina(linha);
    }
    void limpaBobina() override { bobina.clear(); }
    void mostraItem() override
    {
        ++itensMostrados;
        if (aoMostrarItem)
            aoMostrarItem();
    }
    void mostraTotal() override { ++totaisMostrados; }
    void LimpaEntrada() override { ++limpezas; }
    void ExibeFotoProduto(const QString& codigo) override { fotos << codigo; }
    void mostraQuantidade(const QString& texto) override { quantidade = texto; }
    void mostraCodigo(const QString& texto) override { codigo = texto; }
    void bloqueia(bool b) override { bloqueada = b; }

    // O que o teste faz a cada linha da bobina (derrubar a conexão num ponto exato do caminho).
    std::function<void(const QString&)> aoEscreverBobina;
    // O mesmo a cada item mostrado na entrada (o registro o mostra logo antes de gravá-lo).
    std::function<void()> aoMostrarItem;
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
