// O total da tela de venda (lbTotal2) é a soma dos itens gravados da operação depois de cada
// passo pelo teclado: registro de itens e de kits, cancelamento de um item e de todos, Esc no F4,
// um registro recusado pelo banco e cancelado, a abertura (F5) de uma venda com um item cancelado
// e a cópia (F8) de uma venda fechada.
#include "ConversaoBr.h"
#include "DadosDemo.h"
#include "DriverModal.h"
#include "FormatFloat.h"
#include "OperacaoDaVenda.h"
#include "OutroCaixa.h"
#include "TelaPrincipalTeste.h"
#include "UnCancelaItem.h"
#include "UnDuplicarOperacao.h"
#include "UnErroSistema.h"
#include "UnQuantidade.h"
#include "UnTelaAbrirOperacao.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using teste::TelaPrincipalTeste;

namespace
{

struct TotalPelosItens;

// Um passo do operador, com o nome que aparece na falha.
struct Passo {
    const char* nome;
    std::function<void(TotalPelosItens&)> faz;
};
struct Sequencia {
    const char* nome;
    std::vector<Passo> passos;
};
void PrintTo(const Sequencia& s, std::ostream* os)
{
    *os << s.nome;
}

struct TotalPelosItens : TelaPrincipalTeste, ::testing::WithParamInterface<Sequencia> {
    void SetUp() override
    {
        TelaPrincipalTeste::SetUp();
        prontaParaVenderNoCupom();
        // A inserção de item que o banco recusa: a de número RECUSA_ITEM a partir de agora
        // (recusaA). Enquanto o gerador está alto, nenhuma.
        executa("create exception RECUSA 'item recusado'");
        executa("create generator RECUSA_ITEM");
        executa("set generator RECUSA_ITEM to 1000000");
        executa("create trigger item_recusa for mov_nf_comercio_item before insert as begin "
                "if (gen_id(RECUSA_ITEM, 1) = 0) then exception RECUSA; end");
        // O kit cujas partes (33 %, 33 % e 34 % do preço) dão aos componentes um centavo a
        // mais que o preço dele: 9,87 + 9,87 + 10,17 = 29,91 por 29,90. A tela mostra o gravado.
        executa("update tab_produto_materia_prima set po_materia_prima = 0.33 where "
                "id_produto_materia_prima in (1, 2)");
        executa("update tab_produto_materia_prima set po_materia_prima = 0.34 where "
                "id_produto_materia_prima = 3");
    }

    // A soma dos totais gravados dos itens da operação da tela, líquidos do desconto.
    Currency somaNoBanco()
    {
        const QString soma = valor(
            QStringLiteral("select coalesce(sum(vl_total - coalesce(vl_desconto, 0)), 0) from "
                           "mov_nf_comercio_item where id_nf_comercio = %1")
                .arg(principal->estado.idNFComercio));
        return TextoParaCurrency(soma);
    }
    int itensNoBanco()
    {
        return valor(QStringLiteral(
                         "select count(*) from mov_nf_comercio_item where id_nf_comercio = %1")
                         .arg(principal->estado.idNFComercio))
            .toInt();
    }

