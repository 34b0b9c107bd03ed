/*
 * Runs the product search window. The text fields, four lists and two checkboxes become one SQL
 * command over m_caixa.dm.IBQ_CAD_PRODUTOS. That query is opened a page at a time and shown by two
 * grid models over the same query, one with the price column and one without. An application-wide
 * event filter sends F3, Esc and Enter, on key release, to NovaPesquisa, close, Confirma or
 * Pesquisa. Moving the current row moves the query cursor, and ProdutoAtual then reloads the
 * quantity price bands and the photo. Confirma closes the window and hands the product id to a new
 * TfrmConfirmaOperacao.
 */
#include "UnPesquisaProduto.h"

#include "ComboPesquisa.h"
#include "EstadoVenda.h"
#include "Guarda.h"
#include "Mensagens.h"
#include "ModeloGrade.h"
#include "OperacaoDaVenda.h"
#include "PalavrasDosProdutos.h"
#include "PromocaoVigente.h"
#include "Tdm.h"
#include "TelaDeVenda.h"
#include "Texto.h"
#include "Transaction.h"
#include "UnConfirmaOperacao.h"
#include "UnConsultaPreco.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>
#include <QVBoxLayout>

namespace
{

// Builds a read-only result grid that selects one whole row at a time, allows no editing and hides
// the row-number header, so Enter and the arrow keys act on the current product.
QTableView* grade(QWidget* pai, const char* nome, ModeloGrade* modelo)
{
    auto* g = new QTableView(pai);
    g->setObjectName(nome);
    g->setModel(modelo);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->hide();
    return g;
}

} // namespace

TfrmPesquisaProduto::TfrmPesquisaProduto(const ServicosCaixa& caixa, TelaDeVenda& tela,
                                         QWidget* pai)
    : QWidget(pai, Qt::Window), IBQ_FABRICANTE(caixa.dm.banco(), caixa.dm.transacao()),
      IBQ_TP_PRODUTO(caixa.dm.banco(), caixa.dm.transacao()),
      IBQ_GRUPO_PRODUTO(caixa.dm.banco(), caixa.dm.transacao()),
      IBQ_APLICACAO(caixa.dm.banco(), caixa.dm.transacao()),
      IBQ_ProdutoValorQtd(caixa.dm.banco(), caixa.dm.transacao()), m_caixa(caixa), m_tela(tela)
{
    // The four classification queries feed the lists in FormActivate. IBQ_ProdutoValorQtd takes
    // the product id through :IdProduto, which ProdutoAtual binds, and returns that product's
    // bands in ascending minimum quantity.
    IBQ_FABRICANTE.setSql(
        QStringList{"select * from cad_pessoa", "where ct_fabrica = 'S'", "order by nm_pesquisa"});
    IBQ_TP_PRODUTO.setSql(QStringList{"select * from tab_tipo_produto", "order by nm_tp_produto"});
    IBQ_GRUPO_PRODUTO.setSql(
        QStringList{"select * from tab_grupo_produto", "order by nm_gr_produto"});
    IBQ_APLICACAO.setSql(QStringList{"select * from tab_atividade", "order by nm_atividade"});
    IBQ_ProdutoValorQtd.setSql(
        QStringList{"select pq.qt_minima, pq.pc_venda from cad_produto_preco_qtd pq",
                    "inner join cad_produto p on p.id_produto = pq.id_produto",
                    "where p.id_produto =:IdProduto", "order by qt_minima"});
    // Minimum quantities show with thousands grouping and no decimals. The price format is set
    // later, in FormShow, from the sale's value mask.
    IBQ_ProdutoValorQtd.setDisplayFormat("QT_MINIMA", "###,##0");
    montaTela();
}

