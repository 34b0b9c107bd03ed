/*
 * Asks for the quantity of the next item. The field accepts only an optional minus sign and up to
 * 14 digits. Enter runs Confirma, while Esc falls through to QDialog, which rejects. Confirma
 * checks the local ini limit, refuses zero, and refuses negatives for three printer models; it
 * then writes the quantity to the sale screen and the sale state and accepts.
 */
#include "UnQuantidade.h"

#include "Caminhos.h"
#include "ConversaoBr.h"
#include "EstadoVenda.h"
#include "FormatFloat.h"
#include "Guarda.h"
#include "IniLocal.h"
#include "LimitesDaDigitacao.h"
#include "Mensagens.h"
#include "TelaDeVenda.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TfrmQuantidade::TfrmQuantidade(const ServicosCaixa& caixa, TelaDeVenda& tela,
                               const QString& quantidade, QWidget* pai)
    : QDialog(pai), m_caixa(caixa), m_tela(tela)
{
    setObjectName("frmQuantidade");
    setWindowTitle(QStringLiteral("Alterar Quantidade"));
    // There is no close button, so the dialog ends only through Enter or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ceQuantidade = new QLineEdit(this);
    ceQuantidade->setObjectName("ceQuantidade");
    // O código inteiro que um leitor digite aqui fica à vista para ser recusado: cortado em seis
    // dígitos, viraria uma quantidade.
    ceQuantidade->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,14}")), ceQuantidade));
    QFont f = ceQuantidade->font();
    f.setPointSize(20);
    ceQuantidade->setFont(f);
    ceQuantidade->setText(quantidade);
    // The text starts selected, so the first digit typed replaces the current quantity.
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
    // Other keys, Esc included, get QDialog's handling; Esc there rejects without changing the
    // quantity.
    QDialog::keyPressEvent(e);
}

void TfrmQuantidade::Confirma()
{
    const auto recusa = [this](const QString& mensagem) {
        m_caixa.mensagens.aviso(mensagem);
        ceQuantidade->setFocus();
        ceQuantidade->selectAll(); // o próximo número digitado substitui o recusado
    };
    const int maxima = IniLocal(NomeIniLocal(m_caixa.caminhoExecutavel)).quantidadeMaxima();
    // RecusaDaQuantidade returns the refusal text, or an empty string when the text passes the
    // limit read from the local ini.
    if (const QString motivo = RecusaDaQuantidade(ceQuantidade->text(), maxima); !motivo.isEmpty())
        return recusa(motivo);
    int quantidade = 0;
    // quantidade starts at 0, so an entry that yields zero is refused on the next line.
    TentaTextoParaInteiro(ceQuantidade->text(), quantidade);
    if (quantidade == 0)
        return recusa(QStringLiteral("Quantidade incorreta !"));
    // A impressora fiscal recusa quantidade negativa no meio do cupom: para aqui, antes do item.
    const int modelo = m_caixa.configuracoes.iModeloImpressora;
    if (quantidade < 0 && (modelo == 38 || modelo == 39 || modelo == 88))
        return recusa(QString::fromUtf8("Quantidade negativa não é aceita no cupom fiscal."));
    // The "0" format writes the whole number, so 12 is shown as "12" before dQuantidade is stored.
    m_tela.mostraQuantidade(FormatFloat(QStringLiteral("0"), static_cast<double>(quantidade)));
    m_caixa.venda.dQuantidade = quantidade;
    accept();
}
