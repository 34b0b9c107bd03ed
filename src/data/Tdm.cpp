#include "Tdm.h"

#include "Database.h"
#include "PromocaoVigente.h"
#include "Transaction.h"
#include "UnidadeDeTrabalho.h"

namespace
{

void padroesCliente(fb::Query& q)
{
    for (const char* c :
         {"CT_FORNECEDOR", "CT_FABRICA", "CT_TRANSPORT", "CT_EMPRESA", "CT_FUNCIONARIO",
          "CT_REPRESENT", "CT_OUTROS", "CT_OUTROS_2", "CT_OUTROS_3", "CT_OUTROS_4", "CT_OUTROS_5",
          "CT_OUTROS_6", "CT_OUTROS_7", "CT_OUTROS_8", "CT_OUTROS_9", "CT_TRIBUTACAO_ICMS",
          "CT_TRIBUTACAO_IPI", "CT_CONTRIBUINTE_ICMS"})
        q.fieldByName(c).setAsString("N");
    q.fieldByName("CT_CATEGORIA").setAsString("C");
    for (const char* c :
         {"ST_TRIB_COFINS", "ST_TRIB_CSLL", "ST_TRIB_IRPJ", "ST_TRIB_PIS", "ST_ATIVO_INATIVO"})
        q.fieldByName(c).setAsString("S");
    q.fieldByName("ID_ST_CREDITO").setAsInteger(1);
}

void padroesEndereco(fb::Query& q)
{
    for (const char* c :
         {"ST_CORRESP", "ST_COBRANCA", "ST_ENTREGA", "ST_FATURA", "ST_RESIDENCIAL", "ST_CONJUGE"})
        q.fieldByName(c).setAsString("N");
}

void padroesContato(fb::Query& q)
{
    for (const char* c :
         {"ST_FONE_PRINCIPAL", "ST_CONTATO_COBRANCA", "ST_CONTATO_COMERCIAL", "CT_ADMINISTRADOR",
          "CT_COLIGADA", "CT_CONTROLADA", "CT_CONTROLADOR", "CT_CONTROLADORA", "CT_PROCURADOR",
          "ST_EMAIL_PRINCIPAL", "ST_FAX_PRINCIPAL"})
        q.fieldByName(c).setAsString("N");
}

} // namespace

