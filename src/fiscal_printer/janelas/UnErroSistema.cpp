#include "UnErroSistema.h"

#include "ArquivoDeLog.h"
#include "Mensagens.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmErroSistema::TfrmErroSistema(QWidget* pai) : QDialog(pai)
{
    setObjectName(QStringLiteral("frmErroSistema"));
    setWindowTitle(QStringLiteral("Retorno da Impressora Fiscal"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    lbMensagem = new QLabel(QStringLiteral("Erro de Comunicação !"), this);
    lbMensagem->setObjectName(QStringLiteral("lbMensagem"));
    lbMensagem->setAlignment(Qt::AlignCenter);
    lbMensagem->setWordWrap(true);
    QFont negrito = lbMensagem->font();
    negrito.setBold(true);
    negrito.setPointSize(negrito.pointSize() + 2);
    lbMensagem->setFont(negrito);
    lbMensagem->setMinimumSize(360, 60);

    BitBtn1 = new QPushButton(QStringLiteral("&Repetir"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("&Sair do Sistema"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1->setDefault(true);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    botoes->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbMensagem);
    layout->addLayout(botoes);

    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        m_resposta = Resposta::Repetir;
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        m_resposta = emModoImpressora() ? Resposta::SairDoSistema : Resposta::Cancelar;
        accept();
    });
}

void TfrmErroSistema::modoBancoDeDados(const QString& textoCancelar)
{
    setWindowTitle(QStringLiteral("Aviso do Sistema"));
    lbMensagem->setText(QStringLiteral("Falha na atualização do Banco de Dados"));
    BitBtn1->setText(QStringLiteral("&Repetir"));
    BitBtn2->setText(textoCancelar);
}

void TfrmErroSistema::modoFalhaDoBanco(const QString& mensagem)
{
    setWindowTitle(QStringLiteral("Aviso do Sistema"));
    QString texto = mensagem;
    lbMensagem->setText(texto.replace(u'\r', u'\n'));
}

void TfrmErroSistema::modoCupomInterrompido(const QString& mensagem)
{
    QString texto = mensagem;
    lbMensagem->setText(texto.replace(u'\r', u'\n'));
    BitBtn2->setText(QStringLiteral("&Cancelar Cupom"));
}

bool TfrmErroSistema::emModoImpressora() const
{
    return BitBtn2->text() == QLatin1String("&Sair do Sistema");
}

void TfrmErroSistema::defineMensagem(const QString& mensagem)
{
    lbMensagem->setText(mensagem);
}

void TfrmErroSistema::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    qCWarning(lcCaixa).noquote() << QStringLiteral("tela de erro ao operador (%1): %2")
                                        .arg(windowTitle(),
                                             Mensagens::TextoDeUmaLinha(lbMensagem->text()));
}

void TfrmErroSistema::done(int r)
{
    const QPushButton* botao = m_resposta == Resposta::Repetir ? BitBtn1 : BitBtn2;
    qCInfo(lcCaixa).noquote() << QStringLiteral("resposta do operador à tela de erro: %1")
                                     .arg(QString(botao->text()).remove(u'&'));
    QDialog::done(r);
}
