/*
 * Edits the register's general settings. The first show reopens every lookup query, fills the
 * lists and sets each field from m_caixa.configuracoes. Choosing a city fills the read-only state
 * field from a map built while the lists load. F11 or Esc runs Salvar, which checks the required
 * fields in a fixed order, calls AberturaImpressora with the chosen model, writes a
 * ConfiguracoesCaixa to the local ini, reads it back into m_caixa and accepts. A failed check
 * shows TfrmErroSistema and stops Salvar by throwing ParadaSilenciosa.
 */
#include "UnConfiguracoesGerais.h"

#include "AberturaImpressora.h"
#include "Caminhos.h"
#include "ComboPesquisa.h"
#include "ConfiguracoesDoCaixa.h"
#include "EstadoVenda.h"
#include "Guarda.h"
#include "IniLocal.h"
#include "Mensagens.h"
#include "ParadaSilenciosa.h"
#include "ProtocoloImpressora.h"
#include "SessaoCaixa.h"
#include "Tdm.h"
#include "Texto.h"
#include "Transaction.h"
#include "UnErroSistema.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmConfiguracoesGerais::TfrmConfiguracoesGerais(const ServicosCaixa& caixa, QWidget* pai)
    : QDialog(pai), qrMotivoFinanc(caixa.dm.banco(), caixa.dm.transacao()), m_caixa(caixa)
{
    // Only motives whose movement type is in the listed set appear in the overpayment refund list,
    // ordered by description.
    qrMotivoFinanc.setSql(
        QStringList{"select a.id_motivo_financ,a.ds_motivo_financ from tab_motivo_financ a",
                    "where", "a.id_tp_mov_financ in (1,3,5)", "order by a.ds_motivo_financ"});
    montaTela();
}

