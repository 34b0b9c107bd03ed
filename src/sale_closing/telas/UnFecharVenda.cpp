/*
 * The "Fechar Operação" dialog. It lays out the pickers for client, seller, nature, payment form,
 * plan, delivery and channel beside the value boxes, and copies each picker change into the
 * current operation record. Every change to a box, picker or check recomputes the totals through
 * the free RecalculaTotais. Opening runs showEvent, then FormShow, then FormActivate; FormActivate
 * loads the session lists, selects the record's keys and ends by setting teste to "ok".
 * m_sincronizando stops pickers filled by code from writing back, and teste keeps the plan,
 * delivery and focus-out handlers idle until FormActivate has finished.
 */
#include "UnFecharVenda.h"

#include "ArquivoDeLog.h"
#include "ComboPesquisa.h"
#include "ConversaoBr.h"
#include "EstadoVenda.h"
#include "FalhasDoBanco.h"
#include "FormatFloat.h"
#include "Guarda.h"
#include "IniLocal.h"
#include "LimitesDaDigitacao.h"
#include "ListasDoFechamento.h"
#include "Mensagens.h"
#include "OperacaoCorrente.h"
#include "ParadaSilenciosa.h"
#include "Query.h"
#include "Relogio.h"
#include "SessaoCaixa.h"
#include "Tdm.h"
#include "Texto.h"
#include "TotaisFechamento.h"
#include "UnCadastroClienteLista.h"
#include "UnSelecionarCliente.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QVBoxLayout>
#include <utility>

namespace
{

// Read-only boxes take no focus, so Tab stops only at editable ones. Editable boxes accept up to
// 15 digits or dots, then an optional comma with up to four decimals: "1.234,56" and "0,0001"
// pass, while "12a" and "1,23456" do not.
QLineEdit* caixaDeValor(QWidget* pai, const char* nome, bool somenteLeitura)
{
    auto* c = new QLineEdit(pai);
    c->setObjectName(nome);
    c->setAlignment(Qt::AlignRight);
    c->setReadOnly(somenteLeitura);
    if (somenteLeitura)
        c->setFocusPolicy(Qt::NoFocus);
    else
        c->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9.]{0,15}(,[0-9]{0,4})?")), c));
    // Every box starts at "0,00" except ceValorPago, which the constructor clears afterwards.
    c->setText(QStringLiteral("0,00"));
    // o maior valor de uma venda cabe inteiro, qualquer que seja a largura da tela
    c->setMinimumWidth(c->fontMetrics().horizontalAdvance(QStringLiteral("9.999.999,99")) + 16);
    return c;
}

ComboPesquisa* combo(QWidget* pai, const char* nome)
{
    auto* c = new ComboPesquisa(pai);
    c->setObjectName(nome);
    return c;
}

} // namespace

