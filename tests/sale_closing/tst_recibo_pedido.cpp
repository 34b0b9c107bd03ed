// O pedido da impressora de pedidos: as linhas de uma venda conhecida contra um recibo feito à
// mão, os casos das linhas que aparecem ou não, a página de código, e o fechamento que escreve o
// pedido no dispositivo da porta (ou avisa, com a venda gravada, quando a porta não abre).
#include "CaixaTeste.h"
#include "DadosDemo.h"
#include "FechamentoSimples.h"
#include "ImpressaoDoPedido.h"
#include "PassosDaVenda.h"
#include "ReciboDoPedido.h"
#include "RegistroDeItem.h"

#include <QFile>

using teste::CaixaTeste;

namespace
{

// A fixed receipt whose values fit together: 2 × 18.90 = 37.80, a 10 % discount of 3.78 gives
// 34.02, and 50 paid leaves 15.98 in change. The fixed date and control number make the output
// fully predictable.
DadosDoRecibo vendaConhecida()
{
    DadosDoRecibo d;
    d.empresa = QString::fromUtf8("TARMELI COMÉRCIO");
    d.foneEmpresa = "(11) 3333-0000";
    d.enderecoEmpresa = "RUA DAS FLORES, 100 - CENTRO";
    d.cidadeEmpresa = QString::fromUtf8("São Paulo - SP");
    d.cliente = "MARIA APARECIDA DA SILVA";
    d.titulo = "PEDIDO DE VENDA";
    d.textoFinal = QString::fromUtf8("OBRIGADO PELA PREFERÊNCIA!");
    d.agora = QDateTime(QDate(2026, 12, 12), QTime(10, 0));
    d.documento = "P 005,001";
    d.vendedor = QString::fromUtf8("JOÃO");
    d.mascaraQuantidade = "#,##0.000";
    d.mascaraValor = "#,##0.00";
    d.margemSuperior = 2;
    // Printer type 3 selects the final control line that ends the hand-made receipt. Type 1, used
    // in the next test, gives a different final line.
    d.tipoImpressora = 3;
    d.itens = {{"CAFE TRADICIONAL 500G", "7891234000019", "A2-P2", Currency::fromDouble(2),
                Currency::fromDouble(18.90)}};
    d.desconto = Currency::fromDouble(3.78);
    d.porcentagemDesconto = Currency::fromDouble(10);
    d.valorTotal = Currency::fromDouble(34.02);
    d.pago = Currency::fromDouble(50);
    d.troco = Currency::fromDouble(15.98);
    d.forma = 1;
    d.nomeDaForma = "Dinheiro";
    d.nomeDoPlano = "A VISTA";
    // The chained assignment sets both the installment value and the operation total to 34.02.
    d.valorParcela = d.totalOperacao = Currency::fromDouble(34.02);
    d.referencia = "NC032";
    d.controle = 32;
    return d;
}

} // namespace

TEST(ReciboDoPedido, UmaVendaComDescontoETrocoComoOReciboFeitoAMao)
{
    // Every line is padded to 40 columns and ends in CRLF, and accented letters come out without
    // accents. Money uses a decimal comma with two places and quantities use three. The document
    // number is right-aligned after "Doc:", and a discount line with its percentage appears.
    const QByteArray esperado = "TARMELI COMERCIO                        \r\n"
                                "Fone: (11) 3333-0000                    \r\n"
                                "RUA DAS FLORES, 100 - CENTRO            \r\n"
                                "Sao Paulo - SP                          \r\n"
                                "----------------------------------------\r\n"
                                "Cliente: MARIA APARECIDA DA SILVA       \r\n"
                                "----------------------------------------\r\n"
                                "PEDIDO DE VENDA                         \r\n"
                                "12/12/2026 10:00     Doc:      P 005,001\r\n"
                                "Vendedor: JOAO                          \r\n"
                                "----------------------------------------\r\n"
                                "PRODUTO - Qtd x Preco Unit = Preco Total\r\n"
                                "CAFE TRADICIONAL 500G                   \r\n"
                                "Cod 7891234000019 Loc A2-P2             \r\n"
                                "         2,000 X      18,90 =      37,80\r\n"
                                "----------------------------------------\r\n"
                                "Total dos Produtos                 37,80\r\n"
                                "Desconto            10,00%          3,78\r\n"
                                "----------------------------------------\r\n"
                                "VALOR TOTAL                        34,02\r\n"
                                "VALOR PAGO                         50,00\r\n"
                                "VALOR DO TROCO                     15,98\r\n"
                                "Forma Pagto: Dinheiro                   \r\n"
                                "Plano Pagto: A VISTA                    \r\n"
                                " \r\n"
                                "REF.: NC032             No. Controle: 32\r\n"
                                " \r\n"
                                "OBRIGADO PELA PREFERENCIA!              \r\n"
                                " \r\n"
                                " \r\n"
                                " \r\n"
                                "\x1D\x56\x42\r\n";
    const QByteArray recibo = ReciboParaAPorta(vendaConhecida(), QString());
    // Splitting on '\n' keeps the '\r' at the end of each line, so the CR is compared too. A
    // mismatch is then reported by line number instead of as one long diff. Both lists end with
    // the same empty piece after the last newline.
    const QList<QByteArray> linhas = recibo.split('\n'), linhasEsperadas = esperado.split('\n');
    ASSERT_EQ(linhas.size(), linhasEsperadas.size()) << recibo.toStdString();
    for (int i = 0; i < linhas.size(); ++i)
        EXPECT_EQ(linhas[i], linhasEsperadas[i]) << "linha " << i + 1;
}

