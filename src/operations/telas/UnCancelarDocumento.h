#pragma once

#include "CancelamentoDoDocumento.h"
#include "ServicosCaixa.h"

#include <QDialog>

class ComboPesquisa;
class QPushButton;
class TelaDeVenda;

// "Cancelamento do Documento" (F7): o motivo (o primeiro em ordem alfabética já escolhido) e a
// pergunta; "Sim" cancela a operação em curso, "Não" e Esc voltam sem mudar nada.
class TfrmCancelarDocumento : public QDialog
{
    Q_OBJECT
public:
    TfrmCancelarDocumento(const ServicosCaixa& caixa, TelaDeVenda& tela, QWidget* pai = nullptr);

    void Sim();

    ComboPesquisa* lkMotivoCancelamento;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* e) override;

private:
    ServicosCaixa m_caixa;
    CancelamentoDoDocumento m_cancelamento;
};