TfrmFecharVenda::TfrmFecharVenda(const ServicosCaixa& caixa, TelaDeVenda& tela, QWidget* pai)
    : QDialog(pai), m_caixa(caixa), m_tela(tela)
{
    setObjectName("frmFecharVenda");
    setWindowTitle(QStringLiteral("Fechar Operação"));
    QFont fonte(QStringLiteral("MS Sans Serif"));
    setFont(fonte);

    edCNPJ = new QLineEdit(this);
    edCNPJ->setObjectName("edCNPJ");
    lblNomeCliente = new QLabel(this);
    lblNomeCliente->setObjectName("lblNomeCliente");
    lblNomeCliente->hide();
    // lkCodigoVendedor and cbVendedor show the same seller, one by code and one by name;
    // ligaEventos and escolheVendedor keep the two in step.
    lkCodigoVendedor = combo(this, "lkCodigoVendedor");
    cbVendedor = combo(this, "cbVendedor");
    lkNatOperacao = combo(this, "lkNatOperacao");
    lkFormaPagto = combo(this, "lkFormaPagto");
    btDetalhesPagamento = new QPushButton(QStringLiteral("..."), this);
    btDetalhesPagamento->setObjectName("btDetalhesPagamento");
    btDetalhesPagamento->setToolTip(QStringLiteral("Detalhes do pagamento..."));
    btDetalhesPagamento->setAutoDefault(false);
    btDetalhesPagamento->hide();
    Label9 = new QLabel(QStringLiteral("Plano de Pagamento:"), this);
    Label9->setObjectName("Label9");
    lkPlanoPagamento = combo(this, "lkPlanoPagamento");
    cePrimeiraParcela = caixaDeValor(this, "cePrimeiraParcela", false);
    cePrimeiraParcela->hide();
    cePreco = caixaDeValor(this, "cePreco", true);
    ceValorBaseDesconto = caixaDeValor(this, "ceValorBaseDesconto", true);
    ceDesconto = caixaDeValor(this, "ceDesconto", false);
    cePorcentagemDesc = caixaDeValor(this, "cePorcentagemDesc", false);
    ceLiquido = caixaDeValor(this, "ceLiquido", true);
    lkTabelaFrete = combo(this, "lkTabelaFrete");
    // With the empty delivery choice temEscolha is false, so RecalculaTotais adds no fee and
    // dadosDoFechamento sends delivery 0.
    lkTabelaFrete->defineVazio(QStringLiteral("<BALCÃO>"));
    ceValorFrete = caixaDeValor(this, "ceValorFrete", true);
    ceValorTotal = caixaDeValor(this, "ceValorTotal", true);
    ceValorDespesaFinanc = caixaDeValor(this, "ceValorDespesaFinanc", true);
    ceValorParcela = caixaDeValor(this, "ceValorParcela", true);
    ceValorTotalOperacao = caixaDeValor(this, "ceValorTotalOperacao", true);
    ckSaldoAnterior = new QCheckBox(QStringLiteral("Saldo Anterior"), this);
    ckSaldoAnterior->setObjectName("ckSaldoAnterior");
    // All three checks start on, but lkCodigoClienteChange resets them from the client's balance
    // at the end of FormActivate.
    ckSaldoAnterior->setChecked(true);
    ceSaldoAnterior = caixaDeValor(this, "ceSaldoAnterior", true);
    ceValorAPagar = caixaDeValor(this, "ceValorAPagar", true);
    ceValorPago = caixaDeValor(this, "ceValorPago", false);
    ceValorPago->clear(); // vazio: o cliente paga o valor a pagar
    ckTroco = new QCheckBox(QStringLiteral("Troco"), this);
    ckTroco->setObjectName("ckTroco");
    ckTroco->setChecked(true);
    ceTroco = caixaDeValor(this, "ceTroco", true);
    ckSaldoRestante = new QCheckBox(QStringLiteral("Saldo Restante"), this);
    ckSaldoRestante->setObjectName("ckSaldoRestante");
    ckSaldoRestante->setChecked(true);
    ceSaldoRestante = caixaDeValor(this, "ceSaldoRestante", true);
    lkCanalDivulgacao = combo(this, "lkCanalDivulgacao");
    lkCanalDivulgacao->defineVazio(QStringLiteral("<Nenhum>"));
    lbFecharCupom = new QLabel(QStringLiteral("F11 - Fechar Operação"), this);
    lbFecharCupom->setObjectName("lbFecharCupom");

    // As listas têm a largura de um nome inteiro desde o começo: elas são carregadas depois de a
    // tela aparecer, e a medida do conteúdo seria a da lista vazia ("CARLOS VENDED").
    for (ComboPesquisa* c : {cbVendedor, lkNatOperacao, lkFormaPagto, lkPlanoPagamento,
                             lkTabelaFrete, lkCanalDivulgacao}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(22);
    }
    // O que aparece e some (o nome do cliente, o plano ou o botão das diversas formas) guarda o
    // seu lugar: a tela não se mexe quando o cliente ou a forma de pagamento muda.
    lblNomeCliente->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (QWidget* w :
         {static_cast<QWidget*>(lblNomeCliente), static_cast<QWidget*>(btDetalhesPagamento),
          static_cast<QWidget*>(Label9), static_cast<QWidget*>(lkPlanoPagamento),
          static_cast<QWidget*>(cePrimeiraParcela)}) {
        QSizePolicy politica = w->sizePolicy();
        politica.setRetainSizeWhenHidden(true);
        w->setSizePolicy(politica);
    }
    // O troco é o que o operador lê em voz alta: em letra grande.
    QFont grande = ceTroco->font();
    grande.setPointSize(18);
    grande.setBold(true);
    ceTroco->setFont(grande);
    // The width is measured after the font change, so "99.999,99" fits in the 18-point bold font.
    ceTroco->setMinimumWidth(ceTroco->fontMetrics().horizontalAdvance(QStringLiteral("99.999,99")) +
                             16);

    auto* dados = new QGridLayout;
    // Column 2 holds the client name and the seller name and takes the spare width.
    dados->setColumnStretch(2, 1);
    int linha = 0;
    auto rotulo = [this](const QString& texto) { return new QLabel(texto, this); };
    dados->addWidget(rotulo(QStringLiteral("Cliente:")), linha, 0);
    dados->addWidget(edCNPJ, linha, 1);
    // linha++ on the last widget of a row moves on to the next row; spans of two or three columns
    // reach out to column 3.
    dados->addWidget(lblNomeCliente, linha++, 2, 1, 2);
    dados->addWidget(rotulo(QStringLiteral("Vendedor:")), linha, 0);
    dados->addWidget(lkCodigoVendedor, linha, 1);
    dados->addWidget(cbVendedor, linha++, 2, 1, 2);
    dados->addWidget(rotulo(QStringLiteral("Natureza de Operação:")), linha, 0);
    dados->addWidget(lkNatOperacao, linha++, 1, 1, 3);
    dados->addWidget(rotulo(QStringLiteral("Forma de Pagamento:")), linha, 0);
    dados->addWidget(lkFormaPagto, linha, 1, 1, 2);
    dados->addWidget(btDetalhesPagamento, linha++, 3);
    dados->addWidget(Label9, linha, 0);
    dados->addWidget(lkPlanoPagamento, linha, 1, 1, 2);
    dados->addWidget(cePrimeiraParcela, linha++, 3);
    dados->addWidget(rotulo(QStringLiteral("Local de Entrega")), linha, 0);
    dados->addWidget(lkTabelaFrete, linha++, 1, 1, 3);
    dados->addWidget(rotulo(QStringLiteral("Canal de Divulgação")), linha, 0);
    dados->addWidget(lkCanalDivulgacao, linha++, 1, 1, 3);

    auto* valores = new QGridLayout;
    linha = 0;
    // One caption and box pair per row, in the order the values build up, from the product total
    // to the operation total.
    const std::pair<const char*, QLineEdit*> linhas[] = {
        {"Total dos Produtos", cePreco},      {"Valor Base para Desconto", ceValorBaseDesconto},
        {"Valor do Desconto:", ceDesconto},   {"% Desconto:", cePorcentagemDesc},
        {"Valor Líquido:", ceLiquido},        {"Taxa da Entrega", ceValorFrete},
        {"Sub-Total", ceValorTotal},          {"Despesa Financeira", ceValorDespesaFinanc},
        {"Valor da Parcela", ceValorParcela}, {"VALOR TOTAL", ceValorTotalOperacao}};
    for (const auto& [texto, caixa] : linhas) {
        valores->addWidget(rotulo(QString::fromUtf8(texto)), linha, 0);
        valores->addWidget(caixa, linha++, 1);
    }

    // The payment boxes sit in their own widget so that a single hide or show covers all of them.
    // FormShow shows the group only when sReceberFechamento is "S".
    grupoRecebimento = new QWidget(this);
    grupoRecebimento->setObjectName("grupoRecebimento");
    auto* recebe = new QGridLayout(grupoRecebimento);
    recebe->addWidget(ckSaldoAnterior, 0, 0);
    recebe->addWidget(ceSaldoAnterior, 0, 1);
    recebe->addWidget(new QLabel(QStringLiteral("VALOR A PAGAR"), grupoRecebimento), 1, 0);
    recebe->addWidget(ceValorAPagar, 1, 1);
    recebe->addWidget(new QLabel(QStringLiteral("Valor Pago"), grupoRecebimento), 2, 0);
    recebe->addWidget(ceValorPago, 2, 1);
    recebe->addWidget(ckTroco, 3, 0);
    recebe->addWidget(ceTroco, 3, 1);
    recebe->addWidget(ckSaldoRestante, 4, 0);
    recebe->addWidget(ceSaldoRestante, 4, 1);
    // Each receipt box becomes a child of the group. Hiding the group then hides them too, and the
    // isVisibleTo check in ConfereValoresDigitados skips them.
    for (QWidget* w :
         {static_cast<QWidget*>(ckSaldoAnterior), static_cast<QWidget*>(ceSaldoAnterior),
          static_cast<QWidget*>(ceValorAPagar), static_cast<QWidget*>(ceValorPago),
          static_cast<QWidget*>(ckTroco), static_cast<QWidget*>(ceTroco),
          static_cast<QWidget*>(ckSaldoRestante), static_cast<QWidget*>(ceSaldoRestante)})
        w->setParent(grupoRecebimento);
    grupoRecebimento->hide();

    // "Valor Pago" fica a dez Tabs do cliente: F6 vai direto a ele (a ordem do Tab não muda).
    QLabel* teclaValorPago = rotulo(QStringLiteral("F6 - Valor Pago"));
    teclaValorPago->setObjectName("lbValorPago");
    teclaValorPago->setVisible(false);
    auto* atalho = new QShortcut(QKeySequence(Qt::Key_F6), this);
    // While the group is hidden, F6 does nothing; valorPagoInformado also ignores ceValorPago in
    // that state.
    connect(atalho, &QShortcut::activated, this, [this] {
        if (grupoRecebimento->isHidden())
            return;
        ceValorPago->setFocus(Qt::ShortcutFocusReason);
        ceValorPago->selectAll();
    });
    // The hint is kept so that FormShow can show it only together with the receipt group.
    m_teclaValorPago = teclaValorPago;

    auto* rodape = new QHBoxLayout;
    rodape->addWidget(rotulo(QStringLiteral("F2 - Novo Cliente")));
    rodape->addWidget(rotulo(QStringLiteral("F4 - Alterar Dados do Cliente")));
    rodape->addWidget(rotulo(QStringLiteral("F5 - Atualizar Listas")));
    rodape->addStretch();
    rodape->addWidget(teclaValorPago);
    rodape->addWidget(lbFecharCupom);
    rodape->addWidget(rotulo(QStringLiteral("ESC - Retornar")));

    auto* colunas = new QHBoxLayout;
    colunas->addLayout(dados, 3);
    auto* direita = new QVBoxLayout;
    direita->addLayout(valores);
    direita->addWidget(grupoRecebimento);
    colunas->addLayout(direita, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(colunas);
    layout->addLayout(rodape);

    setTabOrder(edCNPJ, lkCodigoVendedor);
    // The connections are made last, once every widget they refer to exists.
    ligaEventos();
}

// ---------------------------------------------------------------- valores nas caixas

void TfrmFecharVenda::definePreco(Currency preco)
{
    // The product total lives only in m_entrada.preco. RecalculaTotais carries it over on each
    // pass, and FormActivate enables F11 only when it is above zero.
    m_entrada.preco = preco;
    Mostra(cePreco, preco);
}

std::optional<Currency> TfrmFecharVenda::valorPagoInformado() const
{
    // Nothing informed means an exact payment. A hidden group, an empty box or a value of zero or
    // less all give nullopt, so "0,00" makes valorPago equal valorAPagar.
    if (grupoRecebimento->isHidden() || ceValorPago->text().trimmed().isEmpty())
        return std::nullopt;
    const Currency pago = Valor(ceValorPago);
    if (pago <= 0)
        return std::nullopt;
    return pago;
}

Currency TfrmFecharVenda::Valor(const QLineEdit* caixa)
{
    double valor = 0;
    // Dots are removed before parsing, and text that does not parse counts as zero instead of
    // raising an error.
    if (!TentaTextoParaDouble(RetiraPontos(caixa->text()), valor))
        return Currency();
    return Currency::fromDouble(valor);
}

void TfrmFecharVenda::Mostra(QLineEdit* caixa, Currency valor, const QString& mascara)
{
    caixa->setText(FormatFloat(mascara, valor));
}

// ---------------------------------------------------------------- o registro da operação

int TfrmFecharVenda::doRegistro(const char* coluna)
{
    OperacaoCorrente& nf = m_caixa.dm.operacao;
    // When the record cannot be loaded, the column reads as 0, which callers here treat as no key
    // chosen.
    if (!nf.carrega(m_caixa.venda.idNFComercio))
        return 0;
    return nf.campo(coluna).asInteger();
}

int TfrmFecharVenda::doRegistroOuPadrao(const char* coluna, int padrao)
{
    // Um pedido aberto no F5 traz o seu cliente; uma venda deste caixa já nasce com o do caixa.
    const int valor = doRegistro(coluna);
    return valor != 0 ? valor : padrao;
}

void TfrmFecharVenda::escreveNoRegistro(const char* coluna, int valor)
{
    OperacaoCorrente& nf = m_caixa.dm.operacao;
    // Nothing is written when the record cannot be loaded.
    if (!nf.carrega(m_caixa.venda.idNFComercio))
        return;
    nf.edita();
    // Zero clears the column instead of storing the number 0.
    if (valor == 0)
        nf.campo(coluna).clear();
    else
        nf.campo(coluna).setAsInteger(valor);
}

void TfrmFecharVenda::ligaAoRegistro(ComboPesquisa* c, const char* coluna)
{
    // Only changes made by the operator reach the record; while m_sincronizando is set, as in
    // FormActivate and teclaF5, the pickers change silently. The column name is a literal, so the
    // captured pointer stays valid.
    connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, c, coluna] {
        if (!m_sincronizando)
            Guarda(m_caixa.mensagens, [&] { escreveNoRegistro(coluna, c->chave()); });
    });
}

