#include "UnFilaNFCe.h"

#include "ArquivoDeLog.h"
#include "FilaDaContingencia.h"
#include "Guarda.h"
#include "LojaNFCe.h"
#include "Mensagens.h"
#include "RotuloNegrito.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmFilaNFCe::TfrmFilaNFCe(const ServicosCaixa& caixa, QWidget* pai) : QDialog(pai), m_caixa(caixa)
{
    setObjectName("frmFilaNFCe");
    setWindowTitle(QString::fromUtf8("Fila da Contingência (NFC-e)"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    grdFila = new QTableWidget(0, 5, this);
    grdFila->setObjectName("grdFila");
    grdFila->setHorizontalHeaderLabels({QString::fromUtf8("Número"), QString::fromUtf8("Série"),
                                        QStringLiteral("Chave de Acesso"), QStringLiteral("Hora"),
                                        QString::fromUtf8("Situação")});
    grdFila->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFila->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFila->setSelectionMode(QAbstractItemView::SingleSelection);
    grdFila->verticalHeader()->hide();
    grdFila->horizontalHeader()->setStretchLastSection(true);
    lbTotal = new QLabel(this);
    lbTotal->setObjectName("lbTotal");
    Label1 = RotuloNegrito(this, "Label1", QStringLiteral("ESC - Sair"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdFila);
    layout->addWidget(lbTotal);
    layout->addWidget(Label1);
    resize(900, 360);
}

void TfrmFilaNFCe::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Guarda(m_caixa.mensagens, [this] { CarregaFila(); });
    grdFila->setFocus();
}

void TfrmFilaNFCe::CarregaFila()
{
    LojaNFCe loja(LojaNFCe::arquivoAoLadoDe(m_caixa.caminhoExecutavel));
    const std::vector<LinhaDaFila> linhas = LinhasDaFila(loja);
    grdFila->setRowCount(static_cast<int>(linhas.size()));
    int linha = 0;
    for (const LinhaDaFila& l : linhas) {
        const QString textos[] = {QString::number(l.numero), QString::number(l.serie), l.chave,
                                  l.hora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                                  l.situacao};
        for (int coluna = 0; coluna < 5; ++coluna)
            grdFila->setItem(linha, coluna, new QTableWidgetItem(textos[coluna]));
        ++linha;
    }
    grdFila->resizeColumnsToContents();
    if (!linhas.empty())
        grdFila->selectRow(0);
    lbTotal->setText(linhas.empty() ? QString::fromUtf8("Nenhuma NFC-e na fila.")
                                    : QString::fromUtf8("%1 na fila.").arg(linhas.size()));
    qCInfo(lcCaixa).noquote() << "fila da contingência consultada:" << linhas.size() << "linhas";
}

void TfrmFilaNFCe::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) // Esc age ao soltar, como no menu que a abriu
        return;
    QDialog::keyPressEvent(e);
}

void TfrmFilaNFCe::keyReleaseEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && !e->isAutoRepeat()) {
        reject();
        return;
    }
    QDialog::keyReleaseEvent(e);
}
