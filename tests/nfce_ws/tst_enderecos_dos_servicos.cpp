#include "ArquivoIni.h"
#include "EnderecosDosServicos.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

const ArquivoIni Dados{QStringLiteral(PDV_SERVICOS_NFCE)};

TEST(EnderecosDosServicos, homologacaoDeSaoPauloDoArquivoQueAcompanhaOPrograma)
{
    const EnderecosDosServicos e = LeEnderecosDosServicos(Dados, QStringLiteral("sp"), 2);
    EXPECT_EQ(e.at(ServicoNFe::Autorizacao).toString(),
              QStringLiteral("https://homologacao.nfce.fazenda.sp.gov.br/ws/NFeAutorizacao4.asmx"));
    EXPECT_EQ(e.size(), TodosOsServicos.size());
}

TEST(EnderecosDosServicos, baseComumDaOEnderecoDeCadaServico)
{
    const EnderecosDosServicos e = LeEnderecosDosServicos(Dados, QStringLiteral("XX"), 2);
    EXPECT_EQ(e.at(ServicoNFe::RecepcaoEvento).toString(),
              QStringLiteral("https://127.0.0.1:8443/ws/NFeRecepcaoEvento4.asmx"));
}

TEST(EnderecosDosServicos, producaoSemPreencherDizOQueFaltaEOnde)
{
    try {
        LeEnderecosDosServicos(Dados, QStringLiteral("SP"), 1);
        FAIL() << "a produção vazia passou";
    } catch (const ErroDeConfiguracao& e) {
        const QString texto = QString::fromUtf8(e.what());
        EXPECT_TRUE(texto.contains(QStringLiteral("NFeStatusServico4"))) << e.what();
        EXPECT_TRUE(texto.contains(QStringLiteral("[SP-1]"))) << e.what();
    }
    EXPECT_THROW(LeEnderecosDosServicos(Dados, QStringLiteral("MG"), 2), ErroDeConfiguracao);
}

TEST(EnderecosDosServicos, iniLocalTrocaEnderecoEExigeHttps)
{
    QTemporaryDir pasta;
    ArquivoIni local(pasta.filePath(QStringLiteral("tarmelipdv.INI")));
    local.writeString(QStringLiteral("ServicosNFCe"), QStringLiteral("NFeAutorizacao4"),
                      QStringLiteral("https://outro.exemplo:444/ws/Aut.asmx"));
    const EnderecosDosServicos e = LeEnderecosDosServicos(Dados, QStringLiteral("SP"), 2, &local);
    EXPECT_EQ(e.at(ServicoNFe::Autorizacao).toString(),
              QStringLiteral("https://outro.exemplo:444/ws/Aut.asmx"));
    EXPECT_EQ(e.at(ServicoNFe::StatusServico).host(),
              QStringLiteral("homologacao.nfce.fazenda.sp.gov.br"));
    local.writeString(QStringLiteral("ServicosNFCe"), QStringLiteral("Base"),
                      QStringLiteral("http://127.0.0.1:8080/ws/"));
    EXPECT_THROW(LeEnderecosDosServicos(Dados, QStringLiteral("SP"), 2, &local),
                 ErroDeConfiguracao);
}

} // namespace
