#include "UnQuantidade.h"

#include "ConversaoBr.h"
#include "FormatFloat.h"
#include "Guarda.h"
#include "Mensagens.h"
#include "Principal.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TfrmQuantidade::TfrmQuantidade(TfrmPrincipal& principal, const QString& quantidade, QWidget* pai)
    : QDialog(pai), m_principal(principal)
{
    setObjectName("frmQuantidade");
    setWindowTitle(QStringLiteral("Alterar Quantidade"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ceQuantidade = new QLineEdit(this);
    ceQuantidade->setObjectName("ceQuantidade");
    ceQuantidade->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,6}")), ceQuantidade));
    QFont f = ceQuantidade->font();
    f.setPointSize(20);
    ceQuantidade->setFont(f);
    ceQuantidade->setText(quantidade);
    ceQuantidade->selectAll();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Quantidade:"), this));
    layout->addWidget(ceQuantidade);
    layout->addWidget(new QLabel(QStringLiteral("ENTER - Confirmar"), this));
    layout->addWidget(new QLabel(QStringLiteral("ESC - Abandonar"), this));
}

void TfrmQuantidade::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Guarda(m_principal.mensagens(), [this] { Confirma(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmQuantidade::Confirma()
{
    int quantidade = 0;
    TentaTextoParaInteiro(ceQuantidade->text(), quantidade);
    if (quantidade == 0) {
        m_principal.mensagens().aviso(QStringLiteral("Quantidade incorreta !"));
        ceQuantidade->setFocus();
        return;
    }
    m_principal.lbQuantidade->setText(FormatFloat(QStringLiteral("0"), static_cast<double>(quantidade)));
    m_principal.estado.dQuantidade = quantidade;
    accept();
}
