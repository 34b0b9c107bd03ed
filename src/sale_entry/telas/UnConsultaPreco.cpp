/*
 * A dialog that looks up a product code and shows its reduced name, stock, photo and the price
 * that registering it now would charge. Enter runs Consulta. Consulta loads the active product
 * with its stock row from the shared IBQ_GEN. It prices the product through
 * RegistroDeItem::RetornaValorVenda at the sale screen's current quantity. When the configured
 * nature of operation has price type 8, it also lists the quantity price tiers from
 * cad_produto_preco_qtd in a grid instead of the value and stock titles. TipoDePrecoDaNatureza
 * reads that price type freshly on each lookup.
 */
#include "UnConsultaPreco.h"

#include "ConversaoBr.h"
#include "EstadoVenda.h"
#include "FormatFloat.h"
#include "Guarda.h"
#include "IniLocal.h"
#include "Mensagens.h"
#include "ModeloGrade.h"
#include "OperacaoDaVenda.h"
#include "ParadaSilenciosa.h"
#include "RegistroDeItem.h"
#include "RotuloNegrito.h"
#include "Tdm.h"
#include "TelaDeVenda.h"
#include "Texto.h"
#include "Transaction.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>

// Joins the configured nature of operation to its price type and returns only id_tp_preco, even
// though ds_tp_preco is also selected.
int TipoDePrecoDaNatureza(const ServicosCaixa& caixa)
{
    fb::Query IBQ_Aux(caixa.dm.banco(), caixa.dm.transacao());
    IBQ_Aux.setSql(QStringLiteral("select ftp.id_tp_preco,ftp.ds_tp_preco from tab_nat_operacao t "
                                  "inner join fix_tp_preco ftp on ftp.id_tp_preco = t.id_tp_preco "
                                  "where t.id_nat_operacao= ") +
                   QString::number(caixa.configuracoes.iTipoOPeracao));
    IBQ_Aux.open();
    return IBQ_Aux.fieldByName("id_tp_preco").asInteger();
}

TfrmConsultaPreco::TfrmConsultaPreco(const ServicosCaixa& caixa, TelaDeVenda& tela, QWidget* pai)
    : QDialog(pai), IBQ_ProdutoValorQtd(caixa.dm.banco(), caixa.dm.transacao()), m_caixa(caixa),
      m_tela(tela)
{
    setObjectName("frmConsultaPreco");
    setWindowTitle(QStringLiteral("Consultar Preço"));
    // The IdProduto parameter receives the typed product code, and the tiers are listed from the
    // smallest minimum quantity up.
    IBQ_ProdutoValorQtd.setSql(
        QStringList{"select pq.qt_minima, pq.pc_venda from cad_produto_preco_qtd pq",
                    "inner join cad_produto p on p.id_produto = pq.id_produto",
                    "where cd_produto =:IdProduto", "order by qt_minima"});
    IBQ_ProdutoValorQtd.setDisplayFormat("QT_MINIMA", "###,##0");
    IBQ_ProdutoValorQtd.setDisplayFormat("PC_VENDA", caixa.venda.sMascaraValor.trimmed());

    meCodigo = new QLineEdit(this);
    meCodigo->setObjectName("meCodigo");
    // Typed text is forced to upper case. setText inside this handler does not emit textEdited
    // again, so there is no loop.
    connect(meCodigo, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper())
            meCodigo->setText(t.toUpper());
    });
    lbDescricao = RotuloNegrito(this, "lbDescricao", QString(), 16);
    lbTitValor = RotuloNegrito(this, "lbTitValor", QStringLiteral("Valor:"), 14);
    lbValor = RotuloNegrito(this, "lbValor", QString(), 20);
    lbTitEstoque = RotuloNegrito(this, "lbTitEstoque", QStringLiteral("Estoque:"), 14);
    lbEstoque = RotuloNegrito(this, "lbEstoque", QString(), 14);
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setMinimumSize(200, 150);
    Image1->setScaledContents(true);
    dbGrid = new QTableView(this);
    dbGrid->setObjectName("dbGrid");
    // The grid model reads the tier query; it must be reloaded after every reopen.
    m_faixas = new ModeloGrade(IBQ_ProdutoValorQtd,
                               {{"QT_MINIMA", QString::fromUtf8("Qtde Mínima")},
                                {"PC_VENDA", QString::fromUtf8("Preço Unitário")}},
                               this);
    dbGrid->setModel(m_faixas);
    dbGrid->horizontalHeader()->setStretchLastSection(true);
    // The grid stays hidden until a lookup finds price type 8.
    dbGrid->hide();

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Código:"), this), 0, 0);
    layout->addWidget(meCodigo, 0, 1, 1, 2);
    layout->addWidget(lbDescricao, 1, 0, 1, 3);
    layout->addWidget(lbTitValor, 2, 0);
    layout->addWidget(lbValor, 2, 1);
    layout->addWidget(lbTitEstoque, 3, 0);
    layout->addWidget(lbEstoque, 3, 1);
    layout->addWidget(dbGrid, 4, 0, 1, 2);
    // The photo spans rows 2 to 4 on the right, beside both the value/stock rows and the grid.
    layout->addWidget(Image1, 2, 2, 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("ENTER - Consultar Preço      ESC - Sair"), this),
                      5, 0, 1, 3);
    resize(640, 380);
}

