#pragma once

#include "ServicosCaixa.h"

#include <QString>

// O fim do dia na impressora fiscal, sem telas: a leitura X e a redução Z pela biblioteca do
// fabricante (modelos 38 e 39, pelo protocolo de chamadas) ou pelo componente (modelo 88), e o
// registro do dia no banco (GravaReducaoZ). As recusas da impressora seguem o protocolo: a tela
// de erro, ou o aviso e ParadaSilenciosa.
//
// Vida útil: a do passo que a usa; os serviços do caixa vivem mais que ela.
class DiaFiscal
{
public:
    explicit DiaFiscal(const ServicosCaixa& caixa);

    static bool ModeloComImpressora(int modelo)
    {
        return modelo == 38 || modelo == 39 || modelo == 88;
    }

    // O arquivo dos registros tipo 60 que a biblioteca escreve na pasta da impressora, e o dos
    // dados da redução do componente, ao lado do executável.
    QString arquivoTipo60() const;
    QString arquivoDadosReducao() const;

    void LeituraX();
    // A redução e, em seguida, o registro do dia.
    void ReducaoZ();
    // O registro do dia da última redução, numa transação só.
    void GravaReducaoZ();

private:
    int modelo() const;

    ServicosCaixa m_caixa;
};
