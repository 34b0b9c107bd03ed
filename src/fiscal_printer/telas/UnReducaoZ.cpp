#include "UnReducaoZ.h"

#include "DiaFiscal.h"
#include "ProtocoloImpressora.h"

TfrmReducaoZ::TfrmReducaoZ(const ServicosCaixa& caixa, QWidget* pai)
    : TelaDoSupervisor(caixa, QStringLiteral("Redução Z"),
                       {QStringLiteral("A Redução Z faz o fechamento das vendas do"),
                        QStringLiteral("dia, impossibilitando a impressão de Cupom Fiscal"),
                        QStringLiteral("nesta data.")},
                       pai)
{
    setObjectName("frmReducaoZ");
}

void TfrmReducaoZ::autorizado()
{
    const JanelaDeEspera espera(m_caixa.protocolo, ProtocoloImpressora::AguardandoImpressora);
    DiaFiscal(m_caixa).ReducaoZ();
}
