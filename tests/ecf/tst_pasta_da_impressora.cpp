// O estado da impressora emulada guardado em memória entre os comandos: o que vai ao disco,
// quando espera o disco e quando é relido.
#include "Motor.h"
#include "PastaDaImpressora.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace ecf;

namespace
{

class PastaDaImpressoraTeste : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m.programaAliquota("18,00", 0), Feito);
        m.ajustaRelogio(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    }
    int vende(const char* codigo)
    {
        return m.vendeItem(codigo, "PRODUTO", "01", "I", "1", 2, "1000", "$", "0");
    }
    PastaDaImpressora::Contagem contagem()
    {
        return PastaDaImpressora::de(pasta.path()).contagem();
    }
    QString caminhoEstado() const { return QDir(pasta.path()).filePath("estado.json"); }
    // O que está no disco, lido como um processo novo o leria: o que sobra se este morrer agora.
    Estado noDisco() const
    {
        EXPECT_TRUE(QFile::exists(caminhoEstado()));
        return PastaDaImpressora::noDisco(pasta.path());
    }
    QString caminhoItens() const { return QDir(pasta.path()).filePath("cupom-itens.jsonl"); }
    std::pair<qint64, qint64> versaoNoDisco() const
    {
        struct stat st {
        };
        EXPECT_EQ(::stat(QFile::encodeName(caminhoEstado()).constData(), &st), 0);
        return {static_cast<qint64>(st.st_ino),
                st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }

    QTemporaryDir pasta;
    Motor m{pasta.path()};
};

} // namespace

TEST_F(PastaDaImpressoraTeste, CadaMudancaEstaNoDiscoQuandoOComandoVolta)
{
    ASSERT_EQ(m.abreCupom(""), Feito);
    ASSERT_EQ(vende("1"), Feito);
    EXPECT_EQ(noDisco().cupom->itens.size(), 1u);
    ASSERT_EQ(vende("2"), Feito);
    EXPECT_EQ(noDisco().cupom->itens.size(), 2u);
    ASSERT_EQ(m.fechaCupom("Dinheiro", "D", "$", "0", "2000", ""), Feito);
    const Estado e = noDisco();
    EXPECT_FALSE(e.cupom.has_value());
    EXPECT_EQ(e.grandeTotal, 2000);
    EXPECT_EQ(e, m.estado());
}

TEST_F(PastaDaImpressoraTeste, ConsultaNaoGrava)
{
    ASSERT_EQ(m.abreCupom(""), Feito);
    ASSERT_EQ(vende("1"), Feito);
    const auto antes = contagem();
    const auto versao = versaoNoDisco();
    for (int i = 0; i < 20; ++i) {
        int ack = 0, st1 = 0, st2 = 0, flags = 0;
        QString texto, hora;
        EXPECT_EQ(m.verificaEstadoImpressora(ack, st1, st2), Feito);
        EXPECT_EQ(m.retornoImpressora(ack, st1, st2), Feito);
        EXPECT_EQ(m.numeroCupom(texto), Feito);
        EXPECT_EQ(m.flagsFiscais(flags), Feito);
        EXPECT_EQ(m.dataHoraImpressora(texto, hora), Feito);
        EXPECT_EQ(m.retornoAliquotas(texto), Feito);
    }
    EXPECT_EQ(contagem().gravacoes, antes.gravacoes);
    EXPECT_EQ(contagem().leituras,
              antes.leituras); // nem relê: o arquivo é o que este processo gravou
    EXPECT_EQ(versaoNoDisco(), versao);
    // o que ficou em memória ainda tem os itens do cupom
    EXPECT_EQ(m.estado(), noDisco());
    EXPECT_EQ(m.estado().cupom->itens.size(), 1u);
}

// Um comando parado por uma falha antes de rodar não leva os itens do cupom aberto que estão em
// memória: o próximo item continua o cupom.
TEST_F(PastaDaImpressoraTeste, ComandoParadoPelaFalhaNaoPerdeOsItens)
{
    struct Caso {
        const char* nome;
        Falhas falhas;
        int codigo;
    };
    Falhas desligada;
    desligada.desligada = true;
    Falhas umaFalha;
    umaFalha.chamadas = 1;
    umaFalha.codigo = ErroExecucao;
    const Caso casos[] = {{"desligada", desligada, ImpressoraDesligada},
                          {"uma chamada falha", umaFalha, ErroExecucao}};
    ASSERT_EQ(m.abreCupom(""), Feito);
    size_t itens = 0;
    for (const Caso& c : casos) {
        ASSERT_EQ(vende("1"), Feito) << c.nome;
        ASSERT_EQ(vende("2"), Feito) << c.nome;
        itens += 2;
        m.defineFalhas(c.falhas);
        EXPECT_EQ(vende("3"), c.codigo) << c.nome;
        m.defineFalhas(Falhas{});
        ASSERT_EQ(vende("4"), Feito) << c.nome;
        ++itens;
        EXPECT_EQ(m.estado().cupom->itens.size(), itens) << c.nome;
        EXPECT_EQ(noDisco(), m.estado()) << c.nome;
    }
}

