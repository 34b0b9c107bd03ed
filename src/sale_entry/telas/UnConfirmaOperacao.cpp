/*
 * A stay-on-top window that confirms the product chosen in a search before it is registered as a
 * sale item. The caller must set iidProduto before showing it. On the first show, FormShow reads
 * the value and quantity masks and the discount permission from tab_parametro, then CarregaProduto
 * loads the product and its sale price for the current quantity. User edits to quantity, discount
 * value, discount percentage or unit price recompute the other fields. Every handler writes back
 * through define, which never re-fires them. Enter runs Confirma. Confirma checks typed limits,
 * minimum price and stock, fills the sale state and screen, records the item through
 * RegistroDeItem, then closes the window. Closing always re-enables the sale screen.
 */
#include "UnConfirmaOperacao.h"

#include "Arredondamento.h"
#include "Caminhos.h"
#include "ConversaoBr.h"
#include "EstadoVenda.h"
#include "FormatFloat.h"
#include "Guarda.h"
#include "IniLocal.h"
#include "LimitesDaDigitacao.h"
#include "Mensagens.h"
#include "ParadaSilenciosa.h"
#include "PrecoDeVenda.h"
#include "RegistroDeItem.h"
#include "Relogio.h"
#include "Tdm.h"
#include "TelaDeVenda.h"
#include "Texto.h"
#include "Transaction.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

// Both queries run on the caixa's own database and transaction. The parameter SQL is fixed here
// and reopened on each FormShow.
TfrmConfirmaOperacao::TfrmConfirmaOperacao(const ServicosCaixa& caixa, TelaDeVenda& tela,
                                           QWidget* pai)
    : QWidget(pai, Qt::Window | Qt::WindowStaysOnTopHint),
      IBQ_Gen(caixa.dm.banco(), caixa.dm.transacao()),
      IBQ_Parametro(caixa.dm.banco(), caixa.dm.transacao()), m_caixa(caixa), m_tela(tela)
{
    IBQ_Parametro.setSql(QStringList{
        "select fm_mascara_valor, fm_mascara_quantidade, st_alterar_preco", "from tab_parametro"});
    montaTela();
}

TfrmConfirmaOperacao::~TfrmConfirmaOperacao() = default;