bool TfrmFecharVenda::modoDiversasFormas() const
{
    // The mode follows the visibility of the plan picker, which FormaPagtoChange sets from the
    // record's ID_TP_PAGTO being -10.
    return lkPlanoPagamento->isHidden();
}

void TfrmFecharVenda::escolheVendedor(int id)
{
    // Both pickers are set under m_sincronizando so that neither change handler calls back here,
    // and the record is written once, afterwards.
    m_sincronizando = true;
    lkCodigoVendedor->defineChave(id);
    cbVendedor->defineChave(id);
    m_sincronizando = false;
    escreveNoRegistro("ID_VENDEDOR", id);
}

void TfrmFecharVenda::ligaEventos()
{
    Mensagens& m = m_caixa.mensagens;
    // These connections come before the FormaPagtoChange connection below, and Qt runs slots in
    // connection order. The record therefore already holds the new ID_TP_PAGTO when
    // FormaPagtoChange reads it.
    ligaAoRegistro(lkFormaPagto, "ID_TP_PAGTO");
    ligaAoRegistro(lkPlanoPagamento, "ID_PLANO_PAGTO");
    ligaAoRegistro(lkTabelaFrete, "ID_FRETE");
    ligaAoRegistro(lkCanalDivulgacao, "ID_CANAL_DIVULGACAO");
    for (ComboPesquisa* vendedor : {lkCodigoVendedor, cbVendedor})
        connect(vendedor, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, vendedor, &m] {
                    if (!m_sincronizando)
                        Guarda(m, [&] { escolheVendedor(vendedor->chave()); });
                });
    connect(lkFormaPagto, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, &m] {
        if (!m_sincronizando)
            Guarda(m, [this] { FormaPagtoChange(); });
    });
    for (ComboPesquisa* c : {lkPlanoPagamento, lkTabelaFrete})
        connect(c, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, &m] {
            // Plan and delivery changes recompute only once teste is "ok". While FormActivate
            // fills the pickers, its single RecalculaTotais at the end covers them.
            if (!m_sincronizando && teste == u"ok")
                Guarda(m, [this] { RecalculaTotais(); });
        });
    connect(lkNatOperacao, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, &m] {
        if (!m_sincronizando)
            Guarda(m, [this] { habilitaCanal(); });
    });
    connect(ceDesconto, &QLineEdit::textEdited, this,
            [this, &m] { Guarda(m, [this] { ceDescontoChange(); }); });
    connect(ceValorPago, &QLineEdit::textEdited, this,
            [this, &m] { Guarda(m, [this] { RecalculaTotais(); }); });
    connect(ckTroco, &QCheckBox::clicked, this,
            [this, &m] { Guarda(m, [this] { ckTrocoClick(); }); });
    connect(ckSaldoRestante, &QCheckBox::clicked, this,
            [this, &m] { Guarda(m, [this] { ckSaldoRestanteClick(); }); });
    connect(ckSaldoAnterior, &QCheckBox::clicked, this,
            [this, &m] { Guarda(m, [this] { ckSaldoAnteriorClick(); }); });
    connect(btDetalhesPagamento, &QPushButton::clicked, this,
            [this, &m] { Guarda(m, [this] { btDetalhesPagamentoClick(); }); });
    // Focus-out on these three boxes goes to eventFilter, which runs edCNPJExit, ceDescontoExit or
    // cePorcentagemDescExit.
    for (QLineEdit* c : {edCNPJ, ceDesconto, cePorcentagemDesc})
        c->installEventFilter(this);
}