    using TelaPrincipalTeste::executa;
    void registra(int produto) { digita(CodigoDeBarrasDemo(produto)); }
    void registraKit()
    {
        executa("update tab_parametro set st_converter_produto_composto = 'S'");
        registra(30);
        executa("update tab_parametro set st_converter_produto_composto = 'N'");
    }
    // A n-ésima inserção de item a partir de agora é recusada pelo banco, e o operador escolhe
    // "Cancelar Item" na tela de falha.
    void recusaA(int n)
    {
        executa(QStringLiteral("set generator RECUSA_ITEM to %1").arg(-n));
        driver.depois([](QWidget* janela) {
            auto* tela = qobject_cast<TfrmErroSistema*>(janela);
            ASSERT_NE(tela, nullptr) << janela->objectName().toStdString();
            EXPECT_EQ(tela->BitBtn2->text(), "&Cancelar Item");
            tela->BitBtn2->click();
        });
    }
    void quantidade(const char* digitada)
    {
        driver.depois([digitada](QWidget* janela) {
            auto* t = qobject_cast<TfrmQuantidade*>(janela);
            ASSERT_NE(t, nullptr) << janela->objectName().toStdString();
            t->ceQuantidade->setText(QString::fromLatin1(digitada));
            QTest::keyClick(t, Qt::Key_Return);
        });
        solta(Qt::Key_F4);
    }
    void escNoF4()
    {
        driver.depois([](QWidget* janela) { QTest::keyClick(janela, Qt::Key_Escape); });
        solta(Qt::Key_F4);
    }
    void cancela(const char* numero)
    {
        driver.depois([numero](QWidget* janela) {
            auto* t = qobject_cast<TfrmCancelaItem*>(janela);
            ASSERT_NE(t, nullptr) << janela->objectName().toStdString();
            t->ceItem->setText(QString::fromLatin1(numero));
            QTest::keyClick(t, Qt::Key_Return);
        });
        solta(Qt::Key_F6);
    }
    // Outro caixa deixa aberta uma venda de três itens com o segundo cancelado; F5 a abre aqui.
    void abreVendaComItemCancelado()
    {
        int id = 0;
        {
            teste::OutroCaixa outro(p.banco.caminho(), demo::NaturezaPedidoBalcao);
            for (int produto : {1, 6, 9})
                ASSERT_TRUE(outro.registra(CodigoDeBarrasDemo(produto)));
            TfrmCancelaItem cancelaNoOutro(outro.caixa.servicos(), outro.tela);
            cancelaNoOutro.FormActivate();
            cancelaNoOutro.ceItem->setText("2");
            QTest::keyClick(&cancelaNoOutro, Qt::Key_Return);
            id = outro.operacao();
        }
        const QString codigo = QString::number(id % 1000);
        driver.depois([codigo](QWidget* janela) {
            auto* abre = qobject_cast<TfrmTelaAbrirOperacao*>(janela);
            ASSERT_NE(abre, nullptr) << janela->objectName().toStdString();
            QTest::keyClicks(abre->mskControle, codigo);
            QTest::keyClick(abre->mskControle, Qt::Key_Return);
            QTest::keyRelease(abre->DBGrid1, Qt::Key_F5);
        });
        solta(Qt::Key_F5);
        ASSERT_EQ(principal->estado.idNFComercio, id);
    }
    // A venda da tela é fechada no cupom e copiada de volta pelo F8.
    void fechaECopia()
    {
        const int fechada = principal->estado.idNFComercio;
        ASSERT_NO_FATAL_FAILURE(fechaPeloTeclado(driver));
        driver.depois([fechada](QWidget* janela) {
            auto* copia = qobject_cast<TfrmDuplicarOperacao*>(janela);
            ASSERT_NE(copia, nullptr) << janela->objectName().toStdString();
            QTest::keyClicks(copia->mskControle, QString::number(fechada));
            QTest::keyClick(copia->mskControle, Qt::Key_Return);
        });
        solta(Qt::Key_F8);
        ASSERT_NE(principal->estado.idNFComercio, 0);
        ASSERT_NE(principal->estado.idNFComercio, fechada);
    }

    DriverModal driver;
};

} // namespace