void TfrmConfirmaOperacao::montaTela()
{
    setObjectName("frmConfirmaOperacao");
    setWindowTitle(QString::fromUtf8("Confirmação da Operação"));
    // Every close destroys the window, whether by Esc or after a recorded item, so each
    // confirmation needs a new instance.
    setAttribute(Qt::WA_DeleteOnClose);
    // Builds a right-aligned edit box; the read-only ones only ever show computed values.
    auto campo = [this](const char* nome, bool somenteLeitura) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setReadOnly(somenteLeitura);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    mskProduto = campo("mskProduto", true);
    mskProduto->setAlignment(Qt::AlignLeft);
    // o nome reduzido inteiro cabe na caixa
    mskProduto->setMinimumWidth(mskProduto->fontMetrics().horizontalAdvance(QString(30, u'W')));
    lblUnidade = new QLabel(this);
    lblUnidade->setObjectName("lblUnidade");
    lblUnidade2 = new QLabel(this);
    lblUnidade2->setObjectName("lblUnidade2");
    ceQuantidade = campo("ceQuantidade", false);
    ceQtdeCaixa = campo("ceQtdeCaixa", true);
    cePrecoTabela = campo("cePrecoTabela", true);
    ceDesconto = campo("ceDesconto", false);
    cePODesconto = campo("cePODesconto", false);
    cePrecoUnit = campo("cePrecoUnit", false);
    cePrecoTotal = campo("cePrecoTotal", true);
    lblPreco = new QLabel(QString::fromUtf8("PREÇO PROMOCIONAL"), this);
    lblPreco->setObjectName("lblPreco");
    lblPreco->setStyleSheet("color: #0a7a0a; font-weight: bold;");
    lblPreco->hide();
    Label10 = new QLabel(QString::fromUtf8("Não Permite Desconto"), this);
    Label10->setObjectName("Label10");
    Label10->setStyleSheet("color: red; font-weight: bold;");
    Label10->hide();

    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Produto:"), mskProduto);
    f->addRow(QStringLiteral("Unidade:"), lblUnidade);
    f->addRow(QStringLiteral("Quantidade:"), ceQuantidade);
    f->addRow(QStringLiteral("Quantidade por Caixa:"), ceQtdeCaixa);
    f->addRow(QString::fromUtf8("Preço de Tabela:"), cePrecoTabela);
    f->addRow(QStringLiteral("Desconto (R$):"), ceDesconto);
    f->addRow(QStringLiteral("Desconto (%):"), cePODesconto);
    f->addRow(QString::fromUtf8("Preço Unitário:"), cePrecoUnit);
    f->addRow(QStringLiteral("Total:"), cePrecoTotal);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(f);
    layout->addWidget(lblPreco);
    layout->addWidget(Label10);
    layout->addWidget(lblUnidade2);
    layout->addWidget(new QLabel(QStringLiteral("ENTER - Confirmar      ESC - Abandonar"), this));

    ceQuantidade->setText(QStringLiteral("1"));
    // Each handler runs under Guarda with the message service. textEdited fires only on user
    // typing, never on setText, so the recalculations below do not trigger one another.
    auto guarda = [this](auto f) { Guarda(m_caixa.mensagens, f); };
    connect(ceQuantidade, &QLineEdit::textEdited, this,
            [this, guarda] { guarda([this] { CarregaProduto(); }); });
    connect(cePODesconto, &QLineEdit::textEdited, this,
            [this, guarda] { guarda([this] { aoMudarPODesconto(); }); });
    connect(ceDesconto, &QLineEdit::textEdited, this,
            [this, guarda] { guarda([this] { aoMudarDesconto(true, false); }); });
    connect(cePrecoUnit, &QLineEdit::textEdited, this,
            [this, guarda] { guarda([this] { aoMudarPrecoUnit(); }); });
    // A janela vê as teclas antes das caixas: a caixa com o foco aceita o Esc solto, que assim
    // nunca chegaria à janela (e ela não teria saída a não ser registrar o item).
    for (QLineEdit* caixa : findChildren<QLineEdit*>())
        caixa->installEventFilter(this);
}

bool TfrmConfirmaOperacao::eventFilter(QObject* objeto, QEvent* e)
{
    if (e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Auto-repeated releases are ignored, so only an actual release of Esc closes the window;
        // returning true keeps the box from seeing it.
        if (k->key() == Qt::Key_Escape && !k->isAutoRepeat()) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, e);
}

double TfrmConfirmaOperacao::numero(const QLineEdit* e) const
{
    // Starts at 0 so that text the conversion does not fill, such as an empty box, counts as zero
    // in every calculation.
    double v = 0;
    TentaTextoParaDouble(RetiraPontos(e->text()), v);
    return v;
}

void TfrmConfirmaOperacao::define(QLineEdit* e, double valor, const QString& mascara)
{
    // setText does not emit textEdited, so writing a computed value never re-runs an edit handler.
    e->setText(FormatFloat(mascara, valor));
}

void TfrmConfirmaOperacao::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Later show events, such as after a restore, must not reload the product and overwrite what
    // the user has typed.
    if (!m_mostrada) {
        m_mostrada = true;
        Guarda(m_caixa.mensagens, [this] { FormShow(); });
    }
}

void TfrmConfirmaOperacao::permiteDesconto(bool permite)
{
    for (QLineEdit* e : {ceDesconto, cePODesconto, cePrecoUnit}) {
        e->setReadOnly(!permite);
        e->setFocusPolicy(permite ? Qt::StrongFocus : Qt::NoFocus);
        e->setStyleSheet(permite ? QStringLiteral("background-color: white;")
                                 : QStringLiteral("background-color: silver;"));
    }
}

void TfrmConfirmaOperacao::FormShow()
{
    IBQ_Parametro.close();
    IBQ_Parametro.open();
    m_mascaraValor = IBQ_Parametro.fieldByName("fm_mascara_valor").asString().trimmed();
    m_mascaraQtde = IBQ_Parametro.fieldByName("fm_mascara_quantidade").asString().trimmed();
    // This system-wide permission is applied first. CarregaProduto then calls permiteDesconto
    // again with the product's own flag, and that later call decides.
    permiteDesconto(IBQ_Parametro.fieldByName("st_alterar_preco").asString() == u"S");
    CarregaProduto();
    ceQuantidade->setFocus();
    ceQuantidade->selectAll();
}