Tdm::Tdm(fb::Database& IBD_Teste, fb::Transaction& IBTransaction1, fb::Transaction& IBT_Gen,
         const Relogio& relogio)
    : IBQ_CAD_PRODUTOS(IBD_Teste, IBTransaction1), IBQ_TAB_NAT_OPERACAO(IBD_Teste, IBTransaction1),
      IBQ_NOSSA_EMPRESA(IBD_Teste, IBTransaction1), IBQ_TAB_CIDADE(IBD_Teste, IBTransaction1),
      IBQ_CLIENTE(IBD_Teste, IBTransaction1), IBQ_TAB_CENTRO_CUSTO(IBD_Teste, IBTransaction1),
      IBQ_TP_PAGTO(IBD_Teste, IBTransaction1), IBQ_Vendedor(IBD_Teste, IBTransaction1),
      IBQ_PLANO_PAGAMENTO(IBD_Teste, IBTransaction1), IBQ_estado_civil(IBD_Teste, IBTransaction1),
      IBQ_MODELO_IMPRESSORA(IBD_Teste, IBTransaction1), IBQ_TabelaFrete(IBD_Teste, IBTransaction1),
      IBQ_MotivoCancelamento(IBD_Teste, IBTransaction1),
      IBQ_CanalDivulgacao(IBD_Teste, IBTransaction1), IBQParametros(IBD_Teste, IBTransaction1),
      IBQ_RETORNA_ID_CUPOM(IBD_Teste, IBTransaction1), IBQ_SOMA_ITENS(IBD_Teste, IBTransaction1),
      IBQ_ITENS_REGISTRA(IBD_Teste, IBTransaction1), IBQ_ID(IBD_Teste, IBTransaction1),
      IBQ_GEN(IBD_Teste, IBTransaction1), IBQRegravar(IBD_Teste, IBTransaction1),
      IBQ_CodigoProduto(IBD_Teste, IBTransaction1), IBQRegra(IBD_Teste, IBTransaction1),
      IBQItensNF(IBD_Teste, IBTransaction1), IBQPesquisa(IBD_Teste, IBTransaction1),
      IBQ_NF_COMERCIO(IBD_Teste, IBTransaction1), IBQ_NF_COMERCIO_ITEM(IBD_Teste, IBTransaction1),
      IBQ_FINANCEIRO(IBD_Teste, IBTransaction1), IBQ_PDV_RESUMO(IBD_Teste, IBTransaction1),
      IBQ_PDV_TRIBUTOS(IBD_Teste, IBTransaction1), IBQ_Cliente_inserir(IBD_Teste, IBTransaction1),
      IBQ_end_Cliente_inserir(IBD_Teste, IBTransaction1),
      IBQ_contato_Cliente_inserir(IBD_Teste, IBTransaction1),
      IBQ_Mov_Log_Controle(IBD_Teste, IBTransaction1), m_banco(IBD_Teste),
      m_transacao(IBTransaction1), m_geral(IBT_Gen), m_relogio(relogio)
{
    IBQ_CAD_PRODUTOS.setSql(QStringList{
        "select cp.id_produto, cp.cd_produto, cp.nm_produto_reduzido, "
        "cp.id_origem_merc, cpe.qt_estoque_atual, cp.nm_produto,",
        QStringLiteral("case when %1 then cp.vl_promocao else coalesce(cp.vl_venda, "
                       "0) end as VL_VENDA,")
            .arg(PromocaoVigenteSql),
        QStringLiteral("case when %1 then 'S' else 'N' end as PROMOCAO").arg(PromocaoVigenteSql),
        "from cad_produto cp inner join cad_produto_estoque cpe on (cpe.id_produto = "
        "cp.id_produto)"});
    IBQ_CAD_PRODUTOS.setDisplayLabel("CD_PRODUTO", QStringLiteral("Código"));
    IBQ_CAD_PRODUTOS.setDisplayLabel("NM_PRODUTO_REDUZIDO", QStringLiteral("Nome do Produto"));
    IBQ_CAD_PRODUTOS.setDisplayLabel("VL_VENDA", QStringLiteral("Preço Unitário"));
    IBQ_CAD_PRODUTOS.setDisplayFormat("VL_VENDA", "#,##0.00");
    IBQ_CAD_PRODUTOS.onBeforeOpen = [this](fb::Query&) { antesDeAbrirProdutos(); };

    IBQ_TAB_NAT_OPERACAO.setSql(
        QStringList{"select * from tab_nat_operacao", "where id_tp_mov_estoque in (2,4,6)",
                    "and id_modelo_doc in ( 38,39,40, 43, 88)", "order by NM_NATUREZA_INTERNO"});
    IBQ_NOSSA_EMPRESA.setSql(QStringList{"select id_pessoa, nm_pessoa, nm_pesquisa from cad_pessoa",
                                         "where ct_empresa = 'S'", "order by nm_pesquisa"});
    IBQ_TAB_CIDADE.setSql(QStringList{"select * from tab_cidade", "order by nm_cidade"});
    IBQ_CLIENTE.setSql(QStringList{"select", "id_pessoa, nm_Pessoa,",
                                   "cd_pessoa, nm_pesquisa, no_cnpj_cpf", "from cad_pessoa",
                                   "where ct_cliente = 'S'", "order by nm_pesquisa"});
    IBQ_TAB_CENTRO_CUSTO.setSql(
        QStringList{"select * from tab_centro_custo", "order by nm_centro_custo"});
    IBQ_NF_COMERCIO.setSql(QStringList{"select * from mov_nf_comercio", "where 0=1"});
    IBQ_RETORNA_ID_CUPOM.setSql(QStringList{
        "select id_nf_comercio", "from mov_nf_comercio", "where id_empresa = :idempresa",
        "and nr_nota_fiscal = :nrnotafiscal", "and ds_serie_nf = :dsserienf",
        "and id_destinatario_remetente = :iddestinatarioremetente",
        "and ds_nosso_pedido = :idnossopedido"});
    IBQ_SOMA_ITENS.setSql(QStringList{"select sum(  qt_produto * vl_unitario ) as total",
                                      "from mov_nf_comercio_item",
                                      "where id_nf_comercio = :idnfcomercio"});
    IBQ_NF_COMERCIO_ITEM.setSql(QStringList{"select *", "from mov_nf_comercio_item", "where 0=1"});
    IBQ_FINANCEIRO.setSql("select * from mov_financeiro");
    IBQ_TP_PAGTO.setSql(QStringList{"select * from  FIX_TP_PAGTO", "where st_uso_pdv = 'S'",
                                    "order by ds_tp_pagto"});
    IBQ_Vendedor.setSql(QStringList{"select id_pessoa, nm_pesquisa , cd_pessoa", "from cad_pessoa",
                                    "where CT_REPRESENT = 'S'", "order by nm_pesquisa"});
    // Pelo nome, "À VISTA" ficaria depois do "Z" (o acento vem depois das letras): os planos vão
    // do que se paga antes ao que se paga depois (parcelas, primeiro prazo), e pelo nome no empate.
    IBQ_PLANO_PAGAMENTO.setSql(QStringList{"select * from  tab_plano_pagto",
                                           "where st_uso_pdv = 'S'",
                                           "order by qt_parcelas, qt_prazo1, nm_plano_pagto"});
    IBQParametros.setSql("select * from tab_parametro");
    IBQ_PDV_RESUMO.setSql("select * from mov_pdv_resumo");
    IBQ_PDV_TRIBUTOS.setSql("select * from mov_pdv_tributos");
    // Com o código, o nome reduzido e a unidade do produto que o cupom imprime (só do produto
    // ativo com estoque cadastrado, como sempre foi) e o NCM e a origem que o ICMS usa, para o
    // cupom e o cálculo não lerem os produtos de novo.
    IBQ_ITENS_REGISTRA.setSql(QStringList{
        "select mci.*, cp.cd_produto as cupom_cd_produto, cp.nm_produto_reduzido as "
        "cupom_nm_produto, cp.ds_unidade as cupom_ds_unidade, cpi.ds_codigo_ipi as "
        "icms_ds_codigo_ipi, fom.ds_origem_merc as icms_ds_origem_merc",
        "from mov_nf_comercio_item mci left join cad_produto cp on cp.id_produto = "
        "mci.id_produto and (cp.st_produto_ativo is null or cp.st_produto_ativo <> 'N') and "
        "exists (select 1 from cad_produto_estoque cpe where cpe.id_produto = cp.id_produto)",
        "left join cad_produto cpi on cpi.id_produto = mci.id_produto left join fix_origem_merc "
        "fom on fom.id_origem_merc = cpi.id_origem_merc",
        "where mci.id_nf_comercio = :id_nf_comercio"});
    IBQ_Cliente_inserir.setSql(
        QStringList{"select * from cad_pessoa", "where ct_cliente = 'S'", "order by nm_pessoa"});
    IBQ_estado_civil.setSql("Select * from fix_estado_civil");
    IBQ_end_Cliente_inserir.setSql("Select * from cad_end_Pessoa");
    IBQ_contato_Cliente_inserir.setSql("Select * from cad_contato_Pessoa");
    IBQ_MODELO_IMPRESSORA.setSql(QStringList{"select * from fix_modelo_doc",
                                             "where id_modelo_doc in ( 38,39, 88 )",
                                             "order by DS_MODELO_DOC"});
    IBQ_Mov_Log_Controle.setSql(QStringList{"select *", "from mov_log_controle", "where 0=1"});
    IBQ_TabelaFrete.setSql(QStringList{"select * from tab_frete", "order by ds_frete"});
    IBQ_MotivoCancelamento.setSql(QStringList{"select id_opcao_tabela, ds_opcao_tabela",
                                              "from tab_opcao_tabela", "where id_tabela = 45",
                                              "order by ds_opcao_tabela"});
    IBQ_CanalDivulgacao.setSql(
        QStringList{"select * from tab_canal_divulgacao", "order by ds_canal_divulgacao"});

    IBQ_NF_COMERCIO.setUpdateObject(&IBU_NF_COMERCIO);
    IBQ_NF_COMERCIO_ITEM.setUpdateObject(&IBU_NF_COMERCIO_ITEM);
    IBQ_FINANCEIRO.setUpdateObject(&IBU_FINANCEIRO);
    IBQ_PDV_RESUMO.setUpdateObject(&IBU_PDV_RESUMO);
    IBQ_PDV_TRIBUTOS.setUpdateObject(&IBU_PDV_TRIBUTOS);
    IBQ_Cliente_inserir.setUpdateObject(&IBU_Cliente_inserir);
    IBQ_end_Cliente_inserir.setUpdateObject(&IBU_end_Cliente_inserir);
    IBQ_contato_Cliente_inserir.setUpdateObject(&IBU_contato_Cliente_inserir);
    IBQ_Mov_Log_Controle.setUpdateObject(&IBU_Mov_Log_Controle);
    IBQRegravar.setUpdateObject(nullptr);

    IBQ_Cliente_inserir.onNewRecord = padroesCliente;
    IBQ_end_Cliente_inserir.onNewRecord = padroesEndereco;
    IBQ_contato_Cliente_inserir.onNewRecord = padroesContato;
}

