#include "UnOutrasFuncoes.h"

#include "BibliotecaBematech.h"
#include "CaminhoNFCe.h"
#include "DiaFiscal.h"
#include "EstadoVenda.h"
#include "FechamentoDaVenda.h"
#include "FimDaAplicacao.h"
#include "Guarda.h"
#include "ImpressaoDoPedido.h"
#include "IniLocal.h"
#include "Mensagens.h"
#include "OutrasFuncoesNFCe.h"
#include "ProtocoloImpressora.h"
#include "RotuloNegrito.h"
#include "Tdm.h"
#include "UnCancelaCupom.h"
#include "UnConfiguracoesGerais.h"
#include "UnFilaNFCe.h"
#include "UnFuncoesImpressora.h"
#include "UnReducaoZ.h"
#include "Value.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmOutrasFuncoes::TfrmOutrasFuncoes(const ServicosCaixa& caixa, QWidget* pai)
    : QDialog(pai), m_caixa(caixa)
{
    setObjectName("frmOutrasFuncoes");
    setWindowTitle(QStringLiteral("Outras Funções"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto rotulo = [this](const char* nome, const QString& texto) {
        return RotuloNegrito(this, nome, texto, 14);
    };
    lb1 = rotulo("lb1", QStringLiteral("1 - Imprime Leitura X"));
    lb2 = rotulo("lb2", QStringLiteral("2 - Imprime Redução Z"));
    lb3 = rotulo("lb3", QStringLiteral("3 - Configurações Gerais"));
    lb4 = rotulo("lb4", QStringLiteral("4 - Funções da Impressora"));
    lb5 = rotulo("lb5", QStringLiteral("5 - Cancela Cupom Fiscal"));
    lb6 = rotulo("lb6", QStringLiteral("6 - Imprime o Pedido da Última Venda"));
    // os números do ECF não mudam de sentido: a NFC-e tem as suas próprias teclas
    lb7 = rotulo("lb7", QStringLiteral("7 - Reimprime o Último DANFE"));
    lb8 = rotulo("lb8", QStringLiteral("8 - Fila da Contingência (NFC-e)"));
    lb9 = rotulo("lb9", QStringLiteral("9 - Sair do Sistema"));
    Label12 = rotulo("Label12", QStringLiteral("ESC - Abandonar"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
    Memo1->hide();
    // A linha de situação diz o que a última função fez (o menu fica aberto depois dela).
    sb = new QLabel(this);
    sb->setObjectName("sb");
    sb->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* layout = new QVBoxLayout(this);
    for (QLabel* l : {lb1, lb2, lb3, lb4, lb5, lb6, lb7, lb8})
        layout->addWidget(l);
    if (nfce())
        for (QLabel* l : OutrasFuncoesNFCe::Rotulos(this))
            layout->addWidget(l);
    for (QLabel* l : {lb9, Label12, sb})
        layout->addWidget(l);
    // do tamanho dos itens inteiros, sem ninguém poder esticá-lo
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmOutrasFuncoes::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormActivate();
}

bool TfrmOutrasFuncoes::nfce() const
{
    return m_caixa.configuracoes.iModeloImpressora == FechamentoDaVenda::ModeloNFCe;
}

void TfrmOutrasFuncoes::FormActivate()
{
    if (m_caixa.configuracoes.iModeloImpressora == 0)
        for (QLabel* l : {lb1, lb2, lb4, lb5})
            l->setEnabled(false);
    // Sem ECF não há leitura X, redução Z nem cupom a cancelar: as linhas nem aparecem.
    for (QLabel* l : {lb1, lb2, lb4, lb5})
        l->setVisible(!nfce());
    for (QLabel* l : {lb7, lb8})
        l->setVisible(nfce());
}

void TfrmOutrasFuncoes::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) // Esc age ao soltar
        return;
    QDialog::keyPressEvent(e);
}

void TfrmOutrasFuncoes::keyReleaseEvent(QKeyEvent* e)
{
    if (e->isAutoRepeat())
        return;
    Guarda(m_caixa.mensagens, [&] { FormKeyUp(e->key()); });
}

void TfrmOutrasFuncoes::FormKeyUp(int tecla)
{
    // Qt entrega o mesmo código para o dígito do teclado principal e do numérico.
    const bool comImpressora =
        DiaFiscal::ModeloComImpressora(m_caixa.configuracoes.iModeloImpressora);
    if (nfce() && OutrasFuncoesNFCe::Tecla(m_caixa, tecla, sb))
        return;
    switch (tecla) {
    case Qt::Key_1:
        if (comImpressora)
            DiaFiscal(m_caixa).LeituraX();
        break;
    case Qt::Key_2:
        if (comImpressora) {
            TfrmReducaoZ reducao(m_caixa, this);
            reducao.exec();
        }
        break;
    case Qt::Key_4:
        if (comImpressora) {
            TfrmFuncoesImpressora funcoes(m_caixa, this);
            funcoes.exec();
        }
        break;
    case Qt::Key_5:
        if (comImpressora) {
            sb->clear();
            TfrmCancelaCupom cancela(m_caixa, this);
            cancela.exec();
            if (cancela.concluido())
                sb->setText(QStringLiteral("Último cupom fiscal cancelado."));
        }
        break;
    case Qt::Key_3: {
        TfrmConfiguracoesGerais configuracoes(m_caixa, this);
        configuracoes.exec();
        break;
    }
    case Qt::Key_6:
        ImprimePedidoDeNovo();
        break;
    case Qt::Key_7:
        if (nfce())
            ReimprimeUltimoDanfe();
        break;
    case Qt::Key_8:
        if (nfce())
            MostraFilaNFCe();
        break;
    case Qt::Key_9:
        SairDoSistema();
        break;
    case Qt::Key_Escape:
        reject();
        break;
    default:
        break;
    }
}

void TfrmOutrasFuncoes::ImprimePedidoDeNovo()
{
    Mensagens& m = m_caixa.mensagens;
    if (m_caixa.configuracoes.iImpressoraPedidoOrcamento == 0) {
        m.aviso(QString::fromUtf8("Este caixa não tem impressora de pedidos (Configurações "
                                  "Gerais, \"Imprimir Pedido\")."));
        return;
    }
    if (m_caixa.venda.ultimoidNFComercio == 0) {
        m.aviso(QString::fromUtf8("Nenhuma venda foi fechada neste caixa desde que ele foi "
                                  "aberto."));
        return;
    }
    // o pedido de uma venda cancelada depois (o último cupom cancelado) não sai de novo
    const int id = m_caixa.venda.ultimoidNFComercio;
    const fb::Value situacao = m_caixa.dm.UmValor(
        QStringLiteral("select id_st_nf from mov_nf_comercio where id_nf_comercio = %1").arg(id));
    if (situacao.toInt() != 3) {
        m.aviso(QString::fromUtf8("A última venda (operação %1) foi cancelada: não há pedido a "
                                  "imprimir.")
                    .arg(id));
        return;
    }
    ImprimePedidoDaVenda(m_caixa, id);
}

void TfrmOutrasFuncoes::ReimprimeUltimoDanfe()
{
    // O caminho avisa o operador quando não há nota ou quando o DANFE não sai.
    sb->clear();
    CaminhoNFCe(m_caixa).reimprimeUltimoDanfe();
}

void TfrmOutrasFuncoes::MostraFilaNFCe()
{
    TfrmFilaNFCe fila(m_caixa, this);
    fila.exec();
}

void TfrmOutrasFuncoes::SairDoSistema()
{
    Mensagens& m = m_caixa.mensagens;
    if (!m.pergunta(QStringLiteral("Sair do Sistema ?")))
        return;
    if (m_caixa.venda.idNFComercio >= 1) {
        m.aviso(QStringLiteral("Existe uma operação aberta!\rPara sair do sistema é necessário "
                               "cancelar a operação atual."));
        reject();
        return;
    }
    if ((m_caixa.configuracoes.iModeloImpressora == 38 ||
         m_caixa.configuracoes.iModeloImpressora == 39) &&
        m_caixa.protocolo.temBiblioteca())
        m_caixa.protocolo.iRetorno = m_caixa.protocolo.biblioteca().FechaPortaSerial();
    m_caixa.fim.pede();
    accept();
}
