// O que o caixa espera do servidor é idas e voltas × distância: com o servidor do outro lado de
// uma VPN, cada ida e volta a mais no fechamento é tempo entre o F11 e o próximo cliente. As
// idas e voltas são contadas no proxy entre o caixa e o servidor, não cronometradas.
#include "CaixaTeste.h"
#include "DadosDemo.h"
#include "MomentoTeste.h"
#include "PassosDaVenda.h"
#include "ProxyTcp.h"
#include "RegistroDeItem.h"
#include "UnFecharVenda.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

namespace
{

// O que um fechamento e um item podem custar: um fechamento, qualquer que seja o número de
// itens, no máximo 20 idas e voltas ao servidor, do segundo F11 na tela "Fechar Operação" à tela
// pronta para o próximo item (o que cada comando custa está no rastro das chamadas,
// QT_LOGGING_RULES="pdv.fb.chamadas.debug=true").
constexpr long long MaximoPorFechamento = 20;
// o F11 da tela de venda (o total dos produtos e a tela de fechamento aberta), depois da primeira
// vez na sessão (as listas já lidas)
constexpr long long MaximoPelaTela = 5;
// um item lido: o produto, a trava com a inclusão, a confirmação
constexpr long long MaximoPorItem = 3;
// o primeiro também: a operação, o evento da abertura e o item vão num comando, com a chave e a
// transação preparadas enquanto o caixa esperava o cliente
constexpr long long MaximoPeloPrimeiroItem = MaximoPorItem;
// o preparo, sem venda na tela: a chave da operação (que começa a transação)
constexpr long long MaximoPeloPreparo = 2;
// sem o preparo (a primeira venda depois de uma falha dele): o início da transação e a chave a mais
constexpr long long MaximoPeloPrimeiroItemSemPreparo = MaximoPorItem + 2;
// o kit do demo (café, pão e leite) vira três itens: o custo de um item (o produto, a trava com as
// linhas de todos os componentes, a confirmação) e a composição com as regras numa leitura
constexpr int KitDemo = 30;
constexpr long long ComponentesDoKitDemo = 3;
constexpr long long MaximoPeloKit = MaximoPorItem + 1;

// Com o rastro das chamadas ligado, cada linha dele sai com as idas e voltas contadas até ali:
// o que cada comando custa fica à vista.
const teste::ProxyTcp* proxyDoRastro = nullptr;

void RastroComIdas(QtMsgType, const QMessageLogContext&, const QString& texto)
{
    std::cerr << "[" << (proxyDoRastro ? proxyDoRastro->idasEVoltas() : -1) << "] "
              << texto.left(160).toStdString() << "\n";
}

struct Caso {
    int modelo;
    int itens;
};

class IdasAoServidor : public teste::CaixaTeste, public ::testing::WithParamInterface<Caso>
{
protected:
    void SetUp() override
    {
        const teste::Servidor s = teste::servidor();
        ASSERT_TRUE(pasta.isValid());
        teste::CriaBancoDemoNoServidor(pasta, teste::Hoje());
        const QString arquivo = QDir(pasta.path()).filePath("loja.fdb");
        proxy = std::make_unique<teste::ProxyTcp>(s.host, 3050);
        proxyDoRastro = proxy.get();
        qInstallMessageHandler(RastroComIdas);
        montaCaixa(QStringLiteral("%1/%2:%3").arg(s.host).arg(proxy->porta()).arg(arquivo),
                   s.usuario, s.senha);
        for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
            caixa().biblioteca()->ProgramaAliquota(a, 0);
        caixa().configuracoes.iModeloImpressora = GetParam().modelo;
        if (GetParam().modelo == 0) // sem impressora fiscal, o pedido numerado da tabela
            executa("update tab_nat_operacao set id_modelo_doc = 43, ds_serie_nf = 'P' where "
                    "id_nat_operacao = 1");
        // o kit entra pelos componentes
        executa("update tab_parametro set st_converter_produto_composto = 'S'");
        // sem a pergunta da venda atípica: ninguém responde a ela aqui
        executa("update tab_nat_operacao set st_confirmar_atipica = 'N' where id_nat_operacao = 1");
        registro = std::make_unique<RegistroDeItem>(servicos(), tela);
    }
    void TearDown() override
    {
        fechamento.reset();
        qInstallMessageHandler(nullptr);
        proxyDoRastro = nullptr;
        registro.reset();
        p.caixa.reset();
    }
    // Registra um item e devolve as idas e voltas que ele custou.
    long long registra(int produto)
    {
        const long long antes = proxy->idasEVoltas();
        EXPECT_TRUE(teste::Registra(*registro, CodigoDeBarrasDemo(produto)))
            << p.mensagens.textos().join('|').toStdString();
        return proxy->idasEVoltas() - antes;
    }
    // O F11 da tela de venda: o total dos produtos lido como a tela de venda o lê, e a tela
    // "Fechar Operação" aberta com ele; devolve as idas e voltas de tudo isso.
    long long abreTelaDeFechamento()
    {
        const long long antes = proxy->idasEVoltas();
        fb::Query& soma = caixa().dm.IBQ_SOMA_ITENS;
        soma.close();
        soma.paramByName("idnfcomercio").setAsInteger(caixa().venda.idNFComercio);
        soma.open();
        fechamento = std::make_unique<TfrmFecharVenda>(servicos(), tela);
        fechamento->definePreco(soma.fieldByName("TOTAL").asCurrency());
        fechamento->FormShow();
        fechamento->FormActivate();
        return proxy->idasEVoltas() - antes;
    }
    // O segundo F11, na tela de fechamento; devolve as idas e voltas do fechamento.
    long long fecha()
    {
        const long long antes = proxy->idasEVoltas();
        QTest::keyClick(fechamento.get(), Qt::Key_F11);
        const long long idas = proxy->idasEVoltas() - antes;
        EXPECT_EQ(caixa().venda.idNFComercio, 0)
            << "a venda não fechou: " << p.mensagens.textos().join('|').toStdString();
        fechamento.reset();
        return idas;
    }

