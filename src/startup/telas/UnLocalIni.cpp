/*
 * Dialog shown when no valid database connection is found: the operator picks a database file, and
 * the dialog looks for the INI beside it. The result goes straight into caller variables held by
 * reference. On OK, the INI path is stored in localarquivoiniteste and the dialog accepts. On
 * Fechar, the path is cleared, erroconexao becomes 10 and the dialog closes as rejected. Each
 * button handler runs inside Guarda with the shared Mensagens.
 */
#include "UnLocalIni.h"

#include "Guarda.h"
#include "Mensagens.h"
#include "Texto.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TfrmLocalIni::TfrmLocalIni(Mensagens& mensagens, const QString& pastaExecutavel,
                           QString& localarquivoiniteste, int& erroconexao, QWidget* pai)
    : QDialog(pai), m_mensagens(mensagens), m_pastaExecutavel(pastaExecutavel),
      m_localarquivoiniteste(localarquivoiniteste), m_erroconexao(erroconexao)
{
    setObjectName("frmLocalIni");
    setWindowTitle(QStringLiteral("Conexão com o Banco de Dados"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* icone = new QLabel(this);
    icone->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    auto* aviso = new QLabel(QStringLiteral("AVISO:"), this);
    aviso->setStyleSheet("color: red; font-weight: bold; font-size: 14pt;");
    auto* linhas = new QLabel(QStringLiteral("O Sistema não encontrou uma conexão \n"
                                             "válida para o Banco de Dados."),
                              this);
    RxLabel1 = new QLabel(
        QStringLiteral("Indique o arquivo do Banco de Dados que será utilizado no aplicativo:"),
        this);
    RxLabel1->setObjectName("RxLabel1");
    fe = new QLineEdit(this);
    fe->setObjectName("fe");
    fe->setReadOnly(true); // o nome vem só do diálogo de arquivo
    feProcurar = new QToolButton(this);
    feProcurar->setObjectName("feProcurar");
    feProcurar->setText("...");
    bttPesquisar = new QPushButton(QStringLiteral("OK"), this);
    bttPesquisar->setObjectName("bttPesquisar");
    BitBtn2 = new QPushButton(QStringLiteral("Fechar"), this);
    BitBtn2->setObjectName("BitBtn2");

    auto* cabecalho = new QGridLayout;
    cabecalho->addWidget(icone, 0, 0, 2, 1);
    cabecalho->addWidget(aviso, 0, 1);
    cabecalho->addWidget(linhas, 1, 1);
    auto* arquivo = new QHBoxLayout;
    arquivo->addWidget(fe);
    arquivo->addWidget(feProcurar);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bttPesquisar);
    botoes->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cabecalho);
    layout->addWidget(RxLabel1);
    layout->addLayout(arquivo);
    layout->addLayout(botoes);
    // The size is at least 480×200, or larger if the layout asks for more, and is then fixed so
    // the window cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(480, 200)));

    connect(feProcurar, &QToolButton::clicked, this,
            [this] { Guarda(m_mensagens, [this] { procuraArquivo(); }); });
    connect(bttPesquisar, &QPushButton::clicked, this,
            [this] { Guarda(m_mensagens, [this] { bttPesquisarClick(); }); });
    connect(BitBtn2, &QPushButton::clicked, this,
            [this] { Guarda(m_mensagens, [this] { BitBtn2Click(); }); });
    fe->setFocus();
}

void TfrmLocalIni::procuraArquivo()
{
    const QString nome = m_mensagens.abreArquivo(windowTitle(), m_pastaExecutavel,
                                                 QStringLiteral("Banco de Dados ( *.fdb )|*.fdb|"
                                                                "Todos os Arquivos|*"));
    // An empty name leaves the previous choice in the field.
    if (!nome.isEmpty())
        fe->setText(nome);
}

void TfrmLocalIni::bttPesquisarClick()
{
    const QString t = fe->text();
    const QString u = TiraAspas(t);
    // The length comes from the raw text t, but the cut is applied to u after TiraAspas, so the
    // two candidate names depend on how many characters TiraAspas removed.
    const int l = static_cast<int>(t.size());
    if (t.isEmpty()) {
        m_mensagens.aviso(QStringLiteral("Banco de Dados não informado !"));
        fe->setFocus();
        return;
    }
    // Traced with u equal to t = "C:/db/loja.fdb" (14 characters): b keeps 11 and gives
    // "C:/db/loja.ini", while a keeps 9 and gives "C:/db/lojini". When u is two characters shorter
    // than t, a is the one ending in ".ini". qMax keeps the count at 0 for very short names,
    // leaving just "ini".
    const QString a = u.left(qMax(0, l - 5)) + QStringLiteral("ini");
    const QString b = u.left(qMax(0, l - 3)) + QStringLiteral("ini");
    const bool existeA = QFileInfo::exists(a);
    const bool existeB = QFileInfo::exists(b);
    if (!existeA && !existeB) {
        // The message shows a third form: u cut by four characters, plus ".ini".
        m_mensagens.aviso(
            QStringLiteral("Arquivo de iniciliazação do Banco de Dados não Encontrado !\r\n") +
            u.left(qMax(0, l - 4)) +
            QStringLiteral(".ini\r\nSolicite auxílio do Administrador do Sistema"));
        fe->setFocus();
        return;
    }
    if (existeA)
        m_localarquivoiniteste = a;
    // Checked after existeA, so when both files exist, b is the one kept.
    if (existeB)
        m_localarquivoiniteste = b;
    accept();
}

void TfrmLocalIni::BitBtn2Click()
{
    m_localarquivoiniteste.clear();
    // Unlike OK, this leaves the caller with an empty path and erroconexao set to 10 before
    // closing as rejected.
    m_erroconexao = 10;
    done(QDialog::Rejected);
}
