#pragma once

#include "Database.h"
#include "Query.h"
#include "Transaction.h"

#include <QDialog>
#include <memory>

class FimDaAplicacao;
class Mensagens;
class Relogio;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// A tela de abertura: acha os arquivos de configuração, conecta ao banco e identifica o operador
// (ou troca a senha dele). Depois do login ela só se esconde: é dona da conexão IBD_Teste, da
// transação IBTransaction1 que todas as consultas usam e dos valores da sessão que as outras
// telas leem. Vive até o fim do programa.
class TfrmSplash : public QDialog {
    Q_OBJECT
public:
    TfrmSplash(const QString& caminhoExecutavel, Mensagens& mensagens, FimDaAplicacao& fim,
               Relogio& relogio, QWidget* pai = nullptr);
    ~TfrmSplash() override;

    // Os passos de abertura (também chamados ao mostrar a tela).
    void FormShow();
    void ProcuraLocalIniServidor();
    void ConectaBanco();
    void bttEntrarClick();
    void btnAlterarSenhaClick();
    void btnCancelarClick();
    void bttSairClick();

    // Conexão e sessão, lidas pelas outras telas.
    fb::Database IBD_Teste;
    std::unique_ptr<fb::Transaction> IBTransaction1;
    fb::Query IBQ_Login;
    fb::Query IBQ_EXISTE_USUARIO;
    fb::Query IBQ_AlteraSenha;

    QString servidor, path, name;
    int tentativa = 0;
    bool atualizaprograma = false;
    QString localiniservidor;
    bool AlterarSenha = false;
    QString localarquivoiniteste;
    int grupousuario = 0;
    int codusuario = 0;
    int erroconexao = 0;
    QString loginusuario;
    QString RazaoSocial;

    QString caminhoExecutavel() const { return m_caminhoExecutavel; }

    // Controles
    QLabel* Image1;
    QLabel* lblVersao;
    QLabel* RxLabel1;
    QLineEdit* meUsuario;
    QLabel* RxLabel2;
    QLineEdit* meSenha;
    QPushButton* bttEntrar;
    QPushButton* btnAlterarSenha;
    QPushButton* btnCancelar;
    QPushButton* bttSair;
    QFrame* linhaSeparadora;
    QLabel* Label1;
    QLineEdit* mskNovaSenha;
    QLabel* Label2;
    QLineEdit* mskConfirmaSenha;
    QLabel* sb;

    static constexpr int AlturaNormal = 405;
    static constexpr int AlturaTrocaSenha = 470;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override {} // Esc vai para "Sair"; a moldura não fecha

private:
    void montaTela();
    void encerra();
    void falhaDeIdentificacao(const QString& mensagem, QLineEdit* foco);
    QString comandoLogin(bool comSenha) const;
    void status(const QString& texto);

    QString m_caminhoExecutavel;
    Mensagens& m_mensagens;
    FimDaAplicacao& m_fim;
    Relogio& m_relogio;
    bool m_mostrada = false;
};
