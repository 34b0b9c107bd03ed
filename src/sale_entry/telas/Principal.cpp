#include "Principal.h"

#include "ArquivoDeLog.h"
#include "Arredondamento.h"
#include "BibliotecaBematech.h"
#include "CalculoICMS.h"
#include "Caminhos.h"
#include "ConfiguracoesDoCaixa.h"
#include "ConversaoBr.h"
#include "Database.h"
#include "FalhasDoBanco.h"
#include "FechamentoDaVenda.h"
#include "FimDaAplicacao.h"
#include "FormatFloat.h"
#include "Guarda.h"
#include "Mensagens.h"
#include "MolduraDasJanelas.h"
#include "OperacaoDaVenda.h"
#include "ParadaSilenciosa.h"
#include "Relogio.h"
#include "RotuloNegrito.h"
#include "Tdm.h"
#include "Texto.h"
#include "UnCancelaItem.h"
#include "UnCancelarDocumento.h"
#include "UnConfiguracoesGerais.h"
#include "UnConfirmarRecebimento.h"
#include "UnConsultaPreco.h"
#include "UnDuplicarOperacao.h"
#include "UnFecharVenda.h"
#include "UnOutrasFuncoes.h"
#include "UnPesquisaProduto.h"
#include "UnQuantidade.h"
#include "UnTelaAbrirOperacao.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

QLabel* titulo(QWidget* pai, const QString& texto)
{
    auto* l = new QLabel(texto, pai);
    l->setStyleSheet("color: #1f4e79; font-weight: bold;");
    return l;
}

} // namespace

TfrmPrincipal::TfrmPrincipal(const ServicosCaixa& s, QWidget* pai)
    : QWidget(pai), IBQ_Gen(s.dm.banco(), s.dm.transacao()), IBT_Gen(s.dm.transacaoGeral()),
      estado(s.venda), configuracoes(s.configuracoes), m_servicos(s), m_registro(s, *this)
{
    montaTela();
    m_servicos.protocolo.defineCaixa(this);
    // O preparo da próxima operação roda quando o caixa fica sem venda e nenhuma janela modal
    // está aberta (um caminho ainda pode estar terminando atrás dela); a liberação, se nenhum
    // cliente vier.
    m_preparo.setSingleShot(true);
    m_preparo.setInterval(0);
    connect(&m_preparo, &QTimer::timeout, this, [this] {
        if (estado.idNFComercio != 0)
            return;
        if (QApplication::activeModalWidget()) {
            m_preparo.start(EsperaPeloCaminhoEmCurso);
            return;
        }
        if (m_registro.PreparaProximaOperacao())
            m_liberacao.start();
        else // um caminho ainda trabalha na transação
            m_preparo.start(EsperaPeloCaminhoEmCurso);
    });
    // Uma janela aberta a noite inteira (a consulta de preço, o menu do F9) não segura a
    // transação: a liberação só confere se ninguém gravou nela desde o preparo.
    m_liberacao.setSingleShot(true);
    m_liberacao.setInterval(LiberacaoDaTransacaoOciosa);
    connect(&m_liberacao, &QTimer::timeout, this, [this] { m_registro.LiberaTransacaoOciosa(); });
}

void TfrmPrincipal::defineLiberacaoDaTransacaoOciosa(std::chrono::milliseconds espera)
{
    m_liberacao.setInterval(espera);
}

void TfrmPrincipal::preparaProximaOperacao()
{
    if (estado.idNFComercio == 0)
        m_preparo.start(0);
}

TfrmPrincipal::~TfrmPrincipal()
{
    m_servicos.protocolo.defineCaixa(nullptr);
}

QString TfrmPrincipal::caminhoIniLocal() const
{
    return NomeIniLocal(m_servicos.caminhoExecutavel);
}

