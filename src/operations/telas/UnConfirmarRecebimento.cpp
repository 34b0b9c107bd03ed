/*
 * Dialog for confirming receipts one after another. Enter, in keyPressEvent, runs Confirma under
 * Guarda. Confirma asks RecebimentoDaOperacao to check the typed number, shows the total, confirms
 * the receipt and reports it on the status line. Whether it succeeds or is refused, focus goes
 * back to the number with its text selected, so the next number typed replaces it.
 */
#include "UnConfirmarRecebimento.h"

#include "FormatFloat.h"
#include "Guarda.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

TfrmConfirmarRecebimento::TfrmConfirmarRecebimento(const ServicosCaixa& caixa, QWidget* pai)
    : QDialog(pai), m_caixa(caixa), m_recebimento(caixa)
{
    setObjectName("frmConfirmarRecebimento");
    setWindowTitle(QStringLiteral("Confirmar Recebimento"));
    // A title bar without close, minimize or maximize buttons, so Esc is the way to leave.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    mskControle = new QLineEdit(this);
    mskControle->setObjectName("mskControle");
    // Six characters at most but no validator: non-digits reach confere, whose checks refuse them.
    mskControle->setMaxLength(6);
    ceLiquido = new QLineEdit(this);
    ceLiquido->setObjectName("ceLiquido");
    ceLiquido->setReadOnly(true);
    ceLiquido->setFocusPolicy(Qt::NoFocus);
    ceLiquido->setAlignment(Qt::AlignRight);
    QFont grande = ceLiquido->font();
    grande.setPointSize(16);
    grande.setBold(true);
    ceLiquido->setFont(grande);
    ceLiquido->setText(QStringLiteral("0,00"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("Nº de Controle:"), this), 0, 0);
    layout->addWidget(mskControle, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("VALOR TOTAL:"), this), 1, 0);
    layout->addWidget(ceLiquido, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Enter - Confirmar"), this), 2, 0);
    layout->addWidget(new QLabel(QStringLiteral("ESC - Cancelar"), this), 2, 1);
    // A janela fica aberta para o próximo recebimento: a linha de situação diz qual foi confirmado.
    sb = new QLabel(this);
    sb->setObjectName("sb");
    sb->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(sb, 3, 0, 1, 2);
}

void TfrmConfirmarRecebimento::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Guarda(m_caixa.mensagens, [this] { Confirma(); });
        return;
    }
    QDialog::keyPressEvent(e); // Esc fecha
}

void TfrmConfirmarRecebimento::Confirma()
{
    // Cleared first so a refusal doesn't leave the previous confirmation on the status line.
    sb->clear();
    try {
        const OperacaoGravada op = m_recebimento.confere(mskControle->text());
        // Set before confirma, so when confirma refuses ("already confirmed") the operator still
        // sees this operation's total.
        ceLiquido->setText(FormatFloat(QStringLiteral("#,##0.00"), op.total));
        m_recebimento.confirma(op);
        sb->setText(QStringLiteral("Recebimento da operação %1 confirmado (%2).")
                        .arg(op.id)
                        .arg(FormatFloat(QStringLiteral("#,##0.00"), op.total)));
    } catch (const ParadaSilenciosa&) {
        // A refusal from confere leaves the last total in place; the status line stays empty.
        mskControle->setFocus();
        mskControle->selectAll();
        throw;
    }
    mskControle->setFocus();
    mskControle->selectAll();
}
