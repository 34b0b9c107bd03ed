#include "AutorizadorNoTeste.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace
{

class DesfechoTeste : public AutorizadorNoTeste
{
};

// Sem resposta do autorizador, cada causa tem o seu desfecho: quem chama decide a contingência
// e a consulta antes do reenvio por ele.
struct CasoDeRede {
    const char* nome;
    const char* modo;
    Desfecho desfecho;
    bool podeTerChegado;
};

class RedeTeste : public DesfechoTeste, public ::testing::WithParamInterface<CasoDeRede>
{
};

const CasoDeRede Casos[] = {
    {"porta_recusada", "fora", Desfecho::SemConexao, false},
    {"conexao_cai_sem_resposta", "cai", Desfecho::SemResposta, true},
    {"resposta_depois_da_espera", "lento:3000", Desfecho::TempoEsgotado, true},
};

TEST_P(RedeTeste, desfechoDistintoDeRejeicao)
{
    m_autorizador->defineModo(QString::fromLatin1(GetParam().modo));
    const RetornoStatus r = cliente(800).StatusServico();
    EXPECT_EQ(r.desfecho, GetParam().desfecho) << r.mensagem.toStdString();
    EXPECT_EQ(PodeTerChegado(r.desfecho), GetParam().podeTerChegado);
    EXPECT_EQ(r.codigo, 0);
    EXPECT_FALSE(r.mensagem.isEmpty());
    // O serviço volta e a mesma configuração responde.
    m_autorizador->defineModo(QStringLiteral("autoriza"));
    EXPECT_TRUE(cliente(800).StatusServico().emOperacao());
}

INSTANTIATE_TEST_SUITE_P(Autorizador, RedeTeste, ::testing::ValuesIn(Casos),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(DesfechoTeste, respostaLentaDesisteNaEsperaConfigurada)
{
    m_autorizador->defineModo(QStringLiteral("lento:5000"));
    for (int espera : {500, 1500}) {
        QElapsedTimer cronometro;
        cronometro.start();
        const RetornoStatus r = cliente(espera).StatusServico();
        const qint64 gasto = cronometro.elapsed();
        EXPECT_EQ(r.desfecho, Desfecho::TempoEsgotado);
        EXPECT_GE(gasto, espera);
        EXPECT_LT(gasto, espera + 400) << "esperou " << gasto << " ms com espera de " << espera;
        std::printf("espera %d ms: desistiu em %lld ms\n", espera, static_cast<long long>(gasto));
    }
}

TEST_F(DesfechoTeste, servidorDeOutraAcRecusadoNoTls)
{
    QTemporaryDir outraPasta;
    teste::AutorizadorTeste impostor(
        outraPasta.path(), QStringLiteral(PDV_ESQUEMAS_NFE),
        teste::ArquivosTls{ac("ca.pem"), ac("impostor.pem"), ac("impostor.key")}, m_relogio);
    ASSERT_TRUE(impostor.inicia());
    ConfiguracaoDoCliente c = configuracao();
    c.enderecos[ServicoNFe::StatusServico] =
        QUrl(impostor.base() + QStringLiteral("NFeStatusServico4.asmx"));
    const RetornoStatus r = ClienteNFCe(c, m_relogio).StatusServico();
    EXPECT_EQ(r.desfecho, Desfecho::FalhaTls) << r.mensagem.toStdString();
    EXPECT_TRUE(r.mensagem.startsWith(QStringLiteral("Falha na conexão segura com a SEFAZ")));
    EXPECT_EQ(impostor.pedidos(), 0);

    // Confiando só na AC estranha, o servidor verdadeiro é que fica de fora.
    c = configuracao();
    c.acsConfiaveis = ac("estranho.pem");
    EXPECT_EQ(ClienteNFCe(c, m_relogio).StatusServico().desfecho, Desfecho::FalhaTls);
    EXPECT_EQ(m_autorizador->pedidos(), 0);
}

TEST_F(DesfechoTeste, enderecoErradoDaFalhaSoap)
{
    ConfiguracaoDoCliente c = configuracao();
    c.enderecos[ServicoNFe::StatusServico] =
        QUrl(m_autorizador->base() + QStringLiteral("NFeServicoQueNaoExiste.asmx"));
    const RetornoStatus r = ClienteNFCe(c, m_relogio).StatusServico();
    EXPECT_EQ(r.desfecho, Desfecho::FalhaSoap) << r.mensagem.toStdString();
    EXPECT_EQ(r.statusHttp, 404);
    EXPECT_TRUE(r.mensagem.contains(QStringLiteral("serviço inexistente")));
    m_invalidosEsperados = 1;
}

TEST_F(DesfechoTeste, configuracaoSemAcsNaoEnviaNada)
{
    ConfiguracaoDoCliente c = configuracao();
    c.acsConfiaveis = m_pasta.filePath(QStringLiteral("nao-existe.pem"));
    const RetornoStatus r = ClienteNFCe(c, m_relogio).StatusServico();
    EXPECT_EQ(r.desfecho, Desfecho::ErroLocal);
    EXPECT_TRUE(r.mensagem.contains(QStringLiteral("nenhuma AC confiável")));
    EXPECT_EQ(m_autorizador->pedidos(), 0);
}

// O programa que as jornadas sobem: escolhe a porta, atende, e muda de modo pelo arquivo.
TEST_F(DesfechoTeste, programaDoAutorizadorMudaDeModoNoAr)
{
    QTemporaryDir pasta;
    QProcess programa;
    programa.start(QStringLiteral(PDV_AUTORIZADOR_TESTE),
                   {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--pasta"),
                    pasta.path(), QStringLiteral("--ac"), ac("ca.pem"),
                    QStringLiteral("--certificado"), ac("servidor.pem"), QStringLiteral("--chave"),
                    ac("servidor.key"), QStringLiteral("--modo"), QStringLiteral("autoriza")});
    ASSERT_TRUE(programa.waitForReadyRead(10000)) << programa.readAllStandardError().toStdString();
    const QByteArray linha = programa.readLine().trimmed();
    ASSERT_TRUE(linha.startsWith("porta ")) << linha.toStdString();
    ConfiguracaoDoCliente c = configuracao(1500);
    for (ServicoNFe s : TodosOsServicos)
        c.enderecos[s] = QUrl(QStringLiteral("https://127.0.0.1:%1/ws/%2.asmx")
                                  .arg(QString::fromLatin1(linha.mid(6)), NomeDoServico(s)));
    RelogioSistema sistema;
    ClienteNFCe cliente(c, sistema);
    EXPECT_TRUE(cliente.StatusServico().emOperacao());

    auto escreveModo = [&](const char* modo) {
        QFile f(pasta.filePath(QStringLiteral("modo")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(modo);
    };
    auto ate = [&](Desfecho esperado) {
        QElapsedTimer prazo;
        prazo.start();
        Desfecho d = cliente.StatusServico().desfecho;
        while (d != esperado && prazo.elapsed() < 3000) {
            QEventLoop laco;
            QTimer::singleShot(50, &laco, &QEventLoop::quit);
            laco.exec();
            d = cliente.StatusServico().desfecho;
        }
        return d;
    };
    escreveModo("fora");
    EXPECT_EQ(ate(Desfecho::SemConexao), Desfecho::SemConexao);
    escreveModo("autoriza");
    EXPECT_EQ(ate(Desfecho::Respondido), Desfecho::Respondido);
    EXPECT_TRUE(
        QFile::exists(pasta.filePath(QStringLiteral("trocas/0001-NFeStatusServico4-pedido.xml"))));
    programa.kill();
    programa.waitForFinished(5000);
}

} // namespace
