#include "TelaDoSupervisor.h"

#include "AutorizacaoDoSupervisor.h"
#include "Guarda.h"
#include "Mensagens.h"
#include "RotuloNegrito.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TelaDoSupervisor::TelaDoSupervisor(const ServicosCaixa& caixa, const QString& titulo,
                                   const QStringList& aviso, QWidget* pai)
    : QDialog(pai), m_caixa(caixa)
{
    setWindowTitle(titulo);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);
    for (const QString& linha : aviso)
        layout->addWidget(RotuloNegrito(this, "", linha));
    meUsuario = new QLineEdit(this);
    meUsuario->setObjectName("meUsuario");
    meSenha = new QLineEdit(this);
    meSenha->setObjectName("meSenha");
    meSenha->setEchoMode(QLineEdit::Password);
    connect(meSenha, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toLower())
            meSenha->setText(t.toLower());
    });
    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Usuário:"), meUsuario);
    campos->addRow(QStringLiteral("Senha:"), meSenha);
    layout->addLayout(campos);
    bttEntrar = new QPushButton(QStringLiteral("Ok"), this);
    bttEntrar->setObjectName("bttEntrar");
    bttSair = new QPushButton(QStringLiteral("Cancelar"), this);
    bttSair->setObjectName("bttSair");
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(bttEntrar);
    botoes->addWidget(bttSair);
    layout->addLayout(botoes);
    connect(bttEntrar, &QPushButton::clicked, this,
            [this] { Guarda(m_caixa.mensagens, [this] { bttEntrarClick(); }); });
    connect(bttSair, &QPushButton::clicked, this, &QDialog::reject);
}

void TelaDoSupervisor::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        bttEntrar->click();
        return;
    }
    QDialog::keyPressEvent(e); // Esc: Cancelar
}

void TelaDoSupervisor::bttEntrarClick()
{
    Mensagens& m = m_caixa.mensagens;
    switch (AutorizaSupervisor(m_caixa.dm, meUsuario->text(), meSenha->text())) {
    case Autorizacao::UsuarioVazio:
        m.aviso(QStringLiteral("Usuário não informado."));
        meUsuario->setFocus();
        return;
    case Autorizacao::SenhaVazia:
        m.aviso(QStringLiteral("Senha não informada."));
        meSenha->setFocus();
        return;
    case Autorizacao::Recusado:
        ++tentativa;
        m.aviso(QStringLiteral("Usuário ou Senha incorreta !"));
        if (tentativa > 3)
            reject();
        return;
    case Autorizacao::Autorizado:
        break;
    }
    // a janela fecha mesmo quando o passo para no meio (a mensagem já foi dada)
    struct Fecha {
        QDialog* d;
        ~Fecha() { d->accept(); }
    } fecha{this};
    autorizado();
    m_concluido = true;
}
