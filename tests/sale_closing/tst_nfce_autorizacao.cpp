// A NFC-e autorizada no fechamento contra o autorizador de teste em 127.0.0.1: a venda normal
// com o protocolo no nfeProc, no banco próprio e na operação; o serviço fora → contingência e a
// fila mandada depois em segundo plano; a rejeição sem nada impresso e com o número reusado; o
// cancelamento no prazo e fora dele; a resposta perdida recuperada pela consulta, sem reenvio.
#include "AcDeTeste.h"
#include "ArquivoIni.h"
#include "AutorizadorTeste.h"
#include "CaixaTeste.h"
#include "CaminhoNFCe.h"
#include "Caminhos.h"
#include "DadosDemo.h"
#include "DocumentoLido.h"
#include "FechamentoDaVenda.h"
#include "FechamentoSimples.h"
#include "FilaDaContingencia.h"
#include "LojaNFCe.h"
#include "ParadaSilenciosa.h"
#include "RegistroDeItem.h"
#include "TransmissorDaFila.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

using teste::CaixaTeste;

namespace
{

// O relógio do caixa é a hora da loja; o autorizador vê o mesmo instante no fuso de SP.
class RelogioDaUf : public Relogio
{
public:
    explicit RelogioDaUf(const Relogio& caixa) : m_caixa(caixa) {}
    QDateTime agora() const override
    {
        const QDateTime a = m_caixa.agora();
        return QDateTime(a.date(), a.time(), QTimeZone(-3 * 3600));
    }

private:
    const Relogio& m_caixa;
};

class NFCeAutorizada : public CaixaTeste
{
protected:
    static void SetUpTestSuite()
    {
        // A rede do Qt e o autorizador de teste precisam de um laço de eventos no programa.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char nome[] = "tst_nfce_fechamento";
            static char* argv[] = {nome, nullptr};
            static QCoreApplication aplicacao(argc, argv);
        }
        s_ac = new AcDeTeste;
        s_ac->emiteServidores();
    }
    static void TearDownTestSuite() { delete s_ac; }

