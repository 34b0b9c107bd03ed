// O custo de um fechamento (o segundo F11 na tela de fechamento até a tela de venda vazia) de
// vendas de 1, 11 e 50 itens, plano de 3 parcelas, como razão da ida e volta por chave primária,
// pelo motor embutido e pelo servidor; ao lado, o custo de um item registrado e o da abertura da
// tela de fechamento. Pelo servidor, também com 30 ms a mais em cada ida e volta (o proxy atrasa
// o que o caixa manda), como por uma VPN. Por modelo: 38, o cupom na impressora emulada; 0, o
// pedido sem impressora fiscal (impresso na porta de pedidos, um arquivo da pasta do programa).
//
// Pelo servidor, o caixa fala com ele por um proxy que conta as idas e voltas; na compilação de
// medida (PDV_MEDIDAS) a camada Firebird conta os comandos e as confirmações. No fim, a memória
// residente depois de 1 000 itens registrados numa venda (pelo motor embutido).
//
// pdv-bench-fechamento [--pasta DIR] [--vendas N] [--itens 1,11,50] [--modelos 38,0]
//                      [--servidor HOST] [--usuario U] [--senha S]

#include "BancoDeMedida.h"
#include "BibliotecaBematech.h"
#include "CaixaDeMedida.h"
#include "ComboPesquisa.h"
#include "Contagem.h"
#include "DadosDemo.h"
#include "Mensagens.h"
#include "Principal.h"
#include "Tdm.h"
#include "UnFecharVenda.h"
#include "UnSplash.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QTemporaryDir>
#include <vector>

