// A primeira página da pesquisa de produtos, na tela, do Enter até a grade com as linhas e a
// contagem, com 1 000 e 100 000 produtos, sem e com os objetos de pesquisa do administrador, pelo
// motor embutido e pelo servidor.
//
// pdv-bench-pesquisa [--pasta DIR] [--servidor HOST] [--usuario U] [--senha S]

#include "BancoDeMedida.h"
#include "CaixaDeMedida.h"
#include "ModeloGrade.h"
#include "PalavrasDosProdutos.h"
#include "Principal.h"
#include "Tdm.h"
#include "UnPesquisaProduto.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace
{

// O nome pelo começo, a palavra-chave de uma palavra (muitas linhas, poucas, no meio de uma
// palavra) e de duas.
struct Texto {
    const char* rotulo;
    const char* texto;
    bool palavraChave;
};
const Texto Textos[] = {
    {"nome MOLHO", "MOLHO", false},   {"GRANDE", "GRANDE", true},
    {"ESPAGUETE", "ESPAGUETE", true}, {"50001", "50001", true},
    {"PAGUE (meio)", "PAGUE", true},  {"TOMATE GRANDE", "TOMATE GRANDE", true},
};

// Uma página leva milissegundos, e o ruído de uma só chega a metade disso: a média de várias.
constexpr int Vezes = 10;

// O banco de medida com os objetos de pesquisa: uma cópia dele, criada uma vez.
QString comObjetos(const QString& arquivo, const QString& usuario, const QString& senha)
{
    const QString copia =
        QString(arquivo).replace(QStringLiteral(".fdb"), QStringLiteral("-pesquisa.fdb"));
    if (QFile::exists(copia))
        return copia;
    const QString criando = copia + QStringLiteral(".criando");
    QFile::remove(criando);
    if (!QFile::copy(arquivo, criando))
        throw std::runtime_error("cópia do banco de medida falhou");
    QFile::setPermissions(criando, QFileDevice::Permissions(0x6666));
    {
        fb::Database banco;
        banco.connect(criando, usuario, senha);
        fb::Transaction tr(banco);
        QElapsedTimer t;
        t.start();
        CriaObjetosDePesquisa(banco, tr);
        tr.commit();
        std::printf("objetos de pesquisa criados em %.1f s: %s\n", t.elapsed() / 1000.0,
                    qPrintable(copia));
    }
    if (!QFile::rename(criando, copia))
        throw std::runtime_error("o banco com os objetos de pesquisa não foi renomeado");
    return copia;
}

void mede(const QString& arquivo, const QString& servidor, int produtos, const char* objetos)
{
    ConfiguracoesCaixa c = ConfiguracoesDemo();
    c.iModeloImpressora = 0;
    medida::CaixaDeMedida caixa(arquivo, servidor, c);
    Caixa& cx = *caixa.caixa;
    cx.ligaImpressora(nullptr, "sem impressora", caixa.programa.path());
    TfrmPrincipal principal(cx.servicos());
    principal.FormActivate();
    auto* pesquisa = new TfrmPesquisaProduto(cx.servicos(), principal);
    pesquisa->FormActivate();
    std::printf("%-8d %-9s %-4s", produtos, servidor.isEmpty() ? "embutido" : "servidor", objetos);
    for (const Texto& t : Textos) {
        QLineEdit* campo = t.palavraChave ? pesquisa->mePalavraChave : pesquisa->meProduto;
        auto procura = [&] {
            pesquisa->meProduto->clear();
            pesquisa->mePalavraChave->clear();
            campo->setText(QString::fromUtf8(t.texto));
            QTest::keyClick(campo, Qt::Key_Return);
        };
        procura(); // aquecimento: comando preparado e páginas no cache
        QElapsedTimer relogio;
        relogio.start();
        for (int i = 0; i < Vezes; ++i)
            procura();
        const double ms = relogio.nsecsElapsed() / 1e6 / Vezes;
        // o comando sozinho, com os mesmos parâmetros: o resto é a tela
        fb::Query& q = cx.dm.IBQ_CAD_PRODUTOS;
        relogio.restart();
        for (int i = 0; i < Vezes; ++i) {
            q.close();
            q.openPaged(ModeloGrade::Pagina);
        }
        const double comandoMs = relogio.nsecsElapsed() / 1e6 / Vezes;
        const QString contagem = pesquisa->Label10->text().section(u' ', 0, 0);
        std::printf(" %7.1f %6.1f %6s", ms, comandoMs, qPrintable(contagem));
    }
    std::printf("\n");
    std::fflush(stdout);
    delete pesquisa;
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
    o.processa(linha, app);

    std::printf("pesquisa de produtos: ms da primeira página na tela (média de %d), ms do comando "
                "sozinho e a contagem mostrada\n",
                Vezes);
    std::printf("%-8s %-9s %-4s", "produtos", "modo", "obj");
    for (const Texto& t : Textos)
        std::printf(" %21s", t.rotulo);
    std::printf("\n");
    try {
        for (int produtos : {1000, 100000}) {
            const QString sem = medida::bancoDeMedida(linha.value(o.pasta), produtos,
                                                      linha.value(o.usuario), linha.value(o.senha));
            const QString com = comObjetos(sem, linha.value(o.usuario), linha.value(o.senha));
            for (const QString& host : {QString(), linha.value(o.servidor)}) {
                if (!host.isEmpty() &&
                    !medida::servidorNoAr(host, linha.value(o.usuario), linha.value(o.senha), sem))
                    continue;
                mede(sem, host, produtos, "sem");
                mede(com, host, produtos, "com");
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pdv-bench-pesquisa: %s\n", e.what());
        return 1;
    }
    return 0;
}