void TfrmPrincipal::montaTela()
{
    setObjectName("frmPrincipal");
    setWindowTitle(QStringLiteral("Tarmeli PDV"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    mmBobina = new QPlainTextEdit(this);
    mmBobina->setObjectName("mmBobina");
    mmBobina->setReadOnly(true);
    mmBobina->setFocusPolicy(Qt::NoFocus);
    mmBobina->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    courier.setFamilies({QStringLiteral("Courier"), courier.family()});
    courier.setStyleHint(QFont::TypeWriter);
    courier.setPointSize(10);
    mmBobina->setFont(courier);
    mmBobina->setStyleSheet("background-color: #fffff0;");
    const QFontMetrics medida(courier);
    mmBobina->setMinimumWidth(medida.horizontalAdvance(QString(ColunasBobina, u'M')) + 30);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(240, 180);
    Image1->setScaledContents(true);
    Label4 = new QLabel(QStringLiteral("Coloque uma imagem na pasta onde se encontra o \r\n"
                                       "executável com o nome \"tarmelipdv.jpg\""),
                        Image1);
    Label4->setObjectName("Label4");
    Label4->setWordWrap(true);
    Label4->setAlignment(Qt::AlignCenter);
    Image1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* dica = new QVBoxLayout(Image1);
    dica->addWidget(Label4, 0, Qt::AlignCenter); // coberta pela figura quando há uma

    meCodigo = new QLineEdit(this);
    meCodigo->setObjectName("meCodigo");
    QFont grande = meCodigo->font();
    grande.setPointSize(24);
    grande.setBold(true);
    meCodigo->setFont(grande);
    connect(meCodigo, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int cursor = meCodigo->cursorPosition();
            meCodigo->setText(t.toUpper());
            meCodigo->setCursorPosition(cursor);
        }
    });

    lbDescricao = RotuloNegrito(this, "lbDescricao", QString(), 18);
    lbQuantidade = RotuloNegrito(this, "lbQuantidade", QStringLiteral("1"), 16);
    lbUnidade = RotuloNegrito(this, "lbUnidade", QStringLiteral("UN"), 16);
    lbUnitario = RotuloNegrito(this, "lbUnitario", QStringLiteral("0,00"), 16);
    lbTotal1 = RotuloNegrito(this, "lbTotal1", QStringLiteral("0,00"), 16);
    lbTotal2 = RotuloNegrito(this, "lbTotal2", QStringLiteral("0,00"), 36);
    for (QLabel* l : {lbQuantidade, lbUnitario, lbTotal1, lbTotal2})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbTotal2->setStyleSheet("background-color: #1f4e79; color: white; padding: 6px;");
    // O lugar do maior total que a venda aceita fica reservado desde o "0,00": nada é cortado.
    lbTotal2->setMinimumWidth(
        QFontMetrics(lbTotal2->font()).horizontalAdvance(QStringLiteral("99.999.999,99")) + 2 * 6 +
        2 * lbTotal2->frameWidth() + 4);
    // O número que outro caixa digita no F5 para abrir esta venda se ela ficar aberta aqui.
    lbControle = RotuloNegrito(this, "lbControle", QString(), 12);
    lbControle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Panel1 = RotuloNegrito(this, "Panel1", QString(), 14);
    Panel1->setStyleSheet("color: red;");
    Panel1->setAlignment(Qt::AlignCenter);
    // O aviso de papel tem a sua faixa, da largura da janela e da mesma altura com ou sem texto,
    // logo acima das teclas: nenhum diálogo aberto sobre a venda a cobre.
    Panel1->setMinimumHeight(QFontMetrics(Panel1->font()).height() + 6);
    MolduraDasJanelas::ProtegeFaixa(Panel1);

    auto* item = new QGridLayout;
    item->addWidget(titulo(this, QStringLiteral("Código do Produto")), 0, 0, 1, 4);
    item->addWidget(meCodigo, 1, 0, 1, 4);
    item->addWidget(titulo(this, QStringLiteral("Quantidade")), 2, 0);
    item->addWidget(titulo(this, QStringLiteral("Unidade")), 2, 1);
    item->addWidget(titulo(this, QStringLiteral("Preço Unitário")), 2, 2);
    item->addWidget(titulo(this, QStringLiteral("Total do Item")), 2, 3);
    item->addWidget(lbQuantidade, 3, 0);
    item->addWidget(lbUnidade, 3, 1);
    item->addWidget(lbUnitario, 3, 2);
    item->addWidget(lbTotal1, 3, 3);
    item->addWidget(titulo(this, QStringLiteral("Descrição")), 4, 0, 1, 4);
    item->addWidget(lbDescricao, 5, 0, 1, 4);
    item->addWidget(titulo(this, QStringLiteral("Total da Operação")), 6, 0, 1, 4);
    item->addWidget(lbTotal2, 7, 0, 1, 4);
    item->addWidget(lbControle, 8, 0, 1, 4);

    auto* direita = new QVBoxLayout;
    direita->addWidget(Image1, 1);
    direita->addLayout(item);

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(mmBobina, 0);
    corpo->addLayout(direita, 1);

    auto* teclas = new QGridLayout;
    const char* legendas[] = {"F2 - Consultar Preço",    "F3 - Pesquisar Produto",
                              "F4 - Alterar Quantidade", "F5 - Abrir Operação",
                              "F6 - Cancelar ítem",      "F7 - Cancelar Operação",
                              "F8 - Copiar Operação",    "F9 - Outras Funções",
                              "F11 - Fechar Operação",   "F12 - Recebimento"};
    for (int i = 0; i < 10; ++i) {
        auto* l = new QLabel(QString::fromUtf8(legendas[i]), this);
        l->setStyleSheet("font-weight: bold; padding: 2px 6px;");
        teclas->addWidget(l, i / 5, i % 5);
    }
    auto* rodape = new QWidget(this);
    rodape->setStyleSheet("background-color: #dde6f0;");
    rodape->setLayout(teclas);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(corpo, 1);
    layout->addWidget(Panel1);
    layout->addWidget(rodape);
    // Sem mínimo fixo: o da janela é o que o arranjo pede, e com letras maiores (outro terminal)
    // ela não encolhe a ponto de cortar o total.
    resize(1024, 740);

    meCodigo->installEventFilter(this);
    installEventFilter(this);
}

