// A NFC-e (modelo 65) no caminho do fechamento: a nota de cada venda valida no esquema oficial,
// a assinatura confere no xmlsec1 com a AC de teste, a chave bate com o número e a série, o
// total bate com a operação; a queda depois da assinatura imprime uma vez e conclui na
// abertura; a numeração não se repete.
#include "AcDeTeste.h"
#include "ArquivoIni.h"
#include "CaixaTeste.h"
#include "Caminhos.h"
#include "ChaveDeAcesso.h"
#include "DadosDemo.h"
#include "DocumentoLido.h"
#include "Documentos.h"
#include "FechamentoDaVenda.h"
#include "FechamentoSimples.h"
#include "LojaNFCe.h"
#include "NFCeDemo.h"
#include "ParadaSilenciosa.h"
#include "PlanoDaNFCe.h"
#include "RegistroDeItem.h"
#include "TiposDePagamento.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

using teste::CaixaTeste;

namespace
{

class NFCeNoFechamento : public CaixaTeste
{
protected:
    static void SetUpTestSuite() { s_ac = new AcDeTeste; }
    static void TearDownTestSuite() { delete s_ac; }

    void SetUp() override
    {
        CaixaTeste::SetUp();
        caixa().configuracoes.iModeloImpressora = 65;
        ArquivoIni ini(NomeIniLocal(p.caminhoExecutavel()));
        ini.writeString("NFCe", "Certificado", s_ac->caminho("loja.pfx"));
        ini.writeString("NFCe", "SenhaCertificado", s_ac->caminho("senha.txt"));
        ini.writeString("NFCe", "IdCSC", "000001");
        ini.writeString("NFCe", "CSC", "CSC-DE-TESTE-0123456789");
        ini.writeString("NFCe", "CodigoMunicipio", "3550308");
        ini.writeString("NFCe", "Exportacao", exportacao.path());
        // o DANFE na sua própria porta: a de pedidos (LPT1) recebe o pedido depois da venda
        porta = exportacao.filePath(QStringLiteral("recibos.prn"));
        ini.writeString("NFCe", "Porta", "LPT2");
        ini.writeString("Portas", "LPT2", porta);
    }
    void registra(const std::vector<int>& produtos, const std::vector<double>& quantidades = {})
    {
        RegistroDeItem registro(servicos(), tela);
        for (std::size_t i = 0; i < produtos.size(); ++i) {
            if (i < quantidades.size())
                caixa().venda.dQuantidade = quantidades[i];
            registro.RegistraItem(CodigoDeBarrasDemo(produtos[i]));
        }
        id = caixa().venda.idNFComercio;
        ASSERT_GT(id, 0);
        p.mensagens.limpa();
    }
    bool fecha(const DadosDoFechamento& d)
    {
        FechamentoDaVenda f(servicos(), tela, [](const QString&) { return QStringLiteral("N"); });
        try {
            f.FechaOperacao(d);
        } catch (const ParadaSilenciosa&) {
            return false;
        }
        return true;
    }
    QString daOperacao(const char* coluna)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id))
            .trimmed();
    }
    QByteArray exportado(const QString& chave)
    {
        const QDate dia = p.relogio.hoje();
        QFile f(QDir(exportacao.path())
                    .filePath(QStringLiteral("%1%2/%3-nfe.xml")
                                  .arg(dia.year())
                                  .arg(dia.month(), 2, 10, QLatin1Char('0'))
                                  .arg(chave)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool xmlsec1Confere(const QByteArray& xml, QString ac = QString())
    {
        if (ac.isEmpty())
            ac = s_ac->caminho("ca.pem");
        const QString arquivo = s_ac->caminho(QStringLiteral("conferir.xml"));
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
            return false;
        f.close();
        QProcess x;
        x.start(QStringLiteral("xmlsec1"),
                {"--verify", "--verification-time", HoraDaConferencia(), "--trusted-pem", ac,
                 "--id-attr:Id", "http://www.portalfiscal.inf.br/nfe:infNFe", arquivo});
        return x.waitForFinished(60000) && x.exitStatus() == QProcess::NormalExit &&
               x.exitCode() == 0;
    }
    QByteArray lePorta()
    {
        QFile f(porta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static AcDeTeste* s_ac;
    QTemporaryDir exportacao;
    QString porta;
    int id = 0;
};
AcDeTeste* NFCeNoFechamento::s_ac = nullptr;

// "18,9" do banco ou "18.90" da nota, em Currency.
Currency Reais(QString texto)
{
    return Currency::fromDouble(texto.trimmed().replace(',', '.').toDouble());
}

struct FormaDaVenda {
    int forma;
    double valor;
};

// Uma venda da tabela. Os campos depois do CPF ficam no padrão quando a linha não os usa: uma
// unidade de cada produto, kit como um item, o plano e a forma do caixa, pago o líquido, o
// regime da empresa do demo.
struct VendaNFCe {
    const char* nome;
    std::vector<int> produtos;
    double preco = 0; // 0: o total dos itens gravados
    double desconto = 0;
    const char* cpf = "";
    std::vector<double> quantidades = {};
    bool kitEmComponentes = false;
    int plano = 0;
    int forma = 0;
    std::vector<FormaDaVenda> diversas = {}; // as "Diversas Formas", na ordem da tela
    double pago = 0;                         // uma forma só: o que o cliente deu
    int regime = 0;                          // ID_REGIME_TRIBUTARIO da empresa (1 Simples)
    const char* icms = "";                   // CST ou CSOSN de cada item da nota, na ordem
    const char* tPag = "";                   // os tPag da nota, na ordem
    bool aPrazo = false;                     // indPag 1
};

void PrintTo(const VendaNFCe& v, std::ostream* os)
{
    *os << v.nome;
}

class NFCeDasVendas : public NFCeNoFechamento, public ::testing::WithParamInterface<VendaNFCe>
{
};

} // namespace

TEST_P(NFCeDasVendas, notaValidaAssinadaComChaveETotalDaOperacao)
{
    const VendaNFCe& v = GetParam();
    if (v.kitEmComponentes)
        executa("update tab_parametro set st_converter_produto_composto = 'S'");
    if (v.regime)
        executa(QStringLiteral("update cad_pessoa set id_regime_tributario = %1 where id_pessoa "
                               "= %2")
                    .arg(v.regime)
                    .arg(caixa().configuracoes.iNossaEmpresa));
    registra(v.produtos, v.quantidades);
    const Currency preco = v.preco > 0 ? Currency::fromDouble(v.preco)
                                       : Reais(valor(QStringLiteral("select sum(vl_total) from "
                                                                    "mov_nf_comercio_item where "
                                                                    "id_nf_comercio = %1")
                                                         .arg(id)));
    DadosDoFechamento d =
        teste::FechamentoSimples(servicos(), preco, Currency::fromDouble(v.desconto));
    if (*v.cpf) {
        d.documentoCliente = QString::fromLatin1(v.cpf);
        d.clienteInformado = true;
    }
    if (v.plano)
        d.plano = v.plano;
    if (v.forma)
        d.forma = v.forma;
    if (v.pago > 0)
        d.pago = Currency::fromDouble(v.pago);
    if (!v.diversas.empty()) {
        // o que a tela das formas deixa: cada forma com o seu valor, o dinheiro somado à parte e
        // o troco do que passou do líquido
        d.diversasFormas = true;
        d.forma = -10;
        Currency recebido;
        for (const FormaDaVenda& f : v.diversas) {
            FormaPagamento forma;
            forma.idForma = f.forma;
            forma.VlrRecebido = Currency::fromDouble(f.valor);
            forma.dtVencimento = p.relogio.hoje(); // à vista
            if (f.forma == -4)
                caixa().venda.itValorTotalDinheiro += forma.VlrRecebido;
            caixa().venda.cdsFormas.push_back(forma);
            recebido += forma.VlrRecebido;
        }
        d.pago = recebido;
        d.trocoDasFormas = recebido - d.liquido;
    }
    ASSERT_TRUE(fecha(d)) << p.mensagens.textos().join('|').toStdString();
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    const QString chave = daOperacao("cd_chave_acesso_nfe");
    ASSERT_TRUE(ChaveValida(chave)) << chave.toStdString();
    EXPECT_EQ(daOperacao("id_modelo_doc_fiscal"), "65");
    EXPECT_EQ(daOperacao("id_forma_emissao_nfe"), "9");
    EXPECT_EQ(daOperacao("id_ambiente_nfe"), "2");

    const QByteArray xml = exportado(chave);
    ASSERT_FALSE(xml.isEmpty());
    DocumentoLido doc(xml);
    ASSERT_TRUE(doc.valido());
    EXPECT_EQ(doc.erroDoEsquema(QStringLiteral(PDV_ESQUEMAS_NFE "/nfe_v4.00.xsd")), QString());
    EXPECT_TRUE(xmlsec1Confere(xml));
    EXPECT_EQ(doc.um("//n:infNFe/@Id"), "NFe" + chave);
    EXPECT_EQ(doc.um("//n:ide/n:cDV"), chave.right(1));
    EXPECT_EQ(doc.um("//n:ide/n:nNF").toInt(), daOperacao("nr_nota_fiscal").toInt());
    EXPECT_EQ(doc.um("//n:ide/n:nNF").toInt(), chave.mid(25, 9).toInt());
    EXPECT_EQ(doc.um("//n:ide/n:serie"), daOperacao("ds_serie_nf"));
    EXPECT_EQ(doc.um("//n:ide/n:tpEmis"), "9");
    // o total da nota é o da operação, centavo por centavo
    const Currency vNF = Currency::fromDouble(doc.um("//n:ICMSTot/n:vNF").toDouble());
    EXPECT_EQ(vNF, Currency::fromDouble(daOperacao("vl_total_nf").replace(',', '.').toDouble()));
    EXPECT_EQ(Currency::fromDouble(doc.um("//n:ICMSTot/n:vDesc").toDouble()),
              Currency::fromDouble(daOperacao("vl_desconto").replace(',', '.').toDouble()));
    EXPECT_EQ(Reais(doc.um("//n:ICMSTot/n:vProd")), Reais(daOperacao("vl_produtos")));
    if (v.regime == 3) { // o ICMS destacado é o que o fechamento calculou
        EXPECT_EQ(Reais(doc.um("//n:ICMSTot/n:vICMS")), Reais(daOperacao("vl_icms")));
        EXPECT_GT(Reais(doc.um("//n:ICMSTot/n:vICMS")), Currency());
    }
    // o que entrou no caixa, menos o troco, é a nota
    Currency pagos;
    for (const QString& pago : doc.todos("//n:pag/n:detPag/n:vPag"))
        pagos += Reais(pago);
    EXPECT_EQ(pagos - Reais(doc.um("//n:pag/n:vTroco")), Reais(daOperacao("vl_total_nf")))
        << doc.todos("//n:pag/n:detPag/n:vPag").join(' ').toStdString();
    if (*v.tPag) {
        EXPECT_EQ(doc.todos("//n:pag/n:detPag/n:tPag").join(' '), QLatin1String(v.tPag));
    }
    EXPECT_EQ(doc.todos("//n:pag/n:detPag/n:indPag").contains("1"), v.aPrazo);
    if (*v.icms) {
        EXPECT_EQ(doc.todos("//n:det/n:imposto/n:ICMS/*/n:CST | "
                            "//n:det/n:imposto/n:ICMS/*/n:CSOSN")
                      .join(' '),
                  QLatin1String(v.icms))
            << valor(QStringLiteral("select list(id_tribut_icms) from mov_nf_comercio_item "
                                    "where id_nf_comercio = %1")
                         .arg(id))
                   .toStdString();
    }
    // cada item da nota é um item gravado, na quantidade gravada
    const QStringList quantidades = doc.todos("//n:det/n:prod/n:qCom");
    EXPECT_EQ(quantidades.size(), valor(QStringLiteral("select count(*) from "
                                                       "mov_nf_comercio_item where "
                                                       "id_nf_comercio = %1")
                                            .arg(id))
                                      .toInt());
    for (double q : v.quantidades)
        EXPECT_TRUE(
            std::any_of(quantidades.begin(), quantidades.end(),
                        [q](const QString& t) { return std::abs(t.toDouble() - q) < 1e-9; }))
            << q << " " << quantidades.join(' ').toStdString();
    if (*v.cpf) {
        EXPECT_EQ(doc.um("//n:dest/n:CPF"), QString::fromLatin1(v.cpf).remove('.').remove('-'));
    }
    // o DANFE foi para a impressora de recibos, com o QR Code da própria impressora
    const QByteArray danfe = lePorta();
    EXPECT_TRUE(danfe.contains("\x1d(k")) << danfe.size();
    EXPECT_TRUE(danfe.toUpper().contains("CONTING")) << danfe.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Vendas, NFCeDasVendas,
    ::testing::Values(
        VendaNFCe{"dinheiro", {1, 3}, 18.90 + 27.90, 0, ""},
        VendaNFCe{"com_cpf", {1}, 18.90, 0, "529.982.247-25"},
        VendaNFCe{"desconto", {1, 3}, 18.90 + 27.90, 1.37, ""},
        // plano 30/60/90 no crediário: a prazo
        VendaNFCe{.nome = "parcelado",
                  .produtos = {1, 3},
                  .cpf = "529.982.247-25",
                  .plano = 2,
                  .forma = 3,
                  .tPag = "05",
                  .aPrazo = true},
        // dinheiro com troco, cartão e PIX
        VendaNFCe{.nome = "diversas_formas",
                  .produtos = {1, 3},
                  .diversas = {{-4, 20}, {1, 10}, {4, 17.80}},
                  .tPag = "01 03 17"},
        VendaNFCe{.nome = "troco_numa_forma", .produtos = {1}, .pago = 50, .tPag = "01"},
        // os componentes do kit na nota como no cupom: café, pão, leite (a loja do demo é do
        // Simples: CSOSN)
        VendaNFCe{.nome = "kit", .produtos = {30}, .kitEmComponentes = true, .icms = "102 103 103"},
        VendaNFCe{.nome = "fracionado",
                  .produtos = {27, 6},
                  .quantidades = {0.735, 2},
                  .icms = "102 103"},
        // água (substituição já recolhida) e leite (isento), no regime normal e no Simples
        VendaNFCe{
            .nome = "normal_st_e_isento", .produtos = {7, 6, 1}, .regime = 3, .icms = "60 40 00"},
        VendaNFCe{.nome = "simples_st_e_isento",
                  .produtos = {7, 6, 1},
                  .regime = 1,
                  .icms = "500 103 102"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(NFCeNoFechamento, quedaDepoisDaAssinaturaImprimeUmaVezEConcluiNaAbertura)
{
    registra({1});
    ASSERT_TRUE(fecha(teste::FechamentoSimples(servicos(), Currency::fromDouble(18.90))));
    const int numero = daOperacao("nr_nota_fiscal").toInt();
    // O estado de uma queda entre a assinatura e o DANFE: a nota guardada como assinada, a
    // operação ainda aberta e nada na porta.
    {
        LojaNFCe loja(LojaNFCe::arquivoAoLadoDe(p.caminhoExecutavel()));
        loja.marca(1, numero, EstadoDaNFCe::Assinado, p.relogio.agora());
    }
    executa(QStringLiteral("update mov_nf_comercio set id_st_nf = 1 where id_nf_comercio = %1")
                .arg(id));
    QFile::remove(porta);
    {
        FechamentoDaVenda f(servicos(), tela, [](const QString&) { return QStringLiteral("N"); });
        f.IniciaImpressora();
    }
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    // a porta é reescrita a cada envio: o DANFE inteiro, com o seu QR Code, saiu
    EXPECT_TRUE(lePorta().contains("\x1d(k")) << lePorta().size();
    QFile::remove(porta);
    {
        FechamentoDaVenda f(servicos(), tela, [](const QString&) { return QStringLiteral("N"); });
        f.IniciaImpressora(); // nada mais a fazer: não imprime de novo
    }
    EXPECT_FALSE(QFile::exists(porta));
    LojaNFCe loja(LojaNFCe::arquivoAoLadoDe(p.caminhoExecutavel()));
    EXPECT_EQ(loja.documento(1, numero)->estado, EstadoDaNFCe::Concluido);
    // a próxima venda leva o número seguinte
    registra({3});
    ASSERT_TRUE(fecha(teste::FechamentoSimples(servicos(), Currency::fromDouble(27.90))));
    EXPECT_EQ(daOperacao("nr_nota_fiscal").toInt(), numero + 1);
}

// O que o pdv-demo prepara (AC de teste, A1, senha, CSC) basta para o caixa emitir em
// homologação, e prepará-lo de novo não troca o certificado nem o CSC.
TEST_F(NFCeNoFechamento, aNFCeDoDemoEmiteEmHomologacao)
{
    QTemporaryDir demo;
    const QString iniLocal = NomeIniLocal(p.caminhoExecutavel());
    const NFCeDemo nfce{demo.path(), QStringLiteral("TARMELI COMERCIO DE UTILIDADES LTDA"),
                        CompletaCNPJ(QStringLiteral("123456780001"))};
    ArquivoIni ini(iniLocal);
    ini.writeString("NFCe", "CSC", ""); // um INI de demo novo, sem o CSC dos outros testes
    PreparaNFCeDemo(nfce, iniLocal);
    EXPECT_EQ(ini.readString("NFCe", "Ambiente"), "2");
    // a senha só o dono lê: nada para o grupo nem para os outros
    const QFileDevice::Permissions senha =
        QFile::permissions(ini.readString("NFCe", "SenhaCertificado"));
    EXPECT_TRUE(senha & QFileDevice::ReadOwner);
    EXPECT_EQ(senha & 0x0077, 0) << Qt::hex << senha.toInt();
    const QString csc = ini.readString("NFCe", "CSC");
    EXPECT_EQ(csc.size(), 36);
    QFile pfx(ini.readString("NFCe", "Certificado"));
    ASSERT_TRUE(pfx.open(QIODevice::ReadOnly));
    const QByteArray certificado = pfx.readAll();
    pfx.close();
    PreparaNFCeDemo(nfce, iniLocal);
    EXPECT_EQ(ini.readString("NFCe", "CSC"), csc);
    ASSERT_TRUE(pfx.open(QIODevice::ReadOnly));
    EXPECT_EQ(pfx.readAll(), certificado);

    // o DANFE do demo é PDF; aqui, na porta de recibos do teste (o PDF tem o seu teste na tela)
    ini.writeString("NFCe", "Danfe", "porta");
    registra({1});
    ASSERT_TRUE(fecha(teste::FechamentoSimples(servicos(), Currency::fromDouble(18.90))))
        << p.mensagens.textos().join('|').toStdString();
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    const QString chave = daOperacao("cd_chave_acesso_nfe");
    const QByteArray xml = exportado(chave);
    DocumentoLido doc(xml);
    EXPECT_EQ(doc.um("//n:ide/n:tpAmb"), "2");
    EXPECT_EQ(doc.erroDoEsquema(QStringLiteral(PDV_ESQUEMAS_NFE "/nfe_v4.00.xsd")), QString());
    EXPECT_TRUE(xmlsec1Confere(xml, QDir(demo.path()).filePath("ac-demo.pem")));
    EXPECT_FALSE(xmlsec1Confere(xml)); // a AC dos outros testes não a emitiu
}

TEST(PlanoDaNFCe, cadaEstadoDiantedaOperacao)
{
    using E = EstadoDaNFCe;
    struct Caso {
        E estado;
        int situacao;
        bool daTela;
        PassosDaNFCe esperado;
    };
    const Caso casos[] = {
        {E::Reservado, 1, false, {.cancelaVenda = true, .inutiliza = true}},
        {E::Reservado, 1, true, {}},
        {E::Reservado, 4, false, {.inutiliza = true}},
        {E::Assinado, 1, false, {.imprime = true, .conclui = true, .marcaConcluido = true}},
        {E::Imprimindo,
         1,
         false,
         {.conclui = true, .marcaConcluido = true, .avisaDanfeIncerto = true}},
        {E::Impresso, 1, false, {.conclui = true, .marcaConcluido = true}},
        {E::Impresso, 3, false, {.marcaConcluido = true}},
        {E::Assinado, 4, false, {.marcaConcluido = true, .avisaVendaCancelada = true}},
        {E::Concluido, 1, false, {}},
        // a queda durante o envio: a consulta antes de tudo, em qualquer situação da venda
        {E::Enviando, 1, false, {.consulta = true}},
        {E::Enviando, 1, true, {.consulta = true}},
        {E::Enviando, 4, false, {.consulta = true}},
        {E::Inutilizar, 1, false, {}},
        {E::Inutilizado, 4, false, {}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(PlanejaNFCe(c.estado, c.situacao, c.daTela), c.esperado)
            << TextoDoEstado(c.estado).toStdString() << " " << c.situacao;
}

TEST(TiposDePagamento, peloNomeOuPeloINI)
{
    EXPECT_EQ(TipoDePagamento(-4, QString::fromUtf8("Dinheiro")), "01");
    EXPECT_EQ(TipoDePagamento(-5, QString::fromUtf8("Cheque à Vista")), "02");
    EXPECT_EQ(TipoDePagamento(1, QString::fromUtf8("Cartão de Crédito")), "03");
    EXPECT_EQ(TipoDePagamento(2, QString::fromUtf8("Cartão de Débito")), "04");
    EXPECT_EQ(TipoDePagamento(3, QString::fromUtf8("Crediário Loja")), "05");
    EXPECT_EQ(TipoDePagamento(4, QString::fromUtf8("PIX")), "17");
    EXPECT_EQ(TipoDePagamento(5, QString::fromUtf8("Boleto Bancário")), "15");
    EXPECT_EQ(TipoDePagamento(9, QString::fromUtf8("Permuta")), "99");
    EXPECT_EQ(TipoDePagamento(9, QString::fromUtf8("Permuta"), {{9, "90"}}), "90");
}