void TfrmConfirmaOperacao::CarregaProduto()
{
    // The query is rerun on every quantity edit because the sale price can depend on the quantity.
    IBQ_Gen.close();
    IBQ_Gen.setSql(QStringLiteral(" select id_produto, vl_atacado, vl_venda, qt_da_caixa, "
                                  "nm_produto_reduzido, ds_unidade, vl_promocao, "
                                  "st_desconto_venda, dt_ini_promocao, dt_fim_promocao from "
                                  "cad_produto where id_produto = :id_produto"));
    IBQ_Gen.paramByName("id_produto").setAsInteger(iidProduto);
    IBQ_Gen.open();
    define(ceQtdeCaixa, IBQ_Gen.fieldByName("qt_da_caixa").asDouble(), QStringLiteral("###,##0"));
    mskProduto->setText(IBQ_Gen.fieldByName("nm_produto_reduzido").asString());
    mskProduto->setCursorPosition(0); // o começo do nome à vista, nunca só o fim
    lblUnidade->setText(IBQ_Gen.fieldByName("ds_unidade").asString());
    lblUnidade2->setText(lblUnidade->text());
    // A product marked 'N' locks the three discount boxes and shows the red notice.
    const bool semDesconto = IBQ_Gen.fieldByName("st_desconto_venda").asString() == u"N";
    permiteDesconto(!semDesconto);
    Label10->setVisible(semDesconto);

    // O preço da tabela é o do código com Enter e da consulta (F2): a mesma regra, a mesma
    // promoção do dia.
    const PrecoDeVenda venda = PrecoDoProduto(m_caixa.dm, m_caixa.configuracoes.iTipoOPeracao,
                                              IBQ_Gen.fieldByName("id_produto").asInteger(),
                                              numero(ceQuantidade), m_caixa.relogio.hoje());
    // The promotional price uses the value mask. The regular price is written with a fixed mask,
    // and only while a quantity is typed; with no quantity the previous table price stays.
    if (venda.promocional) {
        define(cePrecoTabela, venda.valor.toDouble(), m_mascaraValor);
        lblPreco->setText(QString::fromUtf8("PREÇO PROMOCIONAL"));
        lblPreco->show();
    } else {
        lblPreco->hide();
        if (!ceQuantidade->text().isEmpty())
            cePrecoTabela->setText(FormatFloat(QStringLiteral("#,##0.00"), venda.valor));
    }
    // Example: table 10.00 and 5 percent give a discount of 0.50 and a unit price of 9.50, the
    // percentage is rewritten as 5.00, and a quantity of 3 gives a total of 28.50.
    const double tabela = numero(cePrecoTabela);
    const double desconto = tabela * numero(cePODesconto) / 100;
    define(ceDesconto, desconto, QStringLiteral("0.00"));
    define(cePrecoUnit, tabela - numero(ceDesconto), m_mascaraValor);
    if (tabela > 0)
        define(cePODesconto, ArredondaValor(numero(ceDesconto) / tabela * 100, 2),
               QStringLiteral("##,#0.00"));
    // With no discount the total uses the table price directly, not the unit price box.
    const double preco = numero(ceDesconto) > 0 ? numero(cePrecoUnit) : tabela;
    define(cePrecoTotal, numero(ceQuantidade) * preco, QStringLiteral("###,###,#0.00"));
}

void TfrmConfirmaOperacao::aoMudarPODesconto()
{
    // The percentage was typed: the value is derived from it, and the percentage itself is not
    // rewritten while the user is typing it.
    define(ceDesconto, numero(cePODesconto) / 100 * numero(cePrecoTabela), QStringLiteral("0.00"));
    aoMudarDesconto(false, true);
}