void TfrmConfiguracoesGerais::montaTela()
{
    setObjectName("frmConfiguracoesGerais");
    setWindowTitle(QStringLiteral("Configurações Gerais"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    // Lists built without an empty text still get defineVazio with an empty string, and every list
    // is at least 320 pixels wide.
    auto lista = [this](const char* nome, const QString& vazio = QString()) {
        auto* c = new ComboPesquisa(this);
        c->setObjectName(nome);
        c->defineVazio(vazio);
        c->setMinimumWidth(320);
        return c;
    };
    // maximo caps the typed length: two characters for series and state, fifty for history.
    auto texto = [this](const char* nome, int maximo) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setMaxLength(maximo);
        return e;
    };
    cbModeloImpressora = lista("cbModeloImpressora", QStringLiteral("<NENHUMA>"));
    cboImpressoraPedidoOrcamento = new QComboBox(this);
    cboImpressoraPedidoOrcamento->setObjectName("cboImpressoraPedidoOrcamento");
    cboImpressoraPedidoOrcamento->addItems({QStringLiteral("<NENHUMA>"),
                                            QStringLiteral("Impressora em LTP1"),
                                            QStringLiteral("Impressora em LPT2")});
    cbNossaEmpresa = lista("cbNossaEmpresa");
    cbCidade = lista("cbCidade");
    meSerie = texto("meSerie", 2);
    meHistorico = texto("meHistorico", 50);
    cbCentroCusto = lista("cbCentroCusto", QStringLiteral("<NENHUM>"));
    ckbReceberFechamento = new QCheckBox(QStringLiteral("Receber no Fechamento da Operação"), this);
    ckbReceberFechamento->setObjectName("ckbReceberFechamento");
    meEstado = texto("meEstado", 2);
    meEstado->setReadOnly(true);
    meEstado->setFocusPolicy(Qt::ClickFocus); // o Tab passa por cima
    cbTipoOperacao = lista("cbTipoOperacao");
    cbCliente = lista("cbCliente");
    cbPlanoPagamento = lista("cbPlanoPagamento");
    cbFormaPagto = lista("cbFormaPagto");
    lkVendedor = lista("lkVendedor", QStringLiteral("<Nenhum>"));
    rxlkMotivo = lista("rxlkMotivo", QStringLiteral("<Nenhum>"));

    auto* impressao = new QGroupBox(QStringLiteral("Opções de Impressão"), this);
    auto* fi = new QFormLayout(impressao);
    fi->addRow(QStringLiteral("Modelo da Impressora Fiscal:"), cbModeloImpressora);
    fi->addRow(QStringLiteral("Impressora para Pedido/Orçamento:"), cboImpressoraPedidoOrcamento);

    auto* geral = new QFormLayout;
    geral->addRow(QStringLiteral("Nossa Empresa:"), cbNossaEmpresa);
    geral->addRow(QStringLiteral("Cidade:"), cbCidade);
    geral->addRow(QStringLiteral("Estado:"), meEstado);
    geral->addRow(QStringLiteral("Série do Cupom Fiscal:"), meSerie);
    geral->addRow(QStringLiteral("Histórico do Financeiro:"), meHistorico);
    geral->addRow(QStringLiteral("Centro de Custo:"), cbCentroCusto);
    geral->addRow(QString(), ckbReceberFechamento);

    auto* sugestao = new QGroupBox(QStringLiteral("Sugestão de Dados"), this);
    auto* fs = new QFormLayout(sugestao);
    fs->addRow(QStringLiteral("Natureza de Operação:"), cbTipoOperacao);
    fs->addRow(QStringLiteral("Cliente Consumidor Final:"), cbCliente);
    fs->addRow(QStringLiteral("Plano de Pagamento:"), cbPlanoPagamento);
    fs->addRow(QStringLiteral("Forma de Pagamento:"), cbFormaPagto);
    fs->addRow(QStringLiteral("Vendedor:"), lkVendedor);
    fs->addRow(QStringLiteral("Devolução de valor recebido a maior:"), rxlkMotivo);

    auto* dicas = new QHBoxLayout;
    dicas->addWidget(new QLabel(QStringLiteral("F11 - Salvar"), this));
    dicas->addStretch();
    dicas->addWidget(new QLabel(QStringLiteral("ESC - Abandonar"), this));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(impressao);
    layout->addLayout(geral);
    layout->addWidget(sugestao);
    layout->addLayout(dicas);

    // Any index change, including one made by defineChave in FormActivate, refreshes the state
    // field.
    connect(cbCidade, &QComboBox::currentIndexChanged, this, [this] { cbCidadeChange(); });
}

void TfrmConfiguracoesGerais::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_ativada) {
        m_ativada = true;
        // The lists and the current values load only on the first show.
        Guarda(m_caixa.mensagens, [this] { FormActivate(); });
    }
}

