#include "AberturaDeOperacao.h"

#include "ArquivoDeLog.h"
#include "BobinaDaVenda.h"
#include "EstadoVenda.h"
#include "OperacaoCorrente.h"
#include "OperacaoDaVenda.h"
#include "OperacaoGravada.h"
#include "Query.h"
#include "Relogio.h"
#include "SessaoCaixa.h"
#include "Tdm.h"
#include "TelaDeVenda.h"
#include "TotalDaVenda.h"
#include "UnidadeDeTrabalho.h"

#include <algorithm>

int CarregaOperacaoNaTela(const ServicosCaixa& caixa, TelaDeVenda& tela, int id)
{
    Tdm& dm = caixa.dm;
    fb::Query natureza(dm.banco(), dm.transacao());
    natureza.setSql(QStringLiteral(" select tno.nm_impressao  from mov_nf_comercio mc inner join "
                                   "tab_nat_operacao tno on (tno.id_nat_operacao = "
                                   "mc.id_nat_operacao) where mc.id_nf_comercio = :id"));
    natureza.paramByName("id").setAsInteger(id);
    natureza.open();
    fb::Query itens(dm.banco(), dm.transacao());
    itens.setSql(QStringLiteral(" select mci.*, cp.cd_produto, cp.nm_produto_reduzido  from "
                                "mov_nf_comercio_item mci inner join cad_produto cp on "
                                "(cp.id_produto = mci.id_produto) where mci.id_nf_comercio = :id "
                                "order by mci.no_item"));
    itens.paramByName("id").setAsInteger(id);
    itens.open();

    // Tudo lido: só agora a venda anterior sai da tela (uma falha acima a deixa como estava). A
    // operação corrente é lida de novo, e uma edição antiga dela não volta por cima do banco.
    LimpaVendaDaTela(caixa, tela);
    dm.operacao.carrega(id);
    EstadoVenda& venda = caixa.venda;
    EscreveCabecalhoBobina(tela, natureza.isEmpty() ? QString() : natureza.field(0).asString());
    // O contador segue o maior número gravado: com um item cancelado no meio, contar as linhas
    // daria ao próximo item o número de um que está na operação.
    int ultimoItem = 0;
    for (itens.first(); !itens.eof(); itens.next()) {
        const int numero = itens.fieldByName("NO_ITEM").asInteger();
        const Currency quantidade = itens.fieldByName("QT_PRODUTO").asCurrency();
        const Currency unitario = itens.fieldByName("VL_UNITARIO").asCurrency();
        const Currency total = Currency::fromDouble(quantidade.toDouble() * unitario.toDouble());
        EscreveItemBobina(tela, venda, numero, itens.fieldByName("CD_PRODUTO").asString(),
                          itens.fieldByName("NM_PRODUTO_REDUZIDO").asString(), quantidade, unitario,
                          total);
        // o total gravado do item, que o cupom imprime; um item gravado sem ele (por outro
        // programa) vale a quantidade × unitário
        const fb::Field gravado = itens.fieldByName("VL_TOTAL");
        venda.itemGravado(numero, gravado.isNull() ? total : gravado.asCurrency(),
                          itens.fieldByName("VL_DESCONTO").asCurrency());
        ultimoItem = std::max(ultimoItem, numero);
    }
    venda.idNFComercio = id;
    venda.itematual = ultimoItem;
    venda.CupomInternoAberto = true;
    TotalizaVenda(venda, tela);
    tela.LimpaEntrada();
    return venda.itematual;
}

AberturaDeOperacao::AberturaDeOperacao(const ServicosCaixa& caixa, TelaDeVenda& tela)
    : m_caixa(caixa), m_tela(tela)
{
}

std::optional<int> AberturaDeOperacao::operacaoDaPrevia(const QString& controle)
{
    const auto numero = NumeroDeControle::peloTamanho(controle);
    if (!numero)
        return std::nullopt;
    const auto op = LocalizaOperacao(m_caixa.dm, *numero, m_caixa.relogio.hoje(),
                                     m_caixa.venda.numeroserieimpressora);
    return op ? std::optional<int>(op->id) : std::nullopt;
}