int TfrmConsultaPreco::IdTpPreco()
{
    return TipoDePrecoDaNatureza(m_caixa);
}

void TfrmConsultaPreco::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        Guarda(m_caixa.mensagens, [this] { Consulta(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmConsultaPreco::Consulta()
{
    const QString codigo = meCodigo->text();
    if (codigo.isEmpty()) {
        m_caixa.mensagens.aviso(QString::fromUtf8("Código do Produto não Informado !"));
        throw ParadaSilenciosa();
    }
    fb::Query& gen = m_caixa.dm.IBQ_GEN;
    gen.close();
    // Only the quantity mask is used from the parameters, for the stock display; the value is
    // always shown with "#,##0.00".
    gen.setSql(" select fm_mascara_valor, fm_mascara_quantidade from tab_parametro");
    gen.open();
    const QString mascaraQtde = gen.fieldByName("fm_mascara_quantidade").asString().trimmed();
    gen.close();
    gen.setSql(QStringLiteral(" select cp.id_produto, cp.cd_produto, cp.nm_produto_reduzido, "
                              "cp.vl_venda, cp.id_origem_merc, cpe.qt_estoque_atual, cp.nm_produto "
                              " from cad_produto cp inner join cad_produto_estoque cpe on "
                              "(cpe.id_produto = cp.id_produto) where ( cp.st_produto_ativo is "
                              "null or cp.st_produto_ativo <> 'N') and cp.cd_produto = ") +
               AspasSQL(codigo));
    gen.open();
    // An unknown, inactive or stock-less code matches no row.
    if (gen.isEmpty()) {
        m_caixa.mensagens.aviso(QString::fromUtf8("Produto não cadastrado !"));
        // como na tela de venda: a próxima leitura substitui o código recusado
        meCodigo->setFocus();
        meCodigo->selectAll();
        throw ParadaSilenciosa();
    }
    lbDescricao->setText(gen.fieldByName("NM_PRODUTO_REDUZIDO").asString());
    // O valor mostrado é o que o código com Enter cobraria agora (a promoção do dia, a faixa da
    // quantidade), também com as faixas na tela: nunca o preço de tabela quando outro vale.
    lbValor->setText(FormatFloat(QStringLiteral("#,##0.00"),
                                 RegistroDeItem(m_caixa, m_tela)
                                     .RetornaValorVenda(m_caixa.configuracoes.iTipoOPeracao,
                                                        gen.fieldByName("ID_PRODUTO").asInteger(),
                                                        m_caixa.venda.dQuantidade)));
    // Apart from type 8, the grid is hidden and the titles shown; with type 8 the value and stock
    // numbers remain visible but without their titles.
    if (IdTpPreco() != 8) {
        dbGrid->hide();
        lbTitValor->show();
        lbTitEstoque->show();
    } else {
        IBQ_ProdutoValorQtd.close();
        IBQ_ProdutoValorQtd.paramByName("IdProduto").setAsString(codigo);
        IBQ_ProdutoValorQtd.open();
        // Without this reload the grid would keep showing the previous product's tiers.
        m_faixas->recarrega();
        dbGrid->show();
        lbTitEstoque->hide();
        lbTitValor->hide();
    }
    lbEstoque->setText(FormatFloat(mascaraQtde, gen.fieldByName("QT_ESTOQUE_ATUAL").asCurrency()));
    meCodigo->setFocus();
    const QString foto = FotoDoProduto(m_caixa, codigo);
    QPixmap imagem;
    // With no photo path or a failed load the image is cleared, so the previous product's photo
    // never stays on screen.
    if (!foto.isEmpty() && imagem.load(foto))
        Image1->setPixmap(imagem);
    else
        Image1->clear();
    // The code stays selected so the next scan or typing replaces it.
    meCodigo->selectAll();
}