// O canal de divulgação só vale para naturezas que têm uma ação.
void TfrmFecharVenda::habilitaCanal()
{
    const fb::Value acao =
        DaLista(m_caixa.dm.IBQ_TAB_NAT_OPERACAO, QStringLiteral("ID_NAT_OPERACAO"),
                lkNatOperacao->chave(), QStringLiteral("ID_OPCAO_ACAO"));
    // A null ID_OPCAO_ACAO disables the channel picker. ConfereFechamento requires or offers a
    // channel only for the actions -141 and -140.
    lkCanalDivulgacao->setEnabled(!acao.isNull());
}

// ---------------------------------------------------------------- abertura

void TfrmFecharVenda::showEvent(QShowEvent* e)
{
    // FormShow runs before FormActivate, inside one Guarda, because FormShow sets itCodCliente,
    // whose balance lkCodigoClienteChange reads at the end of FormActivate.
    QDialog::showEvent(e);
    Guarda(m_caixa.mensagens, [this] {
        FormShow();
        FormActivate();
    });
}

void TfrmFecharVenda::FormShow()
{
    FormaPagtoChange();
    // The receipt group and its F6 hint appear only when sReceberFechamento is "S"; otherwise
    // valorPagoInformado always returns nullopt.
    grupoRecebimento->setVisible(m_caixa.configuracoes.sReceberFechamento == u"S");
    m_teclaValorPago->setVisible(!grupoRecebimento->isHidden());
    // The record's client is used if it has one, otherwise the caixa's default iCliente.
    const int cliente =
        doRegistroOuPadrao("ID_DESTINATARIO_REMETENTE", m_caixa.configuracoes.iCliente);
    const ClienteDoFechamento& lido = dadosDoCliente(cliente);
    edCNPJ->setText(lido.codigo);
    edCNPJ->selectAll();
    // O cliente mostrado já é conhecido: fica escolhido sem precisar sair da caixa, para que o F11
    // nunca grave a operação sem o cliente que está na tela.
    if (cliente != 0 && !edCNPJ->text().isEmpty()) {
        itCodCliente = cliente;
        m_textoProcurado = edCNPJ->text();
        lblNomeCliente->setText(lido.nome);
        lblNomeCliente->show();
    }
}

