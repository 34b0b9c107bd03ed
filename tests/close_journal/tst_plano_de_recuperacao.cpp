// O plano da recuperação dos fechamentos, sem banco nem impressora: uma tabela de quedas em cada
// passo do fechamento, quedas durante a própria recuperação, várias pendências, outros documentos
// andando o COO e cupons abertos com e sem a sua operação.
#include "DiarioDoFechamento.h"
#include "PlanoDeRecuperacao.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

using E = EstadoDoFechamento;
using T = TipoDeAcao;

struct Caso {
    const char* nome;
    std::vector<Pendencia> pendencias;
    EstadoDaImpressora impressora;
    std::vector<Acao> esperado;
    int operacaoDaTela = 0;
};

void PrintTo(const Caso& c, std::ostream* os)
{
    *os << c.nome;
}

Pendencia pend(int operacao, int coo, std::optional<E> estado, int situacao = 1,
               bool cupomFechado = false)
{
    return {operacao, coo, estado, cupomFechado, situacao};
}

const Caso Casos[] = {
    // --- uma venda, queda em cada passo do fechamento (cupom 15; antes dele a impressora
    // estava em 14)
    {"QuedaEntreOBancoEODiario",
     {pend(7, 15, std::nullopt)},
     {14, false},
     {{T::CancelaVenda, 7, 15, true}}},
    {"QuedaComONumeroReservado",
     {pend(7, 15, E::NadaImpresso)},
     {14, false},
     {{T::CancelaVenda, 7, 15, true}, {T::ApagaDoDiario, 7, 15}}},
    {"QuedaAntesDeAbrirOCupom",
     {pend(7, 15, E::Imprimindo)},
     {14, false},
     {{T::CancelaVenda, 7, 15, true}, {T::ApagaDoDiario, 7, 15}}},
    {"QuedaComOCupomAberto",
     {pend(7, 15, E::Imprimindo)},
     {15, true},
     {{T::CancelaCupomAberto, 7, 15}, {T::CancelaVenda, 7, 15}, {T::ApagaDoDiario, 7, 15}}},
    {"QuedaDepoisDeOCupomFecharAntesDoDiario",
     {pend(7, 15, E::Imprimindo)},
     {15, false},
     {{T::ConcluiVenda, 7, 15}, {T::ApagaDoDiario, 7, 15}}},
    {"QuedaDepoisDoDiarioImpresso",
     {pend(7, 15, E::Impresso)},
     {15, false},
     {{T::ConcluiVenda, 7, 15}, {T::ApagaDoDiario, 7, 15}}},
    {"QuedaDepoisDeConcluirNoBancoAntesDeApagar",
     {pend(7, 15, E::Concluido, 3)},
     {15, false},
     {{T::ApagaDoDiario, 7, 15}}},
    {"BancoSemDiarioComOCupomJaFechado",
     {pend(7, 15, std::nullopt)},
     {15, false},
     {{T::ConcluiVenda, 7, 15}}},
    // --- o cancelamento de um cupom aberto (escolha do operador ou recuperação)
    {"QuedaAntesDeCancelarOCupomAberto",
     {pend(7, 15, E::Cancelando)},
     {15, true},
     {{T::CancelaCupomAberto, 7, 15}, {T::CancelaVenda, 7, 15}, {T::ApagaDoDiario, 7, 15}}},
    // um cupom cancelado não anda o COO: pela ordem dos números a venda pareceria impressa
    {"QuedaDepoisDeCancelarOCupomAntesDoBanco",
     {pend(7, 15, E::Cancelando)},
     {15, false},
     {{T::CancelaVenda, 7, 15}, {T::ApagaDoDiario, 7, 15}}},
    {"QuedaDepoisDeCancelarNoBancoAntesDeApagar",
     {pend(7, 15, E::Cancelado, 4)},
     {15, false},
     {{T::ApagaDoDiario, 7, 15}}},
    // --- outros documentos andaram o COO
    {"ReducaoZTomouONumeroReservado",
     {pend(7, 15, E::NadaImpresso)},
     {16, false},
     {{T::CancelaVenda, 7, 15, true}, {T::ApagaDoDiario, 7, 15}}},
    {"LeituraXDepoisDoCupomImpresso",
     {pend(7, 15, E::Impresso)},
     {16, false},
     {{T::ConcluiVenda, 7, 15}, {T::ApagaDoDiario, 7, 15}}},
    // --- o cancelamento do último cupom (já fechado)
    {"CancelamentoDoUltimoFeitoNaImpressoraAntesDoBanco",
     {pend(7, 15, E::Cancelando, 3, true)},
     {16, false},
     {{T::CancelaVenda, 7, 15}, {T::ApagaDoDiario, 7, 15}}},
    {"CancelamentoDoUltimoQueAImpressoraNaoFez",
     {pend(7, 15, E::Cancelando, 3, true)},
     {15, false},
     {{T::ApagaDoDiario, 7, 15}}},
    // --- várias pendências
    {"CupomAbertoSoCancelaASuaVenda",
     {pend(6, 14, E::Impresso), pend(7, 15, E::Imprimindo)},
     {15, true},
     {{T::CancelaCupomAberto, 7, 15},
      {T::CancelaVenda, 7, 15},
      {T::ConcluiVenda, 6, 14},
      {T::ApagaDoDiario, 6, 14},
      {T::ApagaDoDiario, 7, 15}}},
    {"DuasVendasReservaramOMesmoNumeroAntesDaReducao",
     {pend(45, 15, E::NadaImpresso), pend(46, 15, E::NadaImpresso)},
     {15, false},
     {{T::CancelaVenda, 45, 15, true},
      {T::ApagaDoDiario, 45, 15},
      {T::CancelaVenda, 46, 15, true},
      {T::ApagaDoDiario, 46, 15}}},
    // --- cupom aberto sem a sua operação
    {"CupomAbertoDeNinguem", {}, {20, true}, {{T::CancelaCupomAberto, 0, 20}}},
    {"CupomAbertoDeOutroNumero",
     {pend(7, 15, E::Impresso)},
     {20, true},
     {{T::CancelaCupomAberto, 0, 20}, {T::ConcluiVenda, 7, 15}, {T::ApagaDoDiario, 7, 15}}},
    // --- a venda da tela antes do papel fica para o F11 dela; depois do papel, não
    {"VendaDaTelaAntesDoPapelFica", {pend(7, 15, E::NadaImpresso)}, {14, false}, {}, 7},
    {"VendaDaTelaComOCupomAbertoECancelada",
     {pend(7, 15, E::Imprimindo)},
     {15, true},
     {{T::CancelaCupomAberto, 7, 15}, {T::CancelaVenda, 7, 15}, {T::ApagaDoDiario, 7, 15}},
     7},
    // --- a operação sumiu do banco
    {"OperacaoApagada", {pend(7, 15, E::Imprimindo, 0)}, {15, false}, {{T::ApagaDoDiario, 7, 15}}},
};

