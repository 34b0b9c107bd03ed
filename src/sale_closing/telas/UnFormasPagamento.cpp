/*
 * A payment-details dialog that splits one sale among several payment forms. Each entry passes
 * ValidaPagamento, then IncluiForma appends it to the sale's cdsFormas and to the ValoresPagamento
 * held by reference, so the caller sees every change; ExcluiForma removes the selected row. After
 * each change AtualizaResumo recomputes and shows total, received, remaining and change, and
 * mostraGrade rebuilds the grid from cdsFormas. Fechar accepts only when podeFechar allows it, and
 * calls fecha first.
 */
#include "UnFormasPagamento.h"

#include "ComboPesquisa.h"
#include "ConversaoBr.h"
#include "EstadoVenda.h"
#include "FormatFloat.h"
#include "Guarda.h"
#include "LimitesDaDigitacao.h"
#include "Mensagens.h"
#include "Query.h"
#include "Relogio.h"
#include "Tdm.h"
#include "Texto.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace
{

// Used only for the four summary labels; the entry field uses the ungrouped "0.00" format instead.
QString Reais(Currency valor)
{
    return QStringLiteral("R$ ") + FormatFloat(QStringLiteral("#,##0.00"), valor);
}

// These two form ids are the only ones that show and require the bank code and cheque number
// fields.
bool EhCheque(int idForma)
{
    return idForma == -5 || idForma == -6;
}

// O valor digitado: o texto com separador de milhar e vírgula, exato até a quarta casa; nada
// quando não é um número.
std::optional<Currency> ValorDigitado(const QString& texto)
{
    // RetiraPontos strips the thousands dots first, so "1.234,56" is converted as "1234,56"; a
    // conversion error becomes nullopt, which ValidaPagamento rejects as not positive.
    try {
        return TextoParaCurrency(RetiraPontos(texto));
    } catch (const ErroConversao&) {
        return std::nullopt;
    }
}

} // namespace

