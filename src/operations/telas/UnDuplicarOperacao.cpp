/*
 * Dialog that copies a recorded operation. Enter runs Copia under Guarda. CopiaDeOperacao::confere
 * turns the typed number into the source operation's id, then copia writes the copy and reports
 * progress through the callback. The new id is kept in iidDocumentoNovo for the caller and the
 * dialog accepts. A ParadaSilenciosa hides the progress widgets, selects the number again and is
 * rethrown.
 */
#include "UnDuplicarOperacao.h"

#include "Guarda.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>

TfrmDuplicarOperacao::TfrmDuplicarOperacao(const ServicosCaixa& caixa, TelaDeVenda& tela,
                                           QWidget* pai)
    : QDialog(pai), m_caixa(caixa), m_copia(caixa, tela)
{
    setObjectName("frmDuplicarOperacao");
    setWindowTitle(QString::fromUtf8("Copiar Operação"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    mskControle = new QLineEdit(this);
    mskControle->setObjectName("mskControle");
    mskControle->setMaxLength(6);
    // Only up to six digits can be typed. An empty field still reaches confere, which refuses it.
    mskControle->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), this));
    Label3 = new QLabel(QStringLiteral("Aguarde"), this);
    Label3->setObjectName("Label3");
    Label3->hide();
    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName("Gauge1");
    // Progress runs from 0 to 3. QProgressBar ignores a setValue outside that range.
    Gauge1->setRange(0, 3);
    Gauge1->hide();
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("Nº de Controle:"), this), 0, 0);
    layout->addWidget(mskControle, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Enter - Confirmar"), this), 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("ESC - Cancelar"), this), 1, 1);
    layout->addWidget(Label3, 2, 0);
    layout->addWidget(Gauge1, 2, 1);
}

void TfrmDuplicarOperacao::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Guarda(m_caixa.mensagens, [this] { Copia(); });
        return;
    }
    QDialog::keyPressEvent(e); // Esc fecha
}

void TfrmDuplicarOperacao::Copia()
{
    try {
        const int origem = m_copia.confere(mskControle->text());
        Label3->show();
        Gauge1->show();
        iidDocumentoNovo = m_copia.copia(origem, [this](int posicao) {
            Gauge1->setValue(posicao);
            // Painted right away because copia runs on the GUI thread and the event loop doesn't
            // get a turn until it returns.
            Gauge1->repaint();
        });
    } catch (const ParadaSilenciosa&) {
        Label3->hide();
        Gauge1->hide();
        mskControle->setFocus();
        mskControle->selectAll();
        throw;
    }
    // Reached only after copia returned, so iidDocumentoNovo holds the new document.
    accept();
}
