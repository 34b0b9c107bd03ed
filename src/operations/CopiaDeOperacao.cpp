#include "CopiaDeOperacao.h"

#include "AberturaDeOperacao.h"
#include "ArquivoDeLog.h"
#include "ClassificacaoICMS.h"
#include "EstadoVenda.h"
#include "FalhasDoBanco.h"
#include "IniLocal.h"
#include "Mensagens.h"
#include "OperacaoCorrente.h"
#include "OperacaoDaVenda.h"
#include "OperacaoGravada.h"
#include "ParadaSilenciosa.h"
#include "Query.h"
#include "Relogio.h"
#include "StoredProc.h"
#include "Tdm.h"
#include "TributosDoItem.h"
#include "UnidadeDeTrabalho.h"

CopiaDeOperacao::CopiaDeOperacao(const ServicosCaixa& caixa, TelaDeVenda& tela)
    : m_caixa(caixa), m_tela(tela)
{
}

int CopiaDeOperacao::confere(const QString& controle)
{
    // Nem o recebimento nem os direitos do operador contam: só o modelo do documento.
    const OperacaoGravada op = AchaPeloControle(m_caixa, controle, LeituraDoControle::PeloValor);
    if (!op.modeloDoCaixa())
        RecusaOperacao(m_caixa, aviso_operacao::Invalido);
    return op.id;
}

int CopiaDeOperacao::copia(int origem, const Andamento& andamento)
{
    andamento(1);
    int nova = 0;
    try {
        // Com a conexão perdida ou um registro preso, "Repetir" grava a cópia inteira de novo.
        nova = m_caixa.falhas.repete([&] { return gravaCopia(origem); });
    } catch (const ParadaSilenciosa&) {
        throw;
    } catch (const std::exception& e) {
        qCWarning(lcCaixa) << "a cópia da operação" << origem << "não foi gravada:" << e.what();
        m_caixa.mensagens.erro(
            QString::fromUtf8("A cópia da operação não foi gravada; o banco de dados ficou como "
                              "estava.\rMotivo: %1")
                .arg(QString::fromUtf8(e.what())));
        throw ParadaSilenciosa();
    }
    andamento(2);
    m_caixa.falhas.repete([&] { CarregaOperacaoNaTela(m_caixa, m_tela, nova); });
    andamento(3);
    return nova;
}

int CopiaDeOperacao::gravaCopia(int origem)
{
    Tdm& dm = m_caixa.dm;
    OperacaoCorrente& nf = dm.operacao;
    fb::Query& item = dm.IBQ_NF_COMERCIO_ITEM;
    try {
        fb::Query fonte(dm.banco(), dm.transacao());
        fonte.setSql(QStringLiteral(
            " select mc.ID_EMPRESA, tno.DS_SERIE_NF, mc.ID_CIDADE, mc.ID_DESTINATARIO_REMETENTE, "
            "mc.ID_NAT_OPERACAO, tno.id_tp_mov_estoque, tno.st_financeiro,  mc.id_tp_pagto, "
            "mc.vl_desconto, mc.vl_primeira_parc, mc.id_vendedor, mc.id_plano_pagto, "
            "mc.nr_nota_fiscal, mc.id_situacao_orcamento, mc.vl_frete, mc.id_frete from "
            "mov_nf_comercio mc inner join tab_nat_operacao tno on (tno.id_nat_operacao = "
            "mc.id_nat_operacao) where mc.id_nf_comercio = :id"));
        fonte.paramByName("id").setAsInteger(origem);
        fonte.open();
        if (fonte.isEmpty())
            throw fb::Error(QString::fromUtf8("a operação %1 não está mais no banco").arg(origem));

        fb::StoredProc gerador(dm.banco(), dm.transacao());
        gerador.setStoredProcName(QStringLiteral("SP_GEN_MOV_NF_COMERCIO_ID"));
        gerador.execProc();
        const int nova = gerador.output(QStringLiteral("ID")).toInt();

        UnidadeDeTrabalho unidade(dm.transacao()); // a operação e todos os itens, ou nada
        nf.nova(nova);
        const auto copia = [&](const char* coluna) {
            nf.campo(coluna).setValue(fonte.fieldByName(QString::fromLatin1(coluna)).value());
        };
        for (const char* coluna :
             {"ID_EMPRESA", "ID_DESTINATARIO_REMETENTE", "ID_CIDADE", "ID_PLANO_PAGTO",
              "ID_TP_PAGTO", "VL_DESCONTO", "VL_PRIMEIRA_PARC", "VL_FRETE", "ST_FINANCEIRO",
              "ID_TP_MOV_ESTOQUE"})
            copia(coluna);
        for (const char* coluna : {"ID_VENDEDOR", "ID_FRETE"})
            if (fonte.fieldByName(QString::fromLatin1(coluna)).asInteger() != 0)
                copia(coluna);
        const QString serie = fonte.fieldByName("DS_SERIE_NF").asString();
        nf.campo("DS_SERIE_NF").setAsString(serie);
        nf.campo("DS_PEDIDO_CLIENTE")
            .setAsString(serie + u' ' + fonte.fieldByName("NR_NOTA_FISCAL").asString());
        nf.campo("ID_NAT_OPERACAO").setAsInteger(m_caixa.configuracoes.iTipoOPeracao);
        nf.campo("ID_ST_NF").setAsInteger(1);
        nf.campo("ID_SITUACAO_ORCAMENTO").setAsInteger(-1);
        const QDateTime agora = m_caixa.relogio.agora();
        nf.campo("DT_EMISSAO").setAsDateTime(agora);
        nf.campo("DT_SAIDA_ENTRADA").setAsDateTime(agora);
        for (const char* coluna : {"VL_PRODUTOS", "VL_TOTAL_NF", "VL_BASE_ICMS", "VL_ICMS",
                                   "VL_BASE_ICMS_SUBST", "VL_ICMS_SUBST"})
            nf.campo(coluna).setAsInteger(0);
        nf.grava(unidade);
        copiaItens(origem, nova);
        unidade.confirma();
        return nova;
    } catch (...) {
        // A unidade desfez o banco; a memória não pode dizer que a cópia existe.
        nf.cancela();
        item.cancelUpdates();
        item.close();
        throw;
    }
}

