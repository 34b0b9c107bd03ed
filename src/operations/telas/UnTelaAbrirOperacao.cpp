/*
 * Dialog for opening a recorded operation. Enter previews it, and F5 loads it onto the sale
 * screen. Two queries on the cashier's database and transaction share the :IdNf parameter:
 * IBQ_Produto holds the items with product code, location and unit, and IBQ_Nf holds the total.
 * ModeloGrade shows two item columns. A change of current row calls mostraItemAtual, which moves
 * the query cursor to that row and fills the read-only boxes and the photo. An event filter on the
 * number field, the grid and the dialog sends Enter to Previa, F5 release to AbreOperacao and Esc
 * release to reject.
 */
#include "UnTelaAbrirOperacao.h"

#include "EstadoVenda.h"
#include "FalhasDoBanco.h"
#include "FormatFloat.h"
#include "Guarda.h"
#include "ModeloGrade.h"
#include "OperacaoDaVenda.h"
#include "Tdm.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>

namespace
{

// A display-only box: it can't be edited or focused and is right-aligned. The parent owns it.
QLineEdit* caixaDeLeitura(QWidget* pai, const char* nome)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

TfrmTelaAbrirOperacao::TfrmTelaAbrirOperacao(const ServicosCaixa& caixa, TelaDeVenda& tela,
                                             QWidget* pai)
    : QDialog(pai), IBQ_Produto(caixa.dm.banco(), caixa.dm.transacao()),
      IBQ_Nf(caixa.dm.banco(), caixa.dm.transacao()), m_caixa(caixa), m_abertura(caixa, tela)
{
    setObjectName("frmTelaAbrirOperacao");
    setWindowTitle(QString::fromUtf8("Abrir Operação"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    IBQ_Produto.setSql(QStringList{"select mci.*, ", "cp.cd_produto, ", "cp.cd_local, ",
                                   "mci.nm_produto, ", "cp.ds_unidade",
                                   "from mov_nf_comercio_item mci",
                                   "inner join cad_produto cp on (cp.id_produto = mci.id_produto)",
                                   "where mci.id_nf_comercio =:IdNf", "order by mci.no_item"});
    IBQ_Nf.setSql(QStringList{"select nf.vl_total_nf from mov_nf_comercio nf",
                              "where nf.id_nf_comercio=:IdNf"});
    // As máscaras da tela de venda (lidas do parâmetro da loja na ativação dela).
    IBQ_Produto.setDisplayFormat("QT_PRODUTO", caixa.venda.sMascaraQtde.trimmed());
    for (const char* campo : {"VL_UNITARIO", "VL_TOTAL"})
        IBQ_Produto.setDisplayFormat(campo, caixa.venda.sMascaraValor.trimmed());
    IBQ_Nf.setDisplayFormat("VL_TOTAL_NF", caixa.venda.sMascaraValor.trimmed());

    mskControle = new QLineEdit(this);
    mskControle->setObjectName("mskControle");
    mskControle->setMaxLength(6);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName("DBGrid1");
    // Only code and description are grid columns; the rest of the current item shows in the boxes
    // below.
    m_itens = new ModeloGrade(IBQ_Produto,
                              {{"CD_PRODUTO", QString::fromUtf8("Código")},
                               {"NM_PRODUTO", QString::fromUtf8("Descrição")}},
                              this);
    DBGrid1->setModel(m_itens);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();
    // selectionModel exists only once setModel has run, so this connect must stay after it.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { mostraItemAtual(); });
    edtQuantidade = caixaDeLeitura(this, "edtQuantidade");
    lbUnidade = new QLabel(this);
    lbUnidade->setObjectName("lbUnidade");
    edtPrecoUnitario = caixaDeLeitura(this, "edtPrecoUnitario");
    edtPrecoTotal = caixaDeLeitura(this, "edtPrecoTotal");
    edtLocalizacao = caixaDeLeitura(this, "edtLocalizacao");
    edtLocalizacao->setAlignment(Qt::AlignLeft);
    edtValorTotal = caixaDeLeitura(this, "edtValorTotal");
    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setMinimumSize(200, 150);
    Image1->setScaledContents(true);
    Image1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8("Nº de Controle:"), this), 0, 0);
    layout->addWidget(mskControle, 0, 1);
    layout->addWidget(DBGrid1, 1, 0, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("Quantidade:"), this), 2, 0);
    layout->addWidget(edtQuantidade, 2, 1);
    layout->addWidget(lbUnidade, 2, 2);
    layout->addWidget(new QLabel(QString::fromUtf8("Preço unitário:"), this), 3, 0);
    layout->addWidget(edtPrecoUnitario, 3, 1);
    layout->addWidget(new QLabel(QString::fromUtf8("Preço total:"), this), 4, 0);
    layout->addWidget(edtPrecoTotal, 4, 1);
    layout->addWidget(new QLabel(QString::fromUtf8("Localização:"), this), 5, 0);
    layout->addWidget(edtLocalizacao, 5, 1);
    layout->addWidget(new QLabel(QStringLiteral("Valor Total"), this), 6, 0);
    layout->addWidget(edtValorTotal, 6, 1);
    layout->addWidget(Image1, 2, 3, 5, 1);
    auto* rodape = new QLabel(QString::fromUtf8("F5 - Abrir Operação      ESC - Cancelar"), this);
    rodape->setStyleSheet("background-color: #dde6f0; font-weight: bold; padding: 4px;");
    layout->addWidget(rodape, 7, 0, 1, 4);
    resize(720, 520);