    void SetUp() override
    {
        CaixaTeste::SetUp();
        m_pastaAutorizador.setAutoRemove(!qEnvironmentVariableIsSet("PDV_GUARDA_TROCAS"));
        autorizador = std::make_unique<teste::AutorizadorTeste>(
            m_pastaAutorizador.path(), QStringLiteral(PDV_ESQUEMAS_NFE),
            teste::ArquivosTls{s_ac->caminho("ca.pem"), s_ac->caminho("servidor.pem"),
                               s_ac->caminho("servidor.key")},
            m_relogioDaUf);
        ASSERT_TRUE(autorizador->inicia());
        caixa().configuracoes.iModeloImpressora = 65;
        ArquivoIni ini(NomeIniLocal(p.caminhoExecutavel()));
        ini.writeString("NFCe", "Certificado", s_ac->caminho("loja.pfx"));
        ini.writeString("NFCe", "SenhaCertificado", s_ac->caminho("senha.txt"));
        ini.writeString("NFCe", "IdCSC", "000001");
        ini.writeString("NFCe", "CSC", "CSC-DE-TESTE-0123456789");
        ini.writeString("NFCe", "CodigoMunicipio", "3550308");
        ini.writeString("NFCe", "Exportacao", exportacao.path());
        ini.writeString("NFCe", "AcsConfiaveis", s_ac->caminho("ca.pem"));
        ini.writeString("NFCe", "EsperaAutorizacao", "3");
        porta = exportacao.filePath(QStringLiteral("recibos.prn"));
        ini.writeString("NFCe", "Porta", "LPT2");
        ini.writeString("Portas", "LPT2", porta);
        ini.writeString("ServicosNFCe", "Base", autorizador->base());
    }
    void TearDown() override
    {
        EXPECT_TRUE(autorizador->invalidos().isEmpty())
            << autorizador->invalidos().join('\n').toStdString();
        autorizador.reset();
        CaixaTeste::TearDown();
    }
    void vende(int produto, double preco)
    {
        RegistroDeItem registro(servicos(), tela);
        registro.RegistraItem(CodigoDeBarrasDemo(produto));
        id = caixa().venda.idNFComercio;
        ASSERT_GT(id, 0);
        p.mensagens.limpa();
        QFile::remove(porta);
        fechou = fecha(teste::FechamentoSimples(servicos(), Currency::fromDouble(preco)));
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
    QString arquivoExportado(const QString& chave)
    {
        const QDate dia = p.relogio.hoje();
        return QDir(exportacao.path())
            .filePath(QStringLiteral("%1%2/%3-nfe.xml")
                          .arg(dia.year())
                          .arg(dia.month(), 2, 10, QLatin1Char('0'))
                          .arg(chave));
    }
    QByteArray exportado(const QString& chave)
    {
        QFile f(arquivoExportado(chave));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void confereNfeProc(const QByteArray& xml, const QString& chave)
    {
        DocumentoLido doc(xml);
        ASSERT_TRUE(doc.valido());
        EXPECT_EQ(doc.erroDoEsquema(QStringLiteral(PDV_ESQUEMAS_NFE "/procNFe_v4.00.xsd")),
                  QString());
        EXPECT_EQ(doc.um("//n:protNFe/n:infProt/n:chNFe"), chave);
        EXPECT_EQ(doc.um("//n:protNFe/n:infProt/n:cStat"), "100");
    }
    int pedidos(const char* servico) const
    {
        int n = 0;
        for (const teste::Troca& t : autorizador->trocas())
            n += t.servico == QLatin1String(servico);
        return n;
    }
    LojaNFCe loja() { return LojaNFCe(LojaNFCe::arquivoAoLadoDe(p.caminhoExecutavel())); }
    QByteArray lePorta()
    {
        QFile f(porta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A volta da fila em segundo plano, com o laço de eventos servindo o autorizador.
    void transmiteFila()
    {
        TransmissorDaFila transmissor(p.caminhoExecutavel(), NomeIniLocal(p.caminhoExecutavel()),
                                      QStringLiteral("SP"), p.relogio);
        bool terminou = false;
        transmissor.aoTerminar = [&](const VoltaDaFila&) { terminou = true; };
        ASSERT_TRUE(transmissor.transmiteAgora());
        const QDeadlineTimer prazo(60000);
        while (!terminou && !prazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(terminou);
        volta = transmissor.ultimaVolta();
    }

    static AcDeTeste* s_ac;
    RelogioDaUf m_relogioDaUf{p.relogio};
    QTemporaryDir m_pastaAutorizador;
    std::unique_ptr<teste::AutorizadorTeste> autorizador;
    QTemporaryDir exportacao;
    QString porta;
    int id = 0;
    bool fechou = false;
    VoltaDaFila volta;
};
AcDeTeste* NFCeAutorizada::s_ac = nullptr;

} // namespace

TEST_F(NFCeAutorizada, vendaNormalAutorizadaComProtocoloNoNfeProcNaOperacaoENoDanfe)
{
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    const QString chave = daOperacao("cd_chave_acesso_nfe");
    EXPECT_EQ(daOperacao("id_forma_emissao_nfe"), "1");
    EXPECT_EQ(daOperacao("st_nfe"), "A");
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    const QString protocolo = daOperacao("no_protocolo_nfe");
    EXPECT_EQ(protocolo.size(), 15) << protocolo.toStdString();
    EXPECT_FALSE(daOperacao("dh_recebto_nfe").isEmpty());
    confereNfeProc(exportado(chave), chave);
    const auto d = loja().documento(1, daOperacao("nr_nota_fiscal").toInt());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->situacao, SituacaoNaSefaz::Autorizado);
    EXPECT_EQ(d->protocolo, protocolo);
    EXPECT_EQ(d->estado, EstadoDaNFCe::Concluido);
    EXPECT_TRUE(loja().fila().empty());
    EXPECT_TRUE(lePorta().contains(protocolo.toLatin1())) << lePorta().size();
    EXPECT_EQ(pedidos("NFeAutorizacao4"), 1);
}

TEST_F(NFCeAutorizada, servicoForaContingenciaNaEsperaEAFilaMandadaQuandoVolta)
{
    autorizador->defineModo(QStringLiteral("fora"));
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    const QString chave = daOperacao("cd_chave_acesso_nfe");
    EXPECT_EQ(daOperacao("id_forma_emissao_nfe"), "9");
    EXPECT_EQ(daOperacao("st_nfe"), "P");
    EXPECT_TRUE(lePorta().toUpper().contains("CONTING"));
    EXPECT_EQ(DocumentoLido(exportado(chave)).um("//n:ide/n:tpEmis"), "9");
    ASSERT_EQ(loja().fila().size(), 1u);

    transmiteFila(); // ainda fora: nada muda
    EXPECT_FALSE(volta.servicoNoAr);
    EXPECT_EQ(volta.naFila, 1);

    autorizador->defineModo(QStringLiteral("autoriza"));
    transmiteFila();
    EXPECT_TRUE(volta.servicoNoAr);
    EXPECT_EQ(volta.autorizadas, 1);
    EXPECT_EQ(volta.naFila, 0);
    EXPECT_TRUE(loja().fila().empty());
    const auto d = loja().documento(1, daOperacao("nr_nota_fiscal").toInt());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->situacao, SituacaoNaSefaz::Autorizado);
    EXPECT_EQ(d->chave, chave);
    // o nfeProc substituiu a cópia da retaguarda, com o mesmo nome
    confereNfeProc(exportado(chave), chave);
}

TEST_F(NFCeAutorizada, contingenciaRejeitadaNaTransmissaoFicaNaVistaDaFilaComOMotivo)
{
    autorizador->defineModo(QStringLiteral("fora"));
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    const QString chave = daOperacao("cd_chave_acesso_nfe");
    autorizador->defineModo(QStringLiteral("rejeita:778"));
    transmiteFila();
    EXPECT_TRUE(loja().fila().empty());
    LojaNFCe banco = loja();
    const std::vector<LinhaDaFila> linhas = LinhasDaFila(banco);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].chave, chave);
    EXPECT_TRUE(linhas[0].situacao.startsWith(QStringLiteral("rejeitada: 778")))
        << linhas[0].situacao.toStdString();
}