void TfrmFecharVenda::FormActivate()
{
    // The method runs once. showEvent can fire again, but after the first full pass teste is "ok"
    // and the record's keys are not loaded into the pickers again.
    if (teste == u"ok")
        return;
    Tdm& dm = m_caixa.dm;
    // keyPressEvent checks whether this label is enabled, so F11 is refused when the product total
    // is zero or negative.
    lbFecharCupom->setEnabled(m_entrada.preco > 0);
    m_entrada.desconto = Valor(ceDesconto);
    Mostra(ceLiquido, liquido());

    m_sincronizando = true;
    carregaListas();
    // If a record key is missing from its list, the session lists are dropped and loaded once
    // more. For example, a record ID_FRETE absent from lkTabelaFrete triggers this; a second miss
    // is not checked.
    if (faltaEscolhaDaOperacaoNasListas()) {
        EsqueceListasDoFechamento(dm);
        carregaListas();
    }
    // A natureza da operação, quando este operador e este caixa podem usá-la; senão a do caixa.
    lkNatOperacao->defineChave(doRegistro("ID_NAT_OPERACAO"));
    // If the record's nature is not in the list, the caixa's iTipoOPeracao is chosen instead.
    if (!lkNatOperacao->temEscolha())
        lkNatOperacao->defineChave(m_caixa.configuracoes.iTipoOPeracao);
    lkFormaPagto->defineChave(doRegistro("ID_TP_PAGTO"));
    lkPlanoPagamento->defineChave(doRegistro("ID_PLANO_PAGTO"));
    lkCodigoVendedor->defineChave(doRegistro("ID_VENDEDOR"));
    cbVendedor->defineChave(doRegistro("ID_VENDEDOR"));
    lkTabelaFrete->defineChave(doRegistro("ID_FRETE"));
    lkCanalDivulgacao->defineChave(doRegistro("ID_CANAL_DIVULGACAO"));
    m_sincronizando = false;
    habilitaCanal();
    RecalculaTotais();

    const int clienteDaOperacao = doRegistro("ID_DESTINATARIO_REMETENTE");
    // This runs only when no seller is chosen and the record has a client. The client's own seller
    // is used, otherwise the caixa default, and escolheVendedor also writes it to the record.
    if (!lkCodigoVendedor->temEscolha() && clienteDaOperacao != 0) {
        const int vendedor = dadosDoCliente(clienteDaOperacao).vendedor;
        if (vendedor != 0)
            escolheVendedor(vendedor);
        else if (m_caixa.configuracoes.iVendedorPadrao != 0)
            escolheVendedor(m_caixa.configuracoes.iVendedorPadrao);
    }
    // Whether the seller can be changed comes from the comercial flag set in carregaListas.
    lkCodigoVendedor->setEnabled(m_vendedorEscolhivel);
    cbVendedor->setEnabled(m_vendedorEscolhivel);

    const int id = doRegistro("ID_NF_COMERCIO");
    // With a record, the discount base is the sum of quantity times unit price over items whose
    // product has st_desconto_venda 'S' or null. ceDescontoChange caps the discount at this base.
    if (id != 0) {
        fb::Query soma(dm.banco(), dm.transacao());
        Tdm::AbreNaTransacaoDaConsulta(
            soma,
            QStringLiteral(" select sum(mci.qt_produto * mci.vl_unitario) as Soma from "
                           "mov_nf_comercio_item mci inner join cad_produto cp on (cp.id_produto = "
                           "mci.id_produto) where id_nf_comercio = :id and ( "
                           "(cp.st_desconto_venda = 'S') or (cp.st_desconto_venda is null))"),
            {{"id", fb::Value(id)}});
        m_baseDesconto = soma.field(0).asCurrency();
        Mostra(ceValorBaseDesconto, m_baseDesconto);
        OperacaoCorrente& nf = dm.operacao;
        nf.carrega(id);
        const Currency desconto = nf.campo("VL_DESCONTO").asCurrency();
        Mostra(ceDesconto, desconto);
        // On opening, the percent is taken over the product total, while ceDescontoExit later
        // takes it over m_baseDesconto. A discount of 15 on a product total of 300 shows 5,00
        // here.
        cTotalPorcentagem = PercentualDoDesconto(desconto, m_entrada.preco);
        Mostra(cePorcentagemDesc, cTotalPorcentagem, QStringLiteral("0.00"));
        Mostra(cePrimeiraParcela, nf.campo("VL_PRIMEIRA_PARC").asCurrency());
        lkTabelaFrete->setFocus();
    }
    // Focus ends on the client box whether or not a record exists.
    edCNPJ->setFocus();
    lkCodigoClienteChange(); // com os totais refeitos sobre o desconto do registro
    // This is set last: until now eventFilter ignores focus-out, so focus changes during opening
    // run no client or discount exits.
    teste = QStringLiteral("ok");
}

// ---------------------------------------------------------------- totais