void TfrmPesquisaProduto::montaTela()
{
    setObjectName("frmPesquisaProduto");
    setWindowTitle(QStringLiteral("Pesquisa de Produtos"));
    // The window is deleted when closed, so each opening builds a new instance with its own
    // first-show flag and its own cached word-index answer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto texto = [this](const char* nome, bool maiusculas) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        // textEdited fires only on user edits, so setting the upper-cased text here does not run
        // this handler again. umCriterio then clears the other three text fields.
        connect(e, &QLineEdit::textEdited, this, [this, e, maiusculas](const QString& t) {
            if (maiusculas && t != t.toUpper())
                e->setText(t.toUpper());
            umCriterio(e);
        });
        return e;
    };
    meProduto = texto("meProduto", false);
    meCodigoInterno = texto("meCodigoInterno", true);
    meCodigoFabricante = texto("meCodigoFabricante", true);
    mePalavraChave = texto("mePalavraChave", false);
    auto lista = [this](const char* nome) {
        auto* c = new ComboPesquisa(this);
        c->setObjectName(nome);
        c->defineVazio(QStringLiteral("<TODOS>"));
        return c;
    };
    cbFabricante = lista("cbFabricante");
    cbTipoProduto = lista("cbTipoProduto");
    cbGrupoProduto = lista("cbGrupoProduto");
    cbAplicacaoProduto = lista("cbAplicacaoProduto");
    ckbIncluirInativos = new QCheckBox(QStringLiteral("Incluir Produtos Inativos"), this);
    ckbIncluirInativos->setObjectName("ckbIncluirInativos");
    ckbIncluirSemEstoque = new QCheckBox(QStringLiteral("Incluir Produtos Sem Estoque"), this);
    ckbIncluirSemEstoque->setObjectName("ckbIncluirSemEstoque");
    // Products without stock are included by default. FormShow unchecks this when the sale state's
    // sST_ESTOQUE_DISPONIVEL is "S".
    ckbIncluirSemEstoque->setChecked(true);

    fb::Query& produtos = m_caixa.dm.IBQ_CAD_PRODUTOS;
    m_produtos = new ModeloGrade(produtos,
                                 {{"CD_PRODUTO", QString::fromUtf8("Código")},
                                  {"NM_PRODUTO", QStringLiteral("Nome do Produto")},
                                  {"VL_VENDA", QString::fromUtf8("Preço Unitário")},
                                  {"QT_ESTOQUE_ATUAL", QStringLiteral("Estoque Atual")}},
                                 this);
    // The model gets a predicate that is true for rows whose PROMOCAO column is 'S'. It reads
    // through a reference to the shared query, not through a copy of its rows.
    m_produtos->destaque = [&produtos](int linha) {
        return produtos.valueAt(linha, "PROMOCAO").toString() == u"S";
    };
    // This model reads the same query without VL_VENDA. It is shown in place of DBGrid1 when the
    // nature's price type is 8, with the prices in GridQtdValor beside it.
    m_produtosSemPreco = new ModeloGrade(produtos,
                                         {{"CD_PRODUTO", QString::fromUtf8("Código")},
                                          {"NM_PRODUTO", QStringLiteral("Nome do Produto")},
                                          {"QT_ESTOQUE_ATUAL", QStringLiteral("Estoque Atual")}},
                                         this);
    m_faixas = new ModeloGrade(IBQ_ProdutoValorQtd,
                               {{"QT_MINIMA", QString::fromUtf8("Qtde Mínima")},
                                {"PC_VENDA", QString::fromUtf8("Preço Unitário")}},
                               this);
    DBGrid1 = grade(this, "DBGrid1", m_produtos);
    GridPrecoQtd = grade(this, "GridPrecoQtd", m_produtosSemPreco);
    GridQtdValor = grade(this, "GridQtdValor", m_faixas);
    // Both extra grids start hidden; FormActivate decides which result grid is shown.
    GridPrecoQtd->hide();
    GridQtdValor->hide();
    // O código, o preço e o estoque do tamanho do que mostram; o nome fica com o resto da largura.
    for (QTableView* g : {DBGrid1, GridPrecoQtd}) {
        QHeaderView* colunas = g->horizontalHeader();
        colunas->setStretchLastSection(false);
        colunas->setSectionResizeMode(QHeaderView::ResizeToContents);
        colunas->setSectionResizeMode(1, QHeaderView::Stretch);
        g->setWordWrap(false);
    }
    // as duas grades mostram a mesma consulta: as linhas que uma trouxe ao rolar valem para a outra
    connect(m_produtos, &QAbstractItemModel::rowsInserted, this, [this] {
        m_produtosSemPreco->recarrega();
        mostraContagem();
    });
    connect(m_produtosSemPreco, &QAbstractItemModel::rowsInserted, this, [this] {
        m_produtos->recarrega();
        mostraContagem();
    });
    // For whichever grid is shown, a new current row first moves the query cursor to that row.
    // ProdutoAtual therefore reads ID_PRODUTO and CD_PRODUTO from the row the user sees.
    for (QTableView* g : {DBGrid1, GridPrecoQtd}) {
        g->installEventFilter(this);
        connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& atual) {
                    if (atual.isValid())
                        m_caixa.dm.IBQ_CAD_PRODUTOS.moveTo(atual.row());
                    Guarda(m_caixa.mensagens, [this] { ProdutoAtual(); });
                });
    }
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setMinimumSize(200, 150);
    Image1->setScaledContents(true);
    Label10 = new QLabel(QStringLiteral("0"), this);
    Label10->setObjectName("Label10");
    Label12 = new QLabel(QStringLiteral("ENTER - Procurar Produtos"), this);
    Label12->setObjectName("Label12");

    auto* criterios = new QGridLayout;
    const std::pair<const char*, QWidget*> linhas[] = {
        {"Nome:", meProduto},
        {"Código:", meCodigoInterno},
        {"Código do Fabricante:", meCodigoFabricante},
        {"Palavra-chave:", mePalavraChave},
        {"Fabricante:", cbFabricante},
        {"Tipo:", cbTipoProduto},
        {"Grupo:", cbGrupoProduto},
        {"Aplicação:", cbAplicacaoProduto}};
    int l = 0;
    for (const auto& [rotulo, w] : linhas) {
        // The eight criteria sit two pairs to a row. Entry l goes to row l/2, with its label in
        // column (l%2)*2 and its field beside it. For example, l=5 (Tipo) lands in row 2, columns
        // 2 and 3. The checkboxes then take row 4, under field columns 1 and 3.
        criterios->addWidget(new QLabel(QString::fromUtf8(rotulo), this), l / 2, (l % 2) * 2);
        criterios->addWidget(w, l / 2, (l % 2) * 2 + 1);
        ++l;
    }
    criterios->addWidget(ckbIncluirInativos, 4, 1);
    criterios->addWidget(ckbIncluirSemEstoque, 4, 3);
    auto* resultado = new QGridLayout;
    resultado->addWidget(new QLabel(QStringLiteral("Resultado da Pesquisa:"), this), 0, 0);
    resultado->addWidget(Label10, 0, 1);
    resultado->addWidget(DBGrid1, 1, 0, 1, 2);
    resultado->addWidget(GridPrecoQtd, 1, 0, 1, 2);
    resultado->addWidget(Image1, 1, 2);
    resultado->addWidget(GridQtdValor, 2, 2);
    resultado->setColumnStretch(1, 1); // a grade fica com a largura que a foto não usa
    auto* dicas = new QHBoxLayout;
    dicas->addWidget(Label12);
    dicas->addStretch();
    dicas->addWidget(new QLabel(QStringLiteral("F3 - Nova Pesquisa"), this));
    dicas->addWidget(new QLabel(QStringLiteral("ESC - Abandonar"), this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(criterios);
    layout->addLayout(resultado, 1);
    layout->addLayout(dicas);
    resize(900, 600);
    // Installed on the application, the filter receives key events from every widget; eventFilter
    // keeps only those whose window is this one.
    qApp->installEventFilter(this); // a janela vê as teclas antes dos controles
}

void TfrmPesquisaProduto::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first show loads the lists and runs FormShow, so hiding and showing again keeps the
    // user's choices.
    if (!m_ativada) {
        m_ativada = true;
        Guarda(m_caixa.mensagens, [this] {
            FormActivate();
            FormShow();
        });
    }
}

