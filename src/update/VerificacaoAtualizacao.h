#pragma once

#include "PastasAtualizacao.h"

#include <QString>
#include <QUrl>

class FimDaAplicacao;
class Mensagens;

namespace fb
{
class Database;
class Transaction;
} // namespace fb

// O endereço de onde o atualizador da tarmeli é baixado quando falta na pasta de atualização;
// o INI local pode dar outro ([Atualizacao] EnderecoAtualizador). Só https, a não ser que o INI
// diga http por extenso: um programa baixado sem TLS e executado pode ser trocado no caminho.
extern const QString EnderecoAtualizadorPadrao;

// Mantém esta estação em dia com a cópia publicada do programa e o banco com as colunas de
// versão, a cada abertura e antes do login. Fala com o operador só por caixas de mensagem; quando
// a abertura não pode seguir (atualizador não baixado, cópia publicada ausente, programa a
// trocar), pede o fim da aplicação. Os atualizadores rodam como outros processos, sem espera.
//
// Vida útil: as mensagens e o pedido de fim devem viver mais que ela.
class VerificacaoAtualizacao
{
public:
    // enderecoAtualizador vazio: EnderecoAtualizadorPadrao.
    VerificacaoAtualizacao(PastasAtualizacao pastas, const QString& enderecoAtualizador,
                           Mensagens& mensagens, FimDaAplicacao& fim);

    // A verificação da abertura. modo 1 inclui a comparação com a cópia publicada. Com o
    // marcador "DebugarAmbiente.tmp" ao lado do executável (ambiente de desenvolvimento) não faz
    // nada: nenhuma pasta, nenhum download, nenhuma mudança no banco.
    void VerificaAtualizacao(fb::Database& banco, fb::Transaction& transacao, int modo);

    // A instalação anunciada por "Exec-<programa>.ini": o atalho na área de trabalho e, para a
    // retaguarda, os programas da pasta mestre; o marcador é apagado.
    void TrataArquivoExec();
    // Copia para a pasta de atualização os executáveis da pasta mestre que ainda não estão lá.
    void CopiaProgramasMestre(const QString& iniExec);

    bool ambienteDeDesenvolvimento() const;
    const PastasAtualizacao& pastas() const { return m_pastas; }

private:
    bool atualizadorPresente();
    void comparaComCopiaPublicada();
    void fim(const QString& aviso);

    PastasAtualizacao m_pastas;
    QUrl m_enderecoAtualizador;
    Mensagens& m_mensagens;
    FimDaAplicacao& m_fim;
};

// A cópia do programa oferecida ao atualizador do cliente na pasta do INI do servidor: quando ela
// é mais nova que o executável em execução, escreve "AtualizaVersaoCliente.ini" (o caminho e o
// nome deste programa), inicia "AtualizaVersaoCliente" da mesma pasta e devolve verdadeiro: a
// abertura termina. Uma cópia igual ou mais velha não faz nada.
bool VerificaCopiaDoCliente(const QString& caminhoExecutavel, const QString& localiniservidor,
                            Mensagens& mensagens);

// Inicia um programa sem esperar por ele, com a linha de parâmetros separada nos brancos, como o
// Windows a entrega a um programa; nenhuma pasta de trabalho. Uma falha avisa o operador.
bool IniciaPrograma(const QString& programa, const QString& parametros, Mensagens& mensagens);
