#pragma once

#include <QDialog>

class Mensagens;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Conexão com o Banco de Dados": aponta o caixa para o banco quando o INI local ainda não diz
// onde está o INI do servidor. Fala com a tela de abertura só pelos dois campos que recebe:
// o INI do servidor escolhido e o erro de conexão (10 quando o operador desiste).
class TfrmLocalIni : public QDialog
{
    Q_OBJECT
public:
    TfrmLocalIni(Mensagens& mensagens, const QString& pastaExecutavel,
                 QString& localarquivoiniteste, int& erroconexao, QWidget* pai = nullptr);

    void bttPesquisarClick();
    void BitBtn2Click();
    void procuraArquivo();

    QLabel* RxLabel1;
    QLineEdit* fe;
    QToolButton* feProcurar;
    QPushButton* bttPesquisar;
    QPushButton* BitBtn2;

protected:
    void reject() override {} // sem ícones na moldura: sai-se pelos botões

private:
    Mensagens& m_mensagens;
    QString m_pastaExecutavel;
    QString& m_localarquivoiniteste;
    int& m_erroconexao;
};