// ---------------------------------------------------------------- ativação

bool TfrmPrincipal::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QWidget::event(e);
}

void TfrmPrincipal::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    FormShow();
    preparaProximaOperacao();
    // Sem gerenciador de janelas a janela pode nunca ficar "ativa": a primeira ativação também
    // roda quando ela aparece.
    if (teste != u"ok")
        QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TfrmPrincipal::FormShow()
{
    estado.dQuantidade = 1;
}

void TfrmPrincipal::FormActivate()
{
    // Falhas aqui são engolidas: o que não se leu fica zerado e pede as configurações.
    try {
        // maximizada pelo gerenciador de janelas, ela já está no canto (movê-la a desfaria)
        const QScreen* tela = QGuiApplication::primaryScreen();
        if (tela && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            move(tela->availableGeometry().topLeft());
        estado.primeiravenda = true;
        if (teste == u"ok")
            return;
        teste = QStringLiteral("ok"); // uma vez só, mesmo que algo abaixo falhe
        estado.idNFComercio = 0;
        if (dm().banco().connected()) {
            const QString figura = QDir(QFileInfo(m_servicos.caminhoExecutavel).absolutePath())
                                       .filePath("tarmelipdv.jpg");
            if (QFileInfo::exists(figura))
                mostraFigura(QPixmap(figura));
            mmBobina->clear();
            estado.idNFComercio = 0;
            estado.cNumeroCupom.clear();
            estado.CupomInternoAberto = false;
            setWindowTitle(QStringLiteral("Tarmeli PDV - ") + m_servicos.sessao.RazaoSocial);
            try {
                LeConfiguracoes();
            } catch (const std::exception&) {
                // o que não se leu fica zerado e a tela de configurações pede o que falta
                RegistraFalhaEngolida("as configurações seguem incompletas");
            }
            if (faltaConfiguracao()) {
                TfrmConfiguracoesGerais configuracoes(m_servicos, this);
                Guarda(m_servicos.mensagens, [&] { configuracoes.exec(); });
            }
            const int modelo = configuracoes.iModeloImpressora;
            const bool biblioteca =
                (modelo == 38 || modelo == 39) && m_servicos.protocolo.temBiblioteca();
            if (biblioteca)
                m_servicos.protocolo.iRetorno = m_servicos.protocolo.biblioteca().AbrePortaSerial();
            if (biblioteca || modelo == 88 || modelo == FechamentoDaVenda::ModeloNFCe) {
                // Antes de qualquer venda: um fechamento que um travamento ou uma queda de energia
                // deixou no meio é resolvido agora, sem o operador precisar fazer nada (na NFC-e,
                // a nota que ficou sem DANFE ou sem a venda concluída).
                FechamentoDaVenda(m_servicos, *this, {}).IniciaImpressora();
                estado.primeiravenda = true; // a primeira venda confere de novo, como sempre
            }
        }
        LeMascarasDaVenda(m_servicos);
    } catch (...) {
        RegistraFalhaEngolida("a ativação da tela de venda parou no meio");
    }
}

void TfrmPrincipal::LeConfiguracoes()
{
    ::LeConfiguracoes(m_servicos);
}

bool TfrmPrincipal::faltaConfiguracao() const
{
    return FaltaConfiguracao(configuracoes);
}

// ---------------------------------------------------------------- fechar a janela

void TfrmPrincipal::closeEvent(QCloseEvent* e)
{
    // Só "Sair do Sistema" termina o programa; a janela recusa qualquer outro fechamento.
    if (fecha || m_servicos.fim.pedido())
        e->accept();
    else
        e->ignore();
}

// ---------------------------------------------------------------- teclado

bool TfrmPrincipal::eventFilter(QObject* objeto, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_F4 && (k->modifiers() & Qt::AltModifier))
            fecha = false;
        if (k->key() == Qt::Key_Escape || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Guarda(m_servicos.mensagens, [&] { FormKeyPress(k->key()); });
            return true;
        }
    } else if (e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (!k->isAutoRepeat())
            Guarda(m_servicos.mensagens, [&] { FormKeyUp(k->key(), k->modifiers()); });
    }
    return QWidget::eventFilter(objeto, e);
}