void TfrmPesquisaProduto::FormActivate()
{
    move(0, 0);
    cbFabricante->carrega(IBQ_FABRICANTE, "ID_PESSOA", "NM_PESQUISA");
    cbTipoProduto->carrega(IBQ_TP_PRODUTO, "ID_TP_PRODUTO", "NM_TP_PRODUTO");
    cbGrupoProduto->carrega(IBQ_GRUPO_PRODUTO, "ID_GR_PRODUTO", "NM_GR_PRODUTO");
    cbAplicacaoProduto->carrega(IBQ_APLICACAO, "ID_ATIVIDADE", "NM_ATIVIDADE");
    // After loading, each list is set to key 0, the same reset NovaPesquisa applies.
    for (ComboPesquisa* c : {cbFabricante, cbTipoProduto, cbGrupoProduto, cbAplicacaoProduto})
        c->defineChave(0);
    // Price type 8 (the quantity bands) swaps DBGrid1 for GridPrecoQtd and shows the band grid.
    // Any other type, including 0 when the nature has none, keeps DBGrid1.
    const bool faixas = TipoDePrecoDaNatureza(m_caixa) == 8;
    GridPrecoQtd->setVisible(faixas);
    GridQtdValor->setVisible(faixas);
    DBGrid1->setVisible(!faixas);
}