void TfrmFecharVenda::carregaListas()
{
    Tdm& dm = m_caixa.dm;
    // AbreListasDoFechamento opens the session lists for this user and printer model, and its
    // comercial field decides whether the seller pickers are enabled. Both seller pickers read
    // IBQ_Vendedor keyed by ID_PESSOA, one showing CD_PESSOA and the other NM_PESQUISA, so a key
    // selects the same person in both.
    m_vendedorEscolhivel = AbreListasDoFechamento(dm, m_caixa.sessao.codusuario,
                                                  m_caixa.configuracoes.iModeloImpressora)
                               .comercial;
    lkNatOperacao->carrega(dm.IBQ_TAB_NAT_OPERACAO, "ID_NAT_OPERACAO", "NM_NATUREZA_INTERNO");
    lkPlanoPagamento->carrega(dm.IBQ_PLANO_PAGAMENTO, "ID_PLANO_PAGTO", "NM_PLANO_PAGTO");
    lkFormaPagto->carrega(dm.IBQ_TP_PAGTO, "ID_TP_PAGTO", "DS_TP_PAGTO");
    lkCodigoVendedor->carrega(dm.IBQ_Vendedor, "ID_PESSOA", "CD_PESSOA");
    cbVendedor->carrega(dm.IBQ_Vendedor, "ID_PESSOA", "NM_PESQUISA");
    lkTabelaFrete->carrega(dm.IBQ_TabelaFrete, "ID_FRETE", "DS_FRETE");
    lkCanalDivulgacao->carrega(dm.IBQ_CanalDivulgacao, "ID_CANAL_DIVULGACAO",
                               "DS_CANAL_DIVULGACAO");
}

bool TfrmFecharVenda::faltaEscolhaDaOperacaoNasListas()
{
    // The nature is left out because FormActivate falls back to the caixa's nature when the
    // record's nature is missing; lkCodigoVendedor shares cbVendedor's list.
    const std::pair<ComboPesquisa*, const char*> ligadas[] = {
        {lkFormaPagto, "ID_TP_PAGTO"},
        {lkPlanoPagamento, "ID_PLANO_PAGTO"},
        {cbVendedor, "ID_VENDEDOR"},
        {lkTabelaFrete, "ID_FRETE"},
        {lkCanalDivulgacao, "ID_CANAL_DIVULGACAO"}};
    for (const auto& [combo, coluna] : ligadas)
        if (const int chave = doRegistro(coluna); chave != 0 && combo->findData(chave) < 0)
            return true;
    return false;
}

void TfrmFecharVenda::teclaF5()
{
    EsqueceListasDoFechamento(m_caixa.dm);
    // std::exchange keeps the earlier flag, so a reload that starts during another sync leaves the
    // flag set afterwards.
    const bool sincronizando = std::exchange(m_sincronizando, true);
    carregaListas();
    m_sincronizando = sincronizando;
    lkCodigoVendedor->setEnabled(m_vendedorEscolhivel);
    cbVendedor->setEnabled(m_vendedorEscolhivel);
    habilitaCanal();
    RecalculaTotais();
}

const ClienteDoFechamento& TfrmFecharVenda::dadosDoCliente(int id)
{
    // One client is cached by id, and a different id reads it again. The returned reference
    // changes on the next call with another id.
    if (!m_cliente || m_cliente->id != id)
        m_cliente = procuraCliente().LeCliente(id);
    return *m_cliente;
}

Currency TfrmFecharVenda::saldoDoCliente()
{
    // With no client there is no balance, so the result is zero.
    return itCodCliente == 0 ? Currency() : dadosDoCliente(itCodCliente).saldo;
}

void TfrmFecharVenda::lkCodigoClienteChange()
{
    const Currency saldo = saldoDoCliente();
    Mostra(ceSaldoAnterior, saldo);
    // For a client with a balance, the balance is used and the rest is kept, with no change.
    // Without a balance, change is turned on. With no client, both balance checks go off and
    // ckTroco stays as it was.
    if (itCodCliente != 0) {
        const bool temSaldo = saldo != Currency();
        ckSaldoAnterior->setChecked(temSaldo);
        ckSaldoRestante->setChecked(temSaldo);
        ckTroco->setChecked(!temSaldo);
    } else {
        ckSaldoAnterior->setChecked(false);
        ckSaldoRestante->setChecked(false);
    }
    RecalculaTotais();
}

void TfrmFecharVenda::RecalculaTotais()
{
    Tdm& dm = m_caixa.dm;
    // The inputs are rebuilt each time from the boxes, pickers and checks, so the result does not
    // depend on the order of earlier edits.
    EntradaTotais e;
    e.preco = m_entrada.preco;
    e.desconto = Valor(ceDesconto);
    // a taxa da entrega e os números do plano vêm das listas da sessão
    if (lkTabelaFrete->temEscolha())
        e.frete = DaLista(dm.IBQ_TabelaFrete, QStringLiteral("ID_FRETE"), lkTabelaFrete->chave(),
                          QStringLiteral("VL_FRETE"))
                      .toCurrency();
    Mostra(ceValorFrete, e.frete);
    // Without a chosen plan, temPlano stays false: there is no expense, and one installment is
    // used.
    if (lkPlanoPagamento->temEscolha()) {
        auto doPlano = [&](const char* coluna) {
            return DaLista(dm.IBQ_PLANO_PAGAMENTO, QStringLiteral("ID_PLANO_PAGTO"),
                           lkPlanoPagamento->chave(), QString::fromLatin1(coluna));
        };
        e.temPlano = true;
        e.despesaFinanceira = doPlano("PO_DESPESA_FINANC").toDouble();
        e.parcelas = doPlano("QT_PARCELAS").toInt();
    }
    e.saldoAnterior = saldoDoCliente();
    e.valorPago = valorPagoInformado();
    e.usaSaldoAnterior = ckSaldoAnterior->isChecked();
    e.guardaSaldoRestante = ckSaldoRestante->isChecked();
    e.daTroco = ckTroco->isChecked();
    // The :: calls the free function from TotaisFechamento, not this member.
    const Totais t = ::RecalculaTotais(e);
    // m_entrada takes all the inputs; preco is included because e.preco came from it.
    m_entrada = e;
    m_totais = t;

    Mostra(ceValorTotal, t.valorTotal);
    Mostra(ceValorDespesaFinanc, t.despesaFinanceira);
    iqtdeParcela = t.iqtdeParcela;
    // With fewer than two installments or no plan, the first-installment box is zeroed, disabled
    // and shown in grey.
    if (!t.primeiraParcelaHabilitada) {
        Mostra(cePrimeiraParcela, Currency(), QStringLiteral(",0.00"));
        cePrimeiraParcela->setEnabled(false);
        cePrimeiraParcela->setStyleSheet(QStringLiteral("background-color: silver"));
    } else {
        cePrimeiraParcela->setEnabled(true);
        cePrimeiraParcela->setStyleSheet(QStringLiteral("background-color: white"));
    }
    Mostra(ceValorTotalOperacao, t.totalOperacao);
    Mostra(ceValorParcela, t.valorParcela);
    Mostra(ceSaldoAnterior, e.saldoAnterior);
    Mostra(ceValorAPagar, t.valorAPagar);
    Mostra(ceTroco, t.troco);
    Mostra(ceSaldoRestante, t.saldoRestante);
}