void TfrmPrincipal::FormKeyPress(int tecla)
{
    if (tecla == Qt::Key_Escape) {
        meCodigo->setFocus();
        estado.limpaEntrada();
        LimpaEntrada();
    } else {
        RegistraItem();
    }
}

TfrmPrincipal::Direitos TfrmPrincipal::direitosDoOperador()
{
    return m_servicos.falhas.repete([this] {
        fb::Query qryPesquisa(dm().banco(), dm().transacao());
        dm().AbreSQL(qryPesquisa,
                     QStringLiteral(" select ST_ADMINISTRATIVO, ST_COMERCIAL from sis_usuario "
                                    "where id_usuario = ") +
                         QString::number(m_servicos.sessao.codusuario));
        return Direitos{qryPesquisa.fieldByName("ST_ADMINISTRATIVO").asString() == u"S",
                        qryPesquisa.fieldByName("ST_COMERCIAL").asString() == u"S"};
    });
}

void TfrmPrincipal::FormKeyUp(int tecla, Qt::KeyboardModifiers modificadores)
{
    // Os direitos são lidos só pelas teclas que dependem deles: uma falha do banco não pode
    // voltar a cada dígito, nem com o Enter que fechou a tela da falha.
    if (tecla == Qt::Key_F9)
        return teclaF9(direitosDoOperador().administrativo);
    const int modificadoresSimples = ((modificadores & Qt::ShiftModifier) ? 1 : 0) +
                                     ((modificadores & Qt::AltModifier) ? 1 : 0) +
                                     ((modificadores & Qt::ControlModifier) ? 1 : 0);
    if (modificadoresSimples == 1)
        return;
    auto para = [this](const char* mensagem) {
        m_servicos.mensagens.aviso(QString::fromUtf8(mensagem));
        throw ParadaSilenciosa();
    };
    switch (tecla) {
    case Qt::Key_F2: {
        dm().IBQ_CAD_PRODUTOS.close();
        TfrmConsultaPreco consulta(m_servicos, *this, this);
        consulta.exec();
        break;
    }
    case Qt::Key_F3: {
        dm().IBQ_CAD_PRODUTOS.close();
        // janela própria ao lado da venda, apagada com a tela principal se ficar aberta
        auto* pesquisa = new TfrmPesquisaProduto(m_servicos, *this, this);
        pesquisa->show();
        break;
    }
    case Qt::Key_F5: {
        TfrmTelaAbrirOperacao abre(m_servicos, *this, this);
        abre.exec();
        break;
    }
    case Qt::Key_F4: {
        TfrmQuantidade quantidade(m_servicos, *this, lbQuantidade->text(), this);
        quantidade.exec();
        AtualizaValores();
        break;
    }
    case Qt::Key_F6:
        if (estado.itematual == 0)
            para("Não existem itens para cancelar.");
        if (!direitosDoOperador().comercial)
            para("Usuário sem permissão para cancelar o ítem.");
        {
            TfrmCancelaItem cancela(m_servicos, *this, this);
            cancela.exec();
        }
        break;
    case Qt::Key_F7:
        if (!direitosDoOperador().comercial)
            para("Usuário sem permissão para cancelar a operação.");
        if (estado.idNFComercio == 0)
            para("Não existe nenhuma operação aberta.");
        {
            TfrmCancelarDocumento cancela(m_servicos, *this, this);
            cancela.exec();
        }
        meCodigo->setFocus();
        break;
    case Qt::Key_F8:
        if (estado.idNFComercio != 0)
            para("Cancele esta operação antes de copiar uma outra operação");
        {
            TfrmDuplicarOperacao copia(m_servicos, *this, this);
            copia.exec();
        }
        meCodigo->setFocus();
        break;
    case Qt::Key_F11:
        teclaF11();
        break;
    case Qt::Key_F12:
        teclaF12();
        break;
    default:
        break;
    }
}