class PlanoDeRecuperacaoTeste : public ::testing::TestWithParam<Caso>
{
};

} // namespace

TEST_P(PlanoDeRecuperacaoTeste, AcoesNaOrdem)
{
    const Caso& c = GetParam();
    const std::vector<Acao> acoes =
        PlanejaRecuperacao(c.pendencias, c.impressora, c.operacaoDaTela);
    ASSERT_EQ(acoes.size(), c.esperado.size());
    for (size_t i = 0; i < acoes.size(); ++i) {
        EXPECT_EQ(static_cast<int>(acoes[i].tipo), static_cast<int>(c.esperado[i].tipo)) << i;
        EXPECT_EQ(acoes[i].operacao, c.esperado[i].operacao) << i;
        EXPECT_EQ(acoes[i].coo, c.esperado[i].coo) << i;
        EXPECT_EQ(acoes[i].liberaNumero, c.esperado[i].liberaNumero) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, PlanoDeRecuperacaoTeste, ::testing::ValuesIn(Casos),
                         [](const auto& info) { return std::string(info.param.nome); });

// Uma queda durante a recuperação: o plano de novo, sobre o que a metade feita deixou, termina o
// trabalho sem repetir a impressora.
TEST(PlanoDeRecuperacao, QuedaNoMeioDaRecuperacaoTerminaSemCancelarDuasVezes)
{
    // o cupom aberto foi cancelado na impressora e a queda veio antes do banco
    const auto acoes = PlanejaRecuperacao({pend(7, 15, E::Cancelando)}, {15, false});
    for (const Acao& a : acoes)
        EXPECT_NE(a.tipo, T::CancelaCupomAberto);
    ASSERT_FALSE(acoes.empty());
    EXPECT_EQ(acoes.front().tipo, T::CancelaVenda);
}

TEST(DiarioDoFechamento, GravaMarcaLeEApagaPorImpressora)
{
    QTemporaryDir pasta;
    DiarioDoFechamento diario(pasta.filePath("DiarioFechamento"));
    EntradaDoDiario e;
    e.operacao = 31;
    e.serieImpressora = QStringLiteral("EMUL0910TARMELI");
    e.coo = 15;
    e.total = Currency::fromEscalado(404012);
    e.diaDosTributos = QDate(2026, 12, 13);
    e.estado = E::Imprimindo;
    diario.grava(e);
    EntradaDoDiario outra = e;
    outra.operacao = 32;
    outra.serieImpressora = QStringLiteral("OUTRA");
    diario.grava(outra);

    diario.marca(31, E::Impresso);
    const auto lidas = DiarioDoFechamento(pasta.filePath("DiarioFechamento"))
                           .entradas(QStringLiteral("EMUL0910TARMELI"));
    ASSERT_EQ(lidas.size(), 1u);
    EXPECT_EQ(lidas[0].estado, E::Impresso);
    EXPECT_EQ(lidas[0].total, Currency::fromEscalado(404012));
    EXPECT_EQ(lidas[0].diaDosTributos, QDate(2026, 12, 13));
    EXPECT_EQ(lidas[0].coo, 15);

    diario.apaga(31);
    EXPECT_FALSE(diario.entrada(31));
    EXPECT_EQ(diario.entradas().size(), 1u);
    diario.marca(99, E::Cancelado); // sem entrada: nada a marcar
    EXPECT_FALSE(diario.entrada(99));
}