TEST_P(TotalPelosItens, OTotalDaTelaEASomaDosItensGravadosDepoisDeCadaPasso)
{
    for (const Passo& passo : GetParam().passos) {
        SCOPED_TRACE(passo.nome);
        ASSERT_NO_FATAL_FAILURE(passo.faz(*this));
        EXPECT_EQ(driver.pendentes(), 0);
        const Currency soma = somaNoBanco();
        EXPECT_EQ(principal->estado.total, soma) << principal->estado.total.toDouble();
        EXPECT_EQ(principal->lbTotal2->text(), FormatFloat(QStringLiteral("#,##0.00"), soma));
        // um número por item: o cancelamento de um número nunca leva dois itens
        EXPECT_EQ(valor(QStringLiteral("select count(distinct no_item) from mov_nf_comercio_item "
                                       "where id_nf_comercio = %1")
                            .arg(principal->estado.idNFComercio))
                      .toInt(),
                  itensNoBanco());
    }
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Sequencias, TotalPelosItens,
    ::testing::Values(
        Sequencia{"TresItensCanceladoOSegundoUmKitEEscNoF4",
                  {{"café", [](auto& t) { t.registra(1); }},
                   {"leite", [](auto& t) { t.registra(6); }},
                   {"cerveja", [](auto& t) { t.registra(9); }},
                   {"cancela o 2", [](auto& t) { t.cancela("2"); }},
                   {"kit", [](auto& t) { t.registraKit(); }},
                   {"Esc no F4", [](auto& t) { t.escNoF4(); }},
                   {"Esc no F4 de novo", [](auto& t) { t.escNoF4(); }},
                   {"3 cervejas pelo F4",
                    [](auto& t) {
                        t.quantidade("3");
                        t.registra(9);
                    }}}},
        Sequencia{"RegistroRecusadoPeloBancoECancelado",
                  {{"café", [](auto& t) { t.registra(1); }},
                   {"leite recusado e cancelado",
                    [](auto& t) {
                        t.recusaA(1);
                        t.registra(6);
                    }},
                   {"cerveja", [](auto& t) { t.registra(9); }},
                   {"kit com o 2º componente recusado",
                    [](auto& t) {
                        t.recusaA(2);
                        t.registraKit();
                    }},
                   {"kit", [](auto& t) { t.registraKit(); }},
                   {"cancela um componente do kit", [](auto& t) { t.cancela("7"); }},
                   {"cancela todos", [](auto& t) { t.cancela("999"); }},
                   {"leite depois de todos cancelados", [](auto& t) { t.registra(6); }}}},
        Sequencia{
            "AberturaDeUmaVendaComItemCancelado",
            {{"F5 da venda com o item 2 cancelado", [](auto& t) { t.abreVendaComItemCancelado(); }},
             {"arroz", [](auto& t) { t.registra(3); }},
             {"cancela o 3", [](auto& t) { t.cancela("3"); }},
             {"kit", [](auto& t) { t.registraKit(); }}}},
        Sequencia{"CopiaDeUmaVendaFechada",
                  {{"operações a partir de 3000 (o F8 acha pelo número)",
                    [](auto& t) { t.executa("set generator GEN_MOV_NF_COMERCIO_ID to 2999"); }},
                   {"café", [](auto& t) { t.registra(1); }},
                   {"kit", [](auto& t) { t.registraKit(); }},
                   {"cancela o 1", [](auto& t) { t.cancela("1"); }},
                   {"fechada e copiada pelo F8", [](auto& t) { t.fechaECopia(); }},
                   {"leite na cópia", [](auto& t) { t.registra(6); }}}}),
    [](const ::testing::TestParamInfo<Sequencia>& info) { return std::string(info.param.nome); });

namespace
{

struct AvisoNoFechamento : TotalPelosItens {
};

} // namespace

// O F11 compara o total em centavos da tela com a soma de quantidade × unitário do banco (quatro
// casas): com o total refeito dos itens, o aviso vem quando um componente do kit tem um unitário
// que não fecha o total dele (10,17 por 7 = 1,4529), e não numa venda sem frações de centavo.
TEST_F(AvisoNoFechamento, F11AvisaSoQuandoOBancoCobraFracaoDeCentavo)
{
    executa("update tab_produto_materia_prima set qt_utilizada = 7 where "
            "id_produto_materia_prima = 3");
    const QString aviso = QString::fromUtf8("O valor total da operação foi recalculado.");
    struct Caso {
        const char* nome;
        std::function<void(TotalPelosItens&)> registra;
        bool avisa;
    } casos[] = {
        {"café e leite",
         [](TotalPelosItens& t) {
             t.registra(1);
             t.registra(6);
         },
         false},
        {"kit com 7 leites", [](TotalPelosItens& t) { t.registraKit(); }, true},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        LimpaVendaDaTela(principal->servicos(), *principal); // uma venda nova a cada caso
        k.registra(*this);
        p.mensagens.limpa();
        driver.depois([](QWidget* janela) { QTest::keyClick(janela, Qt::Key_Escape); });
        solta(Qt::Key_F11);
        EXPECT_EQ(driver.pendentes(), 0);
        EXPECT_EQ(p.mensagens.textos().contains(aviso), k.avisa)
            << p.mensagens.textos().join('|').toStdString();
    }
}
