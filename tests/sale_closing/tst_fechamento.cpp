// As contas do fechamento (totais, troco e saldo, desconto) e a procura do cliente.
#include "AberturaImpressora.h"
#include "BancoTeste.h"
#include "ComissoesVenda.h"
#include "LocalizaCliente.h"
#include "Mensagens.h"
#include "MomentoTeste.h"
#include "ParadaSilenciosa.h"
#include "Query.h"
#include "Relogio.h"
#include "Tdm.h"
#include "TotaisFechamento.h"

using teste::ComBanco;

namespace
{
Currency c(double v)
{
    return Currency::fromDouble(v);
}
} // namespace

TEST(TotaisFechamento, TrocoESaldoPelasTresCaixas)
{
    // T = 100, S = 30: as cinco linhas da tabela, com pago acima e abaixo do total
    struct Caso {
        bool anterior, restante, troco;
        double pago, trocoEsperado, saldoEsperado;
    } casos[] = {
        {false, true, true, 120, 20, 30},
        {false, false, true, 120, 20, 0},
        {true, true, true, 120, 20, 30},
        {true, true, true, 80, 0, 10},
        {true, false, true, 80, 10, 0},
        {true, true, false, 120, 0, 50},
        {true, false, false, 80, 0, 10},
        // pago abaixo do total sem usar o saldo: o troco não fica negativo
        {false, true, false, 90, 0, 30},
        {false, false, true, 0.01, 0, 0},
    };
    for (const Caso& k : casos) {
        EntradaTotais e;
        e.preco = c(100);
        e.saldoAnterior = c(30);
        e.valorPago = c(k.pago);
        e.usaSaldoAnterior = k.anterior;
        e.guardaSaldoRestante = k.restante;
        e.daTroco = k.troco;
        const Totais t = RecalculaTotais(e);
        EXPECT_EQ(t.troco, c(k.trocoEsperado))
            << k.anterior << k.restante << k.troco << " " << k.pago;
        EXPECT_EQ(t.saldoRestante, c(k.saldoEsperado))
            << k.anterior << k.restante << k.troco << " " << k.pago;
        EXPECT_EQ(t.valorAPagar, k.anterior ? c(70) : c(100));
    }
}

TEST(TotaisFechamento, ValorPagoVazioEOValorAPagarComTrocoZero)
{
    // T = 100, S = 30, nada informado em "Valor Pago": o cliente pagou o que devia
    for (const bool anterior : {false, true})
        for (const bool restante : {false, true}) {
            EntradaTotais e;
            e.preco = c(100);
            e.saldoAnterior = c(30);
            e.usaSaldoAnterior = anterior;
            e.guardaSaldoRestante = restante;
            const Totais t = RecalculaTotais(e);
            EXPECT_EQ(t.valorPago, t.valorAPagar) << anterior << restante;
            EXPECT_EQ(t.troco, Currency()) << anterior << restante;
        }
}

TEST(TotaisFechamento, PlanoDespesaFinanceiraEParcela)
{
    EntradaTotais e;
    e.preco = c(100);
    e.desconto = c(10);
    e.frete = c(5);
    const Totais sem = RecalculaTotais(e);
    EXPECT_EQ(sem.valorTotal, c(95));
    EXPECT_EQ(sem.iqtdeParcela, 1);
    EXPECT_FALSE(sem.primeiraParcelaHabilitada);
    e.temPlano = true;
    e.despesaFinanceira = 2.5;
    e.parcelas = 3;
    const Totais com = RecalculaTotais(e);
    EXPECT_EQ(com.despesaFinanceira,
              c(2.38)); // 95 × 2,5% = 2,375: corta em 2,375 e empata para o par
    EXPECT_EQ(com.totalOperacao, c(97.38));
    EXPECT_EQ(com.valorParcela, c(32.46));
    EXPECT_TRUE(com.primeiraParcelaHabilitada);
    e.parcelas = 1;
    EXPECT_FALSE(RecalculaTotais(e).primeiraParcelaHabilitada);
    // saldo anterior maior que o total: nada a pagar
    e.usaSaldoAnterior = true;
    e.saldoAnterior = c(500);
    EXPECT_EQ(RecalculaTotais(e).valorAPagar, Currency());
}

