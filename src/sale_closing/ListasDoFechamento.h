#pragma once

#include "Tdm.h"
#include "Value.h"

#include <QString>

// As listas da tela "Fechar Operação" (naturezas que o operador pode usar, planos, formas,
// vendedores, entregas e canais) ficam abertas no módulo de dados a sessão inteira: a tela abre a
// cada venda, e relê-las a cada vez custava mais de trinta idas e voltas ao servidor. São lidas
// na primeira abertura, de novo quando mudam o operador ou o modelo da impressora, e quando
// pedidas (EsqueceListasDoFechamento).
const Tdm::ListasLidas& AbreListasDoFechamento(Tdm& dm, int usuario, int modelo);
// A próxima abertura lê todas as listas do banco.
void EsqueceListasDoFechamento(Tdm& dm);

// Um campo da linha de uma lista aberta, pela chave; nulo quando a chave não está nela.
fb::Value DaLista(const fb::Query& lista, const QString& campoChave, int chave,
                  const QString& campo);