namespace
{

struct Medidas {
    double ms = 0;
    double itemMs = 0;    // um item registrado (média da venda medida)
    double itemIdas = -1; // as idas e voltas do item mais caro da venda medida
    double telaMs = 0;    // a tela de fechamento aberta (depois da primeira da sessão)
    double telaIdas = -1;
    // comandos e commits da abertura da tela e de um item (média; compilação de medida)
    double telaComandos = -1, telaCommits = -1, itemComandos = -1, itemCommits = -1;
    double idas = -1;     // pelo proxy (só pelo servidor)
    double chamadas = -1; // pelos contadores da camada (compilação de medida)
    double comandos = -1;
    double confirmacoes = -1;
    double impressora = -1; // chamadas à biblioteca da impressora (compilação de medida)
};

// Quantas funções da biblioteca da impressora o processo já chamou: a emulada conta na
// compilação de medida; sem a contagem, -1.
int chamadasAImpressora()
{
    using Contagem = int (*)();
    static const auto conta = reinterpret_cast<Contagem>(
        QLibrary::resolve(QStringLiteral(PDV_BIBLIOTECA_ECF), "Emulador_Chamadas"));
    return conta ? conta() : -1;
}

// O caixa de um modelo: o do demo (38, cupom fiscal) ou, sem impressora fiscal (0), o pedido
// (modelo de documento 43) pela natureza do demo; 88, o componente na mesma impressora emulada.
ConfiguracoesCaixa configuracoesDoModelo(int modelo)
{
    ConfiguracoesCaixa c = ConfiguracoesDemo();
    c.iModeloImpressora = modelo;
    if (modelo == 0)
        c.iTipoOPeracao = demo::NaturezaPedido43;
    else if (modelo == 88)
        c.iTipoOPeracao = demo::NaturezaCupom88;
    else if (modelo != 38)
        throw std::runtime_error("modelo sem caixa de medida: " + std::to_string(modelo));
    return c;
}

// A memória residente do processo, em MB (Linux).
double memoriaResidenteMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linha : status.readAll().split('\n'))
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// Por fechamento, com as vendas registradas fora da medida.
Medidas medeFechamento(const QString& arquivo, const QString& servidor, teste::ProxyTcp* proxy,
                       int modelo, int vendas, int itensPorVenda, double* memoriaMb = nullptr)
{
    QTemporaryDir impressora;
    qputenv("ECF_EMULADOR_DIR", impressora.path().toUtf8());
    const ConfiguracoesCaixa configuracoes = configuracoesDoModelo(modelo);
    medida::CaixaDeMedida caixa(arquivo, servidor, configuracoes);
    MensagensGravadas& mensagens = caixa.mensagens;
    Caixa& c = *caixa.caixa;
    c.ligaImpressora(std::make_unique<BibliotecaBematech>(QStringLiteral(PDV_BIBLIOTECA_ECF)),
                     QString(), impressora.path());
    for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
        c.biblioteca()->ProgramaAliquota(a, 0);
    Medidas m;
    fb::Contadores soma;
    long long idas = 0;
    long long chamadasImpressora = 0;
    {
        TfrmPrincipal principal(c.servicos());
        Tdm& dm = c.dm;
        principal.FormActivate();
        principal.estado.iNaturezaOperacao = configuracoes.iTipoOPeracao;
        // sem a pergunta da venda atípica: ninguém responde a ela aqui
        dm.ExecutaSQL(dm.IBQ_GEN,
                      QStringLiteral("update tab_nat_operacao set st_confirmar_atipica = 'N' "
                                     "where id_nat_operacao = %1")
                          .arg(configuracoes.iTipoOPeracao),
                      true);

        std::mt19937 rng(7);
        // produtos de tributação que a impressora aceita (18 %, base reduzida, isento, ST)
        const int produtos[] = {1, 2, 3, 4, 5, 6, 7, 9};
        std::uniform_int_distribution<int> indice(0, std::size(produtos) - 1);
        auto id = [&](std::mt19937& r) { return produtos[indice(r)]; };
        long long idasItem = 0;
        double itemMs = 0;
        fb::Contadores contadoresDosItens, contadoresDaTela;
        auto vende = [&](int itens) {
            // o caixa esperando o cliente: a tela prepara a próxima operação (fora da medida,
            // como fora do tempo de quem compra)
            QElapsedTimer espera;
            espera.start();
            while (espera.elapsed() < 5)
                QCoreApplication::processEvents();
            idasItem = 0;
            const fb::Contadores antesDosItens = medida::contadoresAgora();
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < itens; ++i) {
                const long long antes = proxy ? proxy->idasEVoltas() : 0;
                principal.meCodigo->setText(CodigoDeBarrasDemo(id(rng)));
                principal.RegistraItem();
                if (proxy)
                    idasItem = std::max(idasItem, proxy->idasEVoltas() - antes);
            }
            itemMs = t.nsecsElapsed() / 1e6 / itens;
            contadoresDosItens = medida::diferenca(medida::contadoresAgora(), antesDosItens);
        };
        double telaMs = 0;
        long long idasTela = 0, idasFechamento = 0;
        fb::Contadores contadoresNoF11;
        QElapsedTimer t;
        auto fecha = [&] {
            QElapsedTimer relogioTela;
            relogioTela.start();
            const long long idasAntesDaTela = proxy ? proxy->idasEVoltas() : 0;
            const fb::Contadores antesDaTela = medida::contadoresAgora();
            TfrmFecharVenda tela(principal.servicos(), principal);
            fb::Query& soma = dm.IBQ_SOMA_ITENS;
            soma.close();
            soma.paramByName("idnfcomercio").setAsInteger(principal.estado.idNFComercio);
            soma.open();
            tela.definePreco(soma.fieldByName("TOTAL").asCurrency());
            tela.FormShow();
            tela.FormActivate();
            telaMs = relogioTela.nsecsElapsed() / 1e6;
            idasTela = proxy ? proxy->idasEVoltas() - idasAntesDaTela : 0;
            contadoresDaTela = medida::diferenca(medida::contadoresAgora(), antesDaTela);
            tela.lkPlanoPagamento->defineChave(2); // 30/60/90
            // daqui em diante, o segundo F11
            contadoresNoF11 = medida::contadoresAgora();
            t.start();
            if (!tela.ConfereFechamento())
                throw std::runtime_error("fechamento recusado: " +
                                         mensagens.textos().join(' ').toStdString());
            tela.FechaOperacao();
            idasFechamento = proxy ? proxy->idasEVoltas() - idasAntesDaTela - idasTela : 0;
            if (principal.estado.idNFComercio != 0)
                throw std::runtime_error("a venda não fechou: " +
                                         mensagens.textos().join(' ').toStdString());
        };
        vende(itensPorVenda);
        fecha(); // aquecimento
        for (int v = 0; v < vendas; ++v) {
            vende(itensPorVenda);
            m.itemMs += itemMs;
            m.itemIdas = std::max<double>(m.itemIdas, idasItem);
            const int impressoraAntes = chamadasAImpressora();
            fecha();
            m.ms += t.nsecsElapsed() / 1e6;
            m.telaMs += telaMs;
            m.telaIdas = std::max<double>(m.telaIdas, idasTela);
#ifdef PDV_MEDIDAS
            m.telaComandos = std::max<double>(m.telaComandos, contadoresDaTela.execucoes);
            m.telaCommits = std::max<double>(m.telaCommits, contadoresDaTela.confirmacoes);
            m.itemComandos = std::max<double>(m.itemComandos,
                                              double(contadoresDosItens.execucoes) / itensPorVenda);
            m.itemCommits = std::max<double>(
                m.itemCommits, double(contadoresDosItens.confirmacoes) / itensPorVenda);
#endif
            chamadasImpressora += chamadasAImpressora() - impressoraAntes;
            idas += idasFechamento;
            const fb::Contadores d = medida::diferenca(medida::contadoresAgora(), contadoresNoF11);
            soma.execucoes += d.execucoes;
            soma.transacoes += d.transacoes;
            soma.preparos += d.preparos;
            soma.afetadas += d.afetadas;
            soma.confirmacoes += d.confirmacoes;
        }
        if (memoriaMb) {
            vende(1000);
            *memoriaMb = memoriaResidenteMb();
        }
    }
    m.ms /= vendas;
    m.itemMs /= vendas;
    m.telaMs /= vendas;
    if (!proxy)
        m.itemIdas = m.telaIdas = -1;
    if (chamadasAImpressora() >= 0)
        m.impressora = double(chamadasImpressora) / vendas;
    if (proxy)
        m.idas = double(idas) / vendas;