TEST(TotaisFechamento, DescontoEmValorEPercentualIdaEVolta)
{
    EXPECT_EQ(PercentualDoDesconto(c(10), c(80)), c(12.5));
    EXPECT_EQ(DescontoDoPercentual(c(12.5), c(80)), c(10));
    EXPECT_EQ(PercentualDoDesconto(c(1), c(3)), c(33.33));
    EXPECT_EQ(DescontoDoPercentual(c(33.33), c(3)), c(1));
    EXPECT_EQ(PercentualDoDesconto(c(5), Currency()), Currency());
}

namespace
{

class Cliente : public ComBanco
{
protected:
    void SetUp() override
    {
        ComBanco::SetUp();
        geral = std::make_unique<fb::Transaction>(banco, fb::Transaction::Lock::NoWait);
        dm = std::make_unique<Tdm>(banco, *tr, *geral, relogio);
    }
    void TearDown() override
    {
        dm.reset();
        geral.reset();
        ComBanco::TearDown();
    }
    ProcuraCliente procura()
    {
        return ProcuraCliente{*dm,
                              mensagens,
                              [this](const QString&, const QString& texto) {
                                  escolhas << texto;
                                  return escolhido;
                              },
                              {},
                              relogio.hoje()};
    }
    RelogioFixo relogio{teste::Agora()};
    std::unique_ptr<fb::Transaction> geral;
    std::unique_ptr<Tdm> dm;
    MensagensGravadas mensagens;
    QStringList escolhas;
    int escolhido = 0;
};

} // namespace

TEST_F(Cliente, UmaLinhaPorCodigoDocumentoOuNome)
{
    ProcuraCliente p = procura();
    // Demo codes are short enough to also end some document; give one a code nothing else holds.
    fb::Query muda(banco, *tr);
    muda.setSql("update cad_pessoa set cd_pessoa = 'CLI-4' where id_pessoa = 4");
    muda.execSQL();
    EXPECT_EQ(p.LocalizaCliente("cli-4", false), 4);
    EXPECT_EQ(p.LocalizaCliente("ana paula", false), 5);
    EXPECT_EQ(p.LocalizaCliente(p.DocumentoCliente(3), false), 3);
    EXPECT_EQ(p.NomeCliente(5), QString::fromUtf8("ANA PAULA CONCEIÇÃO"));
    EXPECT_TRUE(escolhas.isEmpty());
}

TEST_F(Cliente, VariasLinhasVaoParaAEscolha)
{
    ProcuraCliente p = procura();
    escolhido = 7;
    EXPECT_EQ(p.LocalizaCliente("vendas", false), 7); // dois vendedores com "VENDAS"
    EXPECT_EQ(escolhas, QStringList{"vendas"});
    escolhido = 0; // desistiu
    EXPECT_EQ(p.LocalizaCliente("vendas", false), 0);
}

TEST_F(Cliente, NenhumaLinhaCriaDoCpfValidoOuRecusa)
{
    ProcuraCliente p = procura();
    EXPECT_EQ(p.LocalizaCliente("zzz", false), 0);
    EXPECT_THROW(p.LocalizaCliente("12345678900", true), ParadaSilenciosa);
    EXPECT_EQ(mensagens.textos(),
              QStringList{QString::fromUtf8("Cliente não encontrado ou CPF / CNPJ inválido")});
    EXPECT_EQ(mensagens.registros().at(0).icone, Mensagens::Icone::Nenhum);
    const int id = p.LocalizaCliente("52998224725", true);
    EXPECT_EQ(id, 33);
    fb::Query q(banco, *tr);
    q.setSql("select nm_pessoa, tp_pessoa, ct_cliente, ct_empresa, cd_pessoa, dt_cadastro from "
             "cad_pessoa where id_pessoa = 33");
    q.open();
    EXPECT_EQ(q.fieldByName("nm_pessoa").asString(), "CLIENTE CPF/CNPJ 52998224725");
    EXPECT_EQ(q.fieldByName("tp_pessoa").asString(), "F");
    EXPECT_EQ(q.fieldByName("ct_cliente").asString(), "S");
    EXPECT_EQ(q.fieldByName("ct_empresa").asString(), "N");
    EXPECT_EQ(q.fieldByName("cd_pessoa").asString(), "10001");
    EXPECT_EQ(q.fieldByName("dt_cadastro").asDate(), teste::Hoje());
    EXPECT_EQ(p.LocalizaCliente("11222333000181", true), 34);
    EXPECT_EQ(p.ContaDocumentoCliente("11222333000181"), 1);
}

