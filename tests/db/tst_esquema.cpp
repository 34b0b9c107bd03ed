// O esquema aceita todos os comandos de atualização do módulo de dados, e o banco de
// demonstração cobre os caminhos do caixa.
#include "BancoTeste.h"
#include "ComandosAtualizacao.h"
#include "Documentos.h"
#include "Error.h"
#include "MomentoTeste.h"
#include "Query.h"
#include "Statement.h"
#include "StoredProc.h"

using teste::ComBanco;

namespace
{

// Runs the query and returns the integer in the first column of the first row only, so a query
// with GROUP BY yields just the first group's count. The HOJE parameter is bound to the tests'
// today only when the SQL contains it.
int conta(fb::Database& banco, fb::Transaction& tr, const QString& sql)
{
    fb::Query q(banco, tr);
    q.setSql(sql);
    // o dia da demonstração é o dos testes, não o do servidor
    if (q.paramNames().contains("HOJE"))
        q.paramByName("hoje").setAsDate(teste::Hoje());
    q.open();
    return q.field(0).asInteger();
}

// Checks an EAN-13 code: it needs exactly 13 characters, the first 12 are weighted 1 and 3
// alternately from the left, and the last must equal (10 - sum % 10) % 10. A sum of 87 needs check
// digit 3, and a sum of 90 needs 0, which the outer % 10 gives instead of 10.
bool eanValido(const QString& codigo)
{
    if (codigo.size() != 13)
        return false;
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += codigo.at(i).digitValue() * (i % 2 ? 3 : 1);
    return (10 - soma % 10) % 10 == codigo.at(12).digitValue();
}

} // namespace

// Each named set supplies insert, modify and delete statements. Preparing them without running
// them fails when a table or column they name does not exist in the schema.
TEST_F(ComBanco, EsquemaAceitaTodosOsComandosDeAtualizacao)
{
    const std::pair<const char*, fb::UpdateSql> conjuntos[] = {
        {"IBU_NF_COMERCIO", atualizacao::IBU_NF_COMERCIO()},
        {"IBU_NF_COMERCIO_ITEM", atualizacao::IBU_NF_COMERCIO_ITEM()},
        {"IBU_FINANCEIRO", atualizacao::IBU_FINANCEIRO()},
        {"IBU_PDV_RESUMO", atualizacao::IBU_PDV_RESUMO()},
        {"IBU_PDV_TRIBUTOS", atualizacao::IBU_PDV_TRIBUTOS()},
        {"IBU_Cliente_inserir", atualizacao::IBU_Cliente_inserir()},
        {"IBU_end_Cliente_inserir", atualizacao::IBU_end_Cliente_inserir()},
        {"IBU_contato_Cliente_inserir", atualizacao::IBU_contato_Cliente_inserir()},
        {"IBU_Mov_Log_Controle", atualizacao::IBU_Mov_Log_Controle()},
    };
    // Only the first 80 characters of a failing statement are printed, since the wide statements
    // are long.
    for (const auto& [nome, u] : conjuntos)
        for (const QString& sql : {u.insertSql, u.modifySql, u.deleteSql})
            EXPECT_NO_THROW(banco.prepare(*tr, sql)) << nome << ": " << sql.left(80).toStdString();
    // The column counts are pinned, so adding or dropping a column in a wide statement forces this
    // test to change along with it.
    EXPECT_EQ(atualizacao::Colunas_IBU_NF_COMERCIO.size(), 214);
    EXPECT_EQ(atualizacao::Colunas_IBU_NF_COMERCIO_ITEM.size(), 94);
    EXPECT_EQ(atualizacao::Colunas_IBU_FINANCEIRO.size(), 28);
    EXPECT_EQ(atualizacao::Colunas_IBU_Cliente_inserir.size(), 136);
}

