#include "ArquivoIni.h"
#include "ArquivosConfiguracao.h"
#include "IniLocal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

class Configuracao : public ::testing::Test
{
protected:
    QTemporaryDir pasta;
    QString nome(const char* arquivo) const { return QDir(pasta.path()).filePath(arquivo); }
    void escreve(const char* arquivo, const QByteArray& bytes) const
    {
        QFile f(nome(arquivo));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QByteArray le(const char* arquivo) const
    {
        QFile f(nome(arquivo));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
};

} // namespace

TEST_F(Configuracao, IniLocalAusenteLeOsPadroes)
{
    const IniLocal ini(nome("tarmelipdv.INI"));
    EXPECT_EQ(ini.nomeArquivoIniServidor(), "");
    const ConfiguracoesCaixa c = ini.leConfiguracoes();
    EXPECT_EQ(c, ConfiguracoesCaixa{});
    EXPECT_EQ(c.sReceberFechamento, "N");
    EXPECT_EQ(c.iVendedorPadrao, 0);
    EXPECT_EQ(ini.dispositivoPorta("LPT1"), "/dev/lp0");
    EXPECT_EQ(ini.dispositivoPorta("LPT2"), "/dev/lp1");
}

TEST_F(Configuracao, IniLocalGravaELeTodasAsChaves)
{
    IniLocal ini(nome("tarmelipdv.INI"));
    ConfiguracoesCaixa c;
    c.iModeloImpressora = 88;
    c.iImpressoraPedidoOrcamento = 2;
    c.iTipoOPeracao = 5;
    c.iNossaEmpresa = 1;
    c.iCidade = 16;
    c.sEstado = "SP";
    c.iCliente = 2;
    c.sSerieCupom = "U1";
    c.sHistoricoFinanceiro = "VENDA NO CAIXA 2";
    c.iCentroCusto = 3;
    c.iPlanoPagamento = 2;
    c.iFormaPagto = -10;
    c.iVendedorPadrao = 0;
    c.iMotivoFinanc = 2;
    c.sReceberFechamento = "S";
    ini.gravaConfiguracoes(c);
    ini.gravaNomeArquivoIniServidor("/dados/LOJA.ini");
    EXPECT_EQ(IniLocal(nome("tarmelipdv.INI")).leConfiguracoes(), c);
    EXPECT_EQ(ini.nomeArquivoIniServidor(), "/dados/LOJA.ini");
    const QByteArray texto = le("tarmelipdv.INI");
    for (const char* linha :
         {"impressora=88", "ImprimePedido=2", "formapagamento=-10", "vendedor=0",
          "st_receber_fechamento=S", "[IniServidor]", "nomearquivo=/dados/LOJA.ini"})
        EXPECT_TRUE(texto.contains(linha)) << linha;
}

TEST_F(Configuracao, IniLocalComValorInvalidoLeZero)
{
    escreve("t.INI", "[Configuracoes]\nimpressora=MP20\nestado=RJ\n");
    const ConfiguracoesCaixa c = IniLocal(nome("t.INI")).leConfiguracoes();
    EXPECT_EQ(c.iModeloImpressora, 0);
    EXPECT_EQ(c.sEstado, "RJ");
}

TEST_F(Configuracao, NomeDoBancoPeloIniDoServidor)
{
    escreve("LOJA.ini", "[Database]\r\nservidor=loja01\r\npath=/dados/\r\nname=LOJA.FDB\r\n");
    EXPECT_EQ(IniServidor::le(nome("LOJA.ini")).nomeBanco(), "loja01:/dados/LOJA.FDB");
    escreve("LOCAL.ini", "[Database]\r\nservidor=\r\npath=C:\\Dados\\\r\nname=LOJA.FDB\r\n");
    EXPECT_EQ(IniServidor::le(nome("LOCAL.ini")).nomeBanco(), "C:\\Dados\\LOJA.FDB");
}

TEST_F(Configuracao, IBUtilDaFerramentaDeBackup)
{
    EXPECT_FALSE(IBUtilIni::le(pasta.path()).has_value());
    escreve("IBUtil.INI", "[Parametros]\r\nMensagemAlerta=S\r\nDiasMensagem=7\r\n"
                          "UltimoBackup=01/12/2026 22:30:00\r\n");
    const auto ib = IBUtilIni::le(pasta.path());
    ASSERT_TRUE(ib.has_value());
    EXPECT_TRUE(ib->mensagemAlerta);
    EXPECT_EQ(ib->diasMensagem, 7);
    EXPECT_EQ(ib->dataUltimoBackup(), QDate(2026, 12, 1));
    IBUtilIni estragado;
    estragado.ultimoBackup = "ontem";
    EXPECT_FALSE(estragado.dataUltimoBackup().has_value());
}

TEST_F(Configuracao, AtualizaVersaoClienteEEsvaziadoAntesDeEscrito)
{
    escreve("AtualizaVersaoCliente.ini", "[Velho]\r\nlixo=1\r\n");
    GravaAtualizaVersaoCliente(pasta.path(), "/opt/pdv", "tarmelipdv");
    EXPECT_EQ(le("AtualizaVersaoCliente.ini"),
              "[Parametros]\r\nPath=/opt/pdv/\r\nPrograma=tarmelipdv\r\n");
}

TEST_F(Configuracao, PastaMestreDoIniDeInstalacao)
{
    EXPECT_EQ(LePastaMestre(nome("Exec-tarmelipdv.ini")), "");
    escreve("Exec-tarmelipdv.ini", "[configuracao]\npastamestre=/srv/mestre\n");
    EXPECT_EQ(LePastaMestre(nome("Exec-tarmelipdv.ini")), "/srv/mestre");
}

TEST_F(Configuracao, RetornoDaReducaoZComNumerosBrasileiros)
{
    const QString texto = "[ECF]\r\nDataECF=11/12/2026\r\nNumSerie=BE091010100011223344\r\n"
                          "NumECF=1\r\nNumCOOInicial=120\r\nNumCOO=187\r\nNumCRZ=45\r\n"
                          "NumCRO=2\r\n[Totalizadores]\r\nVendaBruta=1234,56\r\n"
                          "VendaLiquida=1200,06\r\n[OutrasICMS]\r\n"
                          "TotalSubstituicaoTributaria=100,5\r\nTotalNaoTributado=0\r\n"
                          "TotalIsencao=12,34\r\n";
    RetornoReducaoZ::grava(pasta.path(), texto);
    EXPECT_EQ(QString::fromUtf8(le("RetornoReducaZ.ini")), texto); // guardado sem alteração
    const RetornoReducaoZ z = RetornoReducaoZ::le(pasta.path());
    EXPECT_EQ(z.dataECF, QDate(2026, 12, 11));
    EXPECT_EQ(z.numSerie, "BE091010100011223344");
    EXPECT_EQ(z.numCOOInicial, 120);
    EXPECT_EQ(z.numCOO, 187);
    EXPECT_EQ(z.numCRZ, 45);
    EXPECT_EQ(z.numCRO, 2);
    EXPECT_EQ(z.vendaBruta, Currency::fromDouble(1234.56));
    EXPECT_EQ(z.vendaLiquida, Currency::fromDouble(1200.06));
    EXPECT_EQ(z.totalSubstituicaoTributaria, Currency::fromDouble(100.5));
    EXPECT_EQ(z.totalIsencao, Currency::fromDouble(12.34));
}

TEST_F(Configuracao, RetornoDaReducaoZInconvertivelOuAusenteFalha)
{
    EXPECT_THROW(RetornoReducaoZ::le(pasta.path()), std::runtime_error);
    RetornoReducaoZ::grava(pasta.path(), "[ECF]\nDataECF=11/12/2026\nNumSerie=X\nNumECF=1\n"
                                         "NumCOOInicial=1\nNumCOO=2\nNumCRZ=3\nNumCRO=1\n"
                                         "[Totalizadores]\nVendaBruta=1.234,56\n");
    try {
        RetornoReducaoZ::le(pasta.path());
        FAIL() << "deveria recusar o ponto de milhar";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "'1.234,56' não é um valor numérico válido");
    }
}
