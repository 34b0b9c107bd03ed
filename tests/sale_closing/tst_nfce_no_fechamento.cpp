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
#include "FechamentoDaVenda.h"
#include "FechamentoSimples.h"
#include "LojaNFCe.h"
#include "ParadaSilenciosa.h"
#include "PlanoDaNFCe.h"
#include "RegistroDeItem.h"
#include "TiposDePagamento.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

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
    void registra(const std::vector<int>& produtos)
    {
        RegistroDeItem registro(servicos(), tela);
        for (int produto : produtos)
            registro.RegistraItem(CodigoDeBarrasDemo(produto));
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
    static bool xmlsec1Confere(const QByteArray& xml)
    {
        const QString arquivo = s_ac->caminho(QStringLiteral("conferir.xml"));
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size())
            return false;
        f.close();
        QProcess x;
        x.start(QStringLiteral("xmlsec1"),
                {"--verify", "--trusted-pem", s_ac->caminho("ca.pem"), "--id-attr:Id",
                 "http://www.portalfiscal.inf.br/nfe:infNFe", arquivo});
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

struct VendaNFCe {
    const char* nome;
    std::vector<int> produtos;
    double preco;
    double desconto;
    const char* cpf;
};

class NFCeDasVendas : public NFCeNoFechamento, public ::testing::WithParamInterface<VendaNFCe>
{
};

} // namespace

TEST_P(NFCeDasVendas, notaValidaAssinadaComChaveETotalDaOperacao)
{
    const VendaNFCe& v = GetParam();
    registra(v.produtos);
    DadosDoFechamento d = teste::FechamentoSimples(servicos(), Currency::fromDouble(v.preco),
                                                   Currency::fromDouble(v.desconto));
    if (*v.cpf) {
        d.documentoCliente = QString::fromLatin1(v.cpf);
        d.clienteInformado = true;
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
    if (*v.cpf)
        EXPECT_EQ(doc.um("//n:dest/n:CPF"), QString::fromLatin1(v.cpf).remove('.').remove('-'));
    // o DANFE foi para a impressora de recibos, com o QR Code da própria impressora
    const QByteArray danfe = lePorta();
    EXPECT_TRUE(danfe.contains("\x1d(k")) << danfe.size();
    EXPECT_TRUE(danfe.toUpper().contains("CONTING")) << danfe.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Vendas, NFCeDasVendas,
                         ::testing::Values(VendaNFCe{"dinheiro", {1, 3}, 18.90 + 27.90, 0, ""},
                                           VendaNFCe{"com_cpf", {1}, 18.90, 0, "529.982.247-25"},
                                           VendaNFCe{"desconto", {1, 3}, 18.90 + 27.90, 1.37, ""}),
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