void TfrmFecharVenda::ckTrocoClick()
{
    // With change turned off, the remainder has to go to the balance, so both balance checks go
    // on. The calculation ignores daTroco unless usaSaldoAnterior is set.
    if (!ckTroco->isChecked()) {
        ckSaldoAnterior->setChecked(true);
        ckSaldoRestante->setChecked(true);
    }
    RecalculaTotais();
}

void TfrmFecharVenda::ckSaldoRestanteClick()
{
    // Together with ckSaldoAnteriorClick and lkCodigoClienteChange, this keeps Saldo Restante on
    // only while Saldo Anterior is on. Turning Saldo Restante off turns Troco back on.
    if (ckSaldoRestante->isChecked())
        ckSaldoAnterior->setChecked(true);
    else
        ckTroco->setChecked(true);
    RecalculaTotais();
}

void TfrmFecharVenda::ckSaldoAnteriorClick()
{
    // Without the previous balance there is nothing to keep, so Saldo Restante goes off too.
    if (!ckSaldoAnterior->isChecked())
        ckSaldoRestante->setChecked(false);
    RecalculaTotais();
}

// ---------------------------------------------------------------- desconto

void TfrmFecharVenda::ceDescontoChange()
{
    // A discount above the base of items that accept one is refused: with a base of 200, typing
    // 250 resets the discount and the percent to zero.
    if (Valor(ceDesconto) > m_baseDesconto) {
        m_caixa.mensagens.aviso(QStringLiteral("Desconto não Permitido"));
        Mostra(ceDesconto, Currency(), QStringLiteral("0.00"));
        Mostra(cePorcentagemDesc, Currency(), QStringLiteral("0.00"));
        cTotalPorcentagem = Currency();
        m_entrada.desconto = Currency();
        Mostra(ceLiquido, liquido());
        RecalculaTotais();
        return;
    }
    m_entrada.desconto = Valor(ceDesconto);
    Mostra(ceLiquido, liquido());
    RecalculaTotais();
}

void TfrmFecharVenda::ceDescontoExit()
{
    // With no product total, no percent is computed.
    if (m_entrada.preco <= 0)
        return;
    // The percent is taken over the discount base with two places: 15 on a base of 300 gives 5,00,
    // and a base of 0 gives 0.
    cTotalPorcentagem = PercentualDoDesconto(Valor(ceDesconto), m_baseDesconto);
    Mostra(cePorcentagemDesc, cTotalPorcentagem, QStringLiteral("0.00"));
}

void TfrmFecharVenda::cePorcentagemDescExit()
{
    const Currency percentual = Valor(cePorcentagemDesc);
    // Leaving the box unchanged does nothing, so a discount typed in money is not replaced by one
    // recomputed from the rounded percent.
    if (percentual == cTotalPorcentagem)
        return;
    // 5 percent on a base of 300 writes 15,00; ceDescontoChange then checks it against the base
    // and recomputes the totals.
    Mostra(ceDesconto, DescontoDoPercentual(percentual, m_baseDesconto), QStringLiteral("0.00"));
    cTotalPorcentagem = percentual;
    ceDescontoChange();
}

// ---------------------------------------------------------------- cliente

ProcuraCliente TfrmFecharVenda::procuraCliente()
{
    return ProcuraCliente{
        m_caixa.dm, m_caixa.mensagens,
        [this](const QString& comando, const QString& t) {
            // The selection dialog writes the chosen id into it_iIdPessoa. If it is still 0,
            // nothing was chosen and the client text is selected for retyping.
            it_iIdPessoa = 0;
            TfrmSelecionarCliente escolha(m_caixa.dm, comando, t, it_iIdPessoa, this);
            escolha.exec();
            if (it_iIdPessoa == 0)
                edCNPJ->selectAll();
            return it_iIdPessoa;
        },
        [this] {
            // New ids for cad_pessoa come from AdicionaID, and the date comes from the caixa's
            // clock.
            return m_caixa.dm.AdicionaID(QStringLiteral("cad_pessoa"), QStringLiteral("id_pessoa"));
        },
        m_caixa.relogio.hoje()};
}

int TfrmFecharVenda::LocalizaCliente(const QString& texto, bool cria)
{
    ProcuraCliente procura = procuraCliente();
    try {
        return procura.LocalizaCliente(texto, cria);
    } catch (const ParadaSilenciosa&) {
        // Focus goes back to the client box before the silent stop passes on up.
        edCNPJ->setFocus();
        edCNPJ->selectAll();
        throw;
    }
}