void Tdm::antesDeAbrirProdutos()
{
    // a pesquisa troca o comando, mas a promoção de qualquer forma dele vale no dia do caixa
    DefineHoje(IBQ_CAD_PRODUTOS, m_relogio);
    IBQParametros.close();
    IBQParametros.open();
    IBQ_CAD_PRODUTOS.setDisplayFormat("VL_VENDA",
                                      IBQParametros.fieldByName("FM_MASCARA_VALOR").asString());
    IBQ_CAD_PRODUTOS.setDisplayFormat(
        "QT_ESTOQUE_ATUAL", IBQParametros.fieldByName("FM_MASCARA_QUANTIDADE").asString());
}

int Tdm::AdicionaID(const QString& tabela, const QString& campo)
{
    IBQ_ID.close();
    IBQ_ID.setSql(QStringLiteral(" select max(") + campo + QStringLiteral(") as ultimo from ") +
                  tabela);
    IBQ_ID.open();
    const fb::Field ultimo = IBQ_ID.fieldByName("ultimo");
    if (ultimo.isNull() || ultimo.asInt64() <= 0)
        return 1;
    return static_cast<int>(ultimo.asInt64() + 1);
}

void Tdm::AbreSQL(fb::Query& consulta, const QString& texto)
{
    consulta.close();
    consulta.clearSql();
    consulta.setTransaction(m_geral);
    consulta.setSql(texto);
    consulta.open();
}

