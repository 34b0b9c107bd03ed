// O papel acaba no meio do cupom, no executável de verdade e pelo teclado: o operador lê o que
// fazer, troca a bobina, tecla Repetir e o mesmo cupom continua do item em que parou. Um cupom
// só, com cada item uma vez, e a venda fechada com o número dele.
#include "DadosDemo.h"
#include "JornadaNoX.h"

using namespace teste;

namespace
{

class PapelNoPrograma : public JornadaNoX
{
};

} // namespace

TEST_F(PapelNoPrograma, FimDePapelRepetirContinuaOMesmoCupom)
{
    ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
    const QString venda = programa.entra("admin", "admin");
    ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
    ecf::Falhas falha;
    falha.papelAcabaEm = QStringLiteral("VendeItem");
    falha.papelAcabaNaChamada = 2; // o primeiro item sai; o segundo encontra o papel no fim
    ecf::Motor(p.pastaImpressora.path()).defineFalhas(falha);

    // a leitura de cada código antes do próximo: esta jornada é do papel, não da velocidade
    ASSERT_FALSE(
        registraEFecha(venda, {CodigoDeBarrasDemo(1), CodigoDeBarrasDemo(3), CodigoDeBarrasDemo(6)},
                       1000)
            .isEmpty());

    // os avisos antes (os bytes de estado da impressora), e então a escolha do cupom interrompido
    QString interrompido;
    for (int tentativa = 0; tentativa < 8 && interrompido.isEmpty(); ++tentativa) {
        interrompido = x.esperaJanela("^Retorno da Impressora Fiscal$", 3000);
        if (interrompido.isEmpty())
            if (const QString aviso = x.esperaJanela("^Aviso do Sistema$", 2000); !aviso.isEmpty())
                teclaAteSumir(aviso, "Return");
    }
    ASSERT_FALSE(interrompido.isEmpty()) << x.janelas().toStdString() << "\n"
                                         << log().right(4000).toStdString();
    EXPECT_TRUE(log().contains(QString::fromUtf8("Fim de papel: troque a bobina e tecle Repetir")))
        << log().toStdString();
    ecf::Motor(p.pastaImpressora.path()).defineFalhas({});   // bobina trocada
    ASSERT_TRUE(confirma("^Retorno da Impressora Fiscal$")); // Repetir é o botão padrão
    ASSERT_TRUE(espera([&] { return p.bobinaDaImpressora().endsWith("====\n"); }))
        << p.bobinaDaImpressora().right(800).toStdString();

    x.foca(venda);
    x.tecla("F9");
    const QString menu = x.esperaJanela("^Outras Funções$");
    ASSERT_FALSE(menu.isEmpty());
    x.foca(menu);
    x.tecla("9");
    ASSERT_TRUE(confirma("^Aviso do Sistema$"));
    ASSERT_TRUE(programa.terminou(20000));

    const QString bobina = p.bobinaDaImpressora();
    for (const char* item : {"CAFE TRADICIONAL", "ARROZ TIPO 1"})
        EXPECT_EQ(bobina.count(QString::fromLatin1(item)), 1) << bobina.toStdString();
    EXPECT_FALSE(bobina.contains("CANCELAD")) << bobina.toStdString();
    const int operacao = valor("select max(id_nf_comercio) from mov_nf_comercio").toInt();
    EXPECT_EQ(valor(QStringLiteral("select id_st_nf || '/' || nr_nota_fiscal || '/' || "
                                   "(select count(*) from mov_nf_comercio_item i where "
                                   "i.id_nf_comercio = n.id_nf_comercio) from mov_nf_comercio n "
                                   "where id_nf_comercio = %1")
                        .arg(operacao)),
              QStringLiteral("3/%1/3").arg(ecf::Motor(p.pastaImpressora.path()).estado().coo));
}