void TfrmConfirmaOperacao::aoMudarDesconto(bool focoNoDesconto, bool focoNoPercentual)
{
    // focoNoDesconto recomputes the percentage; either flag recomputes the unit price. With both
    // false, called after a unit-price edit, the typed unit price is kept and only the total
    // changes.
    const double tabela = numero(cePrecoTabela);
    if (focoNoDesconto && tabela > 0)
        define(cePODesconto, ArredondaValor(numero(ceDesconto) / tabela * 100, 2),
               QStringLiteral("##,#0.00"));
    // A discount above the table price is clamped to the table price. The return skips the total,
    // which keeps its previous value.
    if (numero(ceDesconto) > tabela) {
        m_caixa.mensagens.aviso(
            QStringLiteral("O valor do desconto não pode ser maior que o preço de tabela."));
        ceDesconto->setFocus();
        define(ceDesconto, tabela, QStringLiteral("0.00"));
        return;
    }
    if (focoNoDesconto || focoNoPercentual)
        define(cePrecoUnit, tabela - numero(ceDesconto), m_mascaraValor);
    define(cePrecoTotal, numero(ceQuantidade) * numero(cePrecoUnit),
           QStringLiteral("###,###,#0.00"));
}

void TfrmConfirmaOperacao::aoMudarPrecoUnit()
{
    const double tabela = numero(cePrecoTabela);
    // With no table price, no discount can be derived from a typed unit price.
    if (tabela <= 0)
        return;
    const double diferenca = tabela - numero(cePrecoUnit);
    // A unit price above the table price counts as zero discount; for example, table 10.00 and
    // unit 12.00 give 0.00.
    define(ceDesconto, diferenca >= 0 ? diferenca : 0, QStringLiteral("0.00"));
    aoMudarDesconto(false, false);
}

void TfrmConfirmaOperacao::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Guarda(m_caixa.mensagens, [this] { Confirma(); });
        return;
    }
    QWidget::keyPressEvent(e);
}

