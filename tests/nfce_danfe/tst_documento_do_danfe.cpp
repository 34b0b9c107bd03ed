#include "DocumentoDoDanfe.h"
#include "DocumentosDeTeste.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace
{

Currency reais(int64_t centavos)
{
    return Currency::fromEscalado(centavos * 100);
}

} // namespace

// Os documentos de teste continuam aceitos pelo leiaute oficial: um DANFE lido de um XML que a
// SEFAZ recusaria não prova nada.
TEST(DocumentoDoDanfe, documentosDeTesteSeguemOLeiaute)
{
    for (const auto& [nome, esquema] :
         {std::pair{"autorizada_com_cpf", "procNFe_v4.00.xsd"},
          std::pair{"autorizada_desconto_duas_formas", "procNFe_v4.00.xsd"},
          std::pair{"contingencia", "nfe_v4.00.xsd"}}) {
        QProcess xmllint;
        xmllint.setProcessChannelMode(QProcess::MergedChannels);
        xmllint.start(QStringLiteral("xmllint"),
                      {QStringLiteral("--noout"), QStringLiteral("--schema"),
                       QStringLiteral(PDV_ESQUEMAS_NFE "/") + QString::fromLatin1(esquema),
                       QStringLiteral(PDV_DOCUMENTOS_DANFE "/%1.xml").arg(nome)});
        ASSERT_TRUE(xmllint.waitForFinished(30000)) << "xmllint não terminou";
        EXPECT_EQ(xmllint.exitCode(), 0) << nome << ": " << xmllint.readAll().toStdString();
    }
}

TEST(DocumentoDoDanfe, leNotaAutorizadaComOProtocolo)
{
    const DocumentoDoDanfe d = LeDocumentoDoDanfe(documentoDeTeste("autorizada_com_cpf"));
    EXPECT_EQ(d.chave, u"35240511222333000181650010000001231405123450");
    EXPECT_EQ(d.numero, 123);
    EXPECT_EQ(d.serie, 1);
    EXPECT_TRUE(d.homologacao());
    EXPECT_FALSE(d.emContingencia());
    EXPECT_EQ(d.protocolo, u"135240001234567");
    EXPECT_EQ(d.autorizacao.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
              u"20/05/2024 14:30:18");
    EXPECT_EQ(d.emissao.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), u"20/05/2024 14:30:15");
    EXPECT_EQ(d.consumidorTipo, u"CPF");
    EXPECT_EQ(d.consumidorDocumento, u"52998224725");
    EXPECT_EQ(d.emitenteEndereco,
              u"Rua Doutor Álvaro Alvim, 1234, Loja 2, Vila Mariana, São Paulo - SP");
    ASSERT_EQ(d.itens.size(), 3u);
    // 0,735 kg a 15,90: a quantidade de quatro casas e o total que a nota traz, sem recalcular.
    EXPECT_EQ(d.itens[2].quantidade, Currency::fromEscalado(7350));
    EXPECT_EQ(d.itens[2].total, reais(1169));
    EXPECT_EQ(d.valorAPagar, reais(5798));
    EXPECT_EQ(d.tributos, reais(980));
    ASSERT_EQ(d.pagamentos.size(), 1u);
    EXPECT_EQ(d.pagamentos[0].descricao, u"Dinheiro");
    EXPECT_EQ(d.troco, reais(202));
    EXPECT_TRUE(d.qrCode.startsWith(
        QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=3524")));
}

TEST(DocumentoDoDanfe, leNotaDeContingenciaSemProtocolo)
{
    const DocumentoDoDanfe d = LeDocumentoDoDanfe(documentoDeTeste("contingencia"));
    EXPECT_TRUE(d.emContingencia());
    EXPECT_FALSE(d.autorizada());
    EXPECT_EQ(d.consumidorTipo, u"CNPJ");
    ASSERT_EQ(d.pagamentos.size(), 2u);
    EXPECT_EQ(d.pagamentos[0].descricao, u"Cartão de Crédito");
    EXPECT_EQ(d.desconto, reais(294));
}

// O que não pode virar DANFE pára com uma mensagem que diz por quê.
TEST(DocumentoDoDanfe, recusaOQueNaoEhUmaNfceImprimivel)
{
    const QString boa = documentoDeTeste("autorizada_com_cpf");
    struct Caso {
        const char* nome;
        QString xml;
        const char* trecho;
    };
    const QString semSupl = [&] {
        QString x = boa;
        const qsizetype i = x.indexOf(QStringLiteral("<infNFeSupl>"));
        const qsizetype f = x.indexOf(QStringLiteral("</infNFeSupl>")) + 13;
        return x.remove(i, f - i);
    }();
    const Caso casos[] = {
        {"mal formado", boa.left(boa.size() / 2), "XML mal formado"},
        {"modelo 55",
         QString(boa).replace(QStringLiteral("<mod>65</mod>"), QStringLiteral("<mod>55</mod>")),
         "modelo é 55"},
        {"sem QR Code", semSupl, "infNFeSupl"},
        {"protocolo de rejeição",
         QString(boa).replace(QStringLiteral("<cStat>100</cStat>"),
                              QStringLiteral("<cStat>302</cStat>")),
         "não autoriza"},
        {"valor que não é número",
         QString(boa).replace(QStringLiteral("<vNF>57.98</vNF>"),
                              QStringLiteral("<vNF>57,98</vNF>")),
         "57,98"},
    };
    for (const Caso& c : casos) {
        try {
            LeDocumentoDoDanfe(c.xml);
            ADD_FAILURE() << c.nome << ": foi aceito";
        } catch (const DocumentoDoDanfeInvalido& e) {
            EXPECT_NE(std::string(e.what()).find(c.trecho), std::string::npos)
                << c.nome << ": " << e.what();
        }
    }
}

TEST(DocumentoDoDanfe, valorUnitarioDeDezCasasArredondaNaQuarta)
{
    QString xml = documentoDeTeste("autorizada_com_cpf");
    xml.replace(QStringLiteral("<vUnCom>18.9000000000</vUnCom>"),
                QStringLiteral("<vUnCom>18.9012500000</vUnCom>"));
    EXPECT_EQ(LeDocumentoDoDanfe(xml).itens[0].unitario, Currency::fromEscalado(189013));
}
