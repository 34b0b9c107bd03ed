#include "UnQuantidade.h"

#include "ConversaoBr.h"
#include "EstadoVenda.h"
#include "FormatFloat.h"
#include "Guarda.h"
#include "IniLocal.h"
#include "Mensagens.h"
#include "TelaDeVenda.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TfrmQuantidade::TfrmQuantidade(const ServicosCaixa& caixa, TelaDeVenda& tela, const QString& quantidade, QWidget* pai)
    : QDialog(pai), m_caixa(caixa), m_tela(tela)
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
        Guarda(m_caixa.mensagens, [this] { Confirma(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmQuantidade::Confirma()
{
    int quantidade = 0;
    TentaTextoParaInteiro(ceQuantidade->text(), quantidade);
    if (quantidade == 0) {
        m_caixa.mensagens.aviso(QStringLiteral("Quantidade incorreta !"));
        ceQuantidade->setFocus();
        return;
    }
    // A impressora fiscal recusa quantidade negativa no meio do cupom: para aqui, antes do item.
    const int modelo = m_caixa.configuracoes.iModeloImpressora;
    if (quantidade < 0 && (modelo == 38 || modelo == 39 || modelo == 88)) {
        m_caixa.mensagens.aviso(QString::fromUtf8("Quantidade negativa não é aceita no cupom fiscal."));
        ceQuantidade->setFocus();
        return;
    }
    m_tela.mostraQuantidade(FormatFloat(QStringLiteral("0"), static_cast<double>(quantidade)));
    m_caixa.venda.dQuantidade = quantidade;
    accept();
}
