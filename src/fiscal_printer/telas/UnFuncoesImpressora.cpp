#include "UnFuncoesImpressora.h"

#include "FuncoesDaImpressora.h"
#include "Guarda.h"
#include "IniLocal.h"
#include "RotuloNegrito.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmAdicaoAliquota::TfrmAdicaoAliquota(const ServicosCaixa& caixa, QWidget* pai)
    : QDialog(pai), m_caixa(caixa)
{
    setObjectName("frmAdicaoAliquota");
    setWindowTitle(QStringLiteral("Adição de Alíquota"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    MaskEdit1 = new QLineEdit(this);
    MaskEdit1->setObjectName("MaskEdit1");
    MaskEdit1->setInputMask(QStringLiteral("99,99;_"));
    RadioButton1 = new QRadioButton(QStringLiteral("ICMS"), this);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("ISS"), this);
    RadioButton2->setObjectName("RadioButton2");
    Button2 = new QPushButton(QStringLiteral("OK <enter>"), this);
    Button2->setObjectName("Button2");
    Button1 = new QPushButton(QStringLiteral("Cancelar <ESC>"), this);
    Button1->setObjectName("Button1");
    auto* situacao = new QGroupBox(QStringLiteral("Situação"), this);
    auto* radios = new QHBoxLayout(situacao);
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(Button2);
    botoes->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Valor da Alíquota:"), this));
    layout->addWidget(MaskEdit1);
    layout->addWidget(situacao);
    layout->addLayout(botoes);
    connect(Button2, &QPushButton::clicked, this,
            [this] { Guarda(m_caixa.mensagens, [this] { Button2Click(); }); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAdicaoAliquota::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        return; // age ao soltar
    QDialog::keyPressEvent(e);
}

void TfrmAdicaoAliquota::keyReleaseEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !e->isAutoRepeat()) {
        Button2->click();
        return;
    }
    QDialog::keyReleaseEvent(e);
}

void TfrmAdicaoAliquota::Button2Click()
{
    FuncoesDaImpressora(m_caixa).programaAliquota(MaskEdit1->text(), RadioButton2->isChecked());
    accept();
}

TfrmFuncoesImpressora::TfrmFuncoesImpressora(const ServicosCaixa& caixa, QWidget* pai)
    : QDialog(pai), m_caixa(caixa)
{
    setObjectName("frmFuncoesImpressora");
    setWindowTitle(QStringLiteral("Funções da Impressora"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    lb1 = RotuloNegrito(this, "lb1", QStringLiteral("1 - Adição de Alíquota Tributária"));
    Label2 =
        RotuloNegrito(this, "Label2", QStringLiteral("2 - Ativa / Desativa o Horário de Verão"));
    Label3 = RotuloNegrito(this, "Label3", QStringLiteral("3 - Retorna o Estado da Impressora"));
    Label4 = RotuloNegrito(this, "Label4", QStringLiteral("4 - Retorno de Alíquotas"));
    Label5 =
        RotuloNegrito(this, "Label5", QStringLiteral("5 - Imprime Configuração da Impressora"));
    Label6 = RotuloNegrito(this, "Label6",
                           QStringLiteral("6 - Gera Arquivo da Nota Fiscal Paulista(Período)"));
    Label1 = RotuloNegrito(this, "Label1", QStringLiteral("ESC - Abondonar"));
    auto* layout = new QVBoxLayout(this);
    const int modelo = m_caixa.configuracoes.iModeloImpressora;
    int funcao = 1;
    for (QLabel* l : {lb1, Label2, Label3, Label4, Label5, Label6}) {
        l->setEnabled(FuncoesDaImpressora::serveAoModelo(funcao++, modelo));
        layout->addWidget(l);
    }
    layout->addWidget(Label1);
}

void TfrmFuncoesImpressora::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape)
        return; // age ao soltar
    QDialog::keyPressEvent(e);
}

void TfrmFuncoesImpressora::keyReleaseEvent(QKeyEvent* e)
{
    if (e->isAutoRepeat())
        return;
    Guarda(m_caixa.mensagens, [&] { FormKeyUp(e->key()); });
}

void TfrmFuncoesImpressora::FormKeyUp(int tecla)
{
    if (tecla == Qt::Key_Escape) {
        reject();
        return;
    }
    const int funcao = tecla - Qt::Key_0;
    if (funcao < 1 || funcao > 6 ||
        !FuncoesDaImpressora::serveAoModelo(funcao, m_caixa.configuracoes.iModeloImpressora))
        return;
    FuncoesDaImpressora f(m_caixa);
    switch (funcao) {
    case 1: {
        TfrmAdicaoAliquota aliquota(m_caixa, this);
        aliquota.exec();
        break;
    }
    case 2:
        f.horarioDeVerao();
        break;
    case 3:
        f.estadoDaImpressora();
        break;
    case 4:
        f.aliquotasProgramadas();
        break;
    case 5:
        f.imprimeConfiguracao();
        break;
    case 6:
        f.arquivoCat52();
        break;
    }
}