TEST_F(NFCeAutorizada, rejeicaoMostraCodigoENaoImprimeEONumeroVoltaNaNovaTentativa)
{
    autorizador->defineModo(QStringLiteral("rejeita:778"));
    vende(1, 18.90);
    EXPECT_FALSE(fechou);
    const QString mensagens = p.mensagens.textos().join('|');
    EXPECT_TRUE(mensagens.contains(QStringLiteral("778"))) << mensagens.toStdString();
    EXPECT_TRUE(mensagens.contains(QStringLiteral("NCM inexistente"))) << mensagens.toStdString();
    EXPECT_FALSE(QFile::exists(porta));
    EXPECT_EQ(daOperacao("id_st_nf"), "1");
    const int numero = daOperacao("nr_nota_fiscal").toInt();
    EXPECT_TRUE(loja().fila().empty());

    autorizador->defineModo(QStringLiteral("autoriza"));
    p.mensagens.limpa();
    ASSERT_TRUE(fecha(teste::FechamentoSimples(servicos(), Currency::fromDouble(18.90))))
        << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao("nr_nota_fiscal").toInt(), numero);
    EXPECT_EQ(daOperacao("st_nfe"), "A");
}

TEST_F(NFCeAutorizada, cancelamentoDentroDoPrazoEForaDele)
{
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    const QDateTime emitida = p.relogio.agora();
    const QString justificativa = QStringLiteral("Cliente desistiu da compra no caixa");
    p.relogio.ajusta(emitida.addSecs(31 * 60));
    {
        CaminhoNFCe nfce(servicos());
        EXPECT_FALSE(nfce.cancelaUltima(justificativa, 0));
    }
    EXPECT_TRUE(p.mensagens.textos().join('|').contains(QStringLiteral("30 minutos")))
        << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(pedidos("NFeRecepcaoEvento4"), 0);
    p.relogio.ajusta(emitida.addSecs(10 * 60));
    {
        CaminhoNFCe nfce(servicos());
        EXPECT_FALSE(nfce.cancelaUltima(QStringLiteral("curta"), 0));
        EXPECT_EQ(pedidos("NFeRecepcaoEvento4"), 0);
        p.mensagens.limpa();
        ASSERT_TRUE(nfce.cancelaUltima(justificativa, 0))
            << p.mensagens.textos().join('|').toStdString();
    }
    EXPECT_EQ(daOperacao("st_cancel_nfe"), "S");
    EXPECT_EQ(daOperacao("no_prot_cancel_nfe").size(), 15);
    EXPECT_FALSE(daOperacao("dh_cancel_nfe").isEmpty());
    EXPECT_EQ(daOperacao("id_st_nf"), "4");
    EXPECT_EQ(loja().documento(1, daOperacao("nr_nota_fiscal").toInt())->situacao,
              SituacaoNaSefaz::Cancelado);
}

