// O componente do modelo 88 sobre a mesma impressora emulada.
#include "ACBrECF.h"
#include "ArquivosConfiguracao.h"
#include "Impressora.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Members are initialised in declaration order. imp must come before acbr so the emulator folder
// exists when acbr's initializer takes its path.
class Componente : public ::testing::Test
{
protected:
    // Selecting model 88 is what activates the component. Without this call the other tests would
    // hit an inactive component, as the second object in the next test shows.
    void SetUp() override { SelecionaModeloImpressoraACBr(acbr, 88); }
    teste::ImpressoraEmulada imp;
    TACBrECF acbr{imp.pasta.path()};
};

} // namespace

TEST_F(Componente, SelecionarModeloAtivaOComponente)
{
    EXPECT_TRUE(acbr.Ativo());
    EXPECT_EQ(acbr.Modelo, ModeloECF::ecfBematech);
    EXPECT_EQ(acbr.Porta, "COM1");
    TACBrECF outro(imp.pasta.path());
    // Model 38 belongs to the library path, so this object stays inactive and any call on it
    // throws ErroACBrECF.
    SelecionaModeloImpressoraACBr(outro, 38); // outro modelo: nada muda
    EXPECT_FALSE(outro.Ativo());
    EXPECT_THROW(outro.NumCupom(), ErroACBrECF);
}

TEST_F(Componente, CupomComDescontoNoSubtotalERodapeDeTributos)
{
    acbr.AbreCupom("529.982.247-25");
    // Gross per item: 2 × 18,90 = 37,80, then 4,99, then 0,5 × 54,90 = 27,45. Together that is
    // 7024 cents, checked below as 3780 + 499 + 2745.
    acbr.VendeItem("7891234000019", "CAFE TRADICIONAL", "18", 2, 18.90, 0, "UN", "$", "D", -1);
    acbr.VendeItem("7891234000064", "LEITE", "II", 1, 4.99, 0, "UN", "$", "D", -1);
    acbr.VendeItem("3", "QUEIJO", "12", 0.5, 54.90, 0, "KG", "$", "D", -1);
    // A negative value is a discount on the subtotal. It is counted in descontosDia as 100 cents,
    // and vendaBrutaDia does not drop by it.
    acbr.SubtotalizaCupom(-1.00, "");
    acbr.InfoRodapeCupom.Imposto.ValorAproximado = 12.34;
    acbr.InfoRodapeCupom.Imposto.Fonte = "IBPT";
    // The footer text up to "IBPT" is 46 characters, and the code after it would pass 48 columns.
    // So the code wraps onto a line of its own, which the check on "\n0E3A1B\n" confirms.
    acbr.ECF().FechaCupom("Trib aprox R$: 10,00 Fed, 2,34 Est Fonte: IBPT 0E3A1B", 0);
    EXPECT_EQ(acbr.NumCupom(), "000001");
    const ecf::Estado e = imp.motor->estado();
    EXPECT_FALSE(e.cupom.has_value());
    EXPECT_EQ(e.vendaBrutaDia, 3780 + 499 + 2745);
    EXPECT_EQ(e.descontosDia, 100);
    const QString bobina = imp.motor->bobina();
    EXPECT_TRUE(bobina.contains("CPF/CNPJ CONSUMIDOR: 529.982.247-25"));
    EXPECT_TRUE(bobina.contains("Trib aprox R$: 10,00 Fed, 2,34 Est Fonte: IBPT")); // 48 colunas
    EXPECT_TRUE(bobina.contains("\n0E3A1B\n"));
    // The values set on InfoRodapeCupom print as a separate line from the free footer text.
    EXPECT_TRUE(bobina.contains("Val Aprox Tributos R$ 12,34 Fonte: IBPT"));
    // A fractional quantity prints with three decimals and its unit.
    EXPECT_TRUE(bobina.contains("0,500 KG X 54,90"));
}

