#pragma once

#include <QDialog>

class TfrmPrincipal;
class QLineEdit;

// "Alterar Quantidade": a quantidade do próximo item.
class TfrmQuantidade : public QDialog {
    Q_OBJECT
public:
    TfrmQuantidade(TfrmPrincipal& principal, const QString& quantidade, QWidget* pai = nullptr);
    void Confirma(); // Enter

    QLineEdit* ceQuantidade;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    TfrmPrincipal& m_principal;
};
