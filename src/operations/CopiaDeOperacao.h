#pragma once

#include "ServicosCaixa.h"

#include <QString>
#include <functional>

class TelaDeVenda;

// O F8 da tela de venda, sem tela: achar a operação pelo número de controle, copiá-la numa
// operação nova desta natureza do caixa (cliente, cidade, pagamento, vendedor, desconto e frete
// da origem; os itens com quantidades e preços, cada um classificado de novo para o ICMS e os
// tributos aproximados) e pôr a cópia na tela de venda. A cópia é uma gravação só: uma falha no
// meio não deixa nada no banco. A origem não muda.
//
// Vida útil: a da janela "Copiar Operação"; o caixa e a tela de venda vivem mais.
class CopiaDeOperacao
{
public:
    // A posição do indicador de andamento (1 a 3).
    using Andamento = std::function<void(int)>;

    CopiaDeOperacao(const ServicosCaixa& caixa, TelaDeVenda& tela);

    // As conferências do Enter; devolve o id da origem. Uma recusa avisa e termina com
    // ParadaSilenciosa.
    int confere(const QString& controle);
    // Grava a cópia e a carrega na tela; devolve o id da operação nova.
    int copia(int origem, const Andamento& andamento);

private:
    int gravaCopia(int origem);
    void copiaItens(int origem, int nova);

    ServicosCaixa m_caixa;
    TelaDeVenda& m_tela;
};