TEST_F(ComBanco, OperacaoGravadaPeloInsertLargoVoltaComOsNulos)
{
    // Writes a new operation through the wide insert with only the required columns plus a money
    // value and a two-line text, then rereads it with a plain query.
    const fb::UpdateSql u = atualizacao::IBU_NF_COMERCIO();
    fb::Query q(banco, *tr);
    q.setUpdateObject(&u);
    // The always-false filter opens an empty result that still carries every column of the table,
    // which append needs.
    q.setSql(QStringList{"select * from mov_nf_comercio", "where 0=1"});
    q.open();
    q.append();
    fb::StoredProc sp(banco, *tr);
    // The key comes from the generator procedure, which the next test expects to stay above every
    // key in the demonstration data, so it should not clash with those rows.
    sp.setStoredProcName("SP_GEN_MOV_NF_COMERCIO_ID");
    sp.execProc();
    const int id = sp.output("ID").toInt();
    q.fieldByName("ID_NF_COMERCIO").setAsInteger(id);
    q.fieldByName("ID_EMPRESA").setAsInteger(1);
    q.fieldByName("ID_DESTINATARIO_REMETENTE").setAsInteger(2);
    q.fieldByName("ID_NAT_OPERACAO").setAsInteger(1);
    q.fieldByName("DT_EMISSAO").setAsDate(QDate(2026, 12, 12));
    q.fieldByName("ID_ST_NF").setAsInteger(1);
    q.fieldByName("VL_PRODUTOS").setAsCurrency(Currency::fromDouble(37.8));
    q.fieldByName("TX_OBS_NF").setAsString("Observação longa\ncom duas linhas");
    q.post();
    q.applyUpdates();
    // Committing retaining keeps the same transaction usable for the reread below.
    tr->commitRetaining();

    fb::Query l(banco, *tr);
    l.setSql("select * from mov_nf_comercio where id_nf_comercio = :id");
    l.paramByName("id").setAsInteger(id);
    l.open();
    ASSERT_EQ(l.recordCount(), 1);
    EXPECT_EQ(l.fieldByName("VL_PRODUTOS").asCurrency(), Currency::fromDouble(37.8));
    EXPECT_EQ(l.fieldByName("TX_OBS_NF").asString(), "Observação longa\ncom duas linhas");
    // Columns left unset are expected back as null, not as zero or a default.
    EXPECT_TRUE(l.fieldByName("VL_TOTAL_NF").isNull());
    EXPECT_TRUE(l.fieldByName("ID_SITUACAO_DOC_FISCAL").isNull());
}

TEST_F(ComBanco, ProcedimentosEFuncaoDoBanco)
{
    fb::Query q(banco, *tr);
    // udf_upper is expected to uppercase accented letters and the cedilla, not only plain ASCII
    // letters.
    q.setSql("select udf_upper('ação çedilha ãõé') from rdb$database");
    q.open();
    EXPECT_EQ(q.field(0).asString(), "AÇÃO ÇEDILHA ÃÕÉ");
    // Each generator procedure must return a positive value in its ID output.
    for (const char* sp : {"SP_GEN_MOV_NF_COMERCIO_ID", "SP_GEN_MOV_FINANCEIRO_ID_PRY",
                           "SP_GEN_CAD_PESSOA_CD_PESSOA"}) {
        fb::StoredProc p(banco, *tr);
        p.setStoredProcName(sp);
        p.execProc();
        EXPECT_GT(p.output("ID").toInt(), 0) << sp;
    }
    // o gerador das operações continua depois do histórico de demonstração
    fb::StoredProc p(banco, *tr);
    p.setStoredProcName("SP_GEN_MOV_NF_COMERCIO_ID");
    p.execProc();
    // A fresh ID must exceed the largest key already stored in mov_nf_comercio.
    EXPECT_GT(p.output("ID").toInt(),
              conta(banco, *tr, "select max(id_nf_comercio) from mov_nf_comercio"));
}