TEST_F(NFCeAutorizada, quedaEntreOEnvioEAResostaRecuperadaPelaConsultaSemReenvio)
{
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    const int numero = daOperacao("nr_nota_fiscal").toInt();
    const QString chave = daOperacao("cd_chave_acesso_nfe");
    // O estado de um SIGKILL depois do envio: o documento "enviando", sem protocolo guardado, a
    // operação aberta, nada na porta e nenhuma cópia para a retaguarda.
    const QByteArray xml = loja().documento(1, numero)->xml;
    loja().guardaParaEnviar(1, numero, chave, xml, p.relogio.agora());
    executa(QStringLiteral("update mov_nf_comercio set id_st_nf = 1, st_nfe = null, "
                           "no_protocolo_nfe = null where id_nf_comercio = %1")
                .arg(id));
    QFile::remove(porta);
    ASSERT_TRUE(QFile::remove(arquivoExportado(chave)));
    {
        FechamentoDaVenda f(servicos(), tela, [](const QString&) { return QStringLiteral("N"); });
        f.IniciaImpressora();
    }
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    EXPECT_EQ(daOperacao("st_nfe"), "A");
    confereNfeProc(exportado(chave), chave);
    EXPECT_EQ(pedidos("NFeAutorizacao4"), 1);
    EXPECT_EQ(pedidos("NFeConsultaProtocolo4"), 1);
    EXPECT_TRUE(lePorta().contains(daOperacao("no_protocolo_nfe").toLatin1()));
    EXPECT_EQ(loja().documento(1, numero)->estado, EstadoDaNFCe::Concluido);
}

TEST_F(NFCeAutorizada, respostaPerdidaDaAutorizacaoRecuperadaPelaConsultaNoFechamento)
{
    // O autorizador guarda a nota e derruba a conexão: o Qt reenvia o POST, o reenvio recebe
    // 204 (duplicidade) e o protocolo vem da consulta da chave.
    autorizador->defineModo(QStringLiteral("ja-autorizada"));
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao("id_forma_emissao_nfe"), "1");
    EXPECT_EQ(daOperacao("st_nfe"), "A");
    EXPECT_GE(pedidos("NFeConsultaProtocolo4"), 1);
    const QString chave = daOperacao("cd_chave_acesso_nfe");
    confereNfeProc(exportado(chave), chave);
    EXPECT_TRUE(loja().fila().empty());
}
