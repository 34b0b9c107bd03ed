#pragma once

#include "ServicosCaixa.h"

#include <QString>

// As funções de manutenção da impressora fiscal, sem telas: programar uma alíquota, o horário de
// verão, os bytes de estado, as alíquotas programadas, a impressão da configuração e o arquivo
// CAT52 de um dia. Os modelos 38 e 39 vão pela biblioteca e pelo protocolo de chamadas; o 88,
// pelo componente, só nas duas primeiras.
//
// Vida útil: a do passo que a usa; os serviços do caixa vivem mais que ela.
class FuncoesDaImpressora
{
public:
    explicit FuncoesDaImpressora(const ServicosCaixa& caixa);

    // Quais funções servem ao modelo: 1 e 2 nos três, 3 a 6 só na biblioteca (38 e 39).
    static bool serveAoModelo(int funcao, int modelo);

    // A alíquota como digitada ("18,00"); iss: a do ISS, senão a do ICMS.
    void programaAliquota(const QString& aliquota, bool iss);
    void horarioDeVerao();       // pergunta antes
    void estadoDaImpressora();   // mostra ACK, ST1 e ST2
    void aliquotasProgramadas(); // mostra a lista
    void imprimeConfiguracao();
    void arquivoCat52(); // pergunta a data

    // O texto da lista das alíquotas ("1800,1200,0700" → uma linha por alíquota).
    static QString TextoDasAliquotas(const QString& retorno);
    // O arquivo CAT52 de um dia na pasta da impressora ("BEB25032013.rfd").
    QString arquivoCat52Do(const QString& data) const;

private:
    int modelo() const;

    ServicosCaixa m_caixa;
};
