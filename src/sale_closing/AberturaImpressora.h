#pragma once

#include <QString>

class Tdm;

// As classes de natureza que o usuário pode usar (SIS_USUARIO).
struct DireitosDoUsuario {
    bool administrativo = false;
    bool comercial = false;
    bool operacional = false;
    bool compra = false;
};

DireitosDoUsuario LeDireitosDoUsuario(Tdm& dm, int codusuario);

// O comando da lista de naturezas do usuário no modelo de impressora: o usuário administrativo
// vê todas; os outros, as das classes (comercial, operacional, compra) que ele tem. Vazio para
// modelos fora de 0, 38 e 39, em que a lista fica com o comando do próprio módulo de dados.
QString ComandoDasNaturezas(const DireitosDoUsuario& direitos, int modeloImpressora);

// Recarrega a lista de naturezas de operação (IBQ_TAB_NAT_OPERACAO do módulo de dados) com as
// que o usuário pode usar no modelo de impressora em vigor.
void AberturaImpressora(Tdm& dm, int codusuario, int modeloImpressora);