void TfrmPrincipal::teclaF9(bool administrativo)
{
    if (administrativo) {
        TfrmOutrasFuncoes menu(m_servicos, this);
        menu.exec();
        return;
    }
    if (!m_servicos.mensagens.pergunta(QStringLiteral("Sair do Sistema ?")))
        return;
    if (estado.idNFComercio >= 1) {
        m_servicos.mensagens.aviso(
            QStringLiteral("Existe uma operação aberta!\rPara sair do sistema é "
                           "necessário cancelar a operação atual."));
        close(); // recusado
        return;
    }
    if (m_servicos.protocolo.temBiblioteca())
        m_servicos.protocolo.iRetorno = m_servicos.protocolo.biblioteca().FechaPortaSerial();
    m_servicos.fim.pede();
}

void TfrmPrincipal::teclaF11()
{
    if (estado.totalMostrado() == 0) {
        m_servicos.mensagens.aviso(QStringLiteral("Nenhum item vendido."));
        throw ParadaSilenciosa();
    }
    fb::Query& soma = dm().IBQ_SOMA_ITENS;
    soma.close();
    soma.paramByName("idnfcomercio").setAsInteger(estado.idNFComercio);
    soma.open();
    const Currency total = soma.fieldByName("TOTAL").asCurrency();
    // o operador viu o total em centavos: o aviso vem quando o que o banco cobra não é o que a
    // tela mostrou, também por frações de centavo dos itens
    if (total != estado.totalMostrado())
        m_servicos.mensagens.aviso(QStringLiteral("O valor total da operação foi recalculado."));
    estado.total = total;
    mostraTotal();
    TfrmFecharVenda fechamento(m_servicos, *this, this);
    fechamento.definePreco(total);
    fechamento.exec();
}

void TfrmPrincipal::teclaF12()
{
    if (estado.totalMostrado() != 0) {
        m_servicos.mensagens.aviso(
            QStringLiteral("Feche a operação atual antes de confirmar o recebimento."));
        throw ParadaSilenciosa();
    }
    IBQ_Gen.close();
    IBQ_Gen.setSql(QStringLiteral(" select st_financeiro from sis_usuario where id_usuario = ") +
                   QString::number(m_servicos.sessao.codusuario));
    IBQ_Gen.open();
    if (IBQ_Gen.fieldByName("st_financeiro").asString() != u"S") {
        m_servicos.mensagens.aviso(
            QStringLiteral("Usuário sem permissão para confirmar o recebimento."));
        throw ParadaSilenciosa();
    }
    TfrmConfirmarRecebimento recebimento(m_servicos, this);
    recebimento.exec();
}

// ---------------------------------------------------------------- rotinas

