// O registro de itens sem telas: produto, preço, validação, operação, item, kit, tributos
// aproximados, bobina e as falhas do banco.
#include "CaixaTeste.h"
#include "DadosDemo.h"
#include "ParadaSilenciosa.h"
#include "PassosDaVenda.h"
#include "RegistroDeItem.h"

#include <memory>

using teste::CaixaTeste;

namespace
{

// Fixture that drives item entry with no windows: a RegistroDeItem built over the fixture's
// services, with the test screen `tela` recording entry resets, photos and receipt lines. Each
// test types codes through digita and then checks the rows written to the database and the sale
// state.
class Registro : public CaixaTeste
{
protected:
    // The base SetUp must run first, because servicos() and tela come from it; the messages are
    // cleared afterwards, so each test sees only the messages its own typing produced.
    void SetUp() override
    {
        CaixaTeste::SetUp();
        registro = std::make_unique<RegistroDeItem>(servicos(), tela);
        p.mensagens.limpa();
    }
    // Enter com o código digitado; falso quando o caminho parou (aviso ou recusa).
    bool digita(const QString& codigo) { return teste::Registra(*registro, codigo); }
    // Reads one column of one item row of the current operation, formatted as the database text,
    // e.g. "18,9" for 18,90. The column name is spliced in as text, so it must be a literal column
    // name. Tests expect "" for a null column or a missing row.
    QString item(int numero, const char* coluna)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio_item where id_nf_comercio = %2 "
                                    "and no_item = %3")
                         .arg(QString::fromLatin1(coluna))
                         .arg(venda().idNFComercio)
                         .arg(numero));
    }
    // The sale state lives in the fixture's caixa(); tests set quantity and stock flags on it
    // directly before typing, as the keyboard would.
    EstadoVenda& venda() { return caixa().venda; }

    std::unique_ptr<RegistroDeItem> registro;
};

} // namespace

// Three codes in one sale: the first opens the operation and each one adds a numbered item row, a
// receipt entry and a running total.
TEST_F(Registro, TresCodigosGravamOperacaoItensLogEBobina)
{
    EXPECT_TRUE(digita(CodigoDeBarrasDemo(1))); // café 18,90
    // A manufacturer code resolves to the same product as its barcode, which is why the photo list
    // below shows product 6's barcode.
    EXPECT_TRUE(digita("FAB-00102"));           // código do fabricante do produto 6 (leite 4,99)
    // The quantity applies only to the next item; after it is recorded the state returns to 1.
    venda().dQuantidade = 3;
    EXPECT_TRUE(digita(CodigoDeBarrasDemo(9))); // cerveja 4,29 × 3
    EXPECT_TRUE(p.mensagens.registros().empty()) << p.mensagens.textos().join("|").toStdString();
    const int id = venda().idNFComercio;
    ASSERT_GT(id, 0);
    // The header row is created only once, by the first item, with status 1 and budget situation
    // -1; later items reuse the same id.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_nf_comercio where id_nf_comercio = %1")
                        .arg(id)),
              "1");
    EXPECT_EQ(valor(QStringLiteral("select id_st_nf from mov_nf_comercio where id_nf_comercio = %1")
                        .arg(id)),
              "1");
    EXPECT_EQ(
        valor(QStringLiteral(
                  "select id_situacao_orcamento from mov_nf_comercio where id_nf_comercio = %1")
                  .arg(id)),
        "-1");
    // A single log event 1 is written for the operation, not one per item.
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_log_controle where id_log_registro = "
                                   "%1 and id_log_evento = 1")
                        .arg(id)),
              "1");
    EXPECT_EQ(
        valor(QStringLiteral("select count(*) from mov_nf_comercio_item where id_nf_comercio = %1")
                  .arg(id)),
        "3");
    EXPECT_EQ(item(1, "vl_total"), "18,9");
    EXPECT_EQ(item(2, "nm_produto"), "LEITE INTEGRAL 1L");
    EXPECT_EQ(item(3, "qt_produto"), "3");
    // 4,29 × 3 = 12,87.
    EXPECT_EQ(item(3, "vl_total"), "12,87");
    EXPECT_EQ(item(1, "po_aliq_icms"), "18"); // CST 00 18%
    EXPECT_EQ(item(2, "po_aliq_icms"), "0");  // isento: "II"
    EXPECT_EQ(venda().itematual, 3);
    // 18,90 + 4,99 + 12,87 = 36,76.
    EXPECT_EQ(venda().total,
              Currency::fromDouble(36.76)); // o total é o do estado, não de um rótulo
    // a entrada volta limpa depois de cada item
    EXPECT_EQ(tela.limpezas, 3);
    EXPECT_EQ(venda().dQuantidade, 1);
    EXPECT_EQ(venda().unitario, Currency());
    EXPECT_EQ(tela.fotos,
              QStringList({CodigoDeBarrasDemo(1), CodigoDeBarrasDemo(6), CodigoDeBarrasDemo(9)}));
    const QStringList& bobina = tela.bobina;
    // Six header lines (0 to 5), then two lines per item: the code and description line, then
    // quantity × unit price = total.
    ASSERT_EQ(bobina.size(), 12);
    // The separator is 47 dashes wide; the quantity line pads the quantity to three decimals and
    // right-aligns both amounts.
    EXPECT_EQ(bobina[0], QString(47, '-'));
    EXPECT_EQ(bobina[1], QString("             CUPOM FISCAL   ").leftJustified(35));
    EXPECT_EQ(bobina[3], QString::fromUtf8("Ítem  Código      Descricão"));
    EXPECT_EQ(bobina[6], "001 7891234000019 CAFE TRADICIONAL 500G");
    EXPECT_EQ(bobina[7], "         1,000 X           18,90          18,90");
    EXPECT_EQ(bobina[10], "003 7891234000095 CERVEJA PILSEN 350ML");
    EXPECT_EQ(bobina[11], "         3,000 X            4,29          12,87");
}