void TfrmPesquisaProduto::FormShow()
{
    if (m_caixa.venda.sST_ESTOQUE_DISPONIVEL == u"S")
        ckbIncluirSemEstoque->setChecked(false);
    // PC_VENDA in the band grid takes the sale's value mask, with surrounding spaces removed.
    IBQ_ProdutoValorQtd.setDisplayFormat("PC_VENDA", m_caixa.venda.sMascaraValor.trimmed());
}

void TfrmPesquisaProduto::umCriterio(QLineEdit* editado)
{
    // Only one text criterion is kept at a time: the one being edited stays and the other three
    // are cleared. The lists and checkboxes are left as they are.
    for (QLineEdit* e : {meProduto, meCodigoInterno, meCodigoFabricante, mePalavraChave})
        if (e != editado)
            e->clear();
}

QTableView* TfrmPesquisaProduto::gradeVisivel() const
{
    // GridPrecoQtd is returned only when DBGrid1 is hidden and GridPrecoQtd is shown. Before the
    // window is visible neither grid reports visible, so the answer is DBGrid1.
    return DBGrid1->isVisible() || !GridPrecoQtd->isVisible() ? DBGrid1 : GridPrecoQtd;
}

bool TfrmPesquisaProduto::eventFilter(QObject* objeto, QEvent* e)
{
    auto* w = qobject_cast<QWidget*>(objeto);
    // Events from other windows, and anything other than a key release, pass on unchanged. Acting
    // on the release rather than the press means a key is handled once per stroke.
    if (!w || w->window() != this || e->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(objeto, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const int tecla = k->key();
    const bool nossa = tecla == Qt::Key_F3 || tecla == Qt::Key_Escape || tecla == Qt::Key_Return ||
                       tecla == Qt::Key_Enter;
    // Auto-repeated releases and other keys return false, so the controls still receive them.
    if (k->isAutoRepeat() || !nossa)
        return false;
    // Enter on a grid, or on a child such as its viewport, confirms the current product. Enter
    // anywhere else runs the search. The handled key is consumed in every case.
    Guarda(m_caixa.mensagens, [&] {
        if (tecla == Qt::Key_F3)
            NovaPesquisa();
        else if (tecla == Qt::Key_Escape)
            close();
        else if (w == DBGrid1 || w == GridPrecoQtd || DBGrid1->isAncestorOf(w) ||
                 GridPrecoQtd->isAncestorOf(w))
            Confirma();
        else
            Pesquisa();
    });
    return true; // tratada aqui: não segue para os controles
}

void TfrmPesquisaProduto::NovaPesquisa()
{
    for (QLineEdit* e : {meProduto, meCodigoInterno, meCodigoFabricante, mePalavraChave})
        e->clear();
    for (ComboPesquisa* c : {cbFabricante, cbTipoProduto, cbGrupoProduto, cbAplicacaoProduto})
        c->defineChave(0);
    // Closing the shared query and reloading both models leaves the grids empty until the next
    // search.
    m_caixa.dm.IBQ_CAD_PRODUTOS.close();
    m_produtos->recarrega();
    m_produtosSemPreco->recarrega();
    Label12->setText(QStringLiteral("F5 - Procurar Produtos"));
    mePalavraChave->setFocus();
}

namespace
{

// Os curingas do LIKE ("%" e "_") valem como curingas, como sempre valeram na pesquisa; só com
// eles a pesquisa segue pelo LIKE sobre o nome em maiúsculas.
bool temCuringa(const QString& texto)
{
    return texto.contains(u'%') || texto.contains(u'_');
}

} // namespace

// Returns the full command text. It reads the widgets but binds nothing, so abrePesquisa must bind
// :produto, :palavra and :chave exactly when their clauses were added here. Both %1 markers take
// the same PromocaoVigenteSql condition. As a result, VL_VENDA holds the promotional price in
// exactly the rows where PROMOCAO is 'S', and null prices come out as 0.
QString TfrmPesquisaProduto::comandoDaPesquisa(const QString& palavraNoIndice) const
{
    // QT_ENCONTRADOS: quantos produtos a pesquisa achou, no mesmo comando que traz a primeira
    // página; a grade lê as outras conforme rola, e a contagem não obriga a ler todas.
    QString sql =
        QStringLiteral(" select count(*) over () as qt_encontrados, cp.id_produto, cp.cd_produto, "
                       "cp.nm_produto_reduzido, cp.id_origem_merc, cpe.qt_estoque_atual, "
                       "cp.nm_produto,  (case when %1 then Coalesce(cp.vl_promocao, 0) else "
                       "Coalesce(cp.vl_venda, 0) end ) as vl_venda, (case when %1 then 'S' "
                       "else'N' end ) as PROMOCAO from ")
            .arg(PromocaoVigenteSql);
    // Com as palavras dos nomes (PalavrasDosProdutos.h) e um texto de várias palavras, só os
    // produtos com uma palavra que começa com a escolhida podem conter o texto: o banco lê esses
    // pelo índice, em vez de todos os nomes.
    if (!palavraNoIndice.isEmpty())
        sql += QStringLiteral("(select distinct pp.id_produto from cad_produto_palavra pp where "
                              "pp.palavra starting with :chave) candidato inner join cad_produto "
                              "cp on (cp.id_produto = candidato.id_produto) ");
    else
        sql += QStringLiteral("cad_produto cp ");
    // The stock join is inner, so a product without a cad_produto_estoque row never appears, even
    // with ckbIncluirSemEstoque checked.
    sql += QStringLiteral("inner join cad_produto_estoque cpe on (cp.id_produto = cpe.id_produto) "
                          "where 0=0 ");
    // O nome sem distinguir maiúsculas nem acentos (colação WIN_PTBR): acha tudo o que o nome em
    // maiúsculas acharia, e "cafe" acha "CAFÉ"; com o índice IX_CAD_PRODUTO_NM_PTBR, quando a
    // retaguarda o tem, pelo índice. O texto digitado vai sempre como parâmetro.
    if (!meProduto->text().isEmpty())
        sql += temCuringa(meProduto->text())
                   ? QStringLiteral(" and udf_upper(cp.nm_produto ) like :produto")
                   : QStringLiteral(" and cp.nm_produto collate WIN_PTBR starting with :produto");
    // o texto digitado só entra no comando entre aspas dobradas
    if (!meCodigoInterno->text().isEmpty())
        sql += QStringLiteral(" and cp.cd_produto like ") +
               AspasSQL(meCodigoInterno->text().toUpper() + u'%');
    // Codes match by prefix in upper case. For example, typing "ab" adds like 'AB%', quoted
    // through AspasSQL.
    if (!meCodigoFabricante->text().isEmpty())
        sql += QStringLiteral(" and cp.cd_produto_fab like ") +
               AspasSQL(meCodigoFabricante->text().toUpper() + u'%');
    const std::pair<ComboPesquisa*, const char*> listas[] = {
        {cbFabricante, " and cp.id_fabrica = "},
        {cbTipoProduto, " and cp.id_tp_produto = "},
        {cbGrupoProduto, " and cp.id_gr_produto = "},
        {cbAplicacaoProduto, " and  cp.id_atividade = "}};
    // A list adds its condition only while temEscolha is true. Its chave is an integer written
    // with QString::number, so only digits enter the command.
    for (const auto& [lista, condicao] : listas)
        if (lista->temEscolha())
            sql += QString::fromLatin1(condicao) + QString::number(lista->chave());
    // A product counts as inactive only when st_venda is 'N'; a null st_venda counts as active.
    if (!ckbIncluirInativos->isChecked())
        sql += QStringLiteral(" and ( cp.st_venda is null or cp.st_venda <> 'N')");
    if (!ckbIncluirSemEstoque->isChecked())
        sql += QStringLiteral(" and ( cpe.qt_estoque_atual > 0 )");
    // o texto inteiro, como foi digitado, em qualquer ponto do nome, também no meio de uma palavra
    if (!mePalavraChave->text().isEmpty())
        sql += temCuringa(mePalavraChave->text())
                   ? QStringLiteral(" and udf_upper(cp.nm_produto ) like :palavra")
                   : QStringLiteral(" and cp.nm_produto collate WIN_PTBR containing :palavra");
    // o código desempata nomes reduzidos iguais, para a ordem não mudar de uma página para outra
    sql += QStringLiteral(" order by cp.nm_produto_reduzido, cp.id_produto");
    return sql;
}

// Reopens the shared query with a new command, binding each parameter only when its clause is
// present. Name text without wildcards goes as typed, for starting with. With a wildcard, "caf%e"
// becomes "CAF%E%" for the LIKE on udf_upper. The keyword is wrapped as "%...%" only when it has a
// wildcard; otherwise containing does the matching. openPaged reads ModeloGrade::Pagina rows
// first.
void TfrmPesquisaProduto::abrePesquisa(const QString& palavraNoIndice)
{
    fb::Query& q = m_caixa.dm.IBQ_CAD_PRODUTOS;
    q.close();
    q.clearSql();
    q.setSql(comandoDaPesquisa(palavraNoIndice));
    const QString produto = meProduto->text();
    if (!produto.isEmpty())
        q.paramByName(QStringLiteral("produto"))
            .setAsString(temCuringa(produto) ? produto.toUpper() + u'%' : produto);
    const QString palavra = mePalavraChave->text();
    if (!palavra.isEmpty())
        q.paramByName(QStringLiteral("palavra"))
            .setAsString(temCuringa(palavra) ? u'%' + palavra.toUpper() + u'%' : palavra);
    if (!palavraNoIndice.isEmpty())
        q.paramByName(QStringLiteral("chave")).setAsString(palavraNoIndice);
    q.openPaged(ModeloGrade::Pagina);
}

bool TfrmPesquisaProduto::temPalavrasNoIndice()
{
    // uma consulta por tela: as palavras não somem, e as que aparecerem depois servem na próxima
    if (!m_temPalavras)
        m_temPalavras = TemPalavrasDosProdutos(m_caixa.dm.banco(), m_caixa.dm.transacao());
    return *m_temPalavras;
}

void TfrmPesquisaProduto::Pesquisa()
{
    fb::Query& q = m_caixa.dm.IBQ_CAD_PRODUTOS;
    // Uma palavra só pode estar no meio de uma palavra do nome ("REMIUM" em "PREMIUM"), e o
    // índice das palavras não a acha: essa é procurada nome a nome. Com várias, as depois da
    // primeira começam uma palavra em qualquer nome que contenha o texto.
    const QString texto = mePalavraChave->text();
    // The word index is used only for text that is non-empty, has no wildcard and has more than
    // one word, and only when the word table exists. For example, "OLEO PREMIUM" qualifies but
    // "REMIUM" alone does not. Even then the containing clause still filters on the whole text, so
    // the index only narrows the candidates.
    const bool pelasPalavras = !texto.isEmpty() && !temCuringa(texto) &&
                               PalavrasDoTexto(texto).size() > 1 && temPalavrasNoIndice();
    abrePesquisa(pelasPalavras ? PalavraDaPesquisa(texto) : QString());
    // The count is read from the new result before the two models reload.
    mostraContagem();
    m_produtos->recarrega();
    m_produtosSemPreco->recarrega();
    QTableView* g = gradeVisivel();
    // With no rows nothing is selected, and the grid only takes focus.
    if (q.recordCount() > 0)
        g->selectRow(0);
    // In band mode, ProdutoAtual is called here so the band grid and the photo match the first row
    // right after the search.
    if (g == DBGrid1) {
        DBGrid1->setFocus();
    } else {
        ProdutoAtual();
        GridPrecoQtd->setFocus();
    }
    Label12->setText(QStringLiteral("ENTER - Confirmar Venda do Produto"));
}

void TfrmPesquisaProduto::mostraContagem()
{
    fb::Query& q = m_caixa.dm.IBQ_CAD_PRODUTOS;
    // QT_ENCONTRADOS repeats the full match count on every row, so row 0 gives the total even when
    // only the first page is loaded. For example, 1200 matches with one page read still shows
    // "1200 Produtos". An inactive or empty query shows 0.
    const int linhas = q.active() && !q.isEmpty() ? q.valueAt(0, "QT_ENCONTRADOS").toInt() : 0;
    Label10->setText(QString::number(linhas) + QStringLiteral(" Produtos"));
}

void TfrmPesquisaProduto::ProdutoAtual()
{
    fb::Query& q = m_caixa.dm.IBQ_CAD_PRODUTOS;
    // With no open, non-empty result, or with product id 0, nothing is reloaded and the previous
    // bands and photo stay.
    if (!q.active() || q.isEmpty() || q.fieldByName("ID_PRODUTO").asInteger() == 0)
        return;
    IBQ_ProdutoValorQtd.close();
    IBQ_ProdutoValorQtd.paramByName("IdProduto")
        .setAsInteger(q.fieldByName("ID_PRODUTO").asInteger());
    IBQ_ProdutoValorQtd.open();
    m_faixas->recarrega();
    // An empty path, or an image that fails to load, clears the label so the previous product's
    // photo does not remain.
    const QString foto = FotoDoProduto(m_caixa, q.fieldByName("CD_PRODUTO").asString());
    QPixmap imagem;
    if (!foto.isEmpty() && imagem.load(foto))
        Image1->setPixmap(imagem);
    else
        Image1->clear();
}

void TfrmPesquisaProduto::Confirma()
{
    fb::Query& q = m_caixa.dm.IBQ_CAD_PRODUTOS;
    // Rows without a reduced name are not confirmed.
    if (!q.active() || q.isEmpty() || q.fieldByName("NM_PRODUTO_REDUZIDO").asString().isEmpty())
        return;
    // The id is read before close(), which under WA_DeleteOnClose schedules this window's
    // deletion. The sale screen is then blocked, and the confirmation window, created without a
    // parent, receives the id.
    const int produto = q.fieldByName("ID_PRODUTO").asInteger();
    close();
    m_tela.bloqueia(true);
    auto* confirmacao = new TfrmConfirmaOperacao(m_caixa, m_tela);
    confirmacao->iidProduto = produto;
    confirmacao->show();
}
