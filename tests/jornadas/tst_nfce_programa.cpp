// O executável tarmelipdv de verdade num caixa de NFC-e (modelo 65), num X próprio e pelo
// teclado, com a impressora de recibos num pipe que o teste lê como o papel: a venda fecha com a
// nota guardada e exportada; morto com SIGKILL logo depois da assinatura, a abertura seguinte
// imprime o DANFE uma vez e conclui a venda; morto depois do DANFE, nada sai duas vezes. A venda
// seguinte leva o número seguinte.
#include "AcDeTeste.h"
#include "ArquivoIni.h"
#include "Caminhos.h"
#include "DadosDemo.h"
#include "DocumentoLido.h"
#include "JornadaNoX.h"
#include "LojaNFCe.h"

#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace teste;

namespace
{

// A impressora de recibos: um pipe com nome no lugar do dispositivo. Cada envio do caixa (abrir,
// escrever, fechar) chega inteiro como um impresso.
class ImpressoraDeRecibos
{
public:
    explicit ImpressoraDeRecibos(const QString& caminho) : m_caminho(caminho.toLocal8Bit())
    {
        if (::mkfifo(m_caminho.constData(), 0600) != 0)
            throw std::runtime_error("mkfifo " + m_caminho.toStdString());
        m_leitor = std::thread([this] { le(); });
    }
    ~ImpressoraDeRecibos()
    {
        m_parar = true;
        // o leitor parado no open acorda com um escritor que não escreve nada
        while (!m_terminou) {
            const int fd = ::open(m_caminho.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_leitor.join();
        ::unlink(m_caminho.constData());
    }
    std::vector<QByteArray> impressos()
    {
        std::lock_guard<std::mutex> trava(m_mutex);
        return m_impressos;
    }

private:
    void le()
    {
        while (!m_parar) {
            const int fd = ::open(m_caminho.constData(), O_RDONLY);
            if (fd < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            QByteArray impresso;
            char bloco[4096];
            for (ssize_t n; (n = ::read(fd, bloco, sizeof bloco)) > 0;)
                impresso.append(bloco, static_cast<int>(n));
            ::close(fd);
            if (!impresso.isEmpty()) {
                std::lock_guard<std::mutex> trava(m_mutex);
                m_impressos.push_back(impresso);
            }
        }
        m_terminou = true;
    }

    QByteArray m_caminho;
    std::thread m_leitor;
    std::atomic<bool> m_parar{false}, m_terminou{false};
    std::mutex m_mutex;
    std::vector<QByteArray> m_impressos;
};

struct QuedaNFCe {
    const char* nome;
    const char* ponto;         // PDV_QUEDA_NFCE
    int impressosAntesDaQueda; // DANFE que saíram antes do SIGKILL
};

void PrintTo(const QuedaNFCe& q, std::ostream* os)
{
    *os << q.nome;
}

const QuedaNFCe Quedas[] = {
    {"DepoisDaAssinatura", "assinada", 0},
    {"DepoisDoDanfe", "impressa", 1},
};

class NFCeNoPrograma : public JornadaNoX, public ::testing::WithParamInterface<QuedaNFCe>
{
protected:
    static void SetUpTestSuite() { s_ac = new AcDeTeste; }
    static void TearDownTestSuite() { delete s_ac; }

    void SetUp() override
    {
        JornadaNoX::SetUp();
        ArquivoIni ini(NomeIniLocal(p.caminhoExecutavel()));
        ini.writeInteger("Configuracoes", "impressora", 65);
        ini.writeString("NFCe", "Certificado", s_ac->caminho("loja.pfx"));
        ini.writeString("NFCe", "SenhaCertificado", s_ac->caminho("senha.txt"));
        ini.writeString("NFCe", "IdCSC", "000001");
        ini.writeString("NFCe", "CSC", "CSC-DE-TESTE-0123456789");
        ini.writeString("NFCe", "CodigoMunicipio", "3550308");
        ini.writeString("NFCe", "Exportacao", pasta.filePath("exportacao"));
        ini.writeString("NFCe", "Porta", "LPT2");
        ini.writeString("Portas", "LPT2", pasta.filePath("recibos"));
        recibos = std::make_unique<ImpressoraDeRecibos>(pasta.filePath("recibos"));
    }
    void TearDown() override
    {
        teste::JornadaNoX::TearDown();
        recibos.reset();
    }

    // A venda de um café pelo teclado: os códigos, F11 e F11 em "Fechar Operação".
    void vende(const QString& venda)
    {
        ASSERT_FALSE(registraEFecha(venda, {CodigoDeBarrasDemo(1)}, 300).isEmpty());
    }
    // F9, 9 e "Sair do Sistema ?" Sim.
    void sai(ExecucaoDoPrograma& programa, const QString& venda)
    {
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
        ASSERT_TRUE(programa.terminou(20000)) << log().toStdString();
    }
    QString daOperacao(const char* coluna, int operacao)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(operacao))
            .trimmed();
    }
    // A cópia da retaguarda: existe e passa no esquema oficial.
    void confereExportada(const QString& chave)
    {
        // a pasta AAAAMM é a da emissão, que a chave traz (AAMM depois da UF): o relógio do
        // teste pode estar noutro mês que o do caixa, noutro fuso
        QFile f(QDir(pasta.filePath("exportacao"))
                    .filePath(QStringLiteral("20%1/%2-nfe.xml").arg(chave.mid(2, 4), chave)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        DocumentoLido doc(f.readAll());
        ASSERT_TRUE(doc.valido());
        EXPECT_EQ(doc.erroDoEsquema(QStringLiteral(PDV_ESQUEMAS_NFE "/nfe_v4.00.xsd")), QString());
        EXPECT_EQ(doc.um("//n:infNFe/@Id"), "NFe" + chave);
    }
    int impressos() { return static_cast<int>(recibos->impressos().size()); }

    static AcDeTeste* s_ac;
    QTemporaryDir pasta;
    std::unique_ptr<ImpressoraDeRecibos> recibos;
};
AcDeTeste* NFCeNoPrograma::s_ac = nullptr;

} // namespace

TEST_P(NFCeNoPrograma, QuedaNoCaminhoDaNotaResolvidaNaAberturaSemDanfeRepetido)
{
    const QuedaNFCe& queda = GetParam();
    const QString marca = pasta.filePath("queda.txt");
    {
        QStringList comQueda = ambiente;
        comQueda << QStringLiteral("PDV_QUEDA_NFCE=") + QLatin1String(queda.ponto)
                 << QStringLiteral("PDV_QUEDA_MARCA=") + marca;
        ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, comQueda);
        const QString venda = programa.entra("admin", "admin");
        ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
        confirmaAvisos(venda);
        ASSERT_NO_FATAL_FAILURE(vende(venda));
        ASSERT_TRUE(espera([&] { return QFileInfo::exists(marca); }))
            << "não chegou ao ponto da queda\n"
            << log().toStdString();
        programa.mataComSigkill();
    }
    EXPECT_EQ(impressos(), queda.impressosAntesDaQueda);
    const int operacao = valor("select max(id_nf_comercio) from mov_nf_comercio").toInt();
    const int numero = daOperacao("nr_nota_fiscal", operacao).toInt();
    ASSERT_GT(numero, 0);
    EXPECT_EQ(daOperacao("id_st_nf", operacao), "1"); // a venda ficou sem conclusão

    {
        ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
        const QString venda = programa.entra("admin", "admin");
        ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
        confirmaAvisos(venda);
        // o DANFE que faltava saiu na abertura; o que já tinha saído, não
        EXPECT_TRUE(espera([&] { return impressos() == 1; }, 10000)) << impressos();
        // o operador lê que a venda da nota foi concluída
        EXPECT_EQ(log().count(QString::fromUtf8("a venda foi concluída")), 1)
            << log().toStdString();
        ASSERT_NO_FATAL_FAILURE(vende(venda));
        ASSERT_TRUE(espera([&] { return impressos() == 2; })) << impressos();
        ASSERT_NO_FATAL_FAILURE(sai(programa, venda));
    }
    EXPECT_EQ(impressos(), 2);
    // cada DANFE com o QR Code da impressora
    for (const QByteArray& impresso : recibos->impressos())
        EXPECT_TRUE(impresso.contains("\x1d(k"));

    EXPECT_EQ(daOperacao("id_st_nf", operacao), "3");
    const int seguinte = valor("select max(id_nf_comercio) from mov_nf_comercio").toInt();
    ASSERT_GT(seguinte, operacao);
    EXPECT_EQ(daOperacao("id_st_nf", seguinte), "3");
    EXPECT_EQ(daOperacao("nr_nota_fiscal", seguinte).toInt(), numero + 1);
    for (const int id : {operacao, seguinte}) {
        const QString chave = daOperacao("cd_chave_acesso_nfe", id);
        ASSERT_EQ(chave.size(), 44) << id;
        ASSERT_NO_FATAL_FAILURE(confereExportada(chave));
    }
    LojaNFCe loja(LojaNFCe::arquivoAoLadoDe(p.caminhoExecutavel()));
    for (const int n : {numero, numero + 1}) {
        const auto documento = loja.documento(1, n);
        ASSERT_TRUE(documento.has_value()) << n;
        EXPECT_EQ(documento->estado, EstadoDaNFCe::Concluido) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Quedas, NFCeNoPrograma, ::testing::ValuesIn(Quedas),
                         [](const ::testing::TestParamInfo<QuedaNFCe>& i) {
                             return std::string(i.param.nome);
                         });