void CopiaDeOperacao::copiaItens(int origem, int nova)
{
    Tdm& dm = m_caixa.dm;
    fb::Query fonte(dm.banco(), dm.transacao());
    fonte.setSql(QStringLiteral(
        " select mci.ID_PRODUTO, mci.QT_PRODUTO, mci.VL_UNITARIO, mci.VL_TOTAL, "
        "mci.ID_ORIGEM_MERC, mci.NM_PRODUTO, mci.NO_ITEM, cp.DS_CODIGO_IPI from "
        "mov_nf_comercio_item mci inner join cad_produto cp on (cp.id_produto = mci.id_produto) "
        "where mci.id_nf_comercio = :id order by mci.no_item"));
    fonte.paramByName("id").setAsInteger(origem);
    fonte.open();
    fb::Query& item = dm.IBQ_NF_COMERCIO_ITEM;
    if (!item.active())
        item.open();
    for (fonte.first(); !fonte.eof(); fonte.next()) {
        const int produto = fonte.fieldByName("ID_PRODUTO").asInteger();
        const ClassificacaoICMS icms = ClassificaICMS(
            dm, produto, m_caixa.venda.iNaturezaOperacao, m_caixa.configuracoes.sEstado,
            m_caixa.relogio.hoje(), m_caixa.venda.iRegraICMS);
        const Currency total = fonte.fieldByName("VL_TOTAL").asCurrency();
        const TributosAproximados tributos = CalculaTributosAproximados(
            dm, fonte.fieldByName("DS_CODIGO_IPI").asString(),
            fonte.fieldByName("ID_ORIGEM_MERC").value(), total, m_caixa.configuracoes.sEstado);
        item.append();
        item.fieldByName("ID_NF_COMERCIO").setAsInteger(nova);
        for (const char* coluna : {"ID_PRODUTO", "QT_PRODUTO", "VL_UNITARIO", "VL_TOTAL",
                                   "ID_ORIGEM_MERC", "NM_PRODUTO", "NO_ITEM"})
            item.fieldByName(QString::fromLatin1(coluna))
                .setValue(fonte.fieldByName(QString::fromLatin1(coluna)).value());
        item.fieldByName("PO_COMISSAO").setAsInteger(0);
        item.fieldByName("PO_ALIQ_ICMS").setValue(AliquotaDoCodigoImpressora(icms.codigo));
        item.fieldByName("ID_TRIBUT_ICMS").setAsInteger(icms.tributacao);
        item.fieldByName("VL_OUTROS_TRIBUTOS").setAsCurrency(tributos.federal);
        item.fieldByName("VL_OUTROS_TRIBUTOS_EST").setAsCurrency(tributos.estadual);
        item.post();
        item.applyUpdates();
    }
}