    // Filtering the dialog as well as its two focusable widgets lets these keys reach eventFilter
    // before the widget that has focus handles them.
    for (QObject* o : {static_cast<QObject*>(mskControle), static_cast<QObject*>(DBGrid1),
                       static_cast<QObject*>(this)})
        o->installEventFilter(this);
}

bool TfrmTelaAbrirOperacao::eventFilter(QObject* objeto, QEvent* e)
{
    // A janela vê as teclas antes dos controles: Enter na prévia, F5 e Esc soltos.
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Enter with an empty number is swallowed without a preview.
            if (!mskControle->text().isEmpty()) {
                Guarda(m_caixa.mensagens, [this] { Previa(); });
                // Focus moves to the grid only when Enter came from the number field.
                if (objeto == mskControle)
                    DBGrid1->setFocus();
            }
            return true;
        }
        if (tecla == Qt::Key_Escape)
            return true; // fecha ao soltar
    } else if (e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Auto-repeat releases are ignored, so holding F5 doesn't run AbreOperacao over and over.
        if (k->isAutoRepeat())
            return false;
        if (k->key() == Qt::Key_F5) {
            Guarda(m_caixa.mensagens, [this] { AbreOperacao(); });
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    // Every other event goes on to QDialog.
    return QDialog::eventFilter(objeto, e);
}

void TfrmTelaAbrirOperacao::Previa()
{
    // A number that finds no operation binds 0 instead of leaving the previous operation's id in
    // place.
    const std::optional<int> id =
        m_caixa.falhas.repete([this] { return m_abertura.operacaoDaPrevia(mskControle->text()); });
    for (fb::Query* q : {&IBQ_Produto, &IBQ_Nf}) {
        // Both queries are closed before rebinding so the next open runs with the new id.
        q->close();
        q->paramByName("IdNf").setAsInteger(id.value_or(0));
    }
    m_caixa.falhas.repete([this] {
        IBQ_Produto.open();
        IBQ_Nf.open();
    });
    // Reloaded after the open so the grid reads the new rows.
    m_itens->recarrega();
    // An empty IBQ_Nf leaves the total blank.
    edtValorTotal->setText(IBQ_Nf.isEmpty() ? QString()
                                            : IBQ_Nf.fieldByName("VL_TOTAL_NF").displayText());
    if (m_itens->rowCount() > 0)
        DBGrid1->selectRow(0);
    // Also called directly, because with no rows, or when row 0 stays current, currentRowChanged
    // doesn't fire and the boxes would keep the previous item.
    mostraItemAtual();
}

void TfrmTelaAbrirOperacao::mostraItemAtual()
{
    const int linha = DBGrid1->currentIndex().row();
    // An inactive query or a row outside 0..recordCount-1 blanks every box and clears the photo.
    const bool temItem = IBQ_Produto.active() && linha >= 0 && linha < IBQ_Produto.recordCount();
    // Puts the query cursor on the grid's row so fieldByName reads that item.
    if (temItem)
        IBQ_Produto.moveTo(linha);
    const auto texto = [&](const char* campo) {
        return temItem ? IBQ_Produto.fieldByName(QString::fromLatin1(campo)).displayText()
                       : QString();
    };
    edtQuantidade->setText(texto("QT_PRODUTO"));
    lbUnidade->setText(texto("DS_UNIDADE"));
    edtPrecoUnitario->setText(texto("VL_UNITARIO"));
    edtPrecoTotal->setText(texto("VL_TOTAL"));
    edtLocalizacao->setText(texto("CD_LOCAL"));
    // Photo path for the item's product code. An empty path or a file that fails to load clears
    // the image.
    const QString foto = temItem ? FotoDoProduto(m_caixa, texto("CD_PRODUTO")) : QString();
    QPixmap imagem;
    if (!foto.isEmpty() && imagem.load(foto))
        Image1->setPixmap(imagem);
    else
        Image1->clear();
}

void TfrmTelaAbrirOperacao::AbreOperacao()
{
    try {
        // The id is stored before carrega, so it stays set even if carrega then throws.
        iidnfcomercio =
            m_caixa.falhas.repete([this] { return m_abertura.confere(mskControle->text()); });
        m_caixa.falhas.repete([this] { m_abertura.carrega(iidnfcomercio); });
    } catch (const ParadaSilenciosa&) {
        // a janela fica, com o número pronto para ser trocado
        mskControle->setFocus();
        mskControle->selectAll();
        throw;
    }
    // Closes only after both confere and carrega returned.
    accept();
}
