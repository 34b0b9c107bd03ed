#include "AcDeTeste.h"
#include "AssinaturaXml.h"
#include "ChaveDeAcesso.h"
#include "DocumentoLido.h"
#include "EmissaoNFCe.h"
#include "EscritorNFCe.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

namespace
{

Currency reais(const char* texto)
{
    const QStringList partes = QString::fromLatin1(texto).split(QLatin1Char('.'));
    return Currency::fromEscalado(partes.value(0).toLongLong() * 10000 +
                                  (partes.value(1) + QStringLiteral("0000")).left(4).toLongLong());
}

// Os esquemas oficiais vêm com os testes (tests/esquemas-nfe); a variável PDV_ESQUEMAS_NFE
// troca o lugar, para conferir contra outro pacote de esquemas.
QString esquemaNFe()
{
    QStringList lugares;
    if (qEnvironmentVariableIsSet("PDV_ESQUEMAS_NFE"))
        lugares << qEnvironmentVariable("PDV_ESQUEMAS_NFE");
    lugares << QStringLiteral(PDV_ESQUEMAS_NFE);
    for (const QString& pasta : lugares)
        if (QFile::exists(pasta + QStringLiteral("/nfe_v4.00.xsd")))
            return pasta + QStringLiteral("/nfe_v4.00.xsd");
    return {};
}

const CscDaLoja Csc{QStringLiteral("000002"),
                    QStringLiteral("CSC-DE-TESTE-0123456789ABCDEFGHIJKLM")};

ItemDaNota item(const char* codigo, const char* qtd, const char* unitario, const char* bruto,
                const char* cst = "00")
{
    ItemDaNota i;
    i.codigo = QString::fromLatin1(codigo);
    i.gtin = QStringLiteral("7891234567895");
    i.descricao = QStringLiteral("PRODUTO %1 AÇÚCAR & CIA").arg(i.codigo);
    i.ncm = QStringLiteral("17019900");
    i.cfop = QStringLiteral("5102");
    i.unidade = QStringLiteral("UN");
    i.quantidade = reais(qtd);
    i.unitario = reais(unitario);
    i.bruto = reais(bruto);
    i.icms.cst = QString::fromLatin1(cst);
    if (i.icms.cst == QLatin1String("00")) {
        i.icms.base = i.bruto;
        i.icms.aliquota = reais("18");
        i.icms.valor = i.bruto * 0.18;
    }
    i.pis.cst = QStringLiteral("01");
    i.pis.base = i.bruto;
    i.pis.aliquota = reais("1.65");
    i.pis.valor = i.bruto * 0.0165;
    i.cofins.cst = QStringLiteral("01");
    i.cofins.base = i.bruto;
    i.cofins.aliquota = reais("7.6");
    i.cofins.valor = i.bruto * 0.076;
    i.tributosAproximados = i.bruto * 0.3145;
    return i;
}

PagamentoDaNota pagamento(const char* tipo, const char* valor)
{
    PagamentoDaNota p;
    p.tipo = QString::fromLatin1(tipo);
    p.valor = reais(valor);
    return p;
}

NotaConsumidor notaBase()
{
    NotaConsumidor n;
    n.emitente.cnpj = QStringLiteral("12345678000195");
    n.emitente.inscricaoEstadual = QStringLiteral("111222333444");
    n.emitente.razaoSocial = QStringLiteral("LOJA TESTE COMÉRCIO LTDA");
    n.emitente.nomeFantasia = QStringLiteral("LOJA TESTE");
    n.emitente.endereco = {QStringLiteral("RUA DAS FLORES"),
                           QStringLiteral("100"),
                           {},
                           QStringLiteral("CENTRO"),
                           3550308,
                           QStringLiteral("SAO PAULO"),
                           QStringLiteral("SP"),
                           QStringLiteral("01001000"),
                           QStringLiteral("1133334444")};
    n.emitente.crt = 3;
    n.emissao = QDateTime(QDate(2025, 3, 7), QTime(14, 5, 30), QTimeZone(-3 * 3600));
    n.contingencia = n.emissao.addSecs(-600);
    n.justificativa = QStringLiteral("SEM COMUNICACAO COM A SEFAZ AUTORIZADORA");
    n.serie = 3;
    n.numero = 421;
    n.codigoNumerico = 73950164;
    n.versaoAplicativo = QStringLiteral("tarmelipdv 1.0");
    return n;
}

struct Venda {
    const char* nome;
    std::function<void(NotaConsumidor&)> monta;
};

const Venda Vendas[] = {
    {"avista_com_troco",
     [](NotaConsumidor& n) {
         n.itens = {item("1001", "2", "10", "20")};
         n.pagamentos = {pagamento("01", "50")};
         n.troco = reais("30");
     }},
    {"com_cpf",
     [](NotaConsumidor& n) {
         n.consumidor = Consumidor{QStringLiteral("52998224725"), QStringLiteral("JOSE DA SILVA")};
         n.itens = {item("1001", "1", "20", "20")};
         n.pagamentos = {pagamento("03", "20")};
     }},
    {"crediario_em_parcelas",
     [](NotaConsumidor& n) {
         n.consumidor = Consumidor{QStringLiteral("52998224725"), {}};
         n.itens = {item("1001", "1", "150", "150"), item("1002", "3", "33.3333", "100")};
         PagamentoDaNota p = pagamento("05", "250");
         p.aPrazo = true;
         n.pagamentos = {p};
     }},
    {"diversas_formas",
     [](NotaConsumidor& n) {
         n.itens = {item("1001", "4", "25", "100")};
         PagamentoDaNota vale = pagamento("99", "10");
         vale.descricao = QStringLiteral("VALE DA LOJA");
         n.pagamentos = {pagamento("01", "50"), pagamento("04", "30"), pagamento("17", "15"), vale};
         n.troco = reais("5");
     }},
    {"desconto_da_venda",
     [](NotaConsumidor& n) {
         n.itens = {item("1001", "1", "10", "10"), item("1002", "1", "20", "20"),
                    item("1003", "1", "3.33", "3.33")};
         n.itens[1].desconto = reais("1");
         RateiaDescontoDaVenda(n.itens, reais("2.50"));
         n.pagamentos = {pagamento("01", "29.83")};
     }},
    {"kit_pelos_componentes",
     [](NotaConsumidor& n) {
         // O kit entra como os seus componentes, cada um com a sua tributação, como no cupom.
         n.itens = {item("KIT1-A", "1", "12.50", "12.50"), item("KIT1-B", "2", "6.25", "12.50"),
                    item("KIT1-C", "1", "5", "5", "40")};
         n.pagamentos = {pagamento("01", "30")};
     }},
    {"quantidade_fracionada",
     [](NotaConsumidor& n) {
         ItemDaNota i = item("2001", "0.735", "12.99", "9.55");
         i.unidade = QStringLiteral("KG");
         i.gtin.clear();
         n.itens = {i};
         n.pagamentos = {pagamento("01", "10")};
         n.troco = reais("0.45");
     }},
    {"substituicao_tributaria",
     [](NotaConsumidor& n) {
         ItemDaNota i = item("3001", "6", "4.50", "27", "60");
         i.cfop = QStringLiteral("5405");
         i.cest = QStringLiteral("0300700");
         i.ncm = QStringLiteral("22021000");
         n.itens = {i, item("1001", "1", "3", "3")};
         n.pagamentos = {pagamento("01", "30")};
     }},
    {"isento",
     [](NotaConsumidor& n) {
         ItemDaNota i = item("4001", "1", "8.90", "8.90", "40");
         i.pis.cst = QStringLiteral("06");
         i.pis.valor = 0;
         i.cofins.cst = QStringLiteral("06");
         i.cofins.valor = 0;
         n.itens = {i};
         n.pagamentos = {pagamento("01", "8.90")};
     }},
    {"simples_nacional",
     [](NotaConsumidor& n) {
         n.emitente.crt = 1;
         ItemDaNota i = item("1001", "1", "10", "10", "");
         i.icms = IcmsDoItem{};
         i.icms.csosn = QStringLiteral("102");
         i.pis = ContribuicaoDoItem{};
         i.cofins = ContribuicaoDoItem{};
         n.itens = {i};
         n.pagamentos = {pagamento("01", "10")};
     }},
    {"ibs_cbs_do_ano_de_teste",
     [](NotaConsumidor& n) {
         n.itens = {item("1001", "3", "33.33", "99.99"), item("1002", "1", "0.50", "0.50")};
         for (ItemDaNota& i : n.itens)
             i.ibsCbs = IbsCbsDoAnoDeTeste(i.bruto - i.desconto);
         n.pagamentos = {pagamento("01", "100.49")};
     }},
    {"responsavel_tecnico_com_csrt",
     [](NotaConsumidor& n) {
         n.itens = {item("1001", "1", "20", "20")};
         n.pagamentos = {pagamento("01", "20")};
         n.responsavelTecnico = {QStringLiteral("11222333000181"),
                                 QStringLiteral("SUPORTE DO CAIXA"),
                                 QStringLiteral("suporte@exemplo.com.br"),
                                 QStringLiteral("1140041234"),
                                 QStringLiteral("01"),
                                 QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO")};
     }},
    {"responsavel_tecnico_sem_csrt",
     [](NotaConsumidor& n) {
         n.itens = {item("1001", "1", "20", "20")};
         n.pagamentos = {pagamento("04", "20")};
         n.responsavelTecnico = {QStringLiteral("11222333000181"),
                                 QStringLiteral("SUPORTE"),
                                 QStringLiteral("a@b.co"),
                                 QStringLiteral("114004"),
                                 {},
                                 {}};
     }},
    {"producao_emissao_normal",
     [](NotaConsumidor& n) {
         n.ambiente = 1;
         n.tipoEmissao = 1;
         n.contingencia = {};
         n.justificativa.clear();
         n.consumidor = Consumidor{QStringLiteral("11222333000181"), QStringLiteral("EMPRESA X")};
         n.itens = {item("1001", "1", "20", "20")};
         n.pagamentos = {pagamento("01", "20")};
     }},
};

class DocumentosNFCe : public ::testing::TestWithParam<Venda>
{
protected:
    static void SetUpTestSuite() { s_ac = new AcDeTeste; }
    static void TearDownTestSuite()
    {
        delete s_ac;
        s_ac = nullptr;
    }
    static CertificadoA1 a1()
    {
        return CertificadoA1::doArquivo(s_ac->caminho(QStringLiteral("loja.pfx")),
                                        LeSenhaDoCertificado(s_ac->caminho("senha.txt")));
    }
    // `xmlsec1 --verify` de fora do programa, com a AC de teste como única confiável.
    static bool xmlsec1Confere(const QByteArray& xml, const QString& ac)
    {
        const QString arquivo = s_ac->caminho(QStringLiteral("conferir.xml"));
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
            return false;
        f.close();
        QProcess p;
        p.start(QStringLiteral("xmlsec1"),
                {QStringLiteral("--verify"), QStringLiteral("--verification-time"),
                 HoraDaConferencia(), QStringLiteral("--trusted-pem"), ac,
                 QStringLiteral("--id-attr:Id"),
                 QStringLiteral("http://www.portalfiscal.inf.br/nfe:infNFe"), arquivo});
        if (!p.waitForFinished(60000))
            return false;
        if (p.exitCode() != 0)
            qWarning("xmlsec1: %s", p.readAllStandardError().constData());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    static AcDeTeste* s_ac;
};
AcDeTeste* DocumentosNFCe::s_ac = nullptr;

TEST_P(DocumentosNFCe, validaNoEsquemaAssinaturaConfereEChaveBate)
{
    NotaConsumidor nota = notaBase();
    GetParam().monta(nota);
    const NFCeEmitida emitida =
        EmiteNFCe(nota, a1(), Csc, EnderecosNFCe(QStringLiteral("SP"), nota.ambiente));

    DocumentoLido doc(emitida.xml);
    ASSERT_TRUE(doc.valido());
    const QString xsd = esquemaNFe();
    ASSERT_FALSE(xsd.isEmpty()) << "esquemas da NF-e não encontrados (PDV_ESQUEMAS_NFE)";
    EXPECT_EQ(doc.erroDoEsquema(xsd), QString()) << emitida.xml.constData();

    EXPECT_TRUE(
        VerificaAssinatura(emitida.xml, QStringLiteral("infNFe"), s_ac->caminho("ca.pem")).valida);
    EXPECT_TRUE(xmlsec1Confere(emitida.xml, s_ac->caminho("ca.pem")));
    EXPECT_EQ(doc.todos("//ds:X509Certificate").size(), 1);

    const QString chave = doc.um("//n:infNFe/@Id").mid(3);
    EXPECT_EQ(chave, emitida.chave);
    EXPECT_TRUE(ChaveValida(chave));
    EXPECT_EQ(doc.um("//n:ide/n:cDV"), chave.right(1));
    EXPECT_EQ(doc.um("//n:ide/n:nNF").toInt(), chave.mid(25, 9).toInt());
    EXPECT_EQ(doc.um("//n:ide/n:nNF").toInt(), nota.numero);
    EXPECT_EQ(doc.um("//n:ide/n:serie").toInt(), chave.mid(22, 3).toInt());
    EXPECT_EQ(doc.um("//n:ide/n:tpEmis"), chave.mid(34, 1));
    EXPECT_EQ(doc.um("//n:ide/n:cNF"), chave.mid(35, 8));
    EXPECT_EQ(doc.um("//n:ide/n:mod"), QStringLiteral("65"));

    // Os totais fecham com os itens e com os pagamentos.
    Currency produtos, descontos, pagos;
    for (const QString& v : doc.todos("//n:det/n:prod/n:vProd"))
        produtos += reais(v.toLatin1().constData());
    for (const QString& v : doc.todos("//n:det/n:prod/n:vDesc"))
        descontos += reais(v.toLatin1().constData());
    for (const QString& v : doc.todos("//n:pag/n:detPag/n:vPag"))
        pagos += reais(v.toLatin1().constData());
    const Currency vNF = reais(doc.um("//n:ICMSTot/n:vNF").toLatin1().constData());
    EXPECT_EQ(vNF, produtos - descontos);
    EXPECT_EQ(reais(doc.um("//n:ICMSTot/n:vDesc").toLatin1().constData()), descontos);
    EXPECT_EQ(pagos - reais(("0" + doc.um("//n:pag/n:vTroco")).toLatin1().constData()), vNF);

    // O QR Code refeito pelo texto do manual, com o que está no próprio documento.
    const QString qr = doc.um("//n:infNFeSupl/n:qrCode");
    const QString p = qr.mid(qr.indexOf(QLatin1String("?p=")) + 3);
    QString semHash = chave + QStringLiteral("|2|") + doc.um("//n:ide/n:tpAmb") + QLatin1Char('|');
    if (nota.tipoEmissao == 9)
        semHash += doc.um("//n:ide/n:dhEmi").mid(8, 2) + QLatin1Char('|') +
                   doc.um("//n:ICMSTot/n:vNF") + QLatin1Char('|') +
                   QString::fromLatin1(doc.um("//ds:DigestValue").toLatin1().toHex()) +
                   QLatin1Char('|');
    semHash += QStringLiteral("2");
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((semHash + Csc.codigo).toUtf8(), QCryptographicHash::Sha1)
            .toHex());
    EXPECT_EQ(p.toUpper(), (semHash + QLatin1Char('|') + hash).toUpper());
    EXPECT_FALSE(doc.um("//n:infNFeSupl/n:urlChave").isEmpty());

    // O responsável técnico só com o CNPJ no INI; o hashCSRT refeito pelo texto da NT 2018.005
    // (SHA-1 do CSRT seguido da chave, em Base64), e o CSRT nunca em claro.
    const ResponsavelTecnico& rt = nota.responsavelTecnico;
    EXPECT_EQ(doc.todos("//n:infNFe/n:infRespTec").size(), rt.informado() ? 1 : 0);
    EXPECT_EQ(doc.um("//n:infRespTec/n:CNPJ"), rt.cnpj);
    EXPECT_EQ(doc.um("//n:infRespTec/n:idCSRT"), rt.idCsrt);
    const QString hashCsrt =
        rt.csrt.isEmpty() ? QString()
                          : QString::fromLatin1(QCryptographicHash::hash((rt.csrt + chave).toUtf8(),
                                                                         QCryptographicHash::Sha1)
                                                    .toBase64());
    EXPECT_EQ(doc.um("//n:infRespTec/n:hashCSRT"), hashCsrt);
    if (!rt.csrt.isEmpty()) {
        EXPECT_FALSE(emitida.xml.contains(rt.csrt.toUtf8()));
    }
}

INSTANTIATE_TEST_SUITE_P(Vendas, DocumentosNFCe, ::testing::ValuesIn(Vendas),
                         [](const auto& info) { return std::string(info.param.nome); });

// Em homologação o primeiro item e o nome do consumidor levam o texto do manual.
TEST_F(DocumentosNFCe, homologacaoTrocaPrimeiroItemENomeDoConsumidor)
{
    NotaConsumidor nota = notaBase();
    Vendas[1].monta(nota);
    DocumentoLido doc(EscreveNFCe(nota));
    EXPECT_EQ(doc.um("//n:det[@nItem='1']/n:prod/n:xProd"),
              QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    EXPECT_EQ(doc.um("//n:dest/n:xNome"),
              QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"));
    EXPECT_EQ(doc.um("//n:ide/n:dhEmi"), QStringLiteral("2025-03-07T14:05:30-03:00"));
    EXPECT_EQ(doc.um("//n:ide/n:dhCont"), QStringLiteral("2025-03-07T13:55:30-03:00"));
}

// Mexer num valor depois de assinado, ou conferir com outra AC, não passa em nenhum dos dois.
TEST_F(DocumentosNFCe, assinaturaRecusaDocumentoAlteradoOuDeOutraAc)
{
    NotaConsumidor nota = notaBase();
    Vendas[0].monta(nota);
    const NFCeEmitida emitida =
        EmiteNFCe(nota, a1(), Csc, EnderecosNFCe(QStringLiteral("SP"), nota.ambiente));
    QByteArray alterado = emitida.xml;
    alterado.replace("<vProd>20.00</vProd>", "<vProd>2.00</vProd>");
    ASSERT_NE(alterado, emitida.xml);
    EXPECT_FALSE(
        VerificaAssinatura(alterado, QStringLiteral("infNFe"), s_ac->caminho("ca.pem")).valida);
    EXPECT_FALSE(xmlsec1Confere(alterado, s_ac->caminho("ca.pem")));
    EXPECT_FALSE(
        VerificaAssinatura(emitida.xml, QStringLiteral("infNFe"), s_ac->caminho("estranho.pem"))
            .valida);
    EXPECT_FALSE(xmlsec1Confere(emitida.xml, s_ac->caminho("estranho.pem")));
}

TEST_F(DocumentosNFCe, senhaDoCertificadoSoDoDono)
{
    const QString senha = s_ac->caminho(QStringLiteral("senha-aberta.txt"));
    QFile f(senha);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("senha-do-A1\n");
    f.close();
    QFile::setPermissions(senha, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadGroup | QFileDevice::ReadOther);
    try {
        LeSenhaDoCertificado(senha);
        FAIL() << "senha legível por outros aceita";
    } catch (const ErroDeAssinatura& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QLatin1String("chmod 600")), -1);
    }
    EXPECT_EQ(LeSenhaDoCertificado(s_ac->caminho("senha.txt")), QByteArray("senha-do-A1"));
    EXPECT_THROW(CertificadoA1::doArquivo(s_ac->caminho("loja.pfx"), "errada"), ErroDeAssinatura);
    const CertificadoA1 certificado = a1();
    EXPECT_EQ(certificado.titular, QStringLiteral("LOJA TESTE LTDA:12345678000195"));
}

// Regras do manual que o esquema não pega: a nota não sai.
TEST_F(DocumentosNFCe, recusaNotaQueOManualRejeitaria)
{
    struct Caso {
        const char* nome;
        std::function<void(NotaConsumidor&)> estraga;
    } casos[] = {
        {"contingencia_sem_justificativa", [](NotaConsumidor& n) { n.justificativa = "curta"; }},
        {"pagamento_nao_fecha", [](NotaConsumidor& n) { n.troco = reais("29.99"); }},
        {"cnf_igual_ao_numero", [](NotaConsumidor& n) { n.codigoNumerico = n.numero; }},
        {"cnf_em_sequencia", [](NotaConsumidor& n) { n.codigoNumerico = 34567890; }},
        {"consumidor_e_a_propria_loja",
         [](NotaConsumidor& n) {
             n.consumidor = Consumidor{n.emitente.cnpj, {}};
         }},
        {"cpf_invalido",
         [](NotaConsumidor& n) {
             n.consumidor = Consumidor{QStringLiteral("12345678900"), {}};
         }},
        {"quantidade_vezes_unitario", [](NotaConsumidor& n) { n.itens[0].bruto = reais("20.02"); }},
        {"cst_de_outro_regime",
         [](NotaConsumidor& n) {
             n.itens[0].icms.cst.clear();
             n.itens[0].icms.csosn = QStringLiteral("102");
         }},
        {"forma_99_sem_descricao", [](NotaConsumidor& n) { n.pagamentos[0].tipo = "99"; }},
        {"cfop_de_st_no_icms_proprio", [](NotaConsumidor& n) { n.itens[0].cfop = "5405"; }},
        {"icms_retido_com_cfop_de_venda", [](NotaConsumidor& n) { n.itens[0].icms.cst = "60"; }},
        {"cfop_fora_da_nfce", [](NotaConsumidor& n) { n.itens[0].cfop = "5949"; }},
        {"responsavel_tecnico_sem_email",
         [](NotaConsumidor& n) {
             n.responsavelTecnico = {"11222333000181", "SUPORTE", {}, "1140041234", {}, {}};
         }},
        {"responsavel_tecnico_cnpj_invalido",
         [](NotaConsumidor& n) {
             n.responsavelTecnico = {"11222333000180", "SUPORTE", "a@b.co", "1140041234", {}, {}};
         }},
        {"csrt_sem_identificador",
         [](NotaConsumidor& n) {
             n.responsavelTecnico = {
                 "11222333000181", "SUPORTE", "a@b.co",
                 "1140041234",     {},        "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"};
         }},
    };
    for (const Caso& c : casos) {
        NotaConsumidor nota = notaBase();
        Vendas[0].monta(nota);
        c.estraga(nota);
        EXPECT_THROW(EscreveNFCe(nota), ErroNaNota) << c.nome;
    }
}

// Rejeição 213: só a raiz do CNPJ do titular do certificado (12345678) emite; outra filial da
// mesma empresa emite com ele.
TEST_F(DocumentosNFCe, certificadoDeOutroCnpjNaoEmite)
{
    NotaConsumidor nota = notaBase();
    Vendas[0].monta(nota);
    const EnderecosDaUf sp = EnderecosNFCe(QStringLiteral("SP"), nota.ambiente);
    nota.emitente.cnpj = QStringLiteral("11222333000181");
    try {
        EmiteNFCe(nota, a1(), Csc, sp);
        FAIL() << "nota de outro CNPJ assinada";
    } catch (const ErroDeAssinatura& e) {
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QLatin1String("(213)")), -1) << e.what();
    }
    nota.emitente.cnpj = QStringLiteral("12345678000276");
    EXPECT_NO_THROW(EmiteNFCe(nota, a1(), Csc, sp));
    EXPECT_EQ(a1().cnpjDoTitular(), QStringLiteral("12345678000195"));
}

// O exemplo da própria NT 2018.005 (item 2.3): a chave e o CSRT dela dão o hash que ela mostra.
TEST(HashDoCsrt, exemploDaNotaTecnica)
{
    EXPECT_EQ(HashDoCsrt(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"),
                         QStringLiteral("41180678393592000146558900000006041028190697")),
              QStringLiteral("aWv6LeEM4X6u4+qBI2OYZ8grigw="));
}

TEST(RateioDoDesconto, somaExataENuncaPassaDoItem)
{
    std::vector<ItemDaNota> itens(3);
    const char* brutos[] = {"0.05", "10", "20"};
    for (int i = 0; i < 3; ++i)
        itens[i].bruto = reais(brutos[i]);
    RateiaDescontoDaVenda(itens, reais("3.01"));
    Currency soma;
    for (const ItemDaNota& i : itens) {
        soma += i.desconto;
        EXPECT_LT(i.desconto, i.bruto);
        EXPECT_EQ(i.desconto.escalado() % 100, 0); // centavos inteiros
    }
    EXPECT_EQ(soma, reais("3.01"));
    EXPECT_THROW(RateiaDescontoDaVenda(itens, reais("30")), std::invalid_argument);
}

} // namespace
