#pragma once

#include "FichaDoCliente.h"

#include <QString>

class Mensagens;
class Relogio;
class Tdm;

// O cadastro de um cliente pela ficha de crédito, sem tela: carregar a ficha de uma pessoa,
// gravá-la (pessoa, contatos e endereços numa gravação só) e as conferências do CPF/CNPJ e do
// nome. Todo texto digitado vai ao banco como parâmetro.
//
// Vida útil: a da janela do cadastro; o módulo de dados, as mensagens e o relógio vivem mais.
class CadastroDeCliente
{
public:
    CadastroDeCliente(Tdm& dm, Mensagens& mensagens, const Relogio& relogio);

    // A ficha da pessoa: endereços e referências na ordem em que foram gravados (pela chave).
    FichaDoCliente carrega(int idPessoa);
    // Uma ficha em branco para um cliente novo: cadastro hoje, cônjuge do sexo feminino.
    FichaDoCliente nova() const;
    // Grava a ficha (idPessoa 0: um cliente novo) e devolve o id da pessoa; 0 quando não há nome
    // nem documento (nada a gravar). Sem nome, com documento, o nome vira "CLIENTE CPF/CNPJ " e
    // o documento. Tudo ou nada: um endereço preenchido pela metade ou uma linha que o banco
    // recusa avisa o operador, nada fica gravado e termina com ParadaSilenciosa. A conexão
    // perdida e o registro preso passam adiante (a tela de falha do banco).
    int grava(FichaDoCliente& ficha, int idPessoa);
    // Só o CPF/CNPJ da pessoa (o AtualizaCPF das teclas F3 e Esc).
    void atualizaDocumento(int idPessoa, const QString& documento);

    // O aviso de um CPF/CNPJ mal digitado (tamanho fora de 11 e 14, dígitos do CPF); vazio
    // quando está bom ou vazio. O CNPJ de 14 não tem os dígitos conferidos.
    static QString confereDocumento(const QString& texto);
    // Outra pessoa (não a excetoId) com o mesmo documento ou o mesmo nome, sem diferença de
    // maiúsculas.
    bool existeDocumento(const QString& documento, int excetoId);
    bool existeNome(const QString& nome, int excetoId);

private:
    int gravaPessoa(const FichaDoCliente& f, int idPessoa);
    void gravaContatos(const FichaDoCliente& f, int idPessoa);
    void gravaEnderecos(const FichaDoCliente& f, int idPessoa);
    void gravaReferencias(FichaDoCliente& f, int idPessoa);
    void confereEnderecos(const FichaDoCliente& f);

    Tdm& m_dm;
    Mensagens& m_mensagens;
    const Relogio& m_relogio;
    QString m_parte; // a parte da ficha sendo gravada, para o aviso de uma recusa do banco
};
