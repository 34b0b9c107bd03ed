#pragma once

#include "TelaDoSupervisor.h"

// "Cancela Cupom Fiscal": o supervisor autoriza e o último cupom é cancelado no banco e na
// impressora.
class TfrmCancelaCupom : public TelaDoSupervisor
{
    Q_OBJECT
public:
    explicit TfrmCancelaCupom(const ServicosCaixa& caixa, QWidget* pai = nullptr);

protected:
    void autorizado() override;
};