    QTemporaryDir pasta;
    std::unique_ptr<teste::ProxyTcp> proxy;
    std::unique_ptr<RegistroDeItem> registro;
    std::unique_ptr<TfrmFecharVenda> fechamento;
};

} // namespace

// Uma venda de aquecimento (os comandos preparados e as listas da sessão) e depois a venda medida:
// cada item, a abertura da tela de fechamento e o fechamento dentro do limite, qualquer que seja
// o número de itens.
TEST_P(IdasAoServidor, FechamentoEItemCabemNoLimiteQualquerQueSejaONumeroDeItens)
{
    const int produtos[] = {1, 2, 3, 4, 5, 6, 7, 9};
    // a de aquecimento com os mesmos produtos: cada comando já preparado uma vez na sessão
    for (int i = 0; i < std::min<int>(GetParam().itens, std::size(produtos)); ++i)
        registra(produtos[i]);
    registra(KitDemo);
    abreTelaDeFechamento();
    fecha();

    // o caixa sem venda, esperando o cliente (o que a tela de venda faz quando fica vazia)
    const long long antesDoPreparo = proxy->idasEVoltas();
    registro->PreparaProximaOperacao();
    const long long preparo = proxy->idasEVoltas() - antesDoPreparo;
    const long long primeiroItem = registra(produtos[0]);
    long long maiorItem = 0;
    for (int i = 1; i < GetParam().itens; ++i)
        maiorItem = std::max(maiorItem, registra(produtos[i % std::size(produtos)]));
    const long long kit = registra(KitDemo);
    const long long abertura = abreTelaDeFechamento();
    const long long idasDoFechamento = fecha();
    std::cout << "modelo " << GetParam().modelo << ", " << GetParam().itens << " itens: fechamento "
              << idasDoFechamento << " idas e voltas, tela de fechamento " << abertura
              << ", primeiro item " << primeiroItem << ", cada um dos outros (o maior) "
              << maiorItem << ", kit de " << ComponentesDoKitDemo << " componentes " << kit
              << ", preparo da operação (sem cliente) " << preparo << "\n";
    EXPECT_LE(preparo, MaximoPeloPreparo);
    EXPECT_LE(primeiroItem, MaximoPeloPrimeiroItem);
    EXPECT_LE(maiorItem, MaximoPorItem);
    EXPECT_LE(kit, MaximoPeloKit);
    EXPECT_LE(abertura, MaximoPelaTela);
    EXPECT_LE(idasDoFechamento, MaximoPorFechamento);

    // A venda seguinte sem o preparo (ele falhou, ou a transação ociosa foi liberada), aberta
    // por um kit: a operação vai com os componentes, e só o início da transação e a chave somam
    // (medida na segunda vez: o comando da operação com os componentes já preparado).
    registra(KitDemo);
    abreTelaDeFechamento();
    fecha();
    const long long kitSemPreparo = registra(KitDemo);
    std::cout << "kit como primeiro item, sem o preparo: " << kitSemPreparo << "\n";
    EXPECT_LE(kitSemPreparo, MaximoPeloKit + (MaximoPeloPrimeiroItemSemPreparo - MaximoPorItem));
    EXPECT_EQ(caixa().venda.itematual, ComponentesDoKitDemo);
    abreTelaDeFechamento();
    fecha();
}

INSTANTIATE_TEST_SUITE_P(Modelos, IdasAoServidor,
                         ::testing::Values(Caso{38, 1}, Caso{38, 11}, Caso{38, 50}, Caso{88, 11},
                                           Caso{0, 11}),
                         [](const auto& info) {
                             return "Modelo" + std::to_string(info.param.modelo) + "Com" +
                                    std::to_string(info.param.itens) + "Itens";
                         });
