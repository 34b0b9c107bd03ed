#include "UnSelecionarCliente.h"

#include "ModeloGrade.h"
#include "Tdm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

TfrmSelecionarCliente::TfrmSelecionarCliente(Tdm& dm, const QString& comando, const QString& texto,
                                             int& idEscolhido, QWidget* pai)
    : QDialog(pai), IBQ_Pessoas(dm.banco(), dm.transacao()), m_idEscolhido(idEscolhido)
{
    setObjectName("frmSelecionarCliente");
    setWindowTitle(QStringLiteral("Pessoas Encontradas"));
    IBQ_Pessoas.setSql(comando);
    IBQ_Pessoas.paramByName("texto").setAsString(texto);
    IBQ_Pessoas.open();
    m_modelo = new ModeloGrade(IBQ_Pessoas,
                               {{"CD_PESSOA", QStringLiteral("Código")},
                                {"NO_CNPJ_CPF", QStringLiteral("CNPJ / CPF")},
                                {"NM_PESSOA", QStringLiteral("Nome Completo")},
                                {"NM_PESQUISA", QStringLiteral("Nome para Pesquisa")}},
                               this);
    grade = new QTableView(this);
    grade->setObjectName("DBGrid1");
    grade->setModel(m_modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setStretchLastSection(true);
    grade->selectRow(0);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(new QLabel(QStringLiteral("Enter - Confirmar"), this));
    rodape->addStretch();
    rodape->addWidget(new QLabel(QStringLiteral("Esc - Cancelar"), this));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grade);
    layout->addLayout(rodape);
    resize(640, 300);
}

void TfrmSelecionarCliente::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        const int linha = grade->currentIndex().isValid() ? grade->currentIndex().row() : 0;
        if (IBQ_Pessoas.recordCount() > 0) {
            IBQ_Pessoas.moveTo(linha);
            m_idEscolhido = IBQ_Pessoas.fieldByName("ID_PESSOA").asInteger();
        } else {
            m_idEscolhido = 0;
        }
        accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        m_idEscolhido = 0;
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}
