/*
 * A dialog that removes one item, or every item when 999 is typed, from the sale operation open on
 * the sale screen. Enter runs Confirma. Confirma first checks in the database that there is
 * something to delete. It then deletes through apagaDaOperacao, which refuses if the operation is
 * no longer open and commits at once. Afterwards it writes a marker line to the receipt, drops the
 * item from venda.itensGravados and re-totals the sale with TotalizaVenda. Stops are signalled by
 * throwing ParadaSilenciosa.
 */
#include "UnCancelaItem.h"

#include "ConversaoBr.h"
#include "EstadoVenda.h"
#include "FormatFloat.h"
#include "Guarda.h"
#include "Mensagens.h"
#include "OperacaoDaVenda.h"
#include "ParadaSilenciosa.h"
#include "Tdm.h"
#include "TelaDeVenda.h"
#include "TotalDaVenda.h"
#include "Transaction.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmCancelaItem::TfrmCancelaItem(const ServicosCaixa& caixa, TelaDeVenda& tela, QWidget* pai)
    : QDialog(pai), m_caixa(caixa), m_tela(tela)
{
    setObjectName("frmCancelaItem");
    setWindowTitle(QString::fromUtf8("Cancelar Ítem"));
    // With CustomizeWindowHint plus only WindowTitleHint, the title bar has no close button, so
    // the keys listed below are the only ways out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Label2 = new QLabel(QString::fromUtf8("Número do Ítem:"), this);
    Label2->setObjectName("Label2");
    ceItem = new QLineEdit(this);
    ceItem->setObjectName("ceItem");
    // Only digits up to six places can be typed, which leaves room for the 999 all-items code.
    ceItem->setValidator(new QIntValidator(0, 999999, ceItem));
    QFont f = ceItem->font();
    f.setPointSize(18);
    ceItem->setFont(f);
    Label1 =
        new QLabel(QString::fromUtf8("Para cancelar todos os itens digite o número 999."), this);
    Label1->setObjectName("Label1");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(ceItem);
    layout->addWidget(Label1);
    layout->addWidget(new QLabel(QStringLiteral("ENTER - Cancelar Item"), this));
    layout->addWidget(new QLabel(QStringLiteral("ESC - Abandonar"), this));
}

void TfrmCancelaItem::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TfrmCancelaItem::FormActivate()
{
    // The current item number is pre-filled and selected, so Enter alone cancels the last item and
    // any typed digit replaces the suggestion.
    ceItem->setText(QString::number(m_caixa.venda.itematual));
    ceItem->selectAll();
    ceItem->setFocus();
}

void TfrmCancelaItem::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Confirma reports stops by throwing, so it only runs inside Guarda with the message
        // service.
        Guarda(m_caixa.mensagens, [this] { Confirma(); });
        return;
    }
    // QDialog turns Esc into reject(), which closes without deleting anything.
    QDialog::keyPressEvent(e); // Esc fecha
}

void TfrmCancelaItem::marcaBobina(const QString& linha)
{
    // Blank lines above and below make the marker stand out on the receipt.
    m_tela.escreveBobina(QString());
    m_tela.escreveBobina(linha);
    m_tela.escreveBobina(QString());
}

void TfrmCancelaItem::apagaDaOperacao(const QString& comando)
{
    // Outro caixa pode ter fechado ou cancelado a operação (aberta nos dois pelo F5): nenhum item
    // sai de uma operação que não está mais aberta. A linha fica travada até o commit.
    Tdm& dm = m_caixa.dm;
    try {
        // If the operation is no longer open, the dialog is closed first and the stop is
        // re-thrown, so Confirma skips every step that would update the sale state.
        ExigeOperacaoAberta(m_caixa, m_tela);
    } catch (const ParadaSilenciosa&) {
        reject();
        throw;
    }
    fb::Query apaga(dm.banco(), dm.transacao());
    apaga.setSql(comando);
    apaga.execSQL();
    // The row lock taken by the delete is released here, and the transaction stays usable for the
    // rest of the sale.
    dm.transacao().commitRetaining(); // gravado na hora: a tela já mostra o item cancelado
}

void TfrmCancelaItem::Confirma()
{
    Tdm& dm = m_caixa.dm;
    fb::Query& gen = dm.IBQ_GEN;
    Mensagens& m = m_caixa.mensagens;
    const QString operacao = QString::number(m_caixa.venda.idNFComercio);
    // IBQ_GEN is the shared general query and may still be open from another screen, so it is
    // closed before its SQL is replaced.
    gen.close();
    // Only the exact text "999" selects the all-items path; anything else goes to the single-item
    // path.
    if (ceItem->text() == u"999") {
        gen.setSql(QStringLiteral(" select count(*) from mov_nf_comercio_item  where "
                                  "id_nf_comercio = ") +
                   operacao);
        gen.open();
        // With no items left, nothing is deleted and the dialog closes with a notice.
        if (gen.field(0).asInteger() == 0) {
            m.aviso(QStringLiteral("Todos os Itens já forma cancelados"));
            reject();
            return;
        }
        apagaDaOperacao(
            QStringLiteral(" delete from mov_nf_comercio_item  where id_nf_comercio = ") +
            operacao);
        marcaBobina(QStringLiteral("*** TODOS OS ITENS FORAM CANCELADOS ***"));
        // The in-memory list and counter are reset to match the now empty operation before the
        // total is recomputed from them.
        m_caixa.venda.itensGravados.clear();
        m_caixa.venda.itematual = 0;
        TotalizaVenda(m_caixa.venda, m_tela);
        accept();
        return;
    }
    const QString numero = ceItem->text().trimmed();
    bool ok = false;
    const int item = numero.toInt(&ok);
    // Text that is not an integer gets the same "already cancelled" notice and closes the dialog.
    if (!ok) {
        m.aviso(QStringLiteral("Item já cancelado."));
        reject();
        return;
    }
    gen.setSql(QStringLiteral(" select ( qt_produto * vl_unitario ) as total from "
                              "mov_nf_comercio_item  where id_nf_comercio = ") +
               operacao + QStringLiteral(" and   no_item        = ") + numero);
    gen.open();
    // An empty result means no such item exists in this operation, so nothing is deleted.
    if (gen.isEmpty()) {
        m.aviso(QStringLiteral("Item já cancelado."));
        reject();
        return;
    }
    try {
        apagaDaOperacao(
            QStringLiteral(" delete from mov_nf_comercio_item  where id_nf_comercio = ") +
            operacao + QStringLiteral(" and   no_item        = ") + numero);
    } catch (const ParadaSilenciosa&) {
        throw;
    } catch (const std::exception&) {
        RegistraFalhaEngolida("o item não foi excluído");
        m.erro(QStringLiteral("Não foi possivel excluir o item."));
        throw ParadaSilenciosa();
    }
    marcaBobina(QStringLiteral("*** ITEM CANCELADO: ") + numero + QStringLiteral(" ***"));
    // sai do total o que o item gravou (o total dele, não a quantidade × unitário)
    m_caixa.venda.itensGravados.erase(item);
    TotalizaVenda(m_caixa.venda, m_tela);
    accept();
}
