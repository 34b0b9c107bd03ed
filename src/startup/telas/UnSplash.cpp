/*
 * Runs the cashier's opening sequence and its login screen. When the window is first shown,
 * FormShow runs ProcuraLocalIniServidor (backup warning, server INI path, client copy check), then
 * ConectaBanco, then reads the company name, decides whether user and password must be typed,
 * enables the buttons and checks for updates. Any step can ask FimDaAplicacao to end, and FormShow
 * then closes the dialog as Rejected. The login buttons share the tentativa counter, and
 * btnAlterarSenhaClick sets AlterarSenha so that bttEntrarClick also writes the new password
 * before accept() leaves the session filled.
 */
#include "UnSplash.h"

#include "ArquivoDeLog.h"
#include "ArquivosConfiguracao.h"
#include "Caminhos.h"
#include "DataArquivo.h"
#include "Error.h"
#include "FimDaAplicacao.h"
#include "Guarda.h"
#include "IniLocal.h"
#include "Mensagens.h"
#include "Relogio.h"
#include "Texto.h"
#include "UnLocalIni.h"
#include "VerificacaoAtualizacao.h"

#include <QApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

QString usuarioFirebird()
{
    // An unset or empty ISC_USER falls back to a built-in default user name.
    const QString u = qEnvironmentVariable("ISC_USER");
    return u.isEmpty() ? QStringLiteral("SYSDBA") : u;
}

QString senhaFirebird()
{
    // As with the user, an unset or empty ISC_PASSWORD falls back to a built-in default.
    const QString s = qEnvironmentVariable("ISC_PASSWORD");
    return s.isEmpty() ? QStringLiteral("masterkey") : s;
}

} // namespace

TfrmSplash::TfrmSplash(const QString& caminhoExecutavel, ConexaoCaixa& conexao, SessaoCaixa& sessao,
                       Mensagens& mensagens, FimDaAplicacao& fim, Relogio& relogio, QWidget* pai)
    : QDialog(pai), IBQ_Login(conexao.IBD_Teste, conexao.IBTransaction1),
      IBQ_EXISTE_USUARIO(conexao.IBD_Teste, conexao.IBTransaction1),
      IBQ_AlteraSenha(conexao.IBD_Teste, conexao.IBTransaction1),
      m_caminhoExecutavel(caminhoExecutavel), m_conexao(conexao), m_sessao(sessao),
      m_mensagens(mensagens), m_fim(fim), m_relogio(relogio)
{
    // Both queries run on the cashier's shared connection and transaction, so they only work after
    // ConectaBanco has connected IBD_Teste.
    IBQ_Login.setSql(QStringList{"select id_gr_usuario, id_usuario", "from sis_usuario"});
    IBQ_EXISTE_USUARIO.setSql(QStringList{"select *", "from sis_usuario"});
    // Builds and hides the widgets here, but the queries are not opened until FormShow runs after
    // the first show.
    montaTela();
}

TfrmSplash::~TfrmSplash() = default;

