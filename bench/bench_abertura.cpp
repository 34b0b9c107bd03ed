// A abertura do caixa até a tela de entrada: o executável tarmelipdv de verdade, como processo
// filho (QT_QPA_PLATFORM=offscreen), do exec até a linha do log ao lado do executável que diz
// que a tela de entrada está pronta para o usuário; a mediana de N aberturas, pelo motor
// embutido e pelo servidor (por um proxy que conta as idas e voltas), também com 30 ms a mais em
// cada ida e volta. Cada abertura é encerrada por SIGTERM, como o desligamento da máquina.
//
// pdv-bench-abertura [--pasta DIR] [--vezes N] [--servidor HOST] [--usuario U] [--senha S]

#include "BancoDeMedida.h"
#include "CaixaDeMedida.h"
#include "Contagem.h"
#include "DadosDemo.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <vector>

namespace
{

const char* const LinhaDaTelaPronta = "tela de entrada pronta para o usuário";

struct Abertura {
    double ms = -1;
    long long idas = -1;
};

// Uma abertura do programa da pasta: do exec até a linha da tela pronta no log.
Abertura abre(const QString& executavel, const QString& pastaImpressora,
              const teste::ProxyTcp* proxy)
{
    const QString log = executavel + QStringLiteral(".log");
    QFile::remove(log);
    QProcess programa;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    ambiente.insert(QStringLiteral("ECF_EMULADOR_DIR"), pastaImpressora);
    programa.setProcessEnvironment(ambiente);
    // o que o programa diz fora do log (avisos do Qt) não entra na saída da medida
    programa.setStandardOutputFile(QProcess::nullDevice());
    programa.setStandardErrorFile(QProcess::nullDevice());
    const long long idasAntes = proxy ? proxy->idasEVoltas() : 0;
    const auto inicio = std::chrono::steady_clock::now();
    programa.start(executavel, {});
    if (!programa.waitForStarted(10000))
        throw std::runtime_error("o programa não começou: " + programa.errorString().toStdString());
    Abertura a;
    QFile arquivo(log);
    QByteArray lido;
    while (std::chrono::steady_clock::now() - inicio < std::chrono::seconds(60)) {
        if (arquivo.isOpen() || arquivo.open(QIODevice::ReadOnly)) {
            lido += arquivo.readAll();
            if (lido.contains(LinhaDaTelaPronta)) {
                const auto fim = std::chrono::steady_clock::now();
                a.ms = std::chrono::duration<double, std::milli>(fim - inicio).count();
                a.idas = proxy ? proxy->idasEVoltas() - idasAntes : -1;
                break;
            }
        }
        if (programa.state() == QProcess::NotRunning)
            break;
        QThread::usleep(500);
    }
    programa.terminate();
    if (!programa.waitForFinished(15000)) {
        programa.kill();
        programa.waitForFinished(5000);
    }
    if (a.ms < 0)
        throw std::runtime_error("a tela de entrada não ficou pronta; o log diz:\n" +
                                 lido.toStdString());
    return a;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser linha;
    const medida::OpcoesDeMedida o;
    const QCommandLineOption vezesOpcao("vezes", "Aberturas medidas (a mediana entre elas).", "N",
                                        "5");
    o.processa(linha, app, {vezesOpcao});
    const int vezes = std::max(1, linha.value(vezesOpcao).toInt());
    std::printf("abertura do tarmelipdv até a tela de entrada (mediana de %d):\n", vezes);
    std::printf("%-9s %6s %11s %6s\n", "modo", "atraso", "abertura ms", "idas");
    try {
        const QString arquivo = medida::bancoDeMedida(linha.value(o.pasta), 1000,
                                                      linha.value(o.usuario), linha.value(o.senha));
        for (const QString& host : {QString(), linha.value(o.servidor)}) {
            if (!host.isEmpty() &&
                !medida::servidorNoAr(host, linha.value(o.usuario), linha.value(o.senha), arquivo))
                continue;
            for (const int atraso :
                 host.isEmpty() ? std::vector<int>{0} : std::vector<int>{0, 30}) {
                const medida::ConexaoContada conexao = medida::conexaoContada(host);
                if (conexao.proxy)
                    conexao.proxy->defineAtraso(atraso);
                QTemporaryDir programa, impressora;
                const QString executavel = medida::PreparaPastaDoPrograma(
                    programa.path(), arquivo, conexao.servidor, ConfiguracoesDemo());
                if (!QFile::copy(QStringLiteral(PDV_TARMELIPDV), executavel) ||
                    !QFile::copy(QStringLiteral(PDV_BIBLIOTECA_ECF),
                                 QDir(programa.path()).filePath("libecfemulador.so")))
                    throw std::runtime_error("o programa não foi copiado para a pasta de medida");
                abre(executavel, impressora.path(), conexao.proxy.get()); // aquecimento
                std::vector<double> ms;
                long long idas = -1;
                for (int i = 0; i < vezes; ++i) {
                    const Abertura a = abre(executavel, impressora.path(), conexao.proxy.get());
                    ms.push_back(a.ms);
                    idas = std::max(idas, a.idas);
                }
                std::sort(ms.begin(), ms.end());
                std::printf("%-9s %6d %11.0f %6s\n", host.isEmpty() ? "embutido" : "servidor",
                            atraso, ms[ms.size() / 2],
                            idas < 0 ? "-" : std::to_string(idas).c_str());
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pdv-bench-abertura: %s\n", e.what());
        return 1;
    }
    return 0;
}