// Each refusal leaves its own message and opens no operation. An inactive product gets the same
// "not found" text as an unknown code.
TEST_F(Registro, RecusasDoCaminhoComAsMensagens)
{
    EXPECT_FALSE(digita(""));
    EXPECT_FALSE(digita("9999999999999"));
    EXPECT_FALSE(digita(CodigoDeBarrasDemo(28))); // inativo: nem pelo código
    EXPECT_EQ(p.mensagens.textos(),
              QStringList({QString::fromUtf8("Código do produto não informado."),
                           QString::fromUtf8("Código do produto não encontrado."),
                           QString::fromUtf8("Código do produto não encontrado.")}));
    EXPECT_EQ(venda().idNFComercio, 0);
}

// The first character of the short description must be a letter. A leading digit refuses the item
// and still clears the entry once. A leading accented letter is accepted and stored with the
// accent removed. The message count stays at 1 because only the earlier refusal is still listed.
TEST_F(Registro, PrimeiraLetraDaDescricao)
{
    executa("update cad_produto set nm_produto_reduzido = '7 DIAS' where id_produto = 13");
    executa(QString::fromUtf8(
        "update cad_produto set nm_produto_reduzido = 'ÁGUA DE COCO' where id_produto = 7"));
    EXPECT_FALSE(digita(CodigoDeBarrasDemo(13)));
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QString::fromUtf8("Descrição deve começar com letra !")});
    EXPECT_EQ(tela.limpezas, 1); // parada com limpeza
    EXPECT_TRUE(digita(CodigoDeBarrasDemo(7)));
    EXPECT_EQ(p.mensagens.registros().size(), 1u);
    EXPECT_EQ(item(1, "nm_produto"), "AGUA DE COCO");
}

// With stock checking on, stock shortage only warns and records the item when
// ST_ESTOQUE_DISPONIVEL is "N". It refuses the item, keeping the item counter, when that flag is
// "S". Stock equal to the quantity (5 and 5) passes with no message, so only stock below the
// quantity counts as short.
TEST_F(Registro, EstoqueAvisaEParaSoComEstoqueDisponivel)
{
    venda().sST_VERIFICA_ESTOQUE = "S";
    venda().sST_ESTOQUE_DISPONIVEL = "N";
    EXPECT_TRUE(digita(CodigoDeBarrasDemo(29))); // sem estoque: avisa e grava
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QString::fromUtf8("Não Existe estoque suficiente deste produto.")});
    EXPECT_EQ(venda().itematual, 1);
    venda().sST_ESTOQUE_DISPONIVEL = "S";
    EXPECT_FALSE(digita(CodigoDeBarrasDemo(29)));
    EXPECT_EQ(venda().itematual, 1);
    venda().dQuantidade = 5; // estoque 5 igual à quantidade: passa calado
    p.mensagens.limpa();
    EXPECT_TRUE(digita(CodigoDeBarrasDemo(18)));
    EXPECT_TRUE(p.mensagens.registros().empty());
    EXPECT_EQ(venda().itematual, 2);
}

