#pragma once

#include "TelaDoSupervisor.h"

// "Redução Z": o supervisor autoriza, a espera aparece e a redução fecha o dia na impressora e o
// registra no banco.
class TfrmReducaoZ : public TelaDoSupervisor
{
    Q_OBJECT
public:
    explicit TfrmReducaoZ(const ServicosCaixa& caixa, QWidget* pai = nullptr);

protected:
    void autorizado() override;
};