void TfrmConfirmaOperacao::keyReleaseEvent(QKeyEvent* e)
{
    // This handles Esc when the window itself has focus; the event filter covers the edit boxes.
    if (e->key() == Qt::Key_Escape && !e->isAutoRepeat()) {
        close();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void TfrmConfirmaOperacao::closeEvent(QCloseEvent* e)
{
    m_tela.bloqueia(false); // fechar sempre devolve a tela de venda
    QWidget::closeEvent(e);
}

void TfrmConfirmaOperacao::Confirma()
{
    Mensagens& m = m_caixa.mensagens;
    // Shows the notice, moves the focus to the offending box when there is one, and aborts
    // Confirma before anything is recorded.
    auto para = [&](const QString& mensagem, QWidget* foco) {
        m.aviso(mensagem);
        if (foco)
            foco->setFocus();
        throw ParadaSilenciosa();
    };
    // a quantidade e o preço têm os limites do F4 e das colunas, antes de qualquer gravação
    const int maxima = IniLocal(NomeIniLocal(m_caixa.caminhoExecutavel)).quantidadeMaxima();
    if (const QString motivo = RecusaDaQuantidade(ceQuantidade->text(), maxima);
        !motivo.isEmpty()) {
        ceQuantidade->selectAll();
        para(motivo, ceQuantidade);
    }
    for (const auto& [caixa, nome] :
         {std::pair{cePrecoUnit, "Preço Unitário"}, std::pair{ceDesconto, "Desconto (R$)"}}) {
        if (!ValorDigitadoCabe(caixa->text())) {
            caixa->selectAll();
            para(ValorAcimaDoMaximo(QString::fromUtf8(nome)), caixa);
        }
    }
    // The minimum-price and stock checks only run when a nature of operation is configured
    // (iTipoOPeracao above zero).
    if (m_caixa.configuracoes.iTipoOPeracao > 0) {
        IBQ_Gen.close();
        IBQ_Gen.setSql(QStringLiteral(" select st_verifica_minimo from tab_nat_operacao where "
                                      "id_nat_operacao = ") +
                       QString::number(m_caixa.configuracoes.iTipoOPeracao));
        IBQ_Gen.open();
        if (IBQ_Gen.fieldByName("st_verifica_minimo").asString() == u"S") {
            IBQ_Gen.close();
            IBQ_Gen.setSql(
                QStringLiteral(" select vl_minimo from cad_produto where id_produto = ") +
                QString::number(iidProduto));
            IBQ_Gen.open();
            const Currency minimo = IBQ_Gen.fieldByName("vl_minimo").asCurrency();
            // The comparison is done in Currency so that double rounding does not decide it.
            if (Currency::fromDouble(numero(cePrecoUnit)) < minimo)
                para(QString::fromUtf8("Não permite preço unitário abaixo de : ") +
                         FormatFloat(QStringLiteral("###,###,##0.00"), minimo),
                     cePrecoUnit);
        }
        // Either flag triggers the check and the warning. Only ST_ESTOQUE_DISPONIVEL blocks the
        // sale; with just ST_VERIFICA_ESTOQUE the user is warned and the item is still recorded.
        if ((m_caixa.venda.sST_VERIFICA_ESTOQUE == u"S" ||
             m_caixa.venda.sST_ESTOQUE_DISPONIVEL == u"S") &&
            iidProduto > 0) {
            IBQ_Gen.close();
            IBQ_Gen.setSql(QStringLiteral(" select qt_estoque_atual from cad_produto_estoque where "
                                          "id_produto = ") +
                           QString::number(iidProduto));
            IBQ_Gen.open();
            if (IBQ_Gen.fieldByName("qt_estoque_atual").asDouble() < numero(ceQuantidade)) {
                m.aviso(QStringLiteral("Não Existe estoque suficiente deste produto."));
                if (m_caixa.venda.sST_ESTOQUE_DISPONIVEL == u"S") {
                    ceQuantidade->setFocus();
                    throw ParadaSilenciosa();
                }
            }
        }
    }
    IBQ_Gen.close();
    // The inner join and the active filter mean that only an active product with a stock row is
    // loaded here.
    IBQ_Gen.setSql(QStringLiteral(" select cp.id_produto, cp.cd_produto, cp.nm_produto_reduzido, "
                                  "cp.vl_venda, cp.id_origem_merc, cpe.qt_estoque_atual, "
                                  "cp.nm_produto  from cad_produto cp inner join "
                                  "cad_produto_estoque cpe on (cpe.id_produto = cp.id_produto) "
                                  "where ( cp.st_produto_ativo is null or cp.st_produto_ativo <> "
                                  "'N') and cp.id_produto = ") +
                   QString::number(iidProduto));
    IBQ_Gen.open();
    EstadoVenda& venda = m_caixa.venda;
    RegistroDeItem registro(m_caixa, m_tela);
    venda.descricao =
        MaiusculasAscii(TiraAcentos(IBQ_Gen.fieldByName("NM_PRODUTO_REDUZIDO").asString()));
    registro.defineUnitario(FormatFloat(m_mascaraValor, numero(cePrecoUnit)));
    m_tela.mostraItem();
    m_tela.mostraQuantidade(FormatFloat(m_mascaraQtde, numero(ceQuantidade)));
    venda.dQuantidade = numero(ceQuantidade);
    m_tela.mostraCodigo(MaiusculasAscii(TiraAcentos(IBQ_Gen.fieldByName("cd_produto").asString())));
    // The sale state and the screen are cleared before stopping, so a rejected product is not left
    // half-entered. The throw keeps this window open.
    const auto limpaEPara = [&](const char* mensagem) {
        venda.limpaEntrada();
        m_tela.LimpaEntrada();
        para(QString::fromUtf8(mensagem), nullptr);
    };
    const QString descricao = venda.descricao;
    if (descricao.trimmed().isEmpty())
        limpaEPara("Descrição do Produto não informada !");
    // The previous check guarantees a non-blank description, so at(0) always has a character to
    // read.
    if (!EstadoVenda::LetrasIniciais.contains(descricao.at(0)))
        limpaEPara("Descrição deve começar com letra !");
    venda.idProduto = IBQ_Gen.fieldByName("ID_PRODUTO").asInteger();
    venda.idOrigemMerc = IBQ_Gen.fieldByName("ID_ORIGEM_MERC").asInteger();
    if (venda.unitario == Currency())
        limpaEPara("Preço do produto não informado.");
    // The item total is computed and shown before it is written. close() is reached only if
    // recording does not throw.
    venda.calculaItem();
    m_tela.mostraItem();
    registro.GravaRegistroBanco();
    close();
}