void TfrmSplash::montaTela()
{
    setObjectName("frmSplash");
    setWindowTitle(QStringLiteral("Tarmeli Empresa"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    Image1 = new QLabel(QStringLiteral("Tarmeli"), this);
    Image1->setObjectName("Image1");
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet("font-size: 34pt; font-weight: bold; color: white; "
                          "background-color: #1f4e79; padding: 18px;");
    lblVersao = new QLabel(QStringLiteral("Atualização 00/00/0000 00:00"), this);
    lblVersao->setObjectName("lblVersao");
    lblVersao->setAlignment(Qt::AlignCenter);

    // Creates a named line edit owned by the dialog; password fields echo masked characters.
    auto campo = [this](const char* nome, bool senha) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        if (senha)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    RxLabel1 = new QLabel(QStringLiteral("Usuário:"), this);
    RxLabel1->setObjectName("RxLabel1");
    meUsuario = campo("meUsuario", false);
    RxLabel2 = new QLabel(QStringLiteral("Senha:"), this);
    RxLabel2->setObjectName("RxLabel2");
    meSenha = campo("meSenha", true);
    // tudo o que se digita na senha vira minúscula
    connect(meSenha, &QLineEdit::textEdited, this, [this](const QString& t) {
        // textEdited fires only on typing, not on setText, so rewriting the text here does not
        // trigger the lambda again; the cursor is put back because setText moves it to the end.
        if (t != t.toLower()) {
            const int cursor = meSenha->cursorPosition();
            meSenha->setText(t.toLower());
            meSenha->setCursorPosition(cursor);
        }
    });
    Label1 = new QLabel(QStringLiteral("Nova Senha:"), this);
    Label1->setObjectName("Label1");
    mskNovaSenha = campo("mskNovaSenha", true);
    Label2 = new QLabel(QStringLiteral("Repetir Senha:"), this);
    Label2->setObjectName("Label2");
    mskConfirmaSenha = campo("mskConfirmaSenha", true);

    auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nome);
        // Buttons start disabled and are only enabled by FormShow after the connection, so a click
        // before the database is ready is impossible.
        b->setEnabled(false);
        // With autoDefault off no button takes Enter for itself, leaving keyPressEvent to decide
        // what Enter does.
        b->setAutoDefault(false);
        return b;
    };
    bttEntrar = botao("bttEntrar", QStringLiteral("Entrar"));
    btnAlterarSenha = botao("btnAlterarSenha", QStringLiteral("Alterar Senha"));
    btnCancelar = botao("btnCancelar", QStringLiteral("Cancelar"));
    bttSair = botao("bttSair", QStringLiteral("Sair"));
    linhaSeparadora = new QFrame(this);
    linhaSeparadora->setFrameShape(QFrame::HLine);
    sb = new QLabel(this);
    sb->setObjectName("sb");
    sb->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto* grade = new QGridLayout;
    grade->addWidget(RxLabel1, 0, 0);
    grade->addWidget(meUsuario, 0, 1);
    grade->addWidget(RxLabel2, 1, 0);
    grade->addWidget(meSenha, 1, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(bttEntrar);
    botoes->addWidget(btnAlterarSenha);
    botoes->addWidget(btnCancelar);
    botoes->addWidget(bttSair);
    auto* novaSenha = new QGridLayout;
    novaSenha->addWidget(Label1, 0, 0);
    novaSenha->addWidget(mskNovaSenha, 0, 1);
    novaSenha->addWidget(Label2, 1, 0);
    novaSenha->addWidget(mskConfirmaSenha, 1, 1);
    auto* layout = new QVBoxLayout(this);
    // A altura fixa da janela sobra no logotipo, não numa faixa vazia entre os botões e a linha
    // de situação.
    layout->addWidget(Image1, 1);
    layout->addWidget(lblVersao);
    layout->addLayout(grade);
    layout->addLayout(botoes);
    layout->addWidget(sb);
    layout->addWidget(linhaSeparadora);
    layout->addLayout(novaSenha);

    // The password-change block and Cancelar stay hidden until btnAlterarSenhaClick; the login
    // fields stay hidden until FormShow finds a user with an id above zero.
    for (QWidget* w : {static_cast<QWidget*>(RxLabel1), static_cast<QWidget*>(meUsuario),
                       static_cast<QWidget*>(RxLabel2), static_cast<QWidget*>(meSenha),
                       static_cast<QWidget*>(Label1), static_cast<QWidget*>(mskNovaSenha),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(mskConfirmaSenha),
                       static_cast<QWidget*>(linhaSeparadora), static_cast<QWidget*>(btnCancelar)})
        w->hide();
    setFixedSize(440, AlturaNormal);

    // Each handler runs inside Guarda, so an exception is logged and shown and never escapes the
    // Qt event loop.
    connect(bttEntrar, &QPushButton::clicked, this,
            [this] { Guarda(m_mensagens, [this] { bttEntrarClick(); }); });
    connect(btnAlterarSenha, &QPushButton::clicked, this,
            [this] { Guarda(m_mensagens, [this] { btnAlterarSenhaClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this,
            [this] { Guarda(m_mensagens, [this] { btnCancelarClick(); }); });
    connect(bttSair, &QPushButton::clicked, this,
            [this] { Guarda(m_mensagens, [this] { bttSairClick(); }); });
}

void TfrmSplash::status(const QString& texto)
{
    sb->setText(texto);
    // repaint draws the text immediately, because the steps that follow (such as the connection)
    // block the event loop and a queued update would not appear until they finish.
    sb->repaint();
}

void TfrmSplash::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // m_mostrada makes the opening sequence run only once, even if the dialog is hidden and shown
    // again.
    if (!m_mostrada) {
        m_mostrada = true;
        // a janela pinta antes da conexão, que bloqueia
        QTimer::singleShot(0, this, [this] { Guarda(m_mensagens, [this] { FormShow(); }); });
    }
}

void TfrmSplash::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter before FormShow has enabled the buttons is swallowed instead of trying a login
        // without a connection.
        if (bttEntrar->isEnabled())
            Guarda(m_mensagens, [this] { bttEntrarClick(); });
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // Escape is not gated by the button state: it can leave even while the screen is still
        // disabled.
        Guarda(m_mensagens, [this] { bttSairClick(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmSplash::encerra()
{
    m_fim.pede();
    // reject() is overridden to do nothing, so done() is the way this dialog closes as Rejected.
    done(QDialog::Rejected);
}

void TfrmSplash::FormShow()
{
    atualizaprograma = false;
    tentativa = 0;
    erroconexao = 0;
    AlterarSenha = false;
    // Lets the window paint between the blocking steps of the opening sequence.
    QApplication::processEvents();
    ProcuraLocalIniServidor();
    // ProcuraLocalIniServidor asks for the end when the operator leaves the INI dialog without a
    // choice, or when a new program copy was handed to the updater.
    if (m_fim.pedido())
        return encerra();
    QApplication::processEvents();
    if (atualizaprograma)
        return;
    QApplication::processEvents();
    ConectaBanco();
    if (m_fim.pedido())
        return encerra();
    {
        // The query lives in its own block so it is destroyed before the user checks go on; only
        // the first row's NM_EMPRESA is read.
        fb::Query parametros(m_conexao.IBD_Teste, m_conexao.IBTransaction1);
        parametros.setSql("select * from TAB_PARAMETRO");
        parametros.open();
        m_sessao.RazaoSocial = parametros.fieldByName("NM_EMPRESA").asString();
    }
    setWindowTitle(QStringLiteral("Tarmeli PDV"));
    status(QStringLiteral("Identificação do Usuário para Entrar no Sistema"));

    IBQ_EXISTE_USUARIO.close();
    IBQ_EXISTE_USUARIO.open();
    int usuarios = 0;
    // Counts only rows with ID_USUARIO above zero. Example: rows with ids 0, 3 and 5 give 2 and
    // show the login fields; a table holding only id 0 gives 0.
    for (IBQ_EXISTE_USUARIO.first(); !IBQ_EXISTE_USUARIO.eof(); IBQ_EXISTE_USUARIO.next())
        if (IBQ_EXISTE_USUARIO.fieldByName("ID_USUARIO").asInteger() > 0)
            ++usuarios;
    if (usuarios != 0) {
        for (QWidget* w : {static_cast<QWidget*>(RxLabel1), static_cast<QWidget*>(RxLabel2),
                           static_cast<QWidget*>(meUsuario), static_cast<QWidget*>(meSenha)})
            w->show();
    } else if (!IBQ_EXISTE_USUARIO.isEmpty()) {
        // With no real user but some row present, the fields are filled from the last row while
        // staying hidden, so Entrar logs in without typing anything.
        IBQ_EXISTE_USUARIO.last(); // campos escondidos, preenchidos pelo último usuário
        m_sessao.grupousuario = IBQ_EXISTE_USUARIO.fieldByName("ID_GR_USUARIO").asInteger();
        m_sessao.codusuario = IBQ_EXISTE_USUARIO.fieldByName("ID_USUARIO").asInteger();
        m_sessao.loginusuario = IBQ_EXISTE_USUARIO.fieldByName("NM_USUARIO").asString();
        meUsuario->setText(m_sessao.loginusuario);
        meSenha->setText(IBQ_EXISTE_USUARIO.fieldByName("DS_SENHA").asString());
        status(QStringLiteral("Selecione a opção desejada"));
    }
    for (QPushButton* b : {bttEntrar, bttSair, btnAlterarSenha, btnCancelar})
        b->setEnabled(true);
    // Focus goes to the user field when the operator must type, otherwise straight to Entrar.
    if (meUsuario->isVisible())
        meUsuario->setFocus();
    else
        bttEntrar->setFocus();

    QString versao = DataArquivo(m_caminhoExecutavel);
    versao.chop(3); // sem os segundos
    lblVersao->setText(QStringLiteral("Atualização: ") + versao);

    // Must run after ConectaBanco, which fills m_pastasAtualizacao, the folders used by the check.
    VerificaAtualizacao(1);
    if (m_fim.pedido())
        return encerra();
    qCInfo(lcCaixa) << "tela de entrada pronta para o usuário";
}

void TfrmSplash::VerificaAtualizacao(int modo)
{
    // The updater address is read again from the local INI on each call.
    VerificacaoAtualizacao verificacao(
        m_pastasAtualizacao, IniLocal(NomeIniLocal(m_caminhoExecutavel)).enderecoAtualizador(),
        m_mensagens, m_fim);
    verificacao.VerificaAtualizacao(m_conexao.IBD_Teste, m_conexao.IBTransaction1, modo);
}

void TfrmSplash::ProcuraLocalIniServidor()
{
    const QString pasta = QFileInfo(m_caminhoExecutavel).absolutePath();
    // The backup warning needs the INI to exist, its alert flag to be set and a last-backup date.
    // Example: last backup 10 days before today and diasMensagem 7 shows the message with 10.
    if (const auto ib = IBUtilIni::le(pasta); ib && ib->mensagemAlerta) {
        if (const auto ultimo = ib->dataUltimoBackup()) {
            const qint64 dias = ultimo->daysTo(m_relogio.hoje());
            if (dias >= ib->diasMensagem)
                m_mensagens.informacao(
                    QStringLiteral(
                        "ATENÇÃO: O Backup da Base de dados não está atualizado há %1 dias")
                        .arg(dias));
        }
    }
    const IniLocal ini(NomeIniLocal(m_caminhoExecutavel));
    localiniservidor = ini.nomeArquivoIniServidor();
    // A path already stored in the local INI skips the dialog; otherwise TfrmLocalIni writes the
    // chosen path straight into the session and may set erroconexao.
    if (!localiniservidor.isEmpty()) {
        m_sessao.localarquivoiniteste = localiniservidor;
    } else {
        TfrmLocalIni dialogo(m_mensagens, pasta, m_sessao.localarquivoiniteste, erroconexao, this);
        dialogo.exec();
        // An empty path after the dialog means the operator gave up: the end is requested and the
        // client copy check is skipped.
        if (m_sessao.localarquivoiniteste.isEmpty())
            return m_fim.pede();
    }
    try {
        if (VerificaCopiaDoCliente(m_caminhoExecutavel, localiniservidor, m_mensagens)) {
            // Setting atualizaprograma and requesting the end closes this copy so the client
            // updater can replace it.
            atualizaprograma = true;
            m_fim.pede();
        }
    } catch (const std::exception& e) {
        // sem o arquivo de entrega o atualizador do cliente não saberia o que trocar: a abertura
        // segue com esta cópia
        RegistraFalhaEngolida(
            "a entrega ao atualizador do cliente falhou; o caixa abre assim mesmo");
        m_mensagens.erro(QStringLiteral("A cópia nova do programa não pôde ser entregue ao "
                                        "atualizador do cliente: %1")
                             .arg(QString::fromStdString(e.what())));
    }
}

void TfrmSplash::ConectaBanco()
{
    // 10 marks a connection the operator gave up on or that already failed; the method then does
    // nothing.
    if (erroconexao == 10)
        return;
    status(QStringLiteral("Aguarde Conexão..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Disconnects first so that a second call connects from a clean state.
        m_conexao.IBD_Teste.disconnect();
        const IniServidor ini = IniServidor::le(m_sessao.localarquivoiniteste);
        servidor = ini.servidor;
        path = ini.path;
        name = ini.name;
        // A missing database name is treated like any other connection error by the catch below.
        if (name.isEmpty())
            throw fb::Error(QStringLiteral("INI do servidor sem o nome do banco"));
        m_conexao.IBD_Teste.connect(ini.nomeBanco(), usuarioFirebird(), senhaFirebird());
        // Na primeira abertura o INI do servidor ainda não foi gravado no INI local: as pastas saem
        // do que o operador escolheu, o mesmo arquivo que as próximas aberturas lerão.
        m_pastasAtualizacao = DefinePastasAtualizacao(
            m_caminhoExecutavel,
            localiniservidor.isEmpty() ? m_sessao.localarquivoiniteste : localiniservidor);
    } catch (const std::exception&) {
        RegistraFalhaEngolida("a conexão ao banco falhou e o programa termina");
        // The wait cursor is restored before the error box, so the operator does not see a busy
        // cursor over the message.
        QApplication::restoreOverrideCursor();
        erroconexao = 10;
        m_mensagens.erro(
            QStringLiteral("Dados do arquivo de inicialização incorreto ou servidor inativo..."));
        m_conexao.IBD_Teste.disconnect();
        m_fim.pede();
        return;
    }
    // The server INI path is written to the local INI only after a successful connection, so the
    // next opening skips the path dialog.
    IniLocal(NomeIniLocal(m_caminhoExecutavel))
        .gravaNomeArquivoIniServidor(m_sessao.localarquivoiniteste);
    QApplication::restoreOverrideCursor();
}

// With comSenha false the command matches the login name only; btnAlterarSenhaClick uses both
// forms to tell a wrong user from a wrong password.
QString TfrmSplash::comandoLogin(bool comSenha) const
{
    // O que foi digitado entra com as aspas simples dobradas: não muda o comando.
    QString sql = QStringLiteral(" select id_gr_usuario, id_usuario  from sis_usuario  where "
                                 "nm_acesso = ") +
                  AspasSQL(meUsuario->text());
    if (comSenha)
        sql += QStringLiteral("\n and ds_senha = ") + AspasSQL(meSenha->text());
    return sql;
}

void TfrmSplash::falhaDeIdentificacao(const QString& mensagem, QLineEdit* foco)
{
    // Every identification failure counts. Example: failures 1 to 3 warn and move the focus; the
    // fourth warns and then closes the screen.
    ++tentativa;
    m_mensagens.aviso(mensagem);
    if (tentativa > 3)
        return encerra();
    if (foco)
        foco->setFocus();
}

void TfrmSplash::bttEntrarClick()
{
    IBQ_Login.close();
    // An empty password matches only users whose stored password is null, never any password.
    QString sql = comandoLogin(!meSenha->text().isEmpty());
    if (meSenha->text().isEmpty())
        sql += QStringLiteral("\n and ds_senha is null ");
    IBQ_Login.setSql(sql);
    IBQ_Login.open();
    // The session ids are copied before checking for an empty result, so after a failure they hold
    // whatever the empty query gives.
    m_sessao.grupousuario = IBQ_Login.fieldByName("ID_GR_USUARIO").asInteger();
    m_sessao.codusuario = IBQ_Login.fieldByName("ID_USUARIO").asInteger();
    m_sessao.loginusuario = meUsuario->text();
    if (IBQ_Login.isEmpty()) {
        falhaDeIdentificacao(QStringLiteral("Usuário ou Senha incorreta !"), nullptr);
        return;
    }
    // Without the password-change mode a matching user and password is enough to accept the login.
    if (!AlterarSenha)
        return accept();
    // These checks on the new password do not count as identification failures; only a wrong
    // current user or password does.
    if (mskNovaSenha->text().isEmpty()) {
        m_mensagens.aviso(QStringLiteral("Informe a Nova Senha"));
        mskNovaSenha->setFocus();
        return;
    }
    if (mskConfirmaSenha->text().isEmpty()) {
        m_mensagens.aviso(QStringLiteral("Confirme a senha"));
        mskConfirmaSenha->setFocus();
        return;
    }
    if (mskNovaSenha->text() != mskConfirmaSenha->text()) {
        m_mensagens.aviso(QStringLiteral("As senhas não conferem"));
        mskConfirmaSenha->setFocus();
        return;
    }
    IBQ_AlteraSenha.close();
    // The update targets codusuario, taken from the login query that has just matched the current
    // user and password.
    IBQ_AlteraSenha.setSql(QStringLiteral(" update sis_usuario set  ds_senha = ") +
                           AspasSQL(mskNovaSenha->text()) + QStringLiteral(" where id_usuario = ") +
                           QString::number(m_sessao.codusuario));
    IBQ_AlteraSenha.execSQL();
    m_conexao.IBTransaction1.commitRetaining(); // o "Commit" que torna a troca permanente
    accept();
}

void TfrmSplash::btnAlterarSenhaClick()
{
    // Each check counts toward the shared attempt limit, so repeated empty or wrong entries also
    // close the screen after the fourth failure.
    if (meUsuario->text().isEmpty())
        return falhaDeIdentificacao(QStringLiteral("Informe o Usuário!"), meUsuario);
    if (meSenha->text().isEmpty())
        return falhaDeIdentificacao(QStringLiteral("Informe a Senha!"), meSenha);
    IBQ_Login.close();
    IBQ_Login.setSql(comandoLogin(false));
    IBQ_Login.open();
    if (IBQ_Login.isEmpty())
        return falhaDeIdentificacao(QStringLiteral("Usuário incorreto!"), meUsuario);
    IBQ_Login.close();
    IBQ_Login.setSql(comandoLogin(true));
    IBQ_Login.open();
    if (IBQ_Login.isEmpty())
        return falhaDeIdentificacao(QStringLiteral("Senha incorreta !"), meSenha);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(mskNovaSenha),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(mskConfirmaSenha),
                       static_cast<QWidget*>(linhaSeparadora), static_cast<QWidget*>(btnCancelar)})
        w->show();
    // The window grows to the taller fixed height so the new password fields fit; btnCancelarClick
    // shrinks it back.
    setFixedHeight(AlturaTrocaSenha);
    mskNovaSenha->setFocus();
    btnAlterarSenha->hide();
    bttEntrar->setText(QStringLiteral("Confirmar"));
    // From here Entrar (now labelled Confirmar) checks the current credentials again and then
    // saves the new password.
    AlterarSenha = true;
}

void TfrmSplash::btnCancelarClick()
{
    // The new password fields are emptied so that a later change starts blank.
    mskNovaSenha->clear();
    mskConfirmaSenha->clear();
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(mskNovaSenha),
                       static_cast<QWidget*>(Label2), static_cast<QWidget*>(mskConfirmaSenha),
                       static_cast<QWidget*>(linhaSeparadora), static_cast<QWidget*>(btnCancelar)})
        w->hide();
    setFixedHeight(AlturaNormal);
    btnAlterarSenha->show();
    btnAlterarSenha->setFocus();
    bttEntrar->setText(QStringLiteral("Entrar"));
}

void TfrmSplash::bttSairClick()
{
    // The connection is closed before the end is requested, so leaving here leaves IBD_Teste
    // disconnected.
    m_conexao.IBD_Teste.disconnect();
    encerra();
}
