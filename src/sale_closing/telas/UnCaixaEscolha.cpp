/*
 * A modal question box that can only end through Confirma, with an answer listed in
 * ValoresValidos. The constructor sends key and focus events from the text, the entry and the
 * button through eventFilter. That filter eats Alt+F4 and moves focus from the text to the entry.
 * keyPressEvent drops Esc, and closeEvent refuses to close until m_confirmado is set. showEvent
 * sizes the box to the number of lines in the question.
 */
#include "UnCaixaEscolha.h"

#include "Guarda.h"
#include "Mensagens.h"
#include "Texto.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmCaixaEscolha::TfrmCaixaEscolha(Mensagens& mensagens, QWidget* pai)
    : QDialog(pai), m_mensagens(mensagens)
{
    setObjectName("frmCaixaEscolha");
    setWindowTitle(QStringLiteral("Solicitação de confirmação"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    mmTexto = new QPlainTextEdit(this);
    mmTexto->setObjectName("mmTexto");
    mmTexto->setReadOnly(true);
    mmTexto->setFrameShape(QFrame::NoFrame);
    mmTexto->setFocusPolicy(Qt::ClickFocus);
    mmTexto->installEventFilter(this);
    edtValor = new QLineEdit(this);
    edtValor->setObjectName("edtValor");
    edtValor->installEventFilter(this);
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    btnConfirmar->setObjectName("btnConfirmar");
    btnConfirmar->setAutoDefault(false);
    btnConfirmar->installEventFilter(this);

    // Só as letras sem acento passam a maiúsculas, como o operador as digitaria com Caps Lock.
    connect(edtValor, &QLineEdit::textEdited, this, [this](const QString& texto) {
        const QString maiusculo = MaiusculasAscii(texto);
        if (maiusculo != texto) {
            // Rewriting the text would put the cursor at the end; restoring the saved position
            // keeps it in place when typing in the middle.
            const int cursor = edtValor->cursorPosition();
            edtValor->setText(maiusculo);
            edtValor->setCursorPosition(cursor);
        }
    });
    connect(edtValor, &QLineEdit::returnPressed, this,
            [this] { Guarda(m_mensagens, [this] { Confirma(); }); });
    connect(btnConfirmar, &QPushButton::clicked, this,
            [this] { Guarda(m_mensagens, [this] { Confirma(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mmTexto);
    layout->addWidget(edtValor, 0, Qt::AlignLeft);
    layout->addSpacing(7);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(btnConfirmar);
    layout->addLayout(rodape);
}

bool TfrmCaixaEscolha::ValorValido(const QString& valor) const
{
    // Each ";" piece is compared exactly and with case: with "S;N", "S" passes but "SN" and "S "
    // do not. Letters typed by the operator are already uppercased by the textEdited handler.
    const QStringList partes = ValoresValidos.split(u';');
    return partes.contains(valor);
}

void TfrmCaixaEscolha::Confirma()
{
    const QString valor = edtValor->text();
    if (!ValorValido(valor)) {
        m_mensagens.aviso(QStringLiteral("O valor digitado não é valido!"));
        edtValor->setFocus();
        edtValor->selectAll();
        return;
    }
    resultado = valor;
    // From here on closeEvent no longer ignores a close.
    m_confirmado = true;
    accept();
}

void TfrmCaixaEscolha::showEvent(QShowEvent* e)
{
    // The height follows the block count at 13 pixels per line, plus the document margin on both
    // sides, with at least one line. Three lines give 39 plus the margins, and the dialog adds 140
    // for the entry, the spacing and the button.
    const int linhas = std::max(1, mmTexto->document()->blockCount());
    mmTexto->setFixedHeight(linhas * 13 + 2 * mmTexto->document()->documentMargin());
    setFixedHeight(mmTexto->height() + 140);
    edtValor->setFocus();
    QDialog::showEvent(e);
}

void TfrmCaixaEscolha::keyPressEvent(QKeyEvent* e)
{
    // QDialog would reject the dialog on Esc; dropping the key leaves Confirma as the only way
    // out.
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

void TfrmCaixaEscolha::closeEvent(QCloseEvent* e)
{
    if (!m_confirmado)
        e->ignore();
}

bool TfrmCaixaEscolha::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(e);
        if (tecla->key() == Qt::Key_F4 && (tecla->modifiers() & Qt::AltModifier))
            return true;
    }
    if (alvo == mmTexto && e->type() == QEvent::FocusIn)
        edtValor->setFocus();
    return QDialog::eventFilter(alvo, e);
}
