#pragma once

// A base das jornadas da NFC-e autorizada: o executável de verdade no modelo 65 contra o
// autorizador de teste como programa (no fuso do caixa), a porta de recibos num arquivo, as
// cópias da retaguarda e as trocas que o autorizador guardou (PDV_GUARDA_TROCAS as deixa na
// pasta, para ler depois).
#include "AcDeTeste.h"
#include "ArquivoIni.h"
#include "Caminhos.h"
#include "JornadaNoX.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <iostream>

namespace teste
{

class NFCeAutorizadaNoPrograma : public JornadaNoX
{
protected:
    void SetUp() override
    {
        JornadaNoX::SetUp();
        if (qEnvironmentVariableIsSet("PDV_GUARDA_TROCAS")) {
            pasta.setAutoRemove(false);
            std::cout << "trocas do autorizador em " << pasta.path().toStdString() << std::endl;
        }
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
    // Os pedidos (ou as respostas) de um serviço, na ordem em que chegaram.
    QList<QByteArray> trocas(const QString& servico, const char* lado = "pedido") const
    {
        QList<QByteArray> lidas;
        const QDir dir(pasta.filePath(QStringLiteral("trocas")));
        for (const QString& nome :
             dir.entryList({QStringLiteral("*-%1-%2.xml").arg(servico, QLatin1String(lado))},
                           QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(nome));
            if (f.open(QIODevice::ReadOnly))
                lidas << f.readAll();
        }
        return lidas;
    }
    int ultimaOperacao()
    {
        return valor("select max(id_nf_comercio) from mov_nf_comercio").toInt();
    }
    QString daOperacao(const char* coluna, int operacao)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(operacao))
            .trimmed();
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

} // namespace teste
