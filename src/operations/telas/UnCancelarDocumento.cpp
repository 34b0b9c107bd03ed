/*
 * Dialog that asks for a cancellation reason and a yes/no answer before the operation on the sale
 * screen is cancelled. The reasons are loaded each time the dialog is shown:
 * m_cancelamento.abreMotivos runs first, then the combo is filled from the module's
 * IBQ_MotivoCancelamento. Sim passes the chosen key to CancelamentoDoDocumento::cancela and closes
 * with accept only when that returns normally.
 */
#include "UnCancelarDocumento.h"

#include "ComboPesquisa.h"
#include "EstadoVenda.h"
#include "Guarda.h"
#include "Tdm.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TfrmCancelarDocumento::TfrmCancelarDocumento(const ServicosCaixa& caixa, TelaDeVenda& tela,
                                             QWidget* pai)
    : QDialog(pai), m_caixa(caixa), m_cancelamento(caixa, tela)
{
    setObjectName("frmCancelarDocumento");
    setWindowTitle(QStringLiteral("Cancelamento do Documento"));
    lkMotivoCancelamento = new ComboPesquisa(this);
    lkMotivoCancelamento->setObjectName("lkMotivoCancelamento");
    auto* pergunta = new QLabel(QStringLiteral("Confirma o CANCELAMENTO deste documento?"), this);
    QFont negrito = pergunta->font();
    negrito.setBold(true);
    pergunta->setFont(negrito);
    // "Sim" é escolhido com Tab ou Alt+S: um Enter na lista não cancela nada.
    BitBtn1 = new QPushButton(QStringLiteral("&Sim"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton(QString::fromUtf8("&Não"), this);
    BitBtn2->setObjectName("BitBtn2");
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Sim runs under Guarda with the cashier's message service. "Não" only rejects and touches
    // nothing.
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { Guarda(m_caixa.mensagens, [this] { Sim(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Motivo"), this), 0, 0);
    layout->addWidget(lkMotivoCancelamento, 0, 1, 1, 2);
    layout->addWidget(pergunta, 1, 0, 1, 3);
    layout->addWidget(BitBtn1, 2, 1);
    layout->addWidget(BitBtn2, 2, 2);
    setMinimumWidth(420);
}

void TfrmCancelarDocumento::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Loading here rather than in the constructor means the list is read again every time the
    // dialog opens.
    Guarda(m_caixa.mensagens, [this] {
        m_cancelamento.abreMotivos();
        lkMotivoCancelamento->carrega(m_caixa.dm.IBQ_MotivoCancelamento, "ID_OPCAO_TABELA",
                                      "DS_OPCAO_TABELA");
        // The first reason is preselected. An empty list is left with no selection (-1).
        lkMotivoCancelamento->setCurrentIndex(lkMotivoCancelamento->count() > 0 ? 0 : -1);
    });
    lkMotivoCancelamento->setFocus();
}

void TfrmCancelarDocumento::Sim()
{
    try {
        // With no reason chosen, key 0 is passed to cancela.
        m_cancelamento.cancela(lkMotivoCancelamento->temEscolha() ? lkMotivoCancelamento->chave()
                                                                  : 0);
    } catch (const ParadaSilenciosa&) {
        // a operação saiu da tela (outro caixa a fechou ou cancelou): nada mais a cancelar aqui
        if (m_caixa.venda.idNFComercio == 0)
            reject();
        throw;
    }
    // Reached only when cancela returned without throwing.
    accept();
}