// Each case names a feature of the demonstration data, gives the query that counts it and the
// least count it must reach. The name is printed when a case fails.
TEST_F(ComBanco, DemonstracaoCobreOsCaminhosDoCaixa)
{
    struct Caso {
        const char* oQue;
        const char* sql;
        // Because conta reads only the first row, the kit case with GROUP BY requires the first
        // product listed to have at least three components. The count(distinct) cases compare
        // against the number of codes listed, so every listed code must be present.
        int minimo;
    } casos[] = {
        {"usuário sem senha", "select count(*) from sis_usuario where ds_senha is null", 1},
        {"usuário administrativo", "select count(*) from sis_usuario where st_administrativo = 'S'",
         1},
        {"usuário financeiro",
         "select count(*) from sis_usuario where st_financeiro = 'S' and st_administrativo = 'N'",
         1},
        {"usuário comercial",
         "select count(*) from sis_usuario where st_comercial = 'S' and st_administrativo = 'N'",
         1},
        {"usuário operacional", "select count(*) from sis_usuario where st_operacional = 'S'", 1},
        {"empresa com endereço de fatura",
         "select count(*) from cad_pessoa p join cad_end_pessoa e on e.id_pessoa = p.id_pessoa "
         "where p.ct_empresa = 'S' and e.st_fatura = 'S'",
         1},
        {"empresa com telefone principal",
         "select count(*) from cad_pessoa p join cad_contato_pessoa c on c.id_pessoa = p.id_pessoa "
         "where p.ct_empresa = 'S' and c.st_fone_principal = 'S'",
         1},
        {"cidades com estado e alíquota",
         "select count(*) from tab_cidade c join tab_estado e on e.sg_estado = c.sg_estado where "
         "e.po_aliq_icms > 0",
         10},
        {"naturezas 38, 39, 40, 43 e 88",
         "select count(distinct id_modelo_doc) from tab_nat_operacao where id_modelo_doc in "
         "(38,39,40,43,88) and id_tp_mov_estoque in (2,4,6)",
         5},
        {"numeração do carnê e do pedido",
         "select count(*) from tab_num_documento where id_modelo_doc in (40, 43)", 2},
        {"formas -4, -5, -6 e -10",
         "select count(*) from fix_tp_pagto where id_tp_pagto in (-4,-5,-6,-10) and st_uso_pdv = "
         "'S'",
         4},
        {"plano de 1 parcela",
         "select count(*) from tab_plano_pagto where qt_parcelas = 1 and st_uso_pdv = 'S'", 1},
        {"plano de 3 parcelas",
         "select count(*) from tab_plano_pagto where qt_parcelas = 3 and qt_prazo3 > 0", 1},
        {"regras CST 00, 10, 20, 40, 60, 90",
         "select count(distinct id_tribut_icms) from tab_regra_icms where id_tribut_icms in "
         "(0,10,20,40,60,90)",
         6},
        {"regra com substituição (MVA)",
         "select count(*) from tab_regra_icms where po_val_agregado > 0", 1},
        {"produto com NCM e IBPT",
         "select count(*) from cad_produto p where exists (select 1 from tab_ncm_nbs n where "
         "n.cd_ncm_nbs = p.ds_codigo_ipi and n.cd_tabela = '0')",
         20},
        {"promoção vigente",
         "select count(*) from cad_produto where vl_promocao > 0 and :hoje between dt_ini_promocao "
         "and dt_fim_promocao",
         1},
        {"promoção vencida",
         "select count(*) from cad_produto where vl_promocao > 0 and dt_fim_promocao < :hoje", 1},
        {"preços por quantidade", "select count(*) from cad_produto_preco_qtd", 3},
        {"kit de três componentes",
         "select count(*) from tab_produto_materia_prima group by id_produto", 3},
        {"produto sem estoque",
         "select count(*) from cad_produto_estoque where qt_estoque_atual <= 0", 1},
        {"produto inativo", "select count(*) from cad_produto where st_produto_ativo = 'N'", 1},
        {"produto importado", "select count(*) from cad_produto where id_origem_merc = 1", 1},
        {"vendedores com comissão",
         "select count(*) from cad_pessoa where ct_represent = 'S' and po_comissao > 0", 2},
        {"demanda", "select count(*) from mov_demanda_produto", 10},
        {"fretes", "select count(*) from tab_frete", 1},
        {"canais de divulgação", "select count(*) from tab_canal_divulgacao where st_ativo = 'S'",
         1},
        {"motivos de cancelamento", "select count(*) from tab_opcao_tabela where id_tabela = 45",
         2},
        {"operação aberta do dia",
         "select count(*) from mov_nf_comercio where id_st_nf = 1 and dt_emissao = :hoje and "
         "id_situacao_orcamento = -1",
         1},
        {"parâmetros",
         "select count(*) from tab_parametro where id_parametro = 1 and fm_mascara_valor is not "
         "null",
         1},
    };
    // Queries that use :hoje get the tests' day from conta, so the promotion cases and the
    // open-operation case do not depend on the server date.
    for (const Caso& c : casos)
        EXPECT_GE(conta(banco, *tr, c.sql), c.minimo) << c.oQue;
    // o join do produto com o estoque é interno: todo produto precisa da linha de estoque
    EXPECT_EQ(conta(banco, *tr,
                    "select count(*) from cad_produto p where not exists (select 1 "
                    "from cad_produto_estoque e where e.id_produto = p.id_produto)"),
              0);
}

// Every product code must be a valid EAN-13, and every client with a document must pass the CPF or
// CNPJ check that matches its person type.
TEST_F(ComBanco, DocumentosDaDemonstracaoSaoValidos)
{
    fb::Query p(banco, *tr);
    p.setSql("select cd_produto from cad_produto");
    p.open();
    for (; !p.eof(); p.next())
        EXPECT_TRUE(eanValido(p.field(0).asString())) << p.field(0).asString().toStdString();

    fb::Query c(banco, *tr);
    c.setSql("select no_cnpj_cpf, tp_pessoa from cad_pessoa where ct_cliente = 'S' and "
             "no_cnpj_cpf is not null");
    c.open();
    int cpfs = 0, cnpjs = 0;
    for (; !c.eof(); c.next()) {
        const QString doc = c.field(0).asString();
        // Person type J selects the CNPJ check, and any other value selects the CPF check.
        if (c.field(1).asString() == "J") {
            EXPECT_TRUE(ValidaCNPJ(doc)) << doc.toStdString();
            ++cnpjs;
        } else {
            EXPECT_TRUE(ValidaCPF(doc)) << doc.toStdString();
            ++cpfs;
        }
    }
    // At least five CPFs and one CNPJ must exist, so that both validators run on demonstration
    // rows.
    EXPECT_GE(cpfs, 5);
    EXPECT_GE(cnpjs, 1);
}