void Tdm::AbreSQL(fb::Query& consulta, const QString& texto,
                  std::initializer_list<std::pair<const char*, fb::Value>> parametros)
{
    consulta.close();
    consulta.clearSql();
    consulta.setTransaction(m_geral);
    consulta.setSql(texto);
    for (const auto& [nome, valor] : parametros)
        consulta.paramByName(QString::fromLatin1(nome)).setValue(valor);
    consulta.open();
}

void Tdm::AbreNaTransacaoDaConsulta(
    fb::Query& consulta, const QString& texto,
    std::initializer_list<std::pair<const char*, fb::Value>> parametros)
{
    consulta.close();
    consulta.clearSql();
    consulta.setSql(texto);
    for (const auto& [nome, valor] : parametros)
        consulta.paramByName(QString::fromLatin1(nome)).setValue(valor);
    consulta.open();
}

fb::Value Tdm::UmValor(const QString& texto)
{
    fb::Query q(m_banco, m_transacao);
    q.setSql(texto);
    q.open();
    return q.isEmpty() ? fb::Value() : q.field(0).value();
}

void Tdm::EncerraCaminho(UnidadeDeTrabalho* doCaminho)
{
    if (doCaminho)
        doCaminho->confirmaDeVez();
    else
        UnidadeDeTrabalho(m_transacao).confirmaDeVez();
    UnidadeDeTrabalho(m_geral).confirmaDeVez();
}

fb::Query& Tdm::ItensDaOperacao(int id)
{
    if (m_itensLidosDe != id || !IBQ_ITENS_REGISTRA.active()) {
        IBQ_ITENS_REGISTRA.close();
        IBQ_ITENS_REGISTRA.paramByName("id_nf_comercio").setAsInteger(id);
        IBQ_ITENS_REGISTRA.open();
        m_itensLidosDe = id;
    }
    return IBQ_ITENS_REGISTRA;
}

void Tdm::EsqueceItensLidos()
{
    IBQ_ITENS_REGISTRA.close();
    m_itensLidosDe = 0;
}

void Tdm::ExecutaSQL(fb::Query& consulta, const QString& texto, bool commit)
{
    consulta.close();
    consulta.clearSql();
    consulta.setTransaction(m_geral);
    consulta.setSql(texto);
    consulta.execSQL();
    if (commit)
        consulta.transaction().commit();
}
