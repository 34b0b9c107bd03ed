#pragma once

// Os pontos do caminho da NFC-e em que os testes de queda matam o caixa de verdade, como a
// impressora emulada faz com as funções dela (falhas.txt): com PDV_QUEDA_NFCE=<ponto> no ambiente,
// o processo grava o nome do ponto no arquivo PDV_QUEDA_MARCA e fica parado ali até morrer. Sem a
// variável (o caixa da loja), a chamada não faz nada.
void PontoDeQueda(const char* ponto);
