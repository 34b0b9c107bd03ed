// A NFC-e (modelo 65) no executável de verdade, num X próprio e pelo teclado, contra o
// autorizador de teste como programa: a venda autorizada com o protocolo no DANFE; o autorizador
// fora e a venda seguinte em contingência dentro da espera; o autorizador de volta e a fila
// esvaziada em segundo plano, com a cópia da retaguarda trocada pelo nfeProc; o SIGKILL entre o
// envio e a resposta, e na abertura seguinte o protocolo recuperado pela consulta, com uma
// autorização só daquela chave no autorizador.
#include "AcDeTeste.h"
#include "ArquivoIni.h"
#include "Caminhos.h"
#include "DadosDemo.h"
#include "JornadaNoX.h"

#include <QDirIterator>
#include <QTemporaryDir>

using namespace teste;

namespace
{

class NFCeAutorizadaNoPrograma : public JornadaNoX
{
protected:
    void SetUp() override
    {
        JornadaNoX::SetUp();
        // O relógio do caixa é a hora da loja, que a nota leva com o fuso de SP: o programa roda
        // nesse fuso, para o autorizador não ver a emissão no futuro.
        ambiente << QStringLiteral("TZ=<-03>3");
        ac.emiteServidores();
        // O autorizador no mesmo fuso: com o relógio do sistema posto numa hora fixa (faketime
        // "@..."), cada processo lê essa hora no seu fuso, e fusos diferentes seriam instantes
        // diferentes.
        QProcessEnvironment fuso = QProcessEnvironment::systemEnvironment();
        fuso.insert(QStringLiteral("TZ"), QStringLiteral("<-03>3"));
        autorizador.setProcessEnvironment(fuso);
        autorizador.start(
            QStringLiteral(PDV_AUTORIZADOR_TESTE),
            {QStringLiteral("--porta"), QStringLiteral("0"), QStringLiteral("--pasta"),
             pasta.path(), QStringLiteral("--ac"), ac.caminho("ca.pem"),
             QStringLiteral("--certificado"), ac.caminho("servidor.pem"), QStringLiteral("--chave"),
             ac.caminho("servidor.key"), QStringLiteral("--modo"), QStringLiteral("autoriza")});
        ASSERT_TRUE(autorizador.waitForReadyRead(10000))
            << autorizador.readAllStandardError().toStdString();
        const QByteArray linha = autorizador.readLine().trimmed();
        ASSERT_TRUE(linha.startsWith("porta ")) << linha.toStdString();
        ArquivoIni ini(NomeIniLocal(p.caminhoExecutavel()));
        ini.writeString("Configuracoes", "impressora", "65");
        ini.writeString("NFCe", "Certificado", ac.caminho("loja.pfx"));
        ini.writeString("NFCe", "SenhaCertificado", ac.caminho("senha.txt"));
        ini.writeString("NFCe", "IdCSC", "000001");
        ini.writeString("NFCe", "CSC", "CSC-DE-TESTE-0123456789");
        ini.writeString("NFCe", "CodigoMunicipio", "3550308");
        ini.writeString("NFCe", "Exportacao", exportacao.path());
        ini.writeString("NFCe", "AcsConfiaveis", ac.caminho("ca.pem"));
        ini.writeString("NFCe", "EsperaAutorizacao", "5");
        ini.writeString("NFCe", "IntervaloFila", "2");
        ini.writeString("NFCe", "Porta", "LPT2");
        ini.writeString("Portas", "LPT2", porta());
        ini.writeString(
            "ServicosNFCe", "Base",
            QStringLiteral("https://127.0.0.1:%1/ws/").arg(QString::fromLatin1(linha.mid(6))));
    }
    void TearDown() override
    {
        autorizador.kill();
        autorizador.waitForFinished(5000);
    }
    void defineModo(const char* modo)
    {
        QFile f(pasta.filePath(QStringLiteral("modo")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(modo);
    }
    QString porta() const { return exportacao.filePath(QStringLiteral("recibos.prn")); }
    QByteArray lePorta() const
    {
        QFile f(porta());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // As cópias da retaguarda (<chave>-nfe.xml), pela chave.
    QMap<QString, QByteArray> exportados() const
    {
        QMap<QString, QByteArray> copias;
        QDirIterator it(exportacao.path(), {QStringLiteral("*-nfe.xml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                copias.insert(it.fileName().left(44), f.readAll());
        }
        return copias;
    }
    // Os pedidos de autorização que o autorizador recebeu com essa chave.
    int autorizacoesDaChave(const QString& chave) const
    {
        int n = 0;
        QDirIterator it(pasta.filePath(QStringLiteral("trocas")),
                        {QStringLiteral("*-NFeAutorizacao4-pedido.xml")}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            n += f.open(QIODevice::ReadOnly) && f.readAll().contains(chave.toLatin1());
        }
        return n;
    }
    int pedidosDeAutorizacao() const
    {
        return static_cast<int>(QDir(pasta.filePath(QStringLiteral("trocas")))
                                    .entryList({QStringLiteral("*-NFeAutorizacao4-pedido.xml")})
                                    .size());
    }
    // Enter em cada aviso da abertura, até não vir mais nenhum.
    void confirmaAvisos()
    {
        while (true) {
            const QString aviso = x.esperaJanela(QStringLiteral("^Aviso do Sistema$"), 4000);
            if (aviso.isEmpty() || !teclaAteSumir(aviso, "Return"))
                return;
        }
    }
    void saiDoSistema(ExecucaoDoPrograma& programa, const QString& venda)
    {
        x.foca(venda);
        x.tecla("F9");
        const QString menu = x.esperaJanela("^Outras Funções$");
        ASSERT_FALSE(menu.isEmpty()) << x.janelas().toStdString();
        x.foca(menu);
        x.tecla("9");
        ASSERT_TRUE(confirma("^Aviso do Sistema$"));
        ASSERT_TRUE(programa.terminou(30000));
    }

    AcDeTeste ac;
    QTemporaryDir pasta;
    QTemporaryDir exportacao;
    QProcess autorizador;
};

} // namespace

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
