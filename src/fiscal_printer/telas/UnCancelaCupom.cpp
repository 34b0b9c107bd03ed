#include "UnCancelaCupom.h"

#include "CancelamentoDoCupom.h"

TfrmCancelaCupom::TfrmCancelaCupom(const ServicosCaixa& caixa, QWidget* pai)
    : TelaDoSupervisor(caixa, QStringLiteral("Cancela Cupom Fiscal"),
                       {QStringLiteral("Essa Rotina irá cancelar o último Cupom fiscal"),
                        QStringLiteral("mandado para impressora.")},
                       pai)
{
    setObjectName("frmCancelaCupom");
}

void TfrmCancelaCupom::autorizado()
{
    CancelamentoDoCupom(m_caixa).Cancela();
}
