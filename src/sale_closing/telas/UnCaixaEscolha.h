#pragma once

#include <QDialog>

class Mensagens;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Solicitação de confirmação": uma pergunta que só termina com uma das respostas válidas. Não
// há como fugir dela: Esc e Alt+F4 não fecham a janela.
class TfrmCaixaEscolha : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCaixaEscolha(Mensagens& mensagens, QWidget* pai = nullptr);

    // Respostas aceitas separadas por ";", comparadas exatamente com o texto digitado.
    QString ValoresValidos;
    QString resultado;

    QPlainTextEdit* mmTexto;
    QLineEdit* edtValor;
    QPushButton* btnConfirmar;

    bool ValorValido(const QString& valor) const;
    void Confirma();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    Mensagens& m_mensagens;
    bool m_confirmado = false;
};