void TfrmConfiguracoesGerais::keyPressEvent(QKeyEvent* e)
{
    // Esc goes to Salvar instead of QDialog, so leaving the dialog runs the same checks as saving.
    if (e->key() == Qt::Key_F11 || e->key() == Qt::Key_Escape) {
        Guarda(m_caixa.mensagens, [this] { Salvar(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmConfiguracoesGerais::FormActivate()
{
    Tdm& dm = m_caixa.dm;
    qrMotivoFinanc.close();
    qrMotivoFinanc.open();
    // Each lookup query is closed and reopened so the lists show the database as it is now.
    for (fb::Query* q : {&dm.IBQ_MODELO_IMPRESSORA, &dm.IBQ_TAB_NAT_OPERACAO, &dm.IBQ_NOSSA_EMPRESA,
                         &dm.IBQ_TAB_CIDADE, &dm.IBQ_CLIENTE, &dm.IBQ_TAB_CENTRO_CUSTO,
                         &dm.IBQ_PLANO_PAGAMENTO, &dm.IBQ_TP_PAGTO, &dm.IBQ_Vendedor}) {
        q->close();
        q->open();
    }
    cbModeloImpressora->carrega(dm.IBQ_MODELO_IMPRESSORA, "ID_MODELO_DOC", "DS_MODELO_DOC");
    cbTipoOperacao->carrega(dm.IBQ_TAB_NAT_OPERACAO, "ID_NAT_OPERACAO", "NM_NATUREZA_INTERNO");
    cbNossaEmpresa->carrega(dm.IBQ_NOSSA_EMPRESA, "ID_PESSOA", "NM_PESQUISA");
    cbCidade->carrega(dm.IBQ_TAB_CIDADE, "ID_CIDADE", "NM_CIDADE");
    // The city-to-state map is filled before defineChave(c.iCidade), because that selection can
    // run cbCidadeChange, which reads the map.
    m_estadoDaCidade.clear();
    // first() puts the cursor at the start wherever carrega left it.
    for (dm.IBQ_TAB_CIDADE.first(); !dm.IBQ_TAB_CIDADE.eof(); dm.IBQ_TAB_CIDADE.next())
        m_estadoDaCidade.insert(dm.IBQ_TAB_CIDADE.fieldByName("ID_CIDADE").asInteger(),
                                dm.IBQ_TAB_CIDADE.fieldByName("SG_ESTADO").asString());
    cbCliente->carrega(dm.IBQ_CLIENTE, "ID_PESSOA", "NM_PESQUISA");
    cbCentroCusto->carrega(dm.IBQ_TAB_CENTRO_CUSTO, "ID_CENTRO_CUSTO", "NM_CENTRO_CUSTO");
    cbPlanoPagamento->carrega(dm.IBQ_PLANO_PAGAMENTO, "ID_PLANO_PAGTO", "NM_PLANO_PAGTO");
    cbFormaPagto->carrega(dm.IBQ_TP_PAGTO, "ID_TP_PAGTO", "DS_TP_PAGTO");
    lkVendedor->carrega(dm.IBQ_Vendedor, "ID_PESSOA", "NM_PESQUISA");
    rxlkMotivo->carrega(qrMotivoFinanc, "ID_MOTIVO_FINANC", "DS_MOTIVO_FINANC");

    const ConfiguracoesCaixa& c = m_caixa.configuracoes;
    cbModeloImpressora->defineChave(c.iModeloImpressora);
    cboImpressoraPedidoOrcamento->setCurrentIndex(c.iImpressoraPedidoOrcamento);
    cbTipoOperacao->defineChave(c.iTipoOPeracao);
    cbNossaEmpresa->defineChave(c.iNossaEmpresa);
    cbCidade->defineChave(c.iCidade);
    // The saved state is set after the city, so it replaces whatever cbCidadeChange wrote.
    meEstado->setText(c.sEstado);
    cbCliente->defineChave(c.iCliente);
    cbCentroCusto->defineChave(c.iCentroCusto);
    cbPlanoPagamento->defineChave(c.iPlanoPagamento);
    cbFormaPagto->defineChave(c.iFormaPagto);
    lkVendedor->defineChave(c.iVendedorPadrao);
    rxlkMotivo->defineChave(c.iMotivoFinanc);
    meSerie->setText(c.sSerieCupom);
    meHistorico->setText(c.sHistoricoFinanceiro);
    ckbReceberFechamento->setChecked(c.sReceberFechamento == u"S");

    // AberturaImpressora runs with the session user code and the saved model. The nature list is
    // then loaded again from the same query.
    AberturaImpressora(dm, m_caixa.sessao.codusuario, c.iModeloImpressora);
    cbTipoOperacao->carrega(dm.IBQ_TAB_NAT_OPERACAO, "ID_NAT_OPERACAO", "NM_NATUREZA_INTERNO");
}

void TfrmConfiguracoesGerais::cbCidadeChange()
{
    // The state shown is the map's value for the chosen city key, in upper case. A key missing
    // from the map gives an empty state, which validacao refuses.
    if (cbCidade->temEscolha())
        meEstado->setText(m_estadoDaCidade.value(cbCidade->chave()).toUpper());
    else
        meEstado->clear();
}

// Returns a message for the first missing required field, checked in the order below, or an empty
// string when all are set. The printer, cost centre, salesperson and refund motive are not
// required.
QString TfrmConfiguracoesGerais::validacao() const
{
    if (!cbTipoOperacao->temEscolha())
        return QStringLiteral("Natureza de Operação não informado !");
    if (!cbNossaEmpresa->temEscolha())
        return QStringLiteral("Nossa Empresa não informada !");
    if (!cbCidade->temEscolha())
        return QStringLiteral("Cidade não informada !");
    if (meEstado->text().isEmpty())
        return QStringLiteral("Estado não informado !");
    if (!cbCliente->temEscolha())
        return QStringLiteral("Cliente Consumidor Final não informado !");
    if (meSerie->text().isEmpty())
        return QStringLiteral("Serie não informada !");
    if (meHistorico->text().isEmpty())
        return QStringLiteral("Historico não informado !");
    if (!cbPlanoPagamento->temEscolha())
        return QStringLiteral("Plano de Pagamento não informado !");
    if (!cbFormaPagto->temEscolha())
        return QStringLiteral("Forma de Pagamento não informado !");
    return QString();
}

void TfrmConfiguracoesGerais::Salvar()
{
    // On a failed check, the error window offers to change the settings or to leave; leaving calls
    // SaiDoSistema and rejects. In both cases ParadaSilenciosa ends Salvar before anything is
    // written.
    if (const QString mensagem = validacao(); !mensagem.isEmpty()) {
        TfrmErroSistema tela(this);
        tela.setWindowTitle(QStringLiteral("Validação das Configurações Gerais"));
        tela.lbMensagem->setText(mensagem);
        tela.BitBtn1->setText(QStringLiteral("&Alterar Configurações"));
        tela.exec();
        if (tela.resposta() == TfrmErroSistema::Resposta::SairDoSistema) {
            m_caixa.protocolo.SaiDoSistema();
            reject();
        }
        throw ParadaSilenciosa();
    }
    // With no model chosen the value is 0, used both for AberturaImpressora and in the saved
    // settings.
    const int modelo = cbModeloImpressora->temEscolha() ? cbModeloImpressora->chave() : 0;
    AberturaImpressora(m_caixa.dm, m_caixa.sessao.codusuario, modelo);

    ConfiguracoesCaixa c;
    c.iModeloImpressora = modelo;
    c.iImpressoraPedidoOrcamento = cboImpressoraPedidoOrcamento->currentIndex();
    // Required lists read chave directly, since validacao has already made sure each has a choice.
    // The optional lists below store 0 when nothing is chosen.
    c.iTipoOPeracao = cbTipoOperacao->chave();
    c.iNossaEmpresa = cbNossaEmpresa->chave();
    c.iCidade = cbCidade->chave();
    c.sEstado = meEstado->text();
    c.iCliente = cbCliente->chave();
    c.sSerieCupom = meSerie->text();
    c.sHistoricoFinanceiro = meHistorico->text();
    c.iPlanoPagamento = cbPlanoPagamento->chave();
    c.iFormaPagto = cbFormaPagto->chave();
    // Stored as "S" or "N", the same text FormActivate compares against "S".
    c.sReceberFechamento = EscolheTexto(ckbReceberFechamento->isChecked(), "S", "N");
    c.iVendedorPadrao = lkVendedor->temEscolha() ? lkVendedor->chave() : 0;
    c.iCentroCusto = cbCentroCusto->temEscolha() ? cbCentroCusto->chave() : 0;
    c.iMotivoFinanc = rxlkMotivo->temEscolha() ? rxlkMotivo->chave() : 0;
    // After the ini is written, LeConfiguracoes reads the settings back into m_caixa before the
    // dialog accepts.
    IniLocal(NomeIniLocal(m_caixa.caminhoExecutavel)).gravaConfiguracoes(c);
    LeConfiguracoes(m_caixa);
    accept();
}
