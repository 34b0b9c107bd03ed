// O custo do registro de um item pelo caminho inteiro (Enter num código até o item gravado) e da
// pesquisa de produtos pelo começo do nome (a palavra-chave: pdv-bench-pesquisa), como razão da
// ida e volta por chave primária, com 1 000, 100 000 e 1 000 000 produtos, pelo motor embutido e
// pelo servidor.
//
// pdv-bench-registro [--pasta DIR] [--registros N] [--servidor HOST] [--usuario U] [--senha S]

#include "BancoDeMedida.h"
#include "CaixaDeMedida.h"
#include "Contagem.h"
#include "Mensagens.h"
#include "ModeloGrade.h"
#include "Principal.h"
#include "PromocaoVigente.h"
#include "Tdm.h"
#include "UnPesquisaProduto.h"
#include "UnSplash.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace
{

struct Medidas {
    double registroUs = 0;
    double idasPorItem = -1;     // pelo proxy na frente do servidor (só pelo servidor)
    double chamadasPorItem = -1; // pelos contadores da camada (compilação de medida)
    double comandosPorItem = -1;
    double paginaMs = 0;          // a primeira página da pesquisa pelo começo do nome, na grade
    double prefixoMs = 0;         // todas as linhas dessa pesquisa
    double varreduraMs = 0;       // as mesmas linhas pelo índice, só as colunas do produto
    double varreduraOrdemMs = 0;  // as mesmas, lidas na ordem do índice, como a grade as mostra
    double comEstoqueMs = 0;      // as mesmas na ordem do índice, com o estoque de cada uma
    double primeirasMs = 0;       // o comando da pesquisa, só a primeira página
    double primeirasIndiceMs = 0; // as mesmas linhas pelo índice, na ordem dele
};

// Uma página leva milissegundos, e o ruído de um só chega a metade disso: mais vezes.
constexpr int VezesPagina = 30;

double mediaMs(const std::function<void()>& f, int vezes)
{
    f(); // aquecimento
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < vezes; ++i)
        f();
    return t.nsecsElapsed() / 1e6 / vezes;
}

// Todas as linhas de um comando, aberto de novo a cada vez (média de 5); conta as linhas.
double todasAsLinhasMs(fb::Query& q, int& linhas)
{
    return mediaMs(
        [&] {
            q.close();
            q.open();
            linhas = q.recordCount();
        },
        5);
}