// Os itens e o subtotal do cupom aberto vão ao arquivo sem esperar o disco; abrir e fechar o cupom,
// e qualquer documento novo, esperam.
TEST_F(PastaDaImpressoraTeste, FsyncSoNosLimitesDeDocumento)
{
    struct Passo {
        const char* nome;
        std::function<int()> comando;
        int duraveis;
    };
    const std::vector<Passo> passos = {
        {"abre o cupom", [&] { return m.abreCupom(""); }, 1},
        {"vende", [&] { return vende("1"); }, 0},
        {"vende de novo", [&] { return vende("2"); }, 0},
        {"subtotaliza", [&] { return m.subtotalizaCupom(-100, ""); }, 0},
        {"fecha o cupom", [&] { return m.fechaCupom("Dinheiro", "A", "$", "0", "5000", ""); }, 1},
        {"leitura X", [&] { return m.leituraX(); }, 1},
    };
    for (const Passo& p : passos) {
        const auto antes = contagem();
        EXPECT_EQ(p.comando(), Feito) << p.nome;
        EXPECT_EQ(contagem().gravacoes - antes.gravacoes, 1) << p.nome;
        EXPECT_EQ(contagem().duraveis - antes.duraveis, p.duraveis) << p.nome;
    }
}

// Cada item de um cupom grande escreve o mesmo tanto que o primeiro: uma linha no diário dos
// itens e o estado sem os itens.
TEST_F(PastaDaImpressoraTeste, ItemEscreveOMesmoTantoComQualquerNumeroDeItens)
{
    ASSERT_EQ(m.abreCupom(""), Feito);
    auto tamanhos = [&] {
        return std::pair(QFileInfo(caminhoEstado()).size(), QFileInfo(caminhoItens()).size());
    };
    ASSERT_EQ(vende("1001"), Feito);
    const auto depoisDoPrimeiro = tamanhos();
    for (int i = 1002; i < 1060; ++i)
        ASSERT_EQ(vende(QByteArray::number(i).constData()), Feito);
    const auto antes = tamanhos();
    ASSERT_EQ(vende("1060"), Feito);
    const auto depois = tamanhos();
    EXPECT_EQ(depois.first, antes.first); // o estado não cresce com o cupom
    EXPECT_EQ(depois.second - antes.second, depoisDoPrimeiro.second); // uma linha, como a primeira
    EXPECT_EQ(noDisco().cupom->itens.size(), 60u);
    EXPECT_EQ(noDisco(), m.estado());
}

// O processo morto entre a linha do item no diário e o estado: o item não conta, e o próximo
// item toma o lugar da linha que sobrou.
TEST_F(PastaDaImpressoraTeste, LinhaDeItemQueNaoTerminouNaoConta)
{
    ASSERT_EQ(m.abreCupom(""), Feito);
    ASSERT_EQ(vende("1"), Feito);
    ASSERT_EQ(vende("2"), Feito);
    const Estado comDois = noDisco();
    {
        QFile diario(caminhoItens());
        ASSERT_TRUE(diario.open(QIODevice::Append));
        diario.write("{\"codigo\":\"SOBRA\",\"descricao\":\"MEIO\"}\n{\"cod");
    }
    EXPECT_EQ(noDisco(), comDois);
    // outro processo (o caixa aberto de novo) continua o cupom da pasta
    Motor outro(pasta.path());
    PastaDaImpressora::de(pasta.path()).esquece();
    ASSERT_EQ(outro.vendeItem("3", "PRODUTO", "01", "I", "1", 2, "1000", "$", "0"), Feito);
    const Estado e = noDisco();
    ASSERT_EQ(e.cupom->itens.size(), 3u);
    EXPECT_EQ(e.cupom->itens[2].codigo, "3");
    EXPECT_EQ(e, outro.estado());
}

// O painel (outro processo) muda a impressora entre dois comandos do caixa: o caixa vê a mudança.
TEST_F(PastaDaImpressoraTeste, MudancaDeOutroProcessoERelida)
{
    QString aliquotas;
    ASSERT_EQ(m.retornoAliquotas(aliquotas), Feito);
    ASSERT_EQ(aliquotas, "1800");
    QProcess painel;
    painel.start(QStringLiteral(PDV_ECF_EMULADOR), {"--pasta", pasta.path(), "aliquota", "07,00"});
    ASSERT_TRUE(painel.waitForFinished(10000));
    ASSERT_EQ(painel.exitCode(), 0) << painel.readAllStandardError().toStdString();
    ASSERT_EQ(m.retornoAliquotas(aliquotas), Feito);
    EXPECT_EQ(aliquotas, "1800,0700");
}

// A impressora zerada por fora (pasta apagada e criada de novo) é vista como nova.
TEST_F(PastaDaImpressoraTeste, PastaApagadaEUmaImpressoraNova)
{
    ASSERT_EQ(m.abreCupom(""), Feito);
    ASSERT_TRUE(QDir(pasta.path()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(pasta.path()));
    int flags = -1;
    ASSERT_EQ(m.flagsFiscais(flags), Feito);
    EXPECT_EQ(flags & 1, 0);
    EXPECT_TRUE(m.estado().aliquotas.empty());
    EXPECT_TRUE(QFile::exists(QDir(pasta.path()).filePath("estado.lock")));
}