void TfrmPrincipal::LimpaEntrada()
{
    preparaProximaOperacao();
    meCodigo->clear();
    lbQuantidade->setText(QStringLiteral("1"));
    mostraItem();
    mostraControle();
    meCodigo->setFocus();
}

void TfrmPrincipal::mostraControle()
{
    lbControle->setText(estado.idNFComercio == 0
                            ? QString()
                            : QString::fromUtf8("Nº de Controle: %1   Operação: %2")
                                  .arg(CompletaZeros(QString::number(estado.idNFComercio), 3))
                                  .arg(estado.idNFComercio));
}

void TfrmPrincipal::mostraQuantidade(const QString& texto)
{
    lbQuantidade->setText(texto);
}

void TfrmPrincipal::mostraCodigo(const QString& codigo)
{
    meCodigo->setText(codigo);
}

void TfrmPrincipal::bloqueia(bool bloqueada)
{
    setEnabled(!bloqueada);
}

void TfrmPrincipal::mostraItem()
{
    lbDescricao->setText(estado.descricao);
    lbUnitario->setText(estado.unitarioFormatado);
    lbTotal1->setText(FormatFloat(QStringLiteral("###,#0.00"), estado.totalItem));
}

void TfrmPrincipal::escreveBobina(const QString& linha)
{
    mmBobina->appendPlainText(linha);
}

void TfrmPrincipal::limpaBobina()
{
    mmBobina->clear();
}

QString TfrmPrincipal::TiraPontos(const QString& texto)
{
    return RetiraPontos(texto);
}

void TfrmPrincipal::mostraTotal()
{
    lbTotal2->setText(FormatFloat(QStringLiteral("#,##0.00"), estado.total));
    mostraControle();
}

void TfrmPrincipal::AtualizaValores()
{
    // Só o item em digitação muda. O total da operação é o dos itens gravados: somar aqui
    // contaria de novo o último item a cada F4 (também depois de um Esc) e um item que o banco
    // ainda pode recusar.
    estado.calculaItem();
    mostraItem();
    mostraTotal();
}

int TfrmPrincipal::AdicionaID(const QString& tabela, const QString& campo)
{
    return dm().AdicionaID(tabela, campo);
}

QString TfrmPrincipal::MostraFotoProduto(const QString& codigo)
{
    return FotoDoProduto(m_servicos, codigo);
}

void TfrmPrincipal::ExibeFotoProduto(const QString& codigo)
{
    const QString foto = MostraFotoProduto(codigo);
    QPixmap imagem;
    if (!foto.isEmpty() && imagem.load(foto)) {
        mostraFigura(imagem);
        return;
    }
    // foto ausente ou arquivo corrompido: a figura padrão, se houver
    const QString figura =
        QDir(QFileInfo(m_servicos.caminhoExecutavel).absolutePath()).filePath("tarmelipdv.jpg");
    if (imagem.load(figura))
        mostraFigura(imagem);
}

void TfrmPrincipal::mostraFigura(const QPixmap& figura)
{
    Image1->setPixmap(figura);
    Label4->setVisible(figura.isNull());
}

void TfrmPrincipal::GravaLog(int iEventoLog)
{
    ::GravaLog(m_servicos, iEventoLog);
}

void TfrmPrincipal::CancelaNF()
{
    const int id = estado.idNFComercio;
    if (id <= 0)
        return;
    std::exception_ptr falha;
    try {
        CancelaOperacao(m_servicos, id, {.liberaNumeroReservado = true});
    } catch (...) {
        falha = std::current_exception();
    }
    // a tela fica limpa mesmo quando o cancelamento falhou: a operação aberta fica para a
    // conferência da próxima abertura, e a falha é mostrada depois
    LimpaVendaDaTela(m_servicos, *this);
    if (falha)
        std::rethrow_exception(falha);
}

// ---------------------------------------------------------------- registro de itens

void TfrmPrincipal::RegistraItem()
{
    try {
        m_registro.RegistraItem(meCodigo->text());
    } catch (...) {
        // o código recusado fica selecionado: a próxima leitura o substitui, sem se juntar a ele
        meCodigo->setFocus();
        meCodigo->selectAll();
        throw;
    }
}

void TfrmPrincipal::mostraPainel(const QString& texto)
{
    Panel1->setText(texto);
}
