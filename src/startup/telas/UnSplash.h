#pragma once

#include "ConexaoCaixa.h"
#include "PastasAtualizacao.h"
#include "Query.h"
#include "SessaoCaixa.h"

#include <QDialog>
#include <memory>

class FimDaAplicacao;
class Mensagens;
class Relogio;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// A tela de abertura: acha os arquivos de configuração, conecta o caixa ao banco (IBD_Teste) e
// identifica o operador (ou troca a senha dele), preenchendo a sessão. A conexão e a sessão são
// do caixa, que as cria antes dela e as mantém depois que ela some.
//
// Vida útil: a conexão, a sessão, as mensagens, o pedido de fim e o relógio devem viver mais
// que ela.
class TfrmSplash : public QDialog
{
    Q_OBJECT
public:
    TfrmSplash(const QString& caminhoExecutavel, ConexaoCaixa& conexao, SessaoCaixa& sessao,
               Mensagens& mensagens, FimDaAplicacao& fim, Relogio& relogio, QWidget* pai = nullptr);
    ~TfrmSplash() override;

    // Os passos de abertura (também chamados ao mostrar a tela).
    void FormShow();
    void ProcuraLocalIniServidor();
    void ConectaBanco();
    // A verificação da atualização do programa e do banco (modo 1: com a cópia publicada).
    void VerificaAtualizacao(int modo);
    void bttEntrarClick();
    void btnAlterarSenhaClick();
    void btnCancelarClick();
    void bttSairClick();

    fb::Query IBQ_Login;
    fb::Query IBQ_EXISTE_USUARIO;
    fb::Query IBQ_AlteraSenha;

    QString servidor, path, name;
    int tentativa = 0;
    bool atualizaprograma = false;
    QString localiniservidor;
    bool AlterarSenha = false;
    int erroconexao = 0;

    QString caminhoExecutavel() const { return m_caminhoExecutavel; }
    // As pastas da atualização, calculadas na conexão.
    const PastasAtualizacao& pastasAtualizacao() const { return m_pastasAtualizacao; }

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
    ConexaoCaixa& m_conexao;
    SessaoCaixa& m_sessao;
    Mensagens& m_mensagens;
    FimDaAplicacao& m_fim;
    Relogio& m_relogio;
    bool m_mostrada = false;
    PastasAtualizacao m_pastasAtualizacao;
};