TEST(ReciboDoPedido, LinhasQueDependemDaVenda)
{
    DadosDoRecibo d = vendaConhecida();
    // With no discount and no change, the "Total dos Produtos" and "VALOR PAGO" lines are left
    // out.
    d.desconto = d.troco = Currency();
    // A 35-character customer name is cut to 31 characters, because "Cliente: " takes 9 of the 40
    // columns.
    d.cliente = QString(35, u'A');
    d.tipoImpressora = 1;
    // Two copies repeat the whole receipt, each with its own final line for printer type 1.
    d.copias = 2;
    QStringList l = LinhasDoRecibo(d);
    EXPECT_FALSE(l.join('\n').contains("Total dos Produtos"));
    EXPECT_FALSE(l.join('\n').contains("VALOR PAGO"));
    EXPECT_TRUE(l.contains("Cliente: " + QString(31, u'A')));
    const QByteArray duasVias = ReciboParaAPorta(d, QString());
    EXPECT_EQ(duasVias.count("PEDIDO DE VENDA"), 2);
    EXPECT_EQ(duasVias.count("\x1B\x77\r\n"), 2); // o corte da outra família, uma vez por via

    // A 50-character name puts its first 31 characters after "Cliente: " and the remaining 19 on a
    // line of their own, padded to 40.
    d.cliente = QString(31, u'B') + QString(19, u'C'); // 50: duas linhas
    l = LinhasDoRecibo(d);
    EXPECT_TRUE(l.contains("Cliente: " + QString(31, u'B')));
    EXPECT_TRUE(l.contains(QString(19, u'C').leftJustified(40)));

    // Form -10 with a list of accounts prints a table of due dates in dd/MM/yy with value and form
    // name, without accents, plus a line with the previous and remaining balance.
    d.forma = -10;
    d.contas = {{QDate(2026, 12, 12), Currency::fromDouble(20), "Dinheiro"},
                {QDate(2027, 1, 12), Currency::fromDouble(14.02), QString::fromUtf8("Cartão")}};
    d.saldoAnterior = Currency::fromDouble(5);
    l = LinhasDoRecibo(d);
    EXPECT_TRUE(l.contains("Vencto          Valor Forma de Pagto      "));
    EXPECT_TRUE(l.contains("12/01/27        14,02 Cartao              "));
    EXPECT_TRUE(l.contains("SALDO ANT      5,00  SALDO REST     0,00"));

    // a referência longa e um número de controle grande não cabem numa linha de 40: duas linhas
    d.referencia = QStringLiteral("PEDIDO DO BALCAO 123456");
    d.controle = 1234567;
    l = LinhasDoRecibo(d);
    EXPECT_TRUE(l.contains(QStringLiteral("REF.: PEDIDO DO BALCAO 123456").leftJustified(40)));
    EXPECT_TRUE(l.contains(QStringLiteral("No. Controle: 1.234.567").rightJustified(40)));

    // Zero copies yields no bytes at all.
    d.copias = 0;
    EXPECT_TRUE(ReciboParaAPorta(d, QString()).isEmpty());
}

TEST(ReciboDoPedido, PaginaDeCodigo)
{
    // In windows-1252, ç, ã and € each become one byte. In utf-8 each accented letter takes two
    // bytes. An unknown encoding name throws std::invalid_argument.
    EXPECT_EQ(CodificaParaAPorta(QString::fromUtf8("Fone: ção €"), "windows-1252"),
              QByteArray("Fone: \xE7\xE3o \x80"));
    EXPECT_EQ(CodificaParaAPorta(QString::fromUtf8("ção"), "utf-8"),
              QByteArray("\xC3\xA7\xC3\xA3o"));
    EXPECT_THROW(CodificaParaAPorta("x", "nao-existe"), std::invalid_argument);
}

