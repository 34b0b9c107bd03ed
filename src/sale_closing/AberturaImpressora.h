#pragma once

class Tdm;

// Recarrega a lista de naturezas de operação (IBQ_TAB_NAT_OPERACAO do módulo de dados) com as
// que o usuário pode usar no modelo de impressora em vigor: o usuário administrativo vê todas;
// os outros, as das classes (comercial, operacional, compra) que ele tem. Para modelos fora de
// 0, 38 e 39 a lista fica com o comando do próprio módulo de dados.
void AberturaImpressora(Tdm& dm, int codusuario, int modeloImpressora);
