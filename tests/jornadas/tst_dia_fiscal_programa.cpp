// A redução Z de ontem esquecida, no executável de verdade: na manhã seguinte o fechamento avisa o
// que fazer antes de numerar ou imprimir qualquer coisa, e a venda fica na tela.
#include "DadosDemo.h"
#include "JornadaNoX.h"

using namespace teste;

namespace
{

class DiaFiscalNoPrograma : public JornadaNoX
{
};

} // namespace

TEST_F(DiaFiscalNoPrograma, ReducaoZEsquecidaOntemAvisaENadaENumerado)
{
    // ontem a impressora vendeu e ninguém fez a redução Z; hoje o relógio dela é o de hoje
    const QDateTime agora = QDateTime::currentDateTime();
    {
        ecf::Motor impressora(p.pastaImpressora.path());
        impressora.ajustaRelogio(agora.addDays(-1));
        ASSERT_EQ(impressora.vendeItem("1", "CAFE", "1800", "I", "1", 2, "1890", "$", "0,00"), 1);
        ASSERT_EQ(impressora.fechaCupom("Dinheiro", "D", "$", "0,00", "18,90", ""), 1);
        impressora.ajustaRelogio(agora);
    }
    const int cooAntes = ecf::Motor(p.pastaImpressora.path()).estado().coo;

    ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
    const QString venda = programa.entra("admin", "admin");
    ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
    const QString fechamento = registraEFecha(venda, {CodigoDeBarrasDemo(1)}, 1000);
    ASSERT_FALSE(fechamento.isEmpty());
    const QString aviso =
        QString::fromUtf8("A Redução Z de %1 está pendente: faça-a em Outras Funções (F9, 2).")
            .arg(agora.addDays(-1).date().toString("dd/MM/yyyy"));
    ASSERT_TRUE(confirmaMensagem(aviso)) << log().toStdString() << x.janelas().toStdString();
    EXPECT_EQ(ecf::Motor(p.pastaImpressora.path()).estado().coo, cooAntes); // nada impresso

    // Esc volta à venda, que está lá: F7 não é preciso, "Sair do Sistema" recusa com ela aberta
    ASSERT_TRUE(teclaAteSumir(fechamento, "Escape"))
        << log().toStdString() << x.janelas().toStdString();
    programa.mataComSigkill();

    const int operacao = valor("select max(id_nf_comercio) from mov_nf_comercio").toInt();
    EXPECT_EQ(valor(QStringLiteral("select id_st_nf || '/' || coalesce(nr_nota_fiscal, 0) || '/' "
                                   "|| coalesce(no_pdv_serie, '-') from mov_nf_comercio where "
                                   "id_nf_comercio = %1")
                        .arg(operacao)),
              "1/0/-"); // a venda aberta, sem número reservado
}
