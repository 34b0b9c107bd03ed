// O trabalho da impressora emulada por item vendido, pela biblioteca carregada como o caixa a
// carrega (BibliotecaBematech): o tempo de uma venda de item no 1º, no 100º e no 1 000º item de
// um cupom (a mediana de vários cupons), os bytes que ela escreve (wchar de /proc/self/io) e, na
// compilação de medida, as gravações do estado e quantas delas esperam o disco (fsync). O
// trabalho de um item não deve crescer com o número de itens do cupom.
//
// pdv-bench-impressora [--cupons N] [--itens N]

#include "BibliotecaBematech.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace
{

// Os bytes que o processo já mandou escrever (write e afins), de /proc/self/io.
long long bytesEscritos()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linha : io.readAll().split('\n'))
        if (linha.startsWith("wchar:"))
            return linha.mid(6).trimmed().toLongLong();
    return -1;
}

// As gravações do estado e as que esperaram o disco; {-1, -1} fora da compilação de medida.
std::pair<int, int> gravacoes()
{
    using Gravacoes = void (*)(int*, int*);
    static const auto conta = reinterpret_cast<Gravacoes>(
        QLibrary::resolve(QStringLiteral(PDV_BIBLIOTECA_ECF), "Emulador_Gravacoes"));
    int g = -1, d = -1;
    if (conta)
        conta(&g, &d);
    return {g, d};
}

// O tempo de processador desta linha de execução, em microssegundos: numa máquina dividida com
// outros, o que a chamada gastou de fato, sem a espera pela vez.
double processadorUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

struct Venda {
    double us = 0;
    double processadorUs = 0;
    long long bytes = 0;
    int gravacoes = 0;
    int duraveis = 0;
};

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Um cupom de `itens` itens: cada venda de item medida, na ordem.
std::vector<Venda> cupom(BibliotecaBematech& b, int itens)
{
    if (b.AbreCupom(QString()) != 1)
        throw std::runtime_error("a impressora emulada não abriu o cupom");
    std::vector<Venda> vendas;
    vendas.reserve(static_cast<size_t>(itens));
    for (int i = 1; i <= itens; ++i) {
        const QString codigo = QString::number(7891234000000LL + i);
        const long long bytesAntes = bytesEscritos();
        const auto [gravacoesAntes, duraveisAntes] = gravacoes();
        const double processadorAntes = processadorUs();
        const auto inicio = std::chrono::steady_clock::now();
        const int r =
            b.VendeItem(codigo, QStringLiteral("PRODUTO DE MEDIDA %1").arg(i),
                        QStringLiteral("1800"), QStringLiteral("I"), QStringLiteral("1"), 2,
                        QStringLiteral("100"), QStringLiteral("$"), QStringLiteral("0,00"));
        const auto fim = std::chrono::steady_clock::now();
        const double processador = processadorUs() - processadorAntes;
        if (r != 1)
            throw std::runtime_error("a impressora emulada recusou o item " + std::to_string(i) +
                                     ": " + std::to_string(r));
        const auto [gravacoesDepois, duraveisDepois] = gravacoes();
        const bool contadas = gravacoesAntes >= 0;
        vendas.push_back({std::chrono::duration<double, std::micro>(fim - inicio).count(),
                          processador, bytesEscritos() - bytesAntes,
                          contadas ? gravacoesDepois - gravacoesAntes : -1,
                          contadas ? duraveisDepois - duraveisAntes : -1});
    }
    const QString pago = QString::number(itens * 100LL); // 1,00 por item
    if (b.FechaCupom(QStringLiteral("Dinheiro"), QStringLiteral("D"), QStringLiteral("$"),
                     QStringLiteral("0"), pago, QString()) != 1)
        throw std::runtime_error("a impressora emulada não fechou o cupom");
    return vendas;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser linha;
    linha.addHelpOption();
    const QCommandLineOption cuponsOpcao("cupons", "Cupons medidos (a mediana entre eles).", "N",
                                         "9");
    const QCommandLineOption itensOpcao("itens", "Itens por cupom (pelo menos 1 000).", "N",
                                        "1000");
    linha.addOptions({cuponsOpcao, itensOpcao});
    linha.process(app);
    const int cupons = std::max(1, linha.value(cuponsOpcao).toInt());
    const int itens = std::max(1000, linha.value(itensOpcao).toInt());
    try {
        QTemporaryDir pasta;
        qputenv("ECF_EMULADOR_DIR", pasta.path().toUtf8());
        BibliotecaBematech b{QStringLiteral(PDV_BIBLIOTECA_ECF)};
        for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
            b.ProgramaAliquota(QString::fromLatin1(a), 0);
        cupom(b, 50); // aquecimento: arquivos criados, biblioteca e caches quentes
        const int medidos[] = {1, 100, 1000};
        std::vector<std::vector<Venda>> porCupom;
        for (int c = 0; c < cupons; ++c)
            porCupom.push_back(cupom(b, itens));
        auto doItem = [&](int item, auto campo) {
            std::vector<double> v;
            for (const auto& vendas : porCupom)
                v.push_back(campo(vendas[static_cast<size_t>(item - 1)]));
            return mediana(v);
        };
        std::printf("impressora emulada (mediana de %d cupons de %d itens):", cupons, itens);
        for (const int item : medidos)
            std::printf("%s item %d %.0f us", item == medidos[0] ? "" : ",", item,
                        doItem(item, [](const Venda& v) { return v.us; }));
        std::printf("\n  processador:");
        for (const int item : medidos)
            std::printf("%s item %d %.0f us", item == medidos[0] ? "" : ",", item,
                        doItem(item, [](const Venda& v) { return v.processadorUs; }));
        std::printf("\n  escrita:");
        for (const int item : medidos) {
            const double g = doItem(item, [](const Venda& v) { return v.gravacoes; });
            std::printf("%s item %d %.0f bytes escritos", item == medidos[0] ? "" : ";", item,
                        doItem(item, [](const Venda& v) { return double(v.bytes); }));
            if (g >= 0)
                std::printf(", %.0f gravação(ões) do estado, %.0f com fsync", g,
                            doItem(item, [](const Venda& v) { return v.duraveis; }));
        }
        std::printf("\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pdv-bench-impressora: %s\n", e.what());
        return 1;
    }
    return 0;
}