TEST_F(Cliente, AspasNoTextoNaoQuebramAProcura)
{
    ProcuraCliente p = procura();
    EXPECT_EQ(p.LocalizaCliente("d'avila' or '1'='1", false), 0);
}

namespace
{

class Naturezas : public Cliente
{
protected:
    void executa(const QString& sql)
    {
        fb::Query q(banco, *tr);
        q.setSql(sql);
        q.execSQL();
    }
    QList<int> carregadas(int usuario, int modelo)
    {
        AberturaImpressora(*dm, usuario, modelo);
        fb::Query& lista = dm->IBQ_TAB_NAT_OPERACAO;
        if (!lista.active())
            lista.open();
        QList<int> ids;
        for (lista.first(); !lista.eof(); lista.next())
            ids << lista.fieldByName("ID_NAT_OPERACAO").asInteger();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

} // namespace

TEST_F(Naturezas, PeloModeloDaImpressoraEPelasClassesDoUsuario)
{
    executa(
        "update tab_nat_operacao set st_comercial = 'S', st_operacional = 'N', st_compra = 'N'");
    executa("update tab_nat_operacao set st_comercial = 'N', st_operacional = 'S' where "
            "id_nat_operacao = 6");
    executa("update tab_nat_operacao set st_comercial = 'N', st_compra = 'S' where id_nat_operacao "
            "= 7");
    // usuários: 1 administrativo, 2 comercial, 4 operacional e compra, 5 nenhuma classe
    struct Caso {
        int usuario, modelo;
        QList<int> esperadas;
    } casos[] = {
        {1, 38, {1, 4, 5, 6, 7, 8, 10}},
        {2, 38, {1, 4, 5, 8, 10}},
        {4, 38, {6, 7}},
        {5, 38, {}},
        {1, 39, {2, 4, 5, 6, 7, 8}},
        {2, 39, {2, 4, 5, 8}},
        {1, 0, {1, 2, 3, 4, 5, 6, 7, 8, 10}},
        {4, 0, {6, 7}},
    };
    for (const Caso& k : casos)
        EXPECT_EQ(carregadas(k.usuario, k.modelo), k.esperadas) << k.usuario << " / " << k.modelo;

    // outros modelos ficam com o comando do módulo de dados
    Tdm proprio(banco, *tr, *geral, relogio);
    const QString doModulo = proprio.IBQ_TAB_NAT_OPERACAO.sql();
    AberturaImpressora(proprio, 2, 88);
    EXPECT_EQ(proprio.IBQ_TAB_NAT_OPERACAO.sql(), doModulo);
}

namespace
{

// Uma operação gravada (empresa 1, vendedor 20, total 100,00) com os itens dados, a corrente do
// módulo de dados.
class VendaGravada : public Naturezas
{
protected:
    struct Item {
        int produto;
        double quantidade, unitario;
    };
    void grava(const std::vector<Item>& itens, const QDate& emissao = teste::Hoje())
    {
        executa(QStringLiteral("insert into mov_nf_comercio (id_nf_comercio, id_empresa, "
                               "id_destinatario_remetente, id_st_nf, dt_emissao, id_nat_operacao, "
                               "id_vendedor, id_vendedor2, vl_base_comissao, vl_produtos, "
                               "vl_desconto, vl_total_nf, vl_ipi, vl_icms, vl_icms_subst) values "
                               "(6001, 1, 3, 3, '%1', 1, 20, 22, 55, 100, 0, 100, 0, 0, 0)")
                    .arg(emissao.toString("yyyy-MM-dd")));
        int n = 0;
        for (const Item& i : itens) {
            ++n;
            executa(QStringLiteral("insert into mov_nf_comercio_item (id_nf_comercio_item, "
                                   "id_nf_comercio, no_item, id_produto, qt_produto, vl_unitario) "
                                   "values (%1, 6001, %2, %3, %4, %5)")
                        .arg(60010 + n)
                        .arg(n)
                        .arg(i.produto)
                        .arg(i.quantidade, 0, 'f', 3)
                        .arg(i.unitario, 0, 'f', 2));
        }
        tr->commitRetaining();
        ASSERT_TRUE(dm->operacao.carrega(6001));
    }
    QString lido(const QString& sql)
    {
        fb::Query q(banco, *tr);
        q.setSql(sql);
        q.open();
        return q.field(0).asString();
    }
    QStringList atipicas()
    {
        QStringList marcas;
        fb::Query q(banco, *tr);
        q.setSql("select st_venda_atipica from mov_nf_comercio_item where id_nf_comercio = 6001 "
                 "order by no_item");
        for (q.open(); !q.eof(); q.next())
            marcas << q.field(0).asString();
        return marcas;
    }
    void natureza(const char* marca, const char* atacado, double fator, const char* confirma)
    {
        executa(QStringLiteral("update tab_nat_operacao set st_marcar_atipica = '%1', "
                               "st_venda_atacado = '%2', vl_fator_atipica = %3, "
                               "st_confirmar_atipica = '%4' where id_nat_operacao = 1")
                    .arg(marca, atacado)
                    .arg(fator)
                    .arg(confirma));
        tr->commitRetaining(); // o passo lê pela transação geral
    }
};

} // namespace

TEST_F(VendaGravada, ComissoesDespesaNoSimplesEResultado)
{
    executa("update cad_pessoa set id_regime_tributario = -158, po_aliquota_simples = 6 where "
            "id_pessoa = 1");
    executa("update cad_pessoa set id_representante = 0, po_comiss_super = 1.5, po_comissao = 3, "
            "id_comissionado3 = 21, st_credito_fat = 'S' where id_pessoa = 20");
    executa("update tab_parametro set po_despesa_extra_venda = 2");
    executa("update cad_produto set vl_minimo = 16 where id_produto = 1");
    grava({{1, 1, 100.00}});
    GravaComissoes(*dm);
    EXPECT_EQ(lido("select vl_despesa_imposto from mov_nf_comercio where id_nf_comercio = 6001"),
              "6");
    EXPECT_EQ(lido("select id_vendedor2 from mov_nf_comercio where id_nf_comercio = 6001"), "22");
    EXPECT_EQ(lido("select po_comissao2 from mov_nf_comercio where id_nf_comercio = 6001"), "1,5");
    EXPECT_EQ(lido("select id_vendedor3 from mov_nf_comercio where id_nf_comercio = 6001"), "21");
    EXPECT_EQ(lido("select st_credito_fat from mov_nf_comercio where id_nf_comercio = 6001"), "S");
    EXPECT_EQ(lido("select vl_base_comissao from mov_nf_comercio where id_nf_comercio = 6001"),
              "100");
    // 100 − 6 de impostos − 2 de despesa extra − 16 a preço mínimo
    EXPECT_EQ(lido("select vl_resultado_venda from mov_nf_comercio where id_nf_comercio = 6001"),
              "76");
}

TEST_F(VendaGravada, ProdutoSemMinimoZeraOResultadoEMantemABase)
{
    executa("update cad_pessoa set id_regime_tributario = 1, po_aliquota_pis = 1, "
            "po_aliquota_cofins = 2, po_aliquota_csll = 3, po_aliquota_ir = 4 where id_pessoa = 1");
    executa("update cad_produto set vl_minimo = 0 where id_produto = 2");
    grava({{1, 1, 50.00}, {2, 1, 50.00}});
    dm->operacao.edita();
    dm->operacao.campo("VL_ICMS").setAsCurrency(Currency::fromDouble(5));
    GravaComissoes(*dm);
    EXPECT_EQ(lido("select vl_despesa_imposto from mov_nf_comercio where id_nf_comercio = 6001"),
              "15");
    EXPECT_EQ(lido("select vl_resultado_venda from mov_nf_comercio where id_nf_comercio = 6001"),
              "0");
    EXPECT_EQ(lido("select vl_base_comissao from mov_nf_comercio where id_nf_comercio = 6001"),
              "55");
}

TEST_F(VendaGravada, BaseDeComissaoTiraDescontoEFreteIncluso)
{
    grava({{1, 2, 50.00}});
    executa("update mov_nf_comercio set vl_desconto = 10 where id_nf_comercio = 6001");
    executa("update mov_nf_comercio_item set vl_frete_unit = 2.5, st_frete_incluso = 'S' "
            "where id_nf_comercio = 6001");
    tr->commitRetaining();
    EXPECT_EQ(BaseComissao(*dm, 6001), Currency::fromDouble(85)); // 100 − 10 − 2 × 2,50
}

TEST_F(VendaGravada, VendaAtipicaPelaDemandaDoAnoAnterior)
{
    executa("delete from mov_demanda_produto");
    // dezembro de 2025: 100 unidades em 50 vendas de varejo (média 2), fator 1,5 → normal 3
    executa(
        "insert into mov_demanda_produto (id_produto, no_ano, no_mes, qt_venda, qt_venda_atacado, "
        "qt_operacao_venda, qt_operacao_venda_atacado) values (1, 2025, 12, 100, 0, 50, 0)");
    // um mês sem operações de venda: divisor zero conta como normal 0
    executa(
        "insert into mov_demanda_produto (id_produto, no_ano, no_mes, qt_venda, qt_venda_atacado, "
        "qt_operacao_venda, qt_operacao_venda_atacado) values (3, 2025, 12, 10, 0, 0, 0)");
    natureza("S", "N", 1.5, "N");
    grava({{1, 3, 10.00}, {1, 4, 10.00}, {2, 50, 1.00}, {3, 9, 1.00}});
    QStringList perguntas;
    auto pergunta = [&](const QString& texto) {
        perguntas << texto;
        return QStringLiteral("N");
    };
    VerificaVendaAtipica(*dm, 6001, pergunta);
    EXPECT_EQ(atipicas(), (QStringList{"N", "S", "N", "N"}));
    EXPECT_TRUE(perguntas.isEmpty());

    natureza("S", "N", 1.5, "S"); // com confirmação, o N do operador vale
    VerificaVendaAtipica(*dm, 6001, pergunta);
    EXPECT_EQ(atipicas(), (QStringList{"N", "N", "N", "N"}));
    ASSERT_EQ(perguntas.size(), 1);
    const QString codigo = lido("select cd_produto from cad_produto where id_produto = 1");
    EXPECT_TRUE(
        perguntas[0].startsWith(QStringLiteral("A qtde vendida do produto ") + codigo + " - "));
    EXPECT_TRUE(perguntas[0].contains(
        QString::fromUtf8("foi de 4,00 UN sendo que a venda normal é de até 3,00 UN.\r\rDeseja "
                          "Marcar esta venda como atípica? \r\nDigite S para Sim ou N para Não.")))
        << perguntas[0].toStdString();

    natureza("N", "N", 1.5, "S"); // sem marcação: tudo N, sem perguntas
    perguntas.clear();
    VerificaVendaAtipica(*dm, 6001, [&](const QString& t) {
        perguntas << t;
        return QStringLiteral("S");
    });
    EXPECT_EQ(atipicas(), (QStringList{"N", "N", "N", "N"}));
    EXPECT_TRUE(perguntas.isEmpty());
}