Medidas medeCaixa(const QString& arquivo, const QString& servidor, teste::ProxyTcp* proxy,
                  int produtos, int registros)
{
    ConfiguracoesCaixa c = ConfiguracoesDemo();
    c.iModeloImpressora = 0; // o registro não fala com a impressora
    medida::CaixaDeMedida caixa(arquivo, servidor, c);
    Medidas m;
    {
        Caixa& c = *caixa.caixa;
        c.ligaImpressora(nullptr, "sem impressora", caixa.programa.path());
        TfrmPrincipal principal(c.servicos());
        Tdm& dm = c.dm;
        principal.FormActivate();
        principal.estado.iNaturezaOperacao =
            1; // com regras de ICMS, como depois do primeiro fechamento

        std::mt19937 rng(7);
        std::uniform_int_distribution<int> id(1, produtos);
        auto registra = [&] {
            int p = id(rng);
            while (p == 28 || p == 29 || p == 30)
                p = id(rng);
            // o leitor de código de barras: 13 dígitos e Enter, tecla por tecla
            try {
                QTest::keyClicks(principal.meCodigo, CodigoDeBarrasDemo(p));
                QTest::keyClick(principal.meCodigo, Qt::Key_Return);
            } catch (const std::exception& e) {
                throw std::runtime_error(std::string("registro falhou: ") + e.what());
            }
        };
        for (int i = 0; i < 30; ++i)
            registra();
        const fb::Contadores antes = medida::contadoresAgora();
        const long long idasAntes = proxy ? proxy->idasEVoltas() : 0;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < registros; ++i)
            registra();
        m.registroUs = t.nsecsElapsed() / 1000.0 / registros;
        if (proxy)
            m.idasPorItem = double(proxy->idasEVoltas() - idasAntes) / registros;
#ifdef PDV_MEDIDAS
        const fb::Contadores d = medida::diferenca(medida::contadoresAgora(), antes);
        m.chamadasPorItem = double(d.idasEVoltas()) / registros;
        m.comandosPorItem = double(d.execucoes) / registros;
#else
        (void)antes;
#endif

        auto* pesquisa = new TfrmPesquisaProduto(principal.servicos(), principal);
        pesquisa->FormActivate();
        m.paginaMs = mediaMs(
            [&] {
                pesquisa->meProduto->setText("CAB");
                pesquisa->mePalavraChave->clear();
                pesquisa->Pesquisa();
            },
            VezesPagina);
        // o comando que a tela montou, com todas as linhas, contra a varredura pelo mesmo índice
        pesquisa->meProduto->setText("CAB");
        pesquisa->mePalavraChave->clear();
        pesquisa->Pesquisa();
        fb::Query busca(dm.banco(), dm.transacao());
        busca.setSql(dm.IBQ_CAD_PRODUTOS.sql());
        busca.paramByName("produto").setAsString("CAB");
        DefineHoje(busca, caixa.relogio);
        int linhas = 0;
        m.prefixoMs = todasAsLinhasMs(busca, linhas);
        // as mesmas linhas e colunas do produto, só pelo índice: sem o estoque, a promoção e a
        // ordem; depois na ordem do índice; depois com o estoque que a grade mostra (uma leitura
        // pela chave a cada linha)
        const QString colunas = "cp.id_produto, cp.cd_produto, cp.nm_produto_reduzido, "
                                "cp.id_origem_merc, cp.nm_produto, cp.vl_venda";
        const QString prefixo = " where cp.nm_produto collate WIN_PTBR starting with 'CAB'";
        const QString ordem = " order by cp.nm_produto collate WIN_PTBR";
        fb::Query varredura(dm.banco(), dm.transacao());
        varredura.setSql("select " + colunas + " from cad_produto cp" + prefixo);
        int linhasVarridas = 0;
        m.varreduraMs = todasAsLinhasMs(varredura, linhasVarridas);
        if (linhasVarridas < linhas) // a pesquisa tira os inativos; o resto é o mesmo conjunto
            throw std::runtime_error("a varredura trouxe menos linhas que a pesquisa");
        varredura.close();
        varredura.setSql(varredura.sql() + ordem);
        m.varreduraOrdemMs = todasAsLinhasMs(varredura, linhasVarridas);
        varredura.close();
        varredura.setSql("select " + colunas +
                         ", cpe.qt_estoque_atual from cad_produto cp "
                         "inner join cad_produto_estoque cpe on (cp.id_produto = cpe.id_produto)" +
                         prefixo + ordem);
        m.comEstoqueMs = todasAsLinhasMs(varredura, linhasVarridas);
        // o que a grade mostra de cara: a primeira página do comando contra a do índice sozinho
        m.primeirasMs = mediaMs(
            [&] {
                busca.close();
                busca.openPaged(ModeloGrade::Pagina);
            },
            VezesPagina);
        busca.close();
        fb::Query pagina(dm.banco(), dm.transacao());
        // 101: a grade lê uma linha além da página para saber se há outra
        pagina.setSql("select first 101 " + colunas + " from cad_produto cp" + prefixo + ordem);
        m.primeirasIndiceMs = mediaMs(
            [&] {
                pagina.close();
                pagina.open();
            },
            VezesPagina);
        delete pesquisa;
        dm.IBQ_CAD_PRODUTOS.close();
    }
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
    const QCommandLineOption registros("registros", "Registros medidos.", "N", "300");
    o.processa(linha, app, {registros});

    std::printf("%-8s %-9s %12s %12s %7s %10s %10s %10s %10s %10s %10s %6s %11s %11s %6s %11s "
                "%6s %11s %6s\n",
                "produtos", "modo", "ida-volta us", "registro us", "razao", "idas/item", "chamadas",
                "comandos", "pagina ms", "1a pag ms", "indice ms", "x", "prefixo ms", "indice ms",
                "x", "em ordem ms", "x", "com estoque", "x");
    try {
        for (int produtos : {1000, 100000, 1000000}) {
            const QString arquivo = medida::bancoDeMedida(
                linha.value(o.pasta), produtos, linha.value(o.usuario), linha.value(o.senha));
            for (const QString& host : {QString(), linha.value(o.servidor)}) {
                if (!host.isEmpty() && !medida::servidorNoAr(host, linha.value(o.usuario),
                                                             linha.value(o.senha), arquivo))
                    continue;
                const QString nome = host.isEmpty() ? arquivo : host + u':' + arquivo;
                const double pk = medida::idaEVolta(nome, linha.value(o.usuario),
                                                    linha.value(o.senha), produtos, 5000);
                const medida::ConexaoContada conexao = medida::conexaoContada(host);
                const Medidas m = medeCaixa(arquivo, conexao.servidor, conexao.proxy.get(),
                                            produtos, linha.value(registros).toInt());
                auto numero = [](double v) {
                    return v < 0 ? std::string("-") : QString::number(v, 'f', 1).toStdString();
                };
                std::printf("%-8d %-9s %12.1f %12.1f %7.1f %10s %10s %10s %10.2f %10.2f %10.2f "
                            "%6.2f %11.2f %11.2f %6.2f %11.2f %6.2f %11.2f %6.2f\n",
                            produtos, host.isEmpty() ? "embutido" : "servidor", pk, m.registroUs,
                            m.registroUs / pk, numero(m.idasPorItem).c_str(),
                            numero(m.chamadasPorItem).c_str(), numero(m.comandosPorItem).c_str(),
                            m.paginaMs, m.primeirasMs, m.primeirasIndiceMs,
                            m.primeirasMs / m.primeirasIndiceMs, m.prefixoMs, m.varreduraMs,
                            m.prefixoMs / m.varreduraMs, m.varreduraOrdemMs,
                            m.prefixoMs / m.varreduraOrdemMs, m.comEstoqueMs,
                            m.prefixoMs / m.comEstoqueMs);
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pdv-bench-registro: %s\n", e.what());
        return 1;
    }
    return 0;
}