int AberturaDeOperacao::confere(const QString& controle)
{
    const auto recusa = [this](const QString& aviso) { RecusaOperacao(m_caixa, aviso); };
    const OperacaoGravada op = AchaPeloControle(m_caixa, controle, LeituraDoControle::PeloTamanho);
    if (op.situacaoOrcamento != -1)
        recusa(aviso_operacao::RecebimentoConfirmado);
    if (!op.modeloDoCaixa())
        recusa(aviso_operacao::Invalido);
    // Uma operação com cupom fiscal aberta de novo sairia em outro cupom; uma cancelada voltaria
    // à venda. O pedido fechado no balcão, sem cupom, é o que o caixa abre para receber no cupom.
    if (op.recusa != RecusaDaOperacao::Nenhuma && !op.pedidoSemCupom)
        recusa(TextoDaRecusa(op.recusa));
    if (temParcelaBaixada(op.id))
        recusa(QString::fromUtf8("Este documento não pode ser aberto pois existem parcelas já "
                                 "baixadas.\r Para abrir este documento cancele a baixa das "
                                 "parcelas."));
    if (!operadorPodeAbrir(op.id))
        recusa(QString::fromUtf8("Usuário sem permissão para abrir a operação."));
    return op.id;
}

bool AberturaDeOperacao::temParcelaBaixada(int id)
{
    fb::Query q(m_caixa.dm.banco(), m_caixa.dm.transacao());
    q.setSql(QStringLiteral(" select dt_baixa from mov_financeiro where id_nf_comercio = :id and "
                            "dt_baixa is not null "));
    q.paramByName("id").setAsInteger(id);
    q.open();
    return !q.isEmpty();
}

bool AberturaDeOperacao::operadorPodeAbrir(int id)
{
    Tdm& dm = m_caixa.dm;
    fb::Query usuario(dm.banco(), dm.transacao());
    usuario.setSql(
        QStringLiteral(" select st_comercial, st_operacional, st_compra, "
                       "st_administrativo from sis_usuario where id_usuario = :usuario"));
    usuario.paramByName("usuario").setAsInteger(m_caixa.sessao.codusuario);
    usuario.open();
    fb::Query natureza(dm.banco(), dm.transacao());
    natureza.setSql(QStringLiteral(
        " select tno.st_comercial, tno.st_operacional, tno.st_compra from mov_nf_comercio mc  "
        "inner join tab_nat_operacao tno on (mc.id_nat_operacao = tno.id_nat_operacao) where "
        "tno.id_tp_mov_estoque in (5,6) and tno. st_financeiro <> 'S' and mc.id_nf_comercio = "
        ":id"));
    natureza.paramByName("id").setAsInteger(id);
    natureza.open();
    if (natureza.isEmpty() || usuario.isEmpty())
        return false;
    const auto sim = [](fb::Query& q, const char* coluna) {
        return q.fieldByName(QString::fromLatin1(coluna)).asString() == u"S";
    };
    if (sim(usuario, "st_administrativo"))
        return true;
    for (const char* classe : {"st_comercial", "st_operacional", "st_compra"})
        if (sim(usuario, classe) && sim(natureza, classe))
            return true;
    return false;
}

void AberturaDeOperacao::reabrePedidoSemCupom(int id)
{
    Tdm& dm = m_caixa.dm;
    UnidadeDeTrabalho unidade(dm.transacao());
    // Lido de novo com a linha travada: outro caixa pode tê-lo aberto e fechado no cupom depois
    // da conferência, e aí ele não volta a ser aberto.
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql(QStringLiteral("select id_st_nf, no_pdv_serie, id_nat_operacao from mov_nf_comercio "
                            "where id_nf_comercio = :id with lock"));
    q.paramByName("id").setAsInteger(id);
    q.open();
    if (q.isEmpty())
        return;
    const int situacao = q.fieldByName("id_st_nf").asInteger();
    const QString serie = q.fieldByName("no_pdv_serie").asString();
    fb::Query natureza(dm.banco(), dm.transacao());
    natureza.setSql(QStringLiteral(
        "select id_modelo_doc from tab_nat_operacao where id_nat_operacao = :natureza"));
    natureza.paramByName("natureza").setValue(q.fieldByName("id_nat_operacao").value());
    natureza.open();
    const int modelo = natureza.isEmpty() ? 0 : natureza.field(0).asInteger();
    if (!PedidoSemCupom(situacao, modelo, serie))
        return;
    // Aberto de novo, o pedido segue o caminho de toda operação aberta: itens, cancelamento e o
    // fechamento com o diário da impressora, que só conhece operações abertas.
    fb::Query reabre(dm.banco(), dm.transacao());
    reabre.setSql(
        QStringLiteral("update mov_nf_comercio set id_st_nf = 1 where id_nf_comercio = :id"));
    reabre.paramByName("id").setAsInteger(id);
    reabre.execSQL();
    unidade.confirma();
    qCInfo(lcCaixa) << "pedido" << id << "fechado sem cupom fiscal aberto de novo para o cupom";
}

void AberturaDeOperacao::carrega(int id)
{
    reabrePedidoSemCupom(id);
    CarregaOperacaoNaTela(m_caixa, m_tela, id);
    GravaLog(m_caixa, 2);
}
