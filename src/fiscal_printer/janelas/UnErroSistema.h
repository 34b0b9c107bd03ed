#pragma once

#include "ProtocoloImpressora.h"

#include <QDialog>

class QLabel;
class QPushButton;

// "Retorno da Impressora Fiscal": a tela de erro da impressora, que também serve, com outros
// rótulos, de diálogo de falha do banco na gravação dos itens. Não fecha pela moldura: só pelos
// botões. O modo é lido do texto de BitBtn2.
class TfrmErroSistema : public QDialog
{
    Q_OBJECT
public:
    using Resposta = JanelasDaImpressora::Resposta;

    explicit TfrmErroSistema(QWidget* pai = nullptr);

    // Modo banco de dados: "Aviso do Sistema", "Falha na atualização do Banco de Dados" e o
    // segundo botão com o texto dado ("&Cancelar Cupom" ou "&Cancelar Item").
    void modoBancoDeDados(const QString& textoCancelar);
    // A falha do banco que tem volta (conexão perdida, registro preso): "Aviso do Sistema", a
    // mensagem dada, "&Repetir" e "&Sair do Sistema".
    void modoFalhaDoBanco(const QString& mensagem);
    // O cupom que parou no meio: a mensagem dada, "&Repetir" e "&Cancelar Cupom".
    void modoCupomInterrompido(const QString& mensagem);
    bool emModoImpressora() const;
    void defineMensagem(const QString& mensagem);
    Resposta resposta() const { return m_resposta; }

    QLabel* lbMensagem;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void reject() override {} // Esc e a moldura não fecham
    // A tela aberta e o botão escolhido vão para o log: o operador leu um erro da impressora ou
    // do banco e quem mantém o caixa precisa saber qual e o que ele decidiu.
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    Resposta m_resposta = Resposta::Repetir;
};