void TfrmFecharVenda::edCNPJExit()
{
    const QString texto = edCNPJ->text();
    // If the text is the same as the last one found, the lookup is skipped, so tabbing through the
    // box does not search again. Callers clear m_textoProcurado to force a new search.
    if (texto.isEmpty() || texto == m_textoProcurado)
        return;
    // The search is lowercased and may create the client. A result of 0 clears m_textoProcurado,
    // so the next exit searches again.
    itCodCliente = LocalizaCliente(texto.toLower(), true);
    m_textoProcurado = itCodCliente != 0 ? texto : QString();
    m_cliente.reset(); // o cliente escolhido agora é lido agora, mesmo que seja o de antes
    lblNomeCliente->setText(dadosDoCliente(itCodCliente).nome);
    lblNomeCliente->show();
    lkCodigoClienteChange();
}

void TfrmFecharVenda::teclaF4()
{
    const int tamanho = static_cast<int>(edCNPJ->text().size());
    // A text of 11 or 14 characters forces a fresh lookup first, so the edit opens on the client
    // that matches the text now in the box.
    if (tamanho == 11 || tamanho == 14) {
        m_textoProcurado.clear();
        edCNPJExit();
    }
    if (itCodCliente <= 0)
        return;
    ProcuraCliente procura = procuraCliente();
    // If more than one record has this document, the edit is refused.
    if (procura.ContaDocumentoCliente(edCNPJ->text()) > 1) {
        m_caixa.mensagens.aviso(QStringLiteral(
            "Não é possível alterar este cliente pois existem dois ou mais cadastros com o mesmo "
            "CPF/CNPJ. Utilize o Tarmeli Empresa para fazer a alteração"));
        return;
    }
    TfrmCadastroClienteLista cadastro(m_caixa, TfrmCadastroClienteLista::Existente, itCodCliente,
                                      this);
    cadastro.exec();
    clienteDoCadastro(cadastro.documentoParaOFechamento());
}

void TfrmFecharVenda::teclaF2()
{
    TfrmCadastroClienteLista cadastro(m_caixa, TfrmCadastroClienteLista::Novo, 0, this);
    cadastro.exec();
    clienteDoCadastro(cadastro.documentoParaOFechamento());
}

void TfrmFecharVenda::clienteDoCadastro(const QString& documento)
{
    // O cliente que o cadastro deixou passa a ser o desta venda, como se fosse digitado.
    if (documento.isEmpty())
        return;
    edCNPJ->setText(documento);
    m_textoProcurado.clear();
    edCNPJExit();
}

// ---------------------------------------------------------------- forma de pagamento

void TfrmFecharVenda::FormaPagtoChange()
{
    // The record's payment form decides, not the picker; -10 is the diversas formas mode, which
    // shows the details button in place of the plan.
    const bool diversas = doRegistro("ID_TP_PAGTO") == -10;
    btDetalhesPagamento->setVisible(diversas);
    Label9->setVisible(!diversas);
    lkPlanoPagamento->setVisible(!diversas);
}

void TfrmFecharVenda::btDetalhesPagamentoClick()
{
    // The payment forms dialog receives the current operation total, plan expense included.
    pagamento.itValorTotal = m_totais.totalOperacao;
    TfrmFormasPagamento formas(m_caixa, pagamento, this);
    formas.exec();
}

// ---------------------------------------------------------------- teclado

void TfrmFecharVenda::keyPressEvent(QKeyEvent* e)
{
    Mensagens& m = m_caixa.mensagens;
    switch (e->key()) {
    case Qt::Key_F2:
        Guarda(m, [this] { teclaF2(); });
        return;
    case Qt::Key_F4:
        Guarda(m, [this] { teclaF4(); });
        return;
    case Qt::Key_F5:
        Guarda(m, [this] { teclaF5(); });
        return;
    case Qt::Key_F11:
        // F11 works only while the label is enabled, that is, with a product total above zero.
        // Typed values are checked first, then ConfereFechamento runs through falhas.repete, and
        // only a true result closes the operation.
        if (lbFecharCupom->isEnabled())
            Guarda(m, [this] {
                // a conferência só lê: com o banco de volta, ela recomeça
                if (ConfereValoresDigitados() &&
                    m_caixa.falhas.repete([this] { return ConfereFechamento(); }))
                    FechaOperacao();
            });
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool TfrmFecharVenda::ConfereValoresDigitados()
{
    const std::pair<QLineEdit*, const char*> caixas[] = {{ceDesconto, "Valor do Desconto"},
                                                         {cePorcentagemDesc, "% Desconto"},
                                                         {cePrimeiraParcela, "Primeira Parcela"},
                                                         {ceValorPago, "Valor Pago"}};
    for (const auto& [caixa, nome] : caixas) {
        // Hidden boxes are skipped: the first installment while the plan is hidden, and Valor Pago
        // while the receipt group is hidden. The first value that is too large stops the check
        // with a warning and puts focus on that box.
        if (!caixa->isVisibleTo(this) || ValorDigitadoCabe(caixa->text()))
            continue;
        m_caixa.mensagens.aviso(ValorAcimaDoMaximo(QString::fromUtf8(nome)));
        caixa->setFocus();
        caixa->selectAll();
        return false;
    }
    return true;
}

bool TfrmFecharVenda::eventFilter(QObject* alvo, QEvent* e)
{
    // The exits run only after FormActivate has set teste to "ok"; the event always continues to
    // the base filter.
    if (e->type() == QEvent::FocusOut && teste == u"ok") {
        Mensagens& m = m_caixa.mensagens;
        if (alvo == edCNPJ)
            Guarda(m, [this] { edCNPJExit(); });
        else if (alvo == ceDesconto)
            Guarda(m, [this] { ceDescontoExit(); });
        else if (alvo == cePorcentagemDesc)
            Guarda(m, [this] { cePorcentagemDescExit(); });
    }
    return QDialog::eventFilter(alvo, e);
}