// Quantity tiers for product 11 under operation type 6 are 1 → 5,00, 10 → 4,50 and 50 → 4,00. A
// quantity takes the tier with the largest minimum not above it: 9 → 5,00, 10 → 4,50, 60 → 4,00. A
// quantity of 0,5, below every tier, gives zero.
TEST_F(Registro, PrecoPorQuantidadeETipoSemPreco)
{
    executa("delete from cad_produto_preco_qtd where id_produto = 11");
    executa("insert into cad_produto_preco_qtd values (11, 1, 5.00)");
    executa("insert into cad_produto_preco_qtd values (11, 10, 4.50)");
    executa("insert into cad_produto_preco_qtd values (11, 50, 4.00)");
    for (const auto& [qt, preco] : {std::pair{9.0, 5.0}, {10.0, 4.5}, {60.0, 4.0}, {0.5, 0.0}})
        EXPECT_EQ(registro->RetornaValorVenda(6, 11, qt), Currency::fromDouble(preco)) << qt;
    EXPECT_EQ(registro->RetornaValorVenda(7, 11, 1), Currency()); // tipo 7
    EXPECT_EQ(registro->RetornaValorVenda(1, 11, 1), Currency::fromDouble(2.19));
    // With type 7 as the configured operation, the zero price blocks the item before any operation
    // is opened.
    caixa().configuracoes.iTipoOPeracao = 7;
    EXPECT_FALSE(digita(CodigoDeBarrasDemo(11)));
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QString::fromUtf8("Preço do produto não informado.")});
    EXPECT_EQ(venda().idNFComercio, 0);
}

// The digita results are not checked here; only the stored tax values are. Rounding to cents:
// 21,90 × 16,20% = 3,5478 → 3,55; 21,90 × 18% = 3,942 → 3,94; 18,90 × 13,45% = 2,54205 → 2,54. A
// product without an NCM stores zero for both taxes and a null ICMS rate.
TEST_F(Registro, TributosAproximadosPelaOrigemESemNcm)
{
    digita(CodigoDeBarrasDemo(16)); // pilha, origem 1: alíquota de importados (16,20)
    digita(CodigoDeBarrasDemo(1));  // café, origem 0: nacional (13,45)
    digita(CodigoDeBarrasDemo(31)); // sacola sem NCM
    EXPECT_EQ(item(1, "vl_outros_tributos"), "3,55");     // 21,90 × 16,20%
    EXPECT_EQ(item(1, "vl_outros_tributos_est"), "3,94"); // 21,90 × 18%
    EXPECT_EQ(item(2, "vl_outros_tributos"), "2,54");     // 18,90 × 13,45%
    EXPECT_EQ(item(3, "vl_outros_tributos"), "0");
    EXPECT_EQ(item(3, "vl_outros_tributos_est"), "0");
    EXPECT_EQ(item(3, "po_aliq_icms"), ""); // sem grupo de ICMS: sem regra
}

// With product conversion on, kit 30 is not recorded itself; its components take the next item
// numbers. Each component total is its percentage of 29,90: 14,95, 8,97 and 5,98. The last
// component has quantity 2, so its unit price is 2,99. The counter reaches 4: the coffee plus
// three components.
TEST_F(Registro, KitGravaOsComponentesNumeradosEmSequencia)
{
    executa("update tab_parametro set st_converter_produto_composto = 'S'");
    digita(CodigoDeBarrasDemo(1));
    digita(CodigoDeBarrasDemo(30)); // kit 29,90: café 50%, pão 30%, leite 20% (2 unidades)
    EXPECT_EQ(venda().itematual, 4);
    EXPECT_EQ(item(2, "id_produto"), "1");
    EXPECT_EQ(item(2, "vl_total"), "14,95");
    EXPECT_EQ(item(3, "id_produto"), "25");
    EXPECT_EQ(item(3, "vl_total"), "8,97");
    EXPECT_EQ(item(4, "qt_produto"), "2");
    EXPECT_EQ(item(4, "vl_total"), "5,98");
    EXPECT_EQ(item(4, "vl_unitario"), "2,99");
    EXPECT_EQ(item(4, "nm_produto"), "LEITE INTEGRAL 1L");
    digita(CodigoDeBarrasDemo(6)); // sem composição: item comum
    EXPECT_EQ(venda().itematual, 5);
}

