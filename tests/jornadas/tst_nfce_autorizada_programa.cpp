// A NFC-e (modelo 65) no executável de verdade, num X próprio e pelo teclado, contra o
// autorizador de teste como programa: a venda autorizada com o protocolo no DANFE; o autorizador
// fora e a venda seguinte em contingência dentro da espera; o autorizador de volta e a fila
// esvaziada em segundo plano, com a cópia da retaguarda trocada pelo nfeProc; o SIGKILL entre o
// envio e a resposta, e na abertura seguinte o protocolo recuperado pela consulta, com uma
// autorização só daquela chave no autorizador.
#include "DadosDemo.h"
#include "NFCeAutorizadaNoPrograma.h"

using namespace teste;

TEST_F(NFCeAutorizadaNoPrograma, AutorizadaContingenciaFilaEmSegundoPlanoEQuedaNoEnvio)
{
    QString chaveDaQueda;
    {
        ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
        const QString venda = programa.entra("admin", "admin");
        ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();

        // 1. autorizada: o DANFE com o protocolo na porta de recibos
        ASSERT_FALSE(registraEFecha(venda, {CodigoDeBarrasDemo(1)}, 300).isEmpty());
        ASSERT_TRUE(espera([&] { return lePorta().toUpper().contains("PROTOCOLO"); }))
            << lePorta().toStdString() << log().right(3000).toStdString();
        EXPECT_EQ(pedidosDeAutorizacao(), 1);
        QFile::remove(porta());

        // 2. o autorizador fora: a venda seguinte sai em contingência dentro da espera
        defineModo("fora");
        QElapsedTimer desdeOFechamento;
        desdeOFechamento.start();
        ASSERT_FALSE(registraEFecha(venda, {CodigoDeBarrasDemo(3)}, 300).isEmpty());
        ASSERT_TRUE(espera([&] { return lePorta().toUpper().contains("CONTING"); }, 30000))
            << log().right(3000).toStdString();
        EXPECT_LT(desdeOFechamento.elapsed(), 5000 + 15000);
        QString contingencia;
        for (auto [chave, xml] : exportados().asKeyValueRange())
            if (xml.contains("<tpEmis>9</tpEmis>"))
                contingencia = chave;
        ASSERT_FALSE(contingencia.isEmpty());

        // 3. de volta: a fila esvazia em segundo plano e a cópia vira o nfeProc
        defineModo("autoriza");
        ASSERT_TRUE(
            espera([&] { return exportados().value(contingencia).contains("<nfeProc"); }, 60000))
            << log().right(3000).toStdString();
        EXPECT_EQ(autorizacoesDaChave(contingencia), 1);

        // 4. o pedido chega ao autorizador e a resposta demora: SIGKILL antes de ela chegar
        ArquivoIni(NomeIniLocal(p.caminhoExecutavel()))
            .writeString("NFCe", "EsperaAutorizacao", "60");
        defineModo("lento:120000");
        const int antes = pedidosDeAutorizacao();
        ASSERT_FALSE(registraEFecha(venda, {CodigoDeBarrasDemo(6)}, 300).isEmpty());
        ASSERT_TRUE(espera([&] { return pedidosDeAutorizacao() > antes; }, 30000))
            << log().right(3000).toStdString();
        programa.mataComSigkill(); // espera o processo acabar
    }
    {
        const int operacao = valor("select max(id_nf_comercio) from mov_nf_comercio").toInt();
        chaveDaQueda = valor(QStringLiteral("select coalesce(cd_chave_acesso_nfe, '') from "
                                            "mov_nf_comercio where id_nf_comercio = %1")
                                 .arg(operacao))
                           .trimmed();
        EXPECT_NE(valor(QStringLiteral("select coalesce(st_nfe, '') from mov_nf_comercio "
                                       "where id_nf_comercio = %1")
                            .arg(operacao))
                      .trimmed(),
                  "A");
    }

    // 5. a abertura seguinte consulta a chave e recupera o protocolo, sem mandar de novo
    defineModo("autoriza");
    ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
    const QString venda = programa.entra("admin", "admin");
    ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
    confirmaAvisos();
    saiDoSistema(programa, venda);

    const int operacao = valor("select max(id_nf_comercio) from mov_nf_comercio").toInt();
    const QString linha = valor(QStringLiteral("select id_st_nf || '/' || st_nfe || '/' || "
                                               "cd_chave_acesso_nfe || '/' || no_protocolo_nfe "
                                               "from mov_nf_comercio where id_nf_comercio = %1")
                                    .arg(operacao));
    const QStringList campos = linha.split('/');
    ASSERT_EQ(campos.size(), 4) << linha.toStdString() << log().right(4000).toStdString();
    EXPECT_EQ(campos[0], "3");
    EXPECT_EQ(campos[1], "A");
    if (!chaveDaQueda.isEmpty())
        EXPECT_EQ(campos[2], chaveDaQueda);
    EXPECT_EQ(campos[3].trimmed().size(), 15);
    EXPECT_EQ(autorizacoesDaChave(campos[2]), 1) << log().right(4000).toStdString();
    // a venda da contingência também ficou autorizada na operação
    EXPECT_EQ(valor("select count(*) from mov_nf_comercio where st_nfe = 'A' and "
                    "id_forma_emissao_nfe = 9"),
              "1");
}
