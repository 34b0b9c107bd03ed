#include "DocumentosDeTeste.h"
#include "LinhasDoDanfe.h"

#include <gtest/gtest.h>

namespace
{

// Cada documento de teste e o que o seu DANFE tem de mostrar (e não pode mostrar).
struct Caso {
    const char* documento;
    QStringList presentes;
    QStringList ausentes;
};

const Caso Casos[] = {
    {"autorizada_com_cpf",
     {QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"),
      QStringLiteral("CNPJ: 11.222.333/0001-81"), QStringLiteral("Qtde. total de itens 3"),
      QStringLiteral("0,735 UN x 15,90 = 11,69"), QStringLiteral("Valor a Pagar R$ 57,98"),
      QStringLiteral("Dinheiro 60,00"), QStringLiteral("Troco R$ 2,02"),
      // A URL mais longa que a linha quebra depois de uma barra, não no meio de um nome.
      QStringLiteral("Consulte pela Chave de Acesso em "
                     "https://www.homologacao.nfce.fazenda.sp.gov.br/ consulta"),
      QStringLiteral("3524 0511 2223 3300 0181 6500 1000 0001 2314 0512 3450"),
      QStringLiteral("CONSUMIDOR - CPF 529.982.247-25 - NF-E EMITIDA EM AMBIENTE DE"),
      QStringLiteral("NFC-e nº 000000123 Série 001 20/05/2024 14:30:15"),
      QStringLiteral("Protocolo de autorização: 135240001234567"),
      QStringLiteral("Data de autorização: 20/05/2024 14:30:18"),
      QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): R$ 9,80"),
      QStringLiteral("Obrigado pela preferência!"),
      QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO – SEM VALOR FISCAL")},
     {QStringLiteral("CONTINGÊNCIA"), QStringLiteral("Pendente"), QStringLiteral("Desconto"),
      QStringLiteral("NÃO IDENTIFICADO")}},
    {"autorizada_desconto_duas_formas",
     {QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"), QStringLiteral("desconto -1,37"),
      QStringLiteral("Valor total R$ 29,07"), QStringLiteral("Desconto R$ 1,37"),
      QStringLiteral("Valor a Pagar R$ 27,70"), QStringLiteral("Cartão de Débito 20,00"),
      QStringLiteral("Dinheiro 10,00"), QStringLiteral("Troco R$ 2,30"),
      QStringLiteral("Protocolo de autorização: 135240001234999")},
     {QStringLiteral("HOMOLOGAÇÃO"), QStringLiteral("CONTINGÊNCIA"), QStringLiteral("Pendente")}},
    {"contingencia",
     {QStringLiteral("CONSUMIDOR - CNPJ 11.444.777/0001-61"),
      QStringLiteral("EMITIDA EM CONTINGÊNCIA"), QStringLiteral("Pendente de autorização"),
      QStringLiteral("Cartão de Crédito 30,00"), QStringLiteral("Troco R$ 4,10"),
      QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO – SEM VALOR FISCAL")},
     {QStringLiteral("Protocolo"), QStringLiteral("Via do")}},
};

// O texto corrido com os espaços de alinhamento reduzidos a um: "Troco R$      2,02" vira
// "Troco R$ 2,02", e a procura não depende das colunas.
QString semColunas(const std::vector<LinhaDoDanfe>& linhas)
{
    return textoCorrido(linhas).simplified();
}

} // namespace

TEST(LinhasDoDanfe, cadaDocumentoMostraOQueONaoPodeFaltar)
{
    for (const Caso& c : Casos) {
        const auto linhas =
            LinhasDoDanfe(LeDocumentoDoDanfe(documentoDeTeste(QString::fromLatin1(c.documento))));
        const QString texto = semColunas(linhas);
        for (const QString& t : c.presentes)
            EXPECT_TRUE(texto.contains(t))
                << c.documento << ": falta \"" << t.toStdString() << "\" em\n"
                << texto.toStdString();
        for (const QString& t : c.ausentes)
            EXPECT_FALSE(texto.contains(t))
                << c.documento << ": sobra \"" << t.toStdString() << "\"";
    }
}

TEST(LinhasDoDanfe, nenhumaLinhaPassaDe48ColunasEOQrCodeEhOdaNota)
{
    for (const Caso& c : Casos) {
        const DocumentoDoDanfe d =
            LeDocumentoDoDanfe(documentoDeTeste(QString::fromLatin1(c.documento)));
        int qrCodes = 0;
        for (const LinhaDoDanfe& l : LinhasDoDanfe(d)) {
            EXPECT_LE(l.texto.size(), ColunasDoDanfe)
                << c.documento << ": " << l.texto.toStdString();
            if (l.ehQrCode()) {
                ++qrCodes;
                EXPECT_EQ(l.qrCode, d.qrCode);
            }
        }
        EXPECT_EQ(qrCodes, 1) << c.documento;
    }
}

// As divisões na ordem do leiaute: o consumidor depois da consulta, o QR Code depois da
// identificação, o aviso de homologação no fim.
TEST(LinhasDoDanfe, divisoesNaOrdemDoLeiaute)
{
    const auto linhas = LinhasDoDanfe(LeDocumentoDoDanfe(documentoDeTeste("contingencia")));
    const auto posicao = [&](const QString& trecho) {
        for (size_t i = 0; i < linhas.size(); ++i)
            if (linhas[i].texto.contains(trecho))
                return static_cast<int>(i);
        return -1;
    };
    int qr = -1;
    for (size_t i = 0; i < linhas.size(); ++i)
        if (linhas[i].ehQrCode())
            qr = static_cast<int>(i);
    const int ordem[] = {posicao(QStringLiteral("Mercearia Tarmeli")),
                         posicao(QStringLiteral("Documento Auxiliar")),
                         posicao(QStringLiteral("DESCRIÇÃO")),
                         posicao(QStringLiteral("Valor a Pagar")),
                         posicao(QStringLiteral("Consulte pela Chave")),
                         posicao(QStringLiteral("CONSUMIDOR")),
                         posicao(QStringLiteral("NFC-e nº")),
                         posicao(QStringLiteral("EMITIDA EM CONTINGÊNCIA")),
                         qr,
                         posicao(QStringLiteral("12.741/2012")),
                         posicao(QStringLiteral("HOMOLOGAÇÃO"))};
    for (size_t i = 0; i < std::size(ordem); ++i) {
        EXPECT_GE(ordem[i], 0) << "divisão " << i << " ausente";
        if (i > 0) {
            EXPECT_LT(ordem[i - 1], ordem[i]) << "divisão " << i << " fora de ordem";
        }
    }
}

// A segunda via só na contingência ainda sem autorização, e só quando a loja a pede.
TEST(LinhasDoDanfe, viasDaContingencia)
{
    const DocumentoDoDanfe contingencia = LeDocumentoDoDanfe(documentoDeTeste("contingencia"));
    const DocumentoDoDanfe autorizada = LeDocumentoDoDanfe(documentoDeTeste("autorizada_com_cpf"));
    EXPECT_EQ(ViasDoDanfe(contingencia, false), 1);
    EXPECT_EQ(ViasDoDanfe(contingencia, true), 2);
    EXPECT_EQ(ViasDoDanfe(autorizada, true), 1);

    const auto vias = ViasComAsLinhasDoDanfe(contingencia, true);
    ASSERT_EQ(vias.size(), 2u);
    EXPECT_TRUE(semColunas(vias[0]).contains(QStringLiteral("Via do consumidor")));
    EXPECT_TRUE(semColunas(vias[1]).contains(QStringLiteral("Via do estabelecimento")));
}

// Um nome longo de produto e de consumidor quebra em palavras, sem perder nada.
TEST(LinhasDoDanfe, textosLongosQuebramSemPerderPalavras)
{
    DocumentoDoDanfe d = LeDocumentoDoDanfe(documentoDeTeste("autorizada_com_cpf"));
    const QString longo = QStringLiteral(
        "Biscoito Recheado Sabor Chocolate com Avelã Embalagem Econômica Família 400g");
    d.itens[1].descricao = longo;
    d.consumidorNome = QStringLiteral("José Antônio Conceição de Albuquerque Figueiredo Júnior");
    const auto linhas = LinhasDoDanfe(d);
    for (const LinhaDoDanfe& l : linhas)
        EXPECT_LE(l.texto.size(), ColunasDoDanfe) << l.texto.toStdString();
    const QString texto = semColunas(linhas);
    EXPECT_TRUE(texto.contains(longo)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(d.consumidorNome));
}