// Um kit de muitos componentes não cabe num comando só (a mensagem de entrada do banco tem
// limite): vai em mais de um, na mesma confirmação, e como primeiro item leva a operação junto.
TEST_F(Registro, KitGrandeComoPrimeiroItemGravaTodosOsComponentes)
{
    // Adds 37 extra components, each worth 1%, cycling through the eight product ids with i % 8.
    // The kit then has 40 components.
    executa("update tab_parametro set st_converter_produto_composto = 'S'");
    const int produtos[] = {1, 2, 3, 4, 5, 6, 7, 9};
    constexpr int Extras = 37;
    for (int i = 0; i < Extras; ++i)
        executa(QStringLiteral("insert into tab_produto_materia_prima (id_produto_materia_prima, "
                               "id_produto, id_materia_prima, qt_utilizada, po_materia_prima) "
                               "values (%1, 30, %2, 1, 0.01)")
                    .arg(100 + i)
                    .arg(produtos[i % std::size(produtos)]));
    ASSERT_TRUE(digita(CodigoDeBarrasDemo(30))) << p.mensagens.textos().join('|').toStdString();
    const int id = venda().idNFComercio;
    ASSERT_NE(id, 0);
    EXPECT_EQ(venda().itematual, 3 + Extras);
    // Building "count/min/max" as a single string checks in one query that the numbers run from 1
    // to 40 with no gap or repeat.
    EXPECT_EQ(valor(QStringLiteral("select count(distinct no_item) || '/' || min(no_item) || '/' "
                                   "|| max(no_item) from mov_nf_comercio_item where "
                                   "id_nf_comercio = %1")
                        .arg(id)),
              QStringLiteral("%1/1/%1").arg(3 + Extras));
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_log_controle where id_log_registro = "
                                   "%1 and id_log_evento = 1")
                        .arg(id)),
              "1");
    EXPECT_TRUE(p.janelasGravadas.errosDoBanco.isEmpty());
}

// The trigger raises only when the generator returns 1, i.e. on the first item insert after it is
// created. The next insert passes.
TEST_F(Registro, FalhaDoBancoNoItemRepeteComOMesmoNumeroOuCancela)
{
    digita(CodigoDeBarrasDemo(1));
    // o próximo item é recusado uma vez pelo banco
    executa("create exception RECUSA 'item recusado'");
    executa("create generator GEN_RECUSA");
    executa("create trigger item_recusa for mov_nf_comercio_item before insert as begin "
            "if (gen_id(GEN_RECUSA, 1) = 1) then exception RECUSA; end");
    // "Repetir" retries the same item with the same number 2, so the sale ends with two rows and
    // no skipped number.
    p.janelasGravadas.responde(JanelasDaImpressora::Resposta::Repetir);
    EXPECT_TRUE(digita(CodigoDeBarrasDemo(6)));
    EXPECT_EQ(p.janelasGravadas.errosDoBanco, QStringList{"&Cancelar Item"});
    EXPECT_EQ(venda().itematual, 2);
    EXPECT_EQ(item(2, "id_produto"), "6");
    EXPECT_EQ(
        valor(QStringLiteral("select count(*) from mov_nf_comercio_item where id_nf_comercio = %1")
                  .arg(venda().idNFComercio)),
        "2");

    // Resetting the generator to 0 makes the next insert fail again. With "Cancelar", the item is
    // dropped but its number 3 stays consumed, the total keeps only the stored items, and the
    // entry is not cleared.
    executa("set generator GEN_RECUSA to 0");
    p.janelasGravadas.responde(JanelasDaImpressora::Resposta::Cancelar);
    const int limpezas = tela.limpezas;
    EXPECT_FALSE(digita(CodigoDeBarrasDemo(9)));
    EXPECT_EQ(venda().itematual, 3); // o número ficou usado
    EXPECT_EQ(item(3, "id_produto"), "");
    EXPECT_EQ(venda().total, Currency::fromDouble(18.90 + 4.99)); // só os itens gravados
    EXPECT_EQ(tela.limpezas, limpezas); // a entrada fica como foi digitada
}

