// O executável tarmelipdv de verdade, num X próprio e pelo teclado, morto com SIGKILL no meio do
// fechamento; aberto de novo, ele resolve sozinho o que ficou e a venda seguinte fecha com o seu
// cupom uma vez. Conferido no banco e na bobina da impressora emulada.
#include "DadosDemo.h"
#include "JornadaNoX.h"

#include <QFileInfo>

using namespace teste;

namespace
{

struct Queda {
    const char* nome;
    const char* funcao;
    bool depois;
    int chamada;
    bool concluida; // a venda do cupom fechado é concluída; senão, cancelada com o cupom
};

void PrintTo(const Queda& q, std::ostream* os)
{
    *os << q.nome;
}

const Queda Quedas[] = {
    {"AntesDoPrimeiroItem", "VendeItem", false, 1, false},
    {"CupomAbertoComUmItem", "VendeItem", true, 1, false},
    {"CupomFechadoAntesDoRegistro", "FechaCupom", true, 1, true},
};

class QuedaDoPrograma : public JornadaNoX, public ::testing::WithParamInterface<Queda>
{
protected:
    // Os avisos da conferência da abertura (cupom cancelado, venda concluída ou cancelada).
    int avisosDaConferencia() const
    {
        const QString l = log();
        return l.count(QString::fromUtf8("Falha no registro do último Cupom Fiscal")) +
               l.count(QString::fromUtf8("a venda foi concluída")) +
               l.count(QString::fromUtf8("parou no fechamento antes do cupom e foi cancelada"));
    }
    // Os códigos com Enter, F11 na tela de venda e F11 em "Fechar Operação".
    void vende(const QString& venda, const QStringList& codigos)
    {
        ASSERT_FALSE(registraEFecha(venda, codigos, 300).isEmpty());
    }
};

} // namespace

TEST_P(QuedaDoPrograma, AAberturaSeguinteResolveSemOOperadorEAVendaSeguinteFecha)
{
    const Queda& queda = GetParam();
    ecf::Falhas f;
    f.trava = QString::fromLatin1(queda.funcao);
    f.travaDepois = queda.depois;
    f.travaNaChamada = queda.chamada;
    ecf::Motor(p.pastaImpressora.path()).defineFalhas(f);
    const QString travada = QDir(p.pastaImpressora.path()).filePath("travada.txt");
    {
        ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
        const QString venda = programa.entra("admin", "admin");
        ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
        confirmaAvisos(venda);
        ASSERT_EQ(avisosDaConferencia(), 0)
            << log().toStdString(); // impressora nova: nada a resolver
        ASSERT_NO_FATAL_FAILURE(vende(venda, {CodigoDeBarrasDemo(1), CodigoDeBarrasDemo(3)}));
        ASSERT_TRUE(espera([&] { return QFileInfo::exists(travada); }))
            << "não chegou ao ponto da queda";
        programa.mataComSigkill();
    }
    const int operacao = valor("select max(id_nf_comercio) from mov_nf_comercio").toInt();
    const auto cafes = [&] { return p.bobinaDaImpressora().count("CAFE TRADICIONAL"); };
    const int cafesAntes = cafes();
    {
        ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
        const QString venda = programa.entra("admin", "admin");
        ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
        confirmaAvisos(venda);
        EXPECT_EQ(avisosDaConferencia(), 1)
            << log().toStdString(); // o operador lê o que a conferência fez
        ASSERT_NO_FATAL_FAILURE(vende(venda, {CodigoDeBarrasDemo(1)}));
        ASSERT_TRUE(espera([&] {
            return cafes() == cafesAntes + 1 && p.bobinaDaImpressora().endsWith("====\n");
        })) << p.bobinaDaImpressora().right(600).toStdString();
        // sai pelo menu: F9, 9, "Sair do Sistema ?" Sim
        x.foca(venda);
        x.tecla("F9");
        const QString menu = x.esperaJanela("^Outras Funções$");
        ASSERT_FALSE(menu.isEmpty());
        x.foca(menu);
        x.tecla("9");
        const QString pergunta = x.esperaJanela("^Aviso do Sistema$");
        ASSERT_FALSE(pergunta.isEmpty());
        x.foca(pergunta);
        x.tecla("Return");
        ASSERT_TRUE(programa.terminou(20000));
    }

    const QString situacao =
        valor(QStringLiteral("select id_st_nf from mov_nf_comercio where id_nf_comercio = %1")
                  .arg(operacao));
    EXPECT_EQ(situacao, queda.concluida ? "3" : "4");
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_financeiro where id_nf_comercio = %1")
                        .arg(operacao)),
              queda.concluida ? "1" : "0");
    // nenhum fechamento no meio, e a venda nova fechada com o último cupom, uma operação só
    EXPECT_EQ(
        valor("select count(*) from mov_nf_comercio where id_st_nf = 1 and nr_nota_fiscal > 0 "
              "and no_pdv_serie is not null"),
        "0");
    const QString serie =
        valor(QStringLiteral("select no_pdv_serie from mov_nf_comercio where id_nf_comercio = %1")
                  .arg(operacao));
    const int ultimo = valor("select max(id_nf_comercio) from mov_nf_comercio").toInt();
    ASSERT_GT(ultimo, operacao);
    EXPECT_EQ(valor(QStringLiteral("select id_st_nf from mov_nf_comercio where id_nf_comercio = %1")
                        .arg(ultimo)),
              "3");
    const QString cupom =
        valor(QStringLiteral("select nr_nota_fiscal from mov_nf_comercio where id_nf_comercio = %1")
                  .arg(ultimo));
    EXPECT_EQ(
        valor(QStringLiteral(
                  "select count(*) from mov_nf_comercio where id_st_nf = 3 and nr_nota_fiscal = %1 "
                  "and no_pdv_serie = '%2'")
                  .arg(cupom, serie)),
        "1");
    EXPECT_EQ(ecf::Motor(p.pastaImpressora.path()).estado().coo, cupom.toInt());
}

INSTANTIATE_TEST_SUITE_P(Quedas, QuedaDoPrograma, ::testing::ValuesIn(Quedas),
                         [](const ::testing::TestParamInfo<Queda>& i) {
                             return std::string(i.param.nome);
                         });