TEST_F(Componente, ErrosViramExcecoesComAMensagem)
{
    try {
        // Only 18 % and 12 % are programmed, so "7" fails. The printer's text reaches the caller
        // through mensagem().
        acbr.VendeItem("1", "X", "7", 1, 1.0);
        FAIL();
    } catch (const ErroACBrECF& e) {
        EXPECT_EQ(e.mensagem(), "Alíquota não encontrada: 7");
    }
    acbr.VendeItem("1", "X", "18", 1, 1.0);
    try {
        // The previous sale left a coupon open, so the X reading is refused. CancelaCupom then
        // closes that coupon.
        acbr.LeituraX();
        FAIL();
    } catch (const ErroACBrECF& e) {
        EXPECT_EQ(e.mensagem(), "Cupom Aberto");
    }
    acbr.CancelaCupom();
    EXPECT_FALSE(imp.motor->estado().cupom.has_value());
}

TEST_F(Componente, DadosDaReducaoZLidosComoOCaixaLe)
{
    // Gross: 2 × 10,00 + 5,50 + 1,25 = 26,75. The ST and exempt items go to their own totals, and
    // 20,00 stays under the 18 % rate.
    acbr.VendeItem("1", "X", "18", 2, 10.0);
    acbr.VendeItem("2", "ST", "FF", 1, 5.5);
    acbr.VendeItem("3", "ISENTO", "II", 1, 1.25);
    acbr.ECF().FechaCupom("", 0);
    const QString dados = acbr.DadosReducaoZ();
    QTemporaryDir pasta;
    // The text goes through RetornoReducaoZ's own file round trip, so the fields are parsed the
    // way the till parses them.
    RetornoReducaoZ::grava(pasta.path(), dados);
    const RetornoReducaoZ z = RetornoReducaoZ::le(pasta.path());
    EXPECT_EQ(z.dataECF, imp.motor->relogio().date());
    EXPECT_EQ(z.numSerie, "EMUL0910TARMELI");
    EXPECT_EQ(z.numECF, 1);
    EXPECT_EQ(z.numCOOInicial, 1);
    EXPECT_EQ(z.numCOO, 2); // o COO da redução que vem
    EXPECT_EQ(z.numCRZ, 1);
    EXPECT_EQ(z.numCRO, 1);
    EXPECT_EQ(z.vendaBruta, Currency::fromDouble(26.75));
    EXPECT_EQ(z.vendaLiquida, Currency::fromDouble(26.75));
    EXPECT_EQ(z.totalSubstituicaoTributaria, Currency::fromDouble(5.50));
    EXPECT_EQ(z.totalIsencao, Currency::fromDouble(1.25));
    EXPECT_EQ(z.totalNaoTributado, Currency());
    const auto a18 = acbr.AchaICMSAliquota(18, ' ');
    ASSERT_TRUE(a18.has_value());
    // Index "01" is the first rate programmed by ImpressoraEmulada.
    EXPECT_EQ(a18->Indice, "01");
    EXPECT_DOUBLE_EQ(a18->Total, 20.0);
    EXPECT_FALSE(acbr.AchaICMSAliquota(7).has_value());
    // The Z reduction runs after the data is read. The counter only moves to 1 here.
    acbr.ReducaoZ();
    EXPECT_EQ(imp.motor->estado().crz, 1);
}

TEST_F(Componente, AliquotaEHorarioDeVerao)
{
    acbr.ProgramaAliquota(7.0, 'T');
    acbr.ProgramaAliquota(5.0, 'S');
    EXPECT_TRUE(acbr.AchaICMSAliquota(7.0).has_value());
    EXPECT_TRUE(acbr.AchaICMSAliquota(5.0, 'S').has_value());
    // Programming a rate that already exists is rejected with an exception.
    EXPECT_THROW(acbr.ProgramaAliquota(7.0, 'T'), ErroACBrECF);
    const bool antes = acbr.HorarioVerao();
    // Daylight saving time is toggled from whatever state it starts in, so the check holds either
    // way.
    acbr.MudaHorarioVerao(!antes);
    EXPECT_EQ(acbr.HorarioVerao(), !antes);
    EXPECT_EQ(acbr.NumSerie(), "EMUL0910TARMELI");
}