#ifdef PDV_MEDIDAS
    m.chamadas = double(soma.idasEVoltas()) / vendas;
    m.comandos = double(soma.execucoes) / vendas;
    m.confirmacoes = double(soma.confirmacoes) / vendas;
#endif
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QCommandLineParser linha;
    const medida::OpcoesDeMedida o;
    const QCommandLineOption vendas("vendas", "Fechamentos medidos.", "N", "10");
    const QCommandLineOption itensOpcao("itens", "Itens por venda medida, separados por vírgula.",
                                        "N,N", "1,11,50");
    const QCommandLineOption modelosOpcao(
        "modelos", "Modelos de impressora do caixa (38, 88; 0 sem impressora fiscal).", "N,N",
        "38,0");
    o.processa(linha, app, {vendas, itensOpcao, modelosOpcao});

    std::printf(
        "%-9s %6s %5s %6s %12s %14s %7s %11s %11s %10s %9s %10s %8s %9s %8s %8s %8s %9s %8s %8s\n",
        "modo", "modelo", "itens", "atraso", "ida-volta us", "fechamento ms", "razao", "idas/fech",
        "chamadas", "comandos", "commits", "impressora", "item ms", "idas/item", "cmd/item",
        "cmt/item", "tela ms", "idas/tela", "cmd/tela", "cmt/tela");
    try {
        const int produtos = 1000;
        const QString arquivo = medida::bancoDeMedida(linha.value(o.pasta), produtos,
                                                      linha.value(o.usuario), linha.value(o.senha));
        double memoria = -1;
        for (const QString& host : {QString(), linha.value(o.servidor)}) {
            if (!host.isEmpty() &&
                !medida::servidorNoAr(host, linha.value(o.usuario), linha.value(o.senha), arquivo))
                continue;
            const QString nome = host.isEmpty() ? arquivo : host + u':' + arquivo;
            const double pk = medida::idaEVolta(nome, linha.value(o.usuario), linha.value(o.senha),
                                                produtos, 5000);
            const QStringList modelos = linha.value(modelosOpcao).split(u',');
            const QStringList listaDeItens = linha.value(itensOpcao).split(u',');
            for (const int atraso : host.isEmpty() ? std::vector<int>{0} : std::vector<int>{0, 30})
                for (const QString& modelo : modelos)
                    for (const QString& n : listaDeItens) {
                        const int itens = n.toInt();
                        const medida::ConexaoContada conexao = medida::conexaoContada(host);
                        if (conexao.proxy)
                            conexao.proxy->defineAtraso(atraso);
                        const bool ultima =
                            host.isEmpty() && modelo == modelos.first() && n == listaDeItens.last();
                        const Medidas m = medeFechamento(
                            arquivo, conexao.servidor, conexao.proxy.get(), modelo.toInt(),
                            atraso > 0 ? 3 : linha.value(vendas).toInt(), itens,
                            ultima ? &memoria : nullptr);
                        auto numero = [](double v, double divisor = 1) {
                            return v < 0 ? std::string("-")
                                         : QString::number(v / divisor, 'f', 1).toStdString();
                        };
                        std::printf(
                            "%-9s %6d %5d %6d %12.1f %14.1f %7.0f %11s %11s %10s %9s %10s %8.1f "
                            "%9s %8s %8s %8.1f %9s %8s %8s\n",
                            host.isEmpty() ? "embutido" : "servidor", modelo.toInt(), itens, atraso,
                            pk, m.ms, m.ms * 1000 / pk, numero(m.idas).c_str(),
                            numero(m.chamadas).c_str(), numero(m.comandos).c_str(),
                            numero(m.confirmacoes).c_str(), numero(m.impressora).c_str(), m.itemMs,
                            numero(m.itemIdas).c_str(), numero(m.itemComandos).c_str(),
                            numero(m.itemCommits).c_str(), m.telaMs, numero(m.telaIdas).c_str(),
                            numero(m.telaComandos).c_str(), numero(m.telaCommits).c_str());
                        std::fflush(stdout);
                    }
        }
        std::printf("memória residente depois de 1 000 itens registrados (embutido): %.1f MB\n",
                    memoria);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pdv-bench-fechamento: %s\n", e.what());
        return 1;
    }
    return 0;
}
