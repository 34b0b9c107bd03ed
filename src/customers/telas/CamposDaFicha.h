#pragma once

#include "Currency.h"
#include "FichaDoCliente.h"

#include <QDate>
#include <QGroupBox>
#include <QString>
#include <QStringList>

class ComboPesquisa;
class QButtonGroup;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Os campos da ficha do cliente: texto com tamanho máximo, data (dd/mm/aaaa, vazia permitida),
// CEP (99999-999, guardado só com os dígitos), valor em reais e anos (até 3 dígitos), com a
// leitura e a escrita de cada um. Todos vão para a grade dada, na linha e coluna dadas, com o
// rótulo à esquerda: a ordem em que são criados é a ordem do Tab.
namespace campos
{

QLineEdit* texto(QGridLayout* grade, int linha, int coluna, const QString& rotulo, const char* nome,
                 int tamanho);
QLineEdit* data(QGridLayout* grade, int linha, int coluna, const QString& rotulo, const char* nome);
QLineEdit* cep(QGridLayout* grade, int linha, int coluna, const QString& rotulo, const char* nome);
QLineEdit* valor(QGridLayout* grade, int linha, int coluna, const QString& rotulo,
                 const char* nome);
QLineEdit* anos(QGridLayout* grade, int linha, int coluna, const QString& rotulo, const char* nome);
ComboPesquisa* lista(QGridLayout* grade, int linha, int coluna, const QString& rotulo,
                     const char* nome);

QDate leData(const QLineEdit* campo);
void escreveData(QLineEdit* campo, const QDate& d);
Currency leValor(const QLineEdit* campo);
void escreveValor(QLineEdit* campo, Currency v);
// A chave escolhida numa lista; -1 sem escolha.
int leChave(const ComboPesquisa* lista);
void escreveChave(ComboPesquisa* lista, int chave);

} // namespace campos

// Um grupo de opções (rádio) com as setas do teclado trocando a escolhida; a primeira é o
// índice 0.
class GrupoDeOpcoes : public QGroupBox
{
    Q_OBJECT
public:
    GrupoDeOpcoes(const QString& titulo, const QStringList& opcoes, const char* nome, QWidget* pai);
    int escolhida() const;
    void escolhe(int indice);

private:
    QButtonGroup* m_grupo;
};

// Os campos de um endereço da ficha: CEP, cidade, logradouro, número, complemento e bairro.
class EnderecoNaTela
{
public:
    // prefixo: o meio dos nomes dos controles ("EndRes" dá mskEndResCEP, lkEndResCidade...).
    EnderecoNaTela(QGridLayout* grade, int linha, const QString& prefixo);
    EnderecoDaFicha le() const;
    void escreve(const EnderecoDaFicha& e);
    ComboPesquisa* cidade() const { return m_cidade; }

    QLineEdit* cep;
    QLineEdit* logradouro;
    QLineEdit* numero;
    QLineEdit* complemento;
    QLineEdit* bairro;

private:
    ComboPesquisa* m_cidade;
};
