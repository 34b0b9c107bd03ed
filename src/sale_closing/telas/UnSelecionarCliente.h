#pragma once

#include "Query.h"

#include <QDialog>

class ModeloGrade;
class QTableView;
class Tdm;

// "Pessoas Encontradas": a escolha de uma das pessoas que a procura do cliente achou. Enter
// devolve o ID_PESSOA da linha; Esc devolve 0.
class TfrmSelecionarCliente : public QDialog
{
    Q_OBJECT
public:
    // A procura chega como comando e texto: o texto só entra como parâmetro.
    TfrmSelecionarCliente(Tdm& dm, const QString& comando, const QString& texto, int& idEscolhido,
                          QWidget* pai = nullptr);

    fb::Query IBQ_Pessoas;
    QTableView* grade;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    ModeloGrade* m_modelo;
    int& m_idEscolhido;
};
