// O programa de verdade ligado ao servidor Firebird por um proxy TCP (a rede da loja), num X sem
// gerenciador de janelas e só pelo teclado: a rede cai no registro de um item e no fechamento, a
// tela de falha do banco aparece, a rede volta, Enter (Repetir) e a venda segue e fecha, com cada
// item uma vez no banco e no papel.
#include "DadosDemo.h"
#include "EsquemaBanco.h"
#include "JornadaNoX.h"
#include "MomentoTeste.h"
#include "ProxyTcp.h"

#include <csignal>
#include <iostream>

using namespace teste;

namespace
{

class RedeNoTerminal : public JornadaNoX
{
protected:
    void SetUp() override
    {
        JornadaNoX::SetUp();
        const Servidor s = servidor();
        ASSERT_TRUE(pasta.isValid());
        // o programa de verdade usa o relógio do sistema
        direto = CriaBancoDemoNoServidor(pasta, QDate::currentDate());
        antes = noServidor("select max(id_nf_comercio) from mov_nf_comercio").toInt();
        proxy = std::make_unique<ProxyTcp>(s.host, 3050);
        ArquivoIni ini(p.iniServidor());
        ini.writeString("Database", "servidor", s.host + "/" + QString::number(proxy->porta()));
        ini.writeString("Database", "path", pasta.path() + "/");
        ini.writeString("Database", "name", "loja.fdb");
        ambiente << "ISC_USER=" + s.usuario << "ISC_PASSWORD=" + s.senha;
    }
    // Pelo servidor, direto (sem o proxy): o programa continua com a conexão dele.
    QString noServidor(const QString& sql)
    {
        const Servidor s = servidor();
        fb::Database banco;
        banco.connect(direto, s.usuario, s.senha);
        fb::Transaction tr(banco);
        fb::Query q(banco, tr);
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? QString() : q.field(0).asString();
    }
    // Os itens das vendas deste teste (o banco de demonstração já traz vendas).
    QString itens()
    {
        return noServidor("select count(*) from mov_nf_comercio_item where id_nf_comercio > " +
                          QString::number(antes));
    }
    // A rede cai, a tecla dada encontra o banco fora, a tela de falha aparece; a rede volta e
    // Enter repete. Devolve quanto levou da rede de volta até a tela sumir.
    qint64 redeCaiNa(const char* tecla)
    {
        proxy->corta();
        x.tecla(QString::fromLatin1(tecla));
        const QString falha = x.esperaJanela("^Aviso do Sistema$");
        EXPECT_FALSE(falha.isEmpty()) << log().toStdString() << x.janelas().toStdString();
        proxy->restaura();
        QElapsedTimer relogio;
        relogio.start();
        x.tecla("Return");
        EXPECT_TRUE(x.esperaSumir(falha, 10000)) << x.janelas().toStdString();
        return relogio.elapsed();
    }

    QTemporaryDir pasta;
    QString direto;
    int antes = 0;
    std::unique_ptr<ProxyTcp> proxy;
};

} // namespace

TEST_F(RedeNoTerminal, RedeCaiNoItemENoFechamentoEAVendaFechaUmaVez)
{
    ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
    const QString venda = programa.entra("admin", "admin", ExecucaoDoPrograma::Foco::SemFocar);
    ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
    x.digita(CodigoDeBarrasDemo(1));
    x.tecla("Return");
    ASSERT_TRUE(espera([&] { return itens() == "1"; }, 15000)) << log().toStdString();

    x.digita(CodigoDeBarrasDemo(3));
    const qint64 noItem = redeCaiNa("Return");
    ASSERT_TRUE(espera([&] { return itens() == "2"; }, 15000)) << log().toStdString();

    x.tecla("F11");
    ASSERT_FALSE(x.esperaJanela("^Fechar Operação$").isEmpty()) << x.janelas().toStdString();
    const qint64 noFechamento = redeCaiNa("F11");
    const QString operacao = noServidor("select max(id_nf_comercio) from mov_nf_comercio");
    ASSERT_TRUE(espera(
        [&] {
            return noServidor("select id_st_nf from mov_nf_comercio where id_nf_comercio = " +
                              operacao) == "3";
        },
        20000))
        << log().toStdString() << x.janelas().toStdString();
    std::cout << "rede de volta até a tela sumir: item " << noItem << " ms, fechamento "
              << noFechamento << " ms\n";

    programa.mandaSinal(SIGTERM);
    ASSERT_TRUE(programa.terminou(10000));
    EXPECT_EQ(
        noServidor("select count(*) from mov_nf_comercio_item where id_nf_comercio = " + operacao),
        "2");
    EXPECT_EQ(noServidor("select count(*) from mov_financeiro where id_nf_comercio = " + operacao),
              "1");
    EXPECT_EQ(noServidor("select count(*) from mov_log_controle where id_log_evento in (3, 4) and "
                         "id_log_registro = " +
                         operacao),
              "2");
    const QString papel = p.bobinaDaImpressora();
    EXPECT_EQ(papel.count("CAFE TRADICIONAL"), 1) << papel.toStdString();
    EXPECT_EQ(papel.count("ARROZ TIPO 1"), 1) << papel.toStdString();
    EXPECT_EQ(
        noServidor("select nr_nota_fiscal from mov_nf_comercio where id_nf_comercio = " + operacao)
            .toInt(),
        ecf::Motor(p.pastaImpressora.path()).estado().coo);
    EXPECT_EQ(log().count("falha do banco com volta"), 2) << log().toStdString();
}
