#pragma once

#include "Currency.h"
#include "PlanoDeRecuperacao.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

// Uma entrada do diário: o cupom de uma operação pela série da impressora, o número (COO) e o
// total, o dia dos tributos (o da abertura do cupom: a venda concluída em outro processo tem os
// mesmos tributos que o cupom mostrou) e onde o fechamento estava.
struct EntradaDoDiario {
    int operacao = 0;
    QString serieImpressora;
    int coo = 0;
    Currency total;
    QDate diaDosTributos;
    EstadoDoFechamento estado = EstadoDoFechamento::NadaImpresso;
    bool cancelaCupomFechado = false;
};

// O diário dos fechamentos deste caixa: um arquivo por operação na pasta "DiarioFechamento" ao
// lado do executável. A impressora fiscal é deste caixa, e o diário também: o banco da loja não
// muda de esquema por ele. Cada gravação é inteira ou nenhuma (arquivo temporário, fsync,
// troca de nome, fsync da pasta): uma queda de energia deixa o estado de antes ou o de depois.
//
// Lança std::runtime_error quando não consegue gravar: o passo da impressora que dependia do
// diário não pode acontecer sem ele.
class DiarioDoFechamento
{
public:
    explicit DiarioDoFechamento(QString pasta);
    static QString pastaAoLadoDe(const QString& caminhoExecutavel);

    void grava(const EntradaDoDiario& entrada);
    // Muda só o estado de uma entrada que já existe (nada quando ela não existe).
    void marca(int operacao, EstadoDoFechamento estado);
    void apaga(int operacao);
    std::optional<EntradaDoDiario> entrada(int operacao) const;
    // As entradas desta impressora (todas, com a série vazia).
    std::vector<EntradaDoDiario> entradas(const QString& serieImpressora = QString()) const;

private:
    QString arquivo(int operacao) const;

    QString m_pasta;
};

QString TextoDoEstado(EstadoDoFechamento estado);