// Every header insert is refused, so the first item cannot open the operation. "Cancelar Cupom"
// leaves no header row, no loaded operation in memory and a zero total.
TEST_F(Registro, FalhaAoAbrirAOperacaoCancelaSemGravarNada)
{
    executa("create exception RECUSA_NF 'operação recusada'");
    executa("create trigger nf_recusa for mov_nf_comercio before insert as begin exception "
            "RECUSA_NF; end");
    p.janelasGravadas.responde(JanelasDaImpressora::Resposta::Cancelar);
    const QString antes = valor("select count(*) from mov_nf_comercio");
    EXPECT_FALSE(digita(CodigoDeBarrasDemo(1)));
    EXPECT_EQ(p.janelasGravadas.errosDoBanco, QStringList{"&Cancelar Cupom"});
    EXPECT_EQ(venda().idNFComercio, 0);
    EXPECT_FALSE(caixa().dm.operacao.carregada()); // a operação recusada não fica na memória
    EXPECT_EQ(venda().total, Currency());
    EXPECT_EQ(valor("select count(*) from mov_nf_comercio"), antes);
    EXPECT_EQ(
        valor("select count(*) from mov_nf_comercio_item where no_item = 1 and id_produto = 1 "
              "and id_nf_comercio > 31"),
        "0");
}

// A 17-character code is looked up only by manufacturer code. A 25-character code matches neither
// field and ends as a plain "not found", with no database error window.
TEST_F(Registro, CodigoMaiorQueOProdutoVaiAoCodigoDoFabricante)
{
    executa("update cad_produto set cd_produto_fab = 'FABRICANTE-00102X' where id_produto = 6");
    EXPECT_TRUE(digita("FABRICANTE-00102X")); // 17 caracteres: só cabe no código do fabricante
    EXPECT_EQ(item(1, "id_produto"), "6");
    EXPECT_FALSE(digita(QString(25, '7'))); // maior que os dois: não achado, sem erro do banco
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QString::fromUtf8("Código do produto não encontrado.")});
}

// The trigger fires on the second insert after it is created, which is the kit's second component.
// The coffee is already stored.
TEST_F(Registro, KitInteiroOuNadaQuandoOBancoRecusaUmComponente)
{
    executa("update tab_parametro set st_converter_produto_composto = 'S'");
    digita(CodigoDeBarrasDemo(1));
    // o segundo componente do kit é recusado pelo banco
    executa("create exception RECUSA 'componente recusado'");
    executa("create generator GEN_RECUSA");
    executa("create trigger componente_recusa for mov_nf_comercio_item before insert as begin "
            "if (gen_id(GEN_RECUSA, 1) = 2) then exception RECUSA; end");
    const auto itens = [&] {
        return valor(QStringLiteral("select count(*) from mov_nf_comercio_item where "
                                    "id_nf_comercio = %1")
                         .arg(venda().idNFComercio));
    };
    const int linhasDaBobina = tela.bobina.size();

    // "Cancelar Item": nenhum componente fica, e o kit inteiro sai do total
    p.janelasGravadas.responde(JanelasDaImpressora::Resposta::Cancelar);
    // After "Cancelar Item", the first component's row is gone too: only the coffee remains, the
    // total stays 18,90 and the receipt gains no lines. The kit goes in whole or not at all.
    EXPECT_FALSE(digita(CodigoDeBarrasDemo(30)));
    EXPECT_EQ(p.janelasGravadas.errosDoBanco, QStringList{"&Cancelar Item"});
    EXPECT_EQ(itens(), "1");
    EXPECT_EQ(venda().total, Currency::fromDouble(18.90));
    EXPECT_EQ(tela.bobina.size(), linhasDaBobina); // nenhum componente na bobina

    // "Repetir": o kit todo entra uma vez, numerado em sequência
    executa("set generator GEN_RECUSA to 0");
    p.janelasGravadas.errosDoBanco.clear();
    p.janelasGravadas.responde(JanelasDaImpressora::Resposta::Repetir);
    venda().limpaEntrada();
    EXPECT_TRUE(digita(CodigoDeBarrasDemo(30)));
    EXPECT_EQ(p.janelasGravadas.errosDoBanco, QStringList{"&Cancelar Item"});
    EXPECT_EQ(itens(), "4");
    // The first component's number is taken relative to the counter, because numbers used by the
    // cancelled attempt are not reused. The three components take the last three numbers.
    const int primeiro = venda().itematual - 2;
    EXPECT_EQ(item(primeiro, "id_produto"), "1");
    EXPECT_EQ(item(primeiro + 1, "id_produto"), "25");
    EXPECT_EQ(item(primeiro + 2, "nm_produto"), "LEITE INTEGRAL 1L");
    EXPECT_EQ(valor(QStringLiteral("select count(distinct no_item) from mov_nf_comercio_item "
                                   "where id_nf_comercio = %1")
                        .arg(venda().idNFComercio)),
              "4");
}
