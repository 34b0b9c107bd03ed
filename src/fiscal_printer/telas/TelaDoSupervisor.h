#pragma once

#include "ServicosCaixa.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;

// A janela de usuário e senha que autoriza a redução Z e o cancelamento do cupom: "Ok" (Enter)
// confere o usuário; autorizado, roda o passo da janela e fecha; a quarta recusa fecha a janela
// sem nada feito. "Cancelar" (Esc) fecha. A senha é digitada em minúsculas e mostrada com "*".
class TelaDoSupervisor : public QDialog
{
    Q_OBJECT
public:
    TelaDoSupervisor(const ServicosCaixa& caixa, const QString& titulo, const QStringList& aviso,
                     QWidget* pai = nullptr);

    void bttEntrarClick();
    // O passo autorizado chegou ao fim sem parar no meio (quem abriu a janela pode dizê-lo).
    bool concluido() const { return m_concluido; }

    QLineEdit* meUsuario;
    QLineEdit* meSenha;
    QPushButton* bttEntrar;
    QPushButton* bttSair;
    int tentativa = 0;

protected:
    // O que a janela faz depois de autorizada.
    virtual void autorizado() = 0;
    void keyPressEvent(QKeyEvent* e) override;

    ServicosCaixa m_caixa;

private:
    bool m_concluido = false;
};