namespace
{

// Uma venda do pedido (modelo 43, sem impressora fiscal) fechada com o pedido na porta do caixa.
class PedidoNoFechamento : public CaixaTeste
{
protected:
    // The sale has no fiscal printer (model 0) and uses the order nature from the demo data. It
    // registers products 1 and 6, whose prices, 18.90 and 4.99, add up to the 23.89 paid in fecha.
    void SetUp() override
    {
        CaixaTeste::SetUp();
        caixa().configuracoes.iModeloImpressora = 0;
        caixa().configuracoes.iTipoOPeracao = demo::NaturezaPedido43;
        RegistroDeItem registro(servicos(), tela);
        ASSERT_TRUE(teste::Registra(registro, CodigoDeBarrasDemo(1)));
        ASSERT_TRUE(teste::Registra(registro, CodigoDeBarrasDemo(6)));
        id = caixa().venda.idNFComercio;
        // Messages left from registering the items are cleared, so each test sees only the
        // messages produced by closing the sale.
        p.mensagens.limpa();
    }
    bool fecha()
    {
        return teste::Fecha(servicos(), tela,
                            teste::FechamentoSimples(servicos(), Currency::fromDouble(23.89)));
    }
    QByteArray porta() const
    {
        // A port file that cannot be opened reads as an empty array, so a missing order fails the
        // comparison instead of throwing.
        QFile f(p.portaDePedidos());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int id = 0;
};

} // namespace

TEST_F(PedidoNoFechamento, FechamentoSemImpressoraFiscalEscreveOPedidoNaPorta)
{
    ASSERT_TRUE(fecha()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    // Uma via, à mão, com os dados do demo: natureza do pedido (2 vias, texto final de duas
    // linhas, mais longo que 40: vai corrido), modelo 43 com margem de 2 linhas (3 em branco) e o
    // corte ESC w.
    const QByteArray via = "TARMELI UTILIDADES                      \r\n"
                           "Fone: (11) 94011-1007                   \r\n"
                           "AVENIDA BRASIL, 113 - JARDIM AMERICA    \r\n"
                           "Sao Paulo - SP                          \r\n"
                           "----------------------------------------\r\n"
                           "Cliente: CONSUMIDOR FINAL               \r\n"
                           "----------------------------------------\r\n"
                           "PEDIDO DE VENDA                         \r\n"
                           "12/12/2026 10:00     Doc:      P 005.001\r\n"
                           "Vendedor: CARLOS VENDEDOR               \r\n"
                           "----------------------------------------\r\n"
                           "PRODUTO - Qtd x Preco Unit = Preco Total\r\n"
                           "CAFE TRADICIONAL 500G                   \r\n"
                           "Cod 7891234000019 Loc A2-P2             \r\n"
                           "         1,000 X      18,90 =      18,90\r\n"
                           "LEITE INTEGRAL 1L                       \r\n"
                           "Cod 7891234000064 Loc A7-P2             \r\n"
                           "         1,000 X       4,99 =       4,99\r\n"
                           "----------------------------------------\r\n"
                           "VALOR TOTAL                        23,89\r\n"
                           "Forma Pagto: Dinheiro                   \r\n"
                           "Plano Pagto: A VISTA                    \r\n"
                           " \r\n"
                           "REF.: NC032             No. Controle: 32\r\n"
                           " \r\n"
                           "OBRIGADO PELA PREFERENCIA!\nTROCAS EM ATE 30 DIAS COM ESTE COMPROVANTE."
                           " \r\n"
                           " \r\n"
                           " \r\n"
                           "\x1B\x77\r\n";
    // The order nature prints two copies, so the port must hold the hand-made copy twice, compared
    // line by line.
    const QList<QByteArray> linhas = porta().split('\n'), esperadas = (via + via).split('\n');
    ASSERT_EQ(linhas.size(), esperadas.size()) << porta().toStdString();
    for (int i = 0; i < linhas.size(); ++i)
        EXPECT_EQ(linhas[i], esperadas[i]) << "linha " << i + 1;
    // After closing, the last sale id still points to the sale that was just closed.
    EXPECT_EQ(caixa().venda.ultimoidNFComercio, id);
}

TEST_F(PedidoNoFechamento, PortaQueNaoAbreAvisaEAVendaFicaFechada)
{
    // Pointing LPT1 at a path inside a missing folder makes the port impossible to open.
    IniLocal(p.iniLocal().caminho())
        .gravaDispositivoPorta("LPT1", p.pastaPrograma() + "/nao-existe/lp0");
    // Closing still succeeds and gives exactly one warning. The sale is written with status 3, the
    // current sale id is cleared to 0, and the last id keeps the closed sale.
    ASSERT_TRUE(fecha());
    ASSERT_EQ(p.mensagens.textos().size(), 1);
    EXPECT_TRUE(p.mensagens.textos().at(0).startsWith(
        QString::fromUtf8("O pedido não foi impresso: a impressora de pedidos (LPT1, ")))
        << p.mensagens.textos().at(0).toStdString();
    EXPECT_EQ(valor(QStringLiteral("select id_st_nf from mov_nf_comercio where id_nf_comercio = %1")
                        .arg(id)),
              "3");
    EXPECT_EQ(caixa().venda.idNFComercio, 0);
    EXPECT_EQ(caixa().venda.ultimoidNFComercio, id);
}