// The dialog keeps a reference to the caller's ValoresPagamento, which must outlive it. Every
// button handler runs inside Guarda with the session's messages.
TfrmFormasPagamento::TfrmFormasPagamento(const ServicosCaixa& caixa, ValoresPagamento& valores,
                                         QWidget* pai)
    : QDialog(pai), m_caixa(caixa), m_valores(valores)
{
    setObjectName("frmFormasPagamento");
    setWindowTitle(QStringLiteral(" Detalhes do Pagamento"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lkFormaPagto = new ComboPesquisa(this);
    lkFormaPagto->setObjectName("lkFormaPagto");
    CurrencyEdit1 = new QLineEdit(this);
    CurrencyEdit1->setObjectName("CurrencyEdit1");
    CurrencyEdit1->setAlignment(Qt::AlignRight);
    DateEdit1 = new QLineEdit(this);
    DateEdit1->setObjectName("DateEdit1");
    // The mask keeps the text in dd/MM/yyyy shape, with '_' for each blank position, which is why
    // ValidaPagamento parses the date instead of testing for empty text.
    DateEdit1->setInputMask(QStringLiteral("00/00/0000;_"));
    lbCodBanco = new QLabel(QStringLiteral("Cód. Banco"), this);
    lbCodBanco->setObjectName("lbCodBanco");
    edCodBanco = new QLineEdit(this);
    edCodBanco->setObjectName("edCodBanco");
    edCodBanco->setMaxLength(3);
    lbNrcheque = new QLabel(QStringLiteral("NºCheque"), this);
    lbNrcheque->setObjectName("lbNrcheque");
    ednrCheq = new QLineEdit(this);
    ednrCheq->setObjectName("ednrCheq");
    ednrCheq->setMaxLength(7);
    btIncluir = new QPushButton(QStringLiteral("Incluir"), this);
    btIncluir->setObjectName("btIncluir");
    bteXCLUIR = new QPushButton(QStringLiteral("Excluir"), this);
    bteXCLUIR->setObjectName("bteXCLUIR");
    BitBtn1 = new QPushButton(QStringLiteral("&Fechar"), this);
    BitBtn1->setObjectName("BitBtn1");
    // With auto-default off, Enter in an entry field does not fire Incluir, Excluir or Fechar.
    for (QPushButton* b : {btIncluir, bteXCLUIR, BitBtn1})
        b->setAutoDefault(false);

    grade = new QTableWidget(0, 5, this);
    grade->setObjectName("grade");
    grade->setHorizontalHeaderLabels({QStringLiteral("Forma de Pagamento"),
                                      QStringLiteral("Valor Recebto"), QStringLiteral("Vencimento"),
                                      QStringLiteral("Cód. Banco"), QStringLiteral("Nº Cheque")});
    // The grid is read-only and selects one whole row, because Excluir removes the entry at the
    // current row.
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setStretchLastSection(true);

    lbValortotal = new QLabel(this);
    lbValortotal->setObjectName("lbValortotal");
    lbValorReceb = new QLabel(this);
    lbValorReceb->setObjectName("lbValorReceb");
    lbVlrRestante = new QLabel(this);
    lbVlrRestante->setObjectName("lbVlrRestante");
    lbVlrTroco = new QLabel(this);
    lbVlrTroco->setObjectName("lbVlrTroco");

    auto* entrada = new QFormLayout;
    entrada->addRow(QStringLiteral("Forma de Pagamento"), lkFormaPagto);
    entrada->addRow(QStringLiteral("Valor Recebto"), CurrencyEdit1);
    entrada->addRow(QStringLiteral("Vencimento"), DateEdit1);
    entrada->addRow(lbCodBanco, edCodBanco);
    entrada->addRow(lbNrcheque, ednrCheq);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btIncluir);
    botoes->addWidget(bteXCLUIR);
    botoes->addStretch();
    botoes->addWidget(BitBtn1);
    auto* grupo = new QGroupBox(QStringLiteral("Formas Pagamento"), this);
    auto* layoutGrupo = new QVBoxLayout(grupo);
    layoutGrupo->addWidget(grade);
    auto* resumo = new QFormLayout;
    resumo->addRow(QStringLiteral("Valor Total"), lbValortotal);
    resumo->addRow(QStringLiteral("Valor Recebido"), lbValorReceb);
    resumo->addRow(QStringLiteral("Valor Restante"), lbVlrRestante);
    resumo->addRow(QStringLiteral("Troco"), lbVlrTroco);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(entrada);
    layout->addLayout(botoes);
    layout->addWidget(grupo);
    layout->addLayout(resumo);
    resize(620, 460);

    // The lambdas capture this reference to a member of m_caixa, so it lives as long as the
    // dialog.
    Mensagens& m = m_caixa.mensagens;
    // Picking a form shows or hides the cheque fields for its key.
    connect(lkFormaPagto, qOverload<int>(&QComboBox::activated), this,
            [this] { MostraCamposCheque(lkFormaPagto->chave()); });
    connect(btIncluir, &QPushButton::clicked, this,
            [this, &m] { Guarda(m, [this] { Incluir(); }); });
    connect(bteXCLUIR, &QPushButton::clicked, this,
            [this, &m] { Guarda(m, [this] { Excluir(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this, &m] { Guarda(m, [this] { Fechar(); }); });
    carregaFormas(m_caixa.dm.IBQ_TP_PAGTO);
}

void TfrmFormasPagamento::carregaFormas(fb::Query& formas)
{
    // Fills the combo from the session query's id and description columns.
    lkFormaPagto->carrega(formas, QStringLiteral("ID_TP_PAGTO"), QStringLiteral("DS_TP_PAGTO"));
    // "Diversas Formas" é o que este diálogo detalha: não é uma das formas dele
    lkFormaPagto->removeItem(lkFormaPagto->findData(-10));
    // Starts with no form chosen, so the operator must pick one; ValidaPagamento refuses an empty
    // choice.
    lkFormaPagto->setCurrentIndex(-1);
}

void TfrmFormasPagamento::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Runs FormShow on every showing, after the base class has handled the event.
    Guarda(m_caixa.mensagens, [this] { FormShow(); });
}

void TfrmFormasPagamento::FormShow()
{
    lkFormaPagto->setFocus();
    // a lista da sessão, a mesma da tela de fechamento
    carregaFormas(m_caixa.dm.IBQ_TP_PAGTO);
    // Zero is not a cheque id, so the cheque fields stay hidden until a cheque form is chosen.
    MostraCamposCheque(0);
    DateEdit1->setText(m_caixa.relogio.hoje().toString(QStringLiteral("dd/MM/yyyy")));
    AtualizaResumo();
    // AtualizaResumo runs first, so the amount is pre-filled with the remaining value for the
    // current list.
    defineValor(m_valores.restanteMostrado());
    mostraGrade();
}

void TfrmFormasPagamento::defineValor(Currency valor)
{
    // No thousands grouping, so the text converts back through ValorDigitado as typed.
    CurrencyEdit1->setText(FormatFloat(QStringLiteral("0.00"), valor));
}

void TfrmFormasPagamento::MostraCamposCheque(int idForma)
{
    const bool cheque = EhCheque(idForma);
    for (QWidget* w : std::initializer_list<QWidget*>{lbCodBanco, edCodBanco, lbNrcheque, ednrCheq})
        w->setVisible(cheque);
}

void TfrmFormasPagamento::LimpaCampos()
{
    lkFormaPagto->setCurrentIndex(-1);
    edCodBanco->clear();
    ednrCheq->clear();
    defineValor(Currency());
}

// The checks run in order; the first failure warns, moves focus to the offending field and returns
// false.
bool TfrmFormasPagamento::ValidaPagamento()
{
    Mensagens& m = m_caixa.mensagens;
    if (!lkFormaPagto->temEscolha()) {
        m.aviso(QStringLiteral("Escolha a forma de Pagamento!"));
        lkFormaPagto->setFocus();
        return false;
    }
    // antes do "maior que 0": um valor grande demais para o dinheiro não é lido como zero
    if (!ValorDigitadoCabe(CurrencyEdit1->text())) {
        m.aviso(ValorAcimaDoMaximo(QStringLiteral("Valor Recebto")));
        CurrencyEdit1->setFocus();
        CurrencyEdit1->selectAll();
        return false;
    }
    const std::optional<Currency> valor = ValorDigitado(CurrencyEdit1->text());
    if (!valor || *valor <= 0) {
        m.aviso(QStringLiteral("O valor recebido tem que ser maior que 0!"));
        CurrencyEdit1->setFocus();
        return false;
    }
    // isHidden follows the explicit setVisible from MostraCamposCheque, whereas isVisible would
    // also be false while the dialog itself is hidden.
    if (!edCodBanco->isHidden()) {
        if (edCodBanco->text().trimmed().isEmpty()) {
            m.aviso(QStringLiteral("Informe o Código do banco!"));
            edCodBanco->setFocus();
            return false;
        }
        if (ednrCheq->text().trimmed().isEmpty()) {
            m.aviso(QStringLiteral("Informe o Nº do Cheque!"));
            ednrCheq->setFocus();
            return false;
        }
    }
    // A máscara deixa "__/__/____" no lugar de uma data apagada; uma data impossível também
    // não serve de vencimento.
    if (!QDate::fromString(DateEdit1->text(), QStringLiteral("dd/MM/yyyy")).isValid()) {
        m.aviso(QStringLiteral("Data de Vencimento não preenchida!"));
        DateEdit1->setFocus();
        return false;
    }
    return true;
}

void TfrmFormasPagamento::Incluir()
{
    if (!ValidaPagamento())
        return;
    FormaPagamento f;
    f.idForma = lkFormaPagto->chave();
    f.DesForma = lkFormaPagto->currentText();
    f.VlrRecebido = ValorDigitado(CurrencyEdit1->text()).value_or(Currency());
    f.dtVencimento = QDate::fromString(DateEdit1->text(), QStringLiteral("dd/MM/yyyy"));
    // The cheque texts are copied as they stand; LimpaCampos clears them after each inclusion.
    f.NumeroCheque = ednrCheq->text();
    f.codBanco = edCodBanco->text();
    IncluiForma(m_caixa.venda, m_valores, f);
    // The summary is recomputed before the fields are cleared and before the remaining value is
    // read for the next pre-fill.
    AtualizaResumo();
    LimpaCampos();
    MostraCamposCheque(0);
    DateEdit1->setText(m_caixa.relogio.hoje().toString(QStringLiteral("dd/MM/yyyy")));
    // The amount is pre-filled only while something is still owed; e.g. total 100 and 60 received
    // gives 40.00, but once nothing remains the field keeps the 0.00 set by LimpaCampos.
    if (m_valores.restanteMostrado() > 0)
        defineValor(m_valores.restanteMostrado());
    mostraGrade();
    lkFormaPagto->setFocus();
}

void TfrmFormasPagamento::Excluir()
{
    std::vector<FormaPagamento>& formas = m_caixa.venda.cdsFormas;
    if (formas.empty())
        return;
    // With no row selected currentRow is -1, which clamps to the first entry; an index past the
    // end clamps to the last one.
    const int linha = std::clamp(grade->currentRow(), 0, static_cast<int>(formas.size()) - 1);
    const FormaPagamento& f = formas[static_cast<size_t>(linha)];
    // The confirmation names the form and amount; declining leaves the list and the totals
    // untouched.
    if (!m_caixa.mensagens.pergunta(QStringLiteral("Excluir pagamento de ") + f.DesForma +
                                        QStringLiteral(" no valor de ") +
                                        FormatFloat(QStringLiteral("#,##0.00"), f.VlrRecebido),
                                    QStringLiteral("Confirmação")))
        return;
    ExcluiForma(m_caixa.venda, m_valores, static_cast<size_t>(linha));
    AtualizaResumo();
    mostraGrade();
}

void TfrmFormasPagamento::Fechar()
{
    // podeFechar decides; the dialog cannot be left while the remaining value is not fully
    // covered.
    if (!m_valores.podeFechar()) {
        m_caixa.mensagens.aviso(
            QStringLiteral("Não é permitido sair da rotina sem informar todo o Valor Restante!"));
        return;
    }
    // fecha runs before accept, so the values are final when the caller's exec returns.
    m_valores.fecha();
    accept();
}

void TfrmFormasPagamento::AtualizaResumo()
{
    // The values are recomputed before any label reads them.
    m_valores.atualiza();
    lbValortotal->setText(Reais(m_valores.itValorTotal));
    lbValorReceb->setText(Reais(m_valores.itValorRecebido));
    lbVlrRestante->setText(Reais(m_valores.restanteMostrado()));
    lbVlrTroco->setText(Reais(m_valores.troco()));
}

void TfrmFormasPagamento::mostraGrade()
{
    const std::vector<FormaPagamento>& formas = m_caixa.venda.cdsFormas;
    // setRowCount trims or grows the grid to the list size, and every cell gets a new item, so no
    // row from an older list survives.
    grade->setRowCount(static_cast<int>(formas.size()));
    for (int i = 0; i < grade->rowCount(); ++i) {
        const FormaPagamento& f = formas[static_cast<size_t>(i)];
        const QStringList celulas = {
            f.DesForma, FormatFloat(QStringLiteral("#,##0.00"), f.VlrRecebido),
            f.dtVencimento.toString(QStringLiteral("dd/MM/yyyy")), f.codBanco, f.NumeroCheque};
        for (int c = 0; c < celulas.size(); ++c)
            grade->setItem(i, c, new QTableWidgetItem(celulas[c]));
    }
    // Selecting the last row makes the most recent entry the default target of Excluir.
    if (grade->rowCount() > 0)
        grade->selectRow(grade->rowCount() - 1);
}
