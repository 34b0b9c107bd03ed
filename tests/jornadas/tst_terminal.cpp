// O caixa num terminal simples: um X sem gerenciador de janelas, o teclado sem ninguém focar
// janela nenhuma, e o fim pelo sistema (SIGTERM do desligamento, o X que some). O programa de
// verdade, num processo filho; conferido no banco, que precisa abrir logo depois.
#include "DadosDemo.h"
#include "JornadaNoX.h"

#include <csignal>

using namespace teste;

namespace
{

class Terminal : public JornadaNoX
{
protected:
    // Os códigos com Enter, sem focar nada: as teclas vão para onde o programa pôs o foco.
    void digitaCodigos(const QStringList& codigos)
    {
        for (const QString& c : codigos) {
            x.digita(c);
            x.tecla("Return");
        }
    }
    QString ultimaOperacao() { return valor("select max(id_nf_comercio) from mov_nf_comercio"); }
    QString itensDa(const QString& operacao)
    {
        return valor(
            QStringLiteral("select count(*) from mov_nf_comercio_item where id_nf_comercio = %1")
                .arg(operacao));
    }
};

} // namespace

TEST_F(Terminal, TecladoChegaSemFocoESigtermTerminaEmOrdemComAVendaGuardada)
{
    const QString antes = ultimaOperacao();
    ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
    const QString venda = programa.entra("admin", "admin", ExecucaoDoPrograma::Foco::SemFocar);
    ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
    digitaCodigos({CodigoDeBarrasDemo(1), CodigoDeBarrasDemo(3)});
    // "Fechar Operação" só abre com itens vendidos: as teclas chegaram à tela de venda
    x.tecla("F11");
    const QString fechamento = x.esperaJanela("^Fechar Operação$");
    ASSERT_FALSE(fechamento.isEmpty()) << log().toStdString() << x.janelas().toStdString();
    // Esc a fecha e o teclado volta à tela de venda: mais um item, e ela abre de novo
    x.tecla("Escape");
    ASSERT_TRUE(x.esperaSumir(fechamento)) << x.janelas().toStdString();
    digitaCodigos({CodigoDeBarrasDemo(6)});
    x.tecla("F11");
    ASSERT_FALSE(x.esperaJanela("^Fechar Operação$").isEmpty())
        << log().toStdString() << x.janelas().toStdString();

    // o fim do sistema com a tela modal aberta
    QElapsedTimer relogio;
    relogio.start();
    programa.mandaSinal(SIGTERM);
    ASSERT_TRUE(programa.terminou(10000));
    const qint64 ms = relogio.elapsed();
    std::cout << "SIGTERM até o fim do processo: " << ms << " ms\n";
    EXPECT_LT(ms, 5000);
    EXPECT_TRUE(programa.saiuNormalmente());
    EXPECT_EQ(programa.codigoDeSaida(), 0);
    EXPECT_TRUE(log().contains("sinal 15")) << log().toStdString();
    // o banco embutido abre na hora, com a venda como estava (aberta, os três itens)
    const QString operacao = ultimaOperacao();
    ASSERT_NE(operacao, antes);
    EXPECT_EQ(valor(QStringLiteral("select id_st_nf from mov_nf_comercio where id_nf_comercio = %1")
                        .arg(operacao)),
              "1");
    EXPECT_EQ(itensDa(operacao), "3");
}

TEST_F(Terminal, OXQueSomeTerminaOProgramaEOBancoAbre)
{
    ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
    const QString venda = programa.entra("admin", "admin", ExecucaoDoPrograma::Foco::SemFocar);
    ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
    QElapsedTimer relogio;
    relogio.start();
    x.derruba();
    ASSERT_TRUE(programa.terminou(10000)) << "o programa ficou depois de o X sumir";
    const qint64 ms = relogio.elapsed();
    std::cout << "X derrubado até o fim do processo: " << ms << " ms\n";
    EXPECT_LT(ms, 5000);
    EXPECT_FALSE(valor("select count(*) from mov_nf_comercio").isEmpty()); // o banco abre
}
