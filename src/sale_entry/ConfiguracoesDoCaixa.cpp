#include "ConfiguracoesDoCaixa.h"

#include "Caminhos.h"
#include "EstadoVenda.h"
#include "IniLocal.h"
#include "Query.h"
#include "ServicosCaixa.h"
#include "Tdm.h"

void LeConfiguracoes(const ServicosCaixa& caixa)
{
    caixa.configuracoes = IniLocal(NomeIniLocal(caixa.caminhoExecutavel)).leConfiguracoes();
    if (caixa.configuracoes.iTipoOPeracao <= 0)
        return;
    fb::Query q(caixa.dm.banco(), caixa.dm.transacao());
    caixa.dm.AbreSQL(q,
                     QStringLiteral(" select nm_impressao, st_estoque_disponivel, "
                                    "st_verifica_estoque from tab_nat_operacao where "
                                    "id_nat_operacao = :natureza"),
                     {{"natureza", fb::Value(caixa.configuracoes.iTipoOPeracao)}});
    EstadoVenda& venda = caixa.venda;
    venda.sNomeImpressao = q.fieldByName("nm_impressao").asString();
    venda.sST_ESTOQUE_DISPONIVEL = q.fieldByName("st_estoque_disponivel").asString();
    venda.sST_VERIFICA_ESTOQUE = q.fieldByName("st_verifica_estoque").asString();
}

void LeMascarasDaVenda(const ServicosCaixa& caixa)
{
    fb::Query q(caixa.dm.banco(), caixa.dm.transacao());
    caixa.dm.AbreSQL(
        q, QStringLiteral(" select fm_mascara_valor, fm_mascara_quantidade from tab_parametro"));
    caixa.venda.sMascaraQtde = q.fieldByName("fm_mascara_quantidade").asString();
    caixa.venda.sMascaraValor = q.fieldByName("fm_mascara_valor").asString();
}

bool FaltaConfiguracao(const ConfiguracoesCaixa& c)
{
    return c.iTipoOPeracao == 0 || c.iNossaEmpresa == 0 || c.iCidade == 0 || c.sEstado.isEmpty() ||
           c.iCliente == 0 || c.sSerieCupom.isEmpty() || c.sHistoricoFinanceiro.isEmpty() ||
           c.iPlanoPagamento == 0 || c.iFormaPagto == 0;
}
