// O caminho do fechamento sem telas: numeração, cupom pela impressora do modelo do caixa (a
// biblioteca emulada, o componente, nenhuma), gravação da operação, ICMS, contas a receber, a
// recuperação do cupom esquecido aberto e as recusas antes do cupom.
#include "CaixaTeste.h"
#include "CancelamentoDoDocumento.h"
#include "DadosDemo.h"
#include "FechamentoDaVenda.h"
#include "FechamentoSimples.h"
#include "Motor.h"
#include "ParadaSilenciosa.h"
#include "RegistroDeItem.h"

using teste::CaixaTeste;

namespace
{

// Uma venda de café (18 %) e arroz (base reduzida) registrada e pronta para fechar, com a
// impressora emulada programada com as alíquotas da loja.
class CaminhoFechamento : public CaixaTeste
{
protected:
    void SetUp() override
    {
        CaixaTeste::SetUp();
        for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
            caixa().biblioteca()->ProgramaAliquota(a, 0);
        RegistroDeItem registro(servicos(), tela);
        registro.RegistraItem(CodigoDeBarrasDemo(1));
        registro.RegistraItem(CodigoDeBarrasDemo(3));
        id = caixa().venda.idNFComercio;
        ASSERT_GT(id, 0);
        p.mensagens.limpa();
    }
    DadosDoFechamento dados(double desconto = 0)
    {
        return teste::FechamentoSimples(servicos(), Currency::fromDouble(18.90 + 27.90),
                                        Currency::fromDouble(desconto));
    }
    // O fechamento como o F11 o roda; falso quando parou numa recusa.
    bool fecha(const DadosDoFechamento& d)
    {
        FechamentoDaVenda f(servicos(), tela, [](const QString&) { return QStringLiteral("N"); });
        try {
            f.FechaOperacao(d);
        } catch (const ParadaSilenciosa&) {
            return false;
        }
        textoLei = f.sTextoLei;
        return true;
    }
    QString daOperacao(const char* coluna)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id));
    }
    void semImpressoraComDocumento(const char* serie)
    {
        caixa().configuracoes.iModeloImpressora = 0;
        executa(QStringLiteral("update tab_nat_operacao set id_modelo_doc = 43, ds_serie_nf = '%1' "
                               "where id_nat_operacao = 1")
                    .arg(QLatin1String(serie)));
    }

    int id = 0;
    QString textoLei;
};

} // namespace

TEST_F(CaminhoFechamento, CupomFiscalGravaAOperacaoICMSContasEEsvaziaAVenda)
{
    const int transacaoAntes = p.numeroDaTransacao();
    ASSERT_TRUE(fecha(dados(1.00)));
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    // o fim do fechamento confirma de verdade: a transação de trabalho é outra
    EXPECT_GT(p.numeroDaTransacao(), transacaoAntes);
    EXPECT_EQ(caixa().venda.idNFComercio, 0);
    EXPECT_EQ(caixa().venda.ultimoidNFComercio, id);
    EXPECT_EQ(caixa().venda.total, Currency());
    EXPECT_TRUE(tela.bobina.isEmpty());

    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    EXPECT_GT(daOperacao("nr_nota_fiscal").toInt(), 0);
    EXPECT_EQ(daOperacao("nr_nota_fiscal").toInt(), caixa().venda.cNumeroCupom.trimmed().toInt());
    EXPECT_EQ(daOperacao("vl_produtos"), "46,8");
    EXPECT_EQ(daOperacao("vl_total_nf"), "45,8");
    EXPECT_EQ(daOperacao("vl_desconto"), "1");
    EXPECT_EQ(daOperacao("vl_liquido"), "45,8");
    EXPECT_EQ(daOperacao("ds_pedido_cliente"),
              "NC" + QString::number(id).right(3).rightJustified(3, '0'));
    EXPECT_EQ(daOperacao("id_vendedor"), QString::number(caixa().configuracoes.iVendedorPadrao));
    // café 18 % de 18,90 = 3,40; arroz reduzido 33,33 % de 27,90 → 18,60 × 18 % = 3,35
    EXPECT_EQ(daOperacao("vl_icms"), "6,75");
    EXPECT_FALSE(daOperacao("vl_despesa_imposto").isEmpty());
    EXPECT_EQ(
        valor(QStringLiteral("select count(*) from mov_nf_comercio_item where id_nf_comercio = %1 "
                             "and st_venda_atipica in ('S', 'N')")
                  .arg(id)),
        "2");
    EXPECT_EQ(
        valor(QStringLiteral("select count(*) from mov_log_controle where id_log_registro = %1 "
                             "and id_log_evento in (3, 4)")
                  .arg(id)),
        "2");
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_financeiro where id_nf_comercio = %1")
                        .arg(id)),
              "1");

    const QString bobina = p.bobinaDaImpressora();
    EXPECT_EQ(bobina.count("CAFE TRADICIONAL"), 1) << bobina.toStdString();
    EXPECT_EQ(bobina.count("ARROZ TIPO 1"), 1) << bobina.toStdString();
    caixa().servicos().protocolo.FlagsBematech();
    EXPECT_EQ(caixa().servicos().protocolo.sFlagCupomAberto, "D");
    EXPECT_FALSE(p.janelasGravadas.aberta); // a espera não fica aberta
}

TEST_F(CaminhoFechamento, SemNumeracaoDoDocumentoNaoGravaNada)
{
    semImpressoraComDocumento("RC");
    EXPECT_FALSE(fecha(dados()));
    EXPECT_EQ(
        p.mensagens.textos(),
        QStringList{QString::fromUtf8("Este documento não pode ser impresso.\rInclua este tipo de "
                                      "documento na tabela de numeração de documentos.")});
    EXPECT_EQ(caixa().venda.idNFComercio, id); // a venda continua aberta
    EXPECT_EQ(daOperacao("id_st_nf"), "1");
}

TEST_F(CaminhoFechamento, DocumentoSemImpressoraTomaONumeroDaTabelaUmaVezSo)
{
    semImpressoraComDocumento("P");
    const auto proximo = [&] {
        return valor("select no_proximo_num from tab_num_documento where id_num_documento = 2")
            .toInt();
    };
    const int antes = proximo();
    const QString bobinaAntes = p.bobinaDaImpressora();
    ASSERT_TRUE(fecha(dados()));
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao("nr_nota_fiscal").toInt(), antes);
    EXPECT_EQ(daOperacao("ds_serie_nf").trimmed(), "P");
    EXPECT_EQ(proximo(), antes + 1);
    EXPECT_EQ(p.bobinaDaImpressora(), bobinaAntes); // nada vai à impressora fiscal
}

TEST_F(CaminhoFechamento, OperacaoJaNumeradaGuardaONumero)
{
    semImpressoraComDocumento("P");
    const QString proximo =
        valor("select no_proximo_num from tab_num_documento where id_num_documento = 2");
    OperacaoCorrente& nf = caixa().dm.operacao;
    ASSERT_TRUE(nf.carrega(id));
    nf.edita();
    nf.campo("NR_NOTA_FISCAL").setAsInteger(777);
    nf.gravaEConfirma();
    ASSERT_TRUE(fecha(dados()));
    EXPECT_EQ(daOperacao("nr_nota_fiscal"), "777");
    EXPECT_EQ(valor("select no_proximo_num from tab_num_documento where id_num_documento = 2"),
              proximo);
}

TEST_F(CaminhoFechamento, DataDaImpressoraDiferentePara)
{
    ecf::Motor(p.pastaImpressora.path()).ajustaRelogio(p.relogio.agora().addDays(-1));
    EXPECT_FALSE(fecha(dados()));
    EXPECT_EQ(ultima(p.mensagens.textos()),
              QString::fromUtf8("Data da Impressora esta diferente da data do Computador."));
    EXPECT_EQ(caixa().venda.idNFComercio, id);
    EXPECT_EQ(daOperacao("id_st_nf"), "1");
}

TEST_F(CaminhoFechamento, ModeloOitentaEOitoPeloComponenteComRodapeDeTributos)
{
    caixa().configuracoes.iModeloImpressora = 88;
    p.janelasGravadas.esperas.clear();
    ASSERT_TRUE(fecha(dados()));
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    // as janelas de espera dos modelos 38 e 39 também aqui
    EXPECT_TRUE(p.janelasGravadas.esperas.contains("Aguardando Impressora Fiscal"));
    EXPECT_TRUE(p.janelasGravadas.esperas.contains("Aguarde o Fechamento"));
    EXPECT_FALSE(p.janelasGravadas.aberta);
    EXPECT_EQ(caixa().venda.idNFComercio, 0);
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    EXPECT_EQ(daOperacao("nr_nota_fiscal").toInt(), caixa().venda.cNumeroCupom.trimmed().toInt());
    EXPECT_TRUE(textoLei.startsWith("Trib aprox R$: ")) << textoLei.toStdString();
    EXPECT_TRUE(textoLei.contains(" Fed, ")) << textoLei.toStdString();
    const QString bobina = p.bobinaDaImpressora();
    EXPECT_TRUE(bobina.contains("ARROZ TIPO 1")) << bobina.toStdString();
    EXPECT_TRUE(bobina.contains("Trib aprox R$")) << bobina.toStdString();
}

TEST_F(CaminhoFechamento, FalhaDaImpressoraNoMeioDosItensRepeteSemVenderDuasVezes)
{
    ecf::Falhas falha;
    falha.chamadas = 1;
    falha.codigo = -6;
    falha.funcao = "VendeItem";
    ecf::Motor(p.pastaImpressora.path()).defineFalhas(falha);
    p.janelasGravadas.responde(JanelasDaImpressora::Resposta::Repetir);
    ASSERT_TRUE(fecha(dados()));
    EXPECT_EQ(p.janelasGravadas.errosDaImpressora.size(), 1);
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    const QString bobina = p.bobinaDaImpressora();
    EXPECT_EQ(bobina.count("CAFE TRADICIONAL"), 1) << bobina.toStdString();
    EXPECT_TRUE(bobina.contains("ARROZ TIPO 1"));
}

TEST_F(CaminhoFechamento, CupomEsquecidoAbertoECanceladoComASuaOperacao)
{
    // um cupom de uma venda anterior ficou aberto na impressora, com a operação gravada com o
    // número dele e o da impressora, como o fechamento deixa antes do primeiro item
    BibliotecaBematech& ecf = *caixa().biblioteca();
    ASSERT_EQ(ecf.AbreCupom(""), 1);
    ASSERT_EQ(ecf.VendeItem("1", "CAFE", "1800", "I", "1", 2, "1890", "$", "0,00"), 1);
    QString numero(6, ' ');
    ecf.NumeroCupom(numero);
    QString serie(19, ' ');
    ecf.NumeroSerie(serie);
    const ConfiguracoesCaixa& c = caixa().configuracoes;
    executa(
        QStringLiteral("insert into mov_nf_comercio (id_nf_comercio, id_empresa, nr_nota_fiscal, "
                       "ds_serie_nf, id_destinatario_remetente, ds_nosso_pedido, id_st_nf, "
                       "dt_emissao, id_nat_operacao, no_pdv_serie) values (9001, %1, %2, '%3', %4, "
                       "'', 1, '%5', 1, '%6')")
            .arg(c.iNossaEmpresa)
            .arg(numero.trimmed().toInt())
            .arg(c.sSerieCupom)
            .arg(c.iCliente)
            .arg(p.relogio.hoje().toString("yyyy-MM-dd"))
            .arg(serie.trimmed()));
    caixa().venda.primeiravenda = true;
    FechamentoDaVenda(servicos(), tela, {}).IniciaImpressora();
    EXPECT_FALSE(caixa().venda.primeiravenda);
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QStringLiteral("Falha no registro do último Cupom Fiscal.\rO cupom nº ") +
                          caixa().venda.cNumeroCupom + QString::fromUtf8(" será cancelado.")});
    EXPECT_EQ(p.mensagens.registros().at(0).titulo, "Mensagem para cancelamento do Cupom");
    EXPECT_EQ(valor("select id_st_nf from mov_nf_comercio where id_nf_comercio = 9001"), "4");
    EXPECT_EQ(caixa().venda.idNFComercio, id); // a venda em curso não é tocada
    EXPECT_EQ(daOperacao("id_st_nf"), "1");
    caixa().servicos().protocolo.FlagsBematech();
    EXPECT_EQ(caixa().servicos().protocolo.sFlagCupomAberto, "D");
    EXPECT_FALSE(caixa().venda.numeroserieimpressora.trimmed().isEmpty());
}

TEST_F(CaminhoFechamento, OutrasSituacoesVaoComoNaoTributadoEOItemGuardaSS)
{
    // a pilha (grupo "outras", CST 90) é classificada "SS", que nenhuma impressora tem
    RegistroDeItem(servicos(), tela).RegistraItem(CodigoDeBarrasDemo(16));
    for (int modelo : {38, 88}) {
        SCOPED_TRACE(modelo);
        caixa().configuracoes.iModeloImpressora = modelo;
        DadosDoFechamento d = dados();
        d.preco = d.liquido = d.pago = Currency::fromDouble(18.90 + 27.90 + 21.90);
        ASSERT_TRUE(fecha(d));
        EXPECT_TRUE(p.janelasGravadas.errosDaImpressora.isEmpty())
            << p.janelasGravadas.errosDaImpressora.join('|').toStdString();
        EXPECT_EQ(daOperacao("id_st_nf"), "3");
        EXPECT_EQ(p.bobinaDaImpressora().count("PILHA"), modelo == 38 ? 1 : 2);
        if (modelo == 38) { // a próxima venda, igual, no modelo 88
            RegistroDeItem registro(servicos(), tela);
            for (int produto : {1, 3, 16})
                registro.RegistraItem(CodigoDeBarrasDemo(produto));
            id = caixa().venda.idNFComercio;
        }
    }
}

TEST_F(CaminhoFechamento, QuantidadeOuPrecoRecusadoParaAntesDeAbrirOCupom)
{
    executa(
        QStringLiteral("update mov_nf_comercio_item set qt_produto = -5 where id_nf_comercio = %1 "
                       "and no_item = 2")
            .arg(id));
    const QString bobinaAntes = p.bobinaDaImpressora();
    EXPECT_FALSE(fecha(dados()));
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QStringLiteral("O item 2 (produto ") + CodigoDeBarrasDemo(3) +
                          QString::fromUtf8(") tem quantidade ou preço que a impressora fiscal não "
                                            "aceita. Cancele o item e registre-o de novo.")});
    EXPECT_EQ(p.bobinaDaImpressora(), bobinaAntes); // nenhum cupom aberto
    caixa().servicos().protocolo.FlagsBematech();
    EXPECT_EQ(caixa().servicos().protocolo.sFlagCupomAberto, "D");
    EXPECT_EQ(daOperacao("id_st_nf"), "1");
}

TEST_F(CaminhoFechamento, PlanoRecusadoParaAntesDoCupomEAVendaFechaDepoisDeCorrigido)
{
    executa("update tab_plano_pagto set qt_prazo3 = null where id_plano_pagto = 2");
    DadosDoFechamento d = dados();
    d.plano = 2;
    const QString bobinaAntes = p.bobinaDaImpressora();
    EXPECT_THROW(fecha(d), std::runtime_error);     // a tela mostra o motivo
    EXPECT_EQ(p.bobinaDaImpressora(), bobinaAntes); // nada impresso
    EXPECT_EQ(caixa().venda.idNFComercio, id);      // a venda continua na tela
    EXPECT_EQ(daOperacao("id_st_nf"), "1");
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_financeiro where id_nf_comercio = %1")
                        .arg(id)),
              "0");

    // outro documento anda o COO até o número que o diário guardou: a venda da tela, que não
    // foi impressa, não pode passar por concluída na conferência do próximo fechamento
    ASSERT_EQ(caixa().biblioteca()->LeituraX(), 1);
    caixa().venda.primeiravenda = true;
    executa("update tab_plano_pagto set qt_prazo3 = 90 where id_plano_pagto = 2");
    ASSERT_TRUE(fecha(d));
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    QString coo(6, ' ');
    caixa().biblioteca()->NumeroCupom(coo);
    EXPECT_EQ(daOperacao("nr_nota_fiscal").toInt(), coo.trimmed().toInt());
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_financeiro where id_nf_comercio = %1")
                        .arg(id)),
              "3");
    EXPECT_EQ(p.bobinaDaImpressora().count("CAFE TRADICIONAL"),
              bobinaAntes.count("CAFE TRADICIONAL") + 1);
}

TEST_F(CaminhoFechamento, FalhaDepoisDoCupomLimpaATelaAvisaEAConferenciaConclui)
{
    // o banco recusa uma vez a operação fechada, depois do cupom impresso
    executa("create exception RECUSA 'fechamento recusado'");
    executa("create generator GEN_RECUSA");
    executa("create trigger nf_recusa for mov_nf_comercio before update as begin "
            "if (new.id_st_nf = 3 and gen_id(GEN_RECUSA, 1) = 1) then exception RECUSA; end");
    EXPECT_FALSE(fecha(dados()));
    // a venda sai da tela: F11 de novo não imprime outro cupom
    EXPECT_EQ(caixa().venda.idNFComercio, 0);
    EXPECT_TRUE(tela.bobina.isEmpty());
    const QStringList textos = p.mensagens.textos();
    ASSERT_EQ(textos.size(), 2) << textos.join('|').toStdString();
    EXPECT_TRUE(
        textos[0].startsWith(QString::fromUtf8("O cupom foi impresso, mas a venda não terminou")))
        << textos[0].toStdString();
    EXPECT_TRUE(textos[1].contains(QString::fromUtf8("a venda foi concluída")))
        << textos[1].toStdString();
    // a conferência logo em seguida concluiu a venda daquele cupom
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    EXPECT_EQ(daOperacao("vl_icms"), "6,75");
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_financeiro where id_nf_comercio = %1")
                        .arg(id)),
              "1");
    EXPECT_EQ(p.bobinaDaImpressora().count("CAFE TRADICIONAL"), 1);
}

TEST_F(CaminhoFechamento, NumeroTomadoFicaComAOperacaoMesmoQuandoOFechamentoParaDepois)
{
    semImpressoraComDocumento("P");
    const auto proximo = [&] {
        return valor("select no_proximo_num from tab_num_documento where id_num_documento = 2")
            .toInt();
    };
    const int antes = proximo();
    executa("update tab_plano_pagto set qt_prazo3 = null where id_plano_pagto = 2");
    DadosDoFechamento d = dados();
    d.plano = 2;
    EXPECT_THROW(fecha(d), std::runtime_error);
    // o número foi tomado junto com a operação: nem perdido, nem de outro caixa
    EXPECT_EQ(daOperacao("nr_nota_fiscal").toInt(), antes);
    EXPECT_EQ(proximo(), antes + 1);
    executa("update tab_plano_pagto set qt_prazo3 = 90 where id_plano_pagto = 2");
    ASSERT_TRUE(fecha(d));
    EXPECT_EQ(daOperacao("nr_nota_fiscal").toInt(), antes);
    EXPECT_EQ(proximo(), antes + 1);
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
}

TEST_F(CaminhoFechamento, ImpressoraDesligadaESairDoSistemaResolvidoNaAberturaSeguinte)
{
    ecf::Falhas falha;
    falha.chamadas = 1;
    falha.codigo = -6; // desligada
    falha.funcao = "VendeItem";
    ecf::Motor(p.pastaImpressora.path()).defineFalhas(falha);
    p.janelasGravadas.responde(JanelasDaImpressora::Resposta::SairDoSistema);
    EXPECT_FALSE(fecha(dados()));
    EXPECT_TRUE(p.fim.pedido()); // o programa termina
    EXPECT_EQ(caixa().servicos().protocolo.iRetorno, -999);

    // a abertura seguinte, com a impressora ligada: a venda que não chegou ao cupom é cancelada
    p.mensagens.limpa();
    caixa().venda.idNFComercio = 0; // a tela de venda de um programa novo
    FechamentoDaVenda(servicos(), tela, {}).IniciaImpressora();
    EXPECT_EQ(daOperacao("id_st_nf"), "4");
    EXPECT_EQ(p.mensagens.textos().size(), 1) << p.mensagens.textos().join('|').toStdString();
    caixa().servicos().protocolo.FlagsBematech();
    EXPECT_EQ(caixa().servicos().protocolo.sFlagCupomAberto, "D");
    EXPECT_EQ(
        valor("select count(*) from mov_nf_comercio where id_st_nf = 1 and nr_nota_fiscal > 0 "
              "and no_pdv_serie is not null"),
        "0");
}

TEST_F(CaminhoFechamento, PapelAcabaNoMeioDoCupomRepetirContinuaOMesmoCupom)
{
    ecf::Falhas falha;
    falha.papelAcabaEm = "VendeItem";
    falha.papelAcabaNaChamada = 2; // o café sai; o arroz encontra o papel no fim
    ecf::Motor(p.pastaImpressora.path()).defineFalhas(falha);
    // o operador troca a bobina e tecla Repetir
    p.janelasGravadas.antesDeResponder = [&] {
        ecf::Motor(p.pastaImpressora.path()).defineFalhas({});
    };
    p.janelasGravadas.responde(JanelasDaImpressora::Resposta::Repetir);
    ASSERT_TRUE(fecha(dados()));
    ASSERT_EQ(p.janelasGravadas.cuponsInterrompidos.size(), 1);
    EXPECT_TRUE(p.janelasGravadas.cuponsInterrompidos[0].startsWith(
        QString::fromUtf8("Fim de papel: troque a bobina e tecle Repetir.")));
    // um cupom só, com cada item uma vez, e a venda fechada com o número dele
    const QString bobina = p.bobinaDaImpressora();
    EXPECT_EQ(bobina.count("CAFE TRADICIONAL"), 1) << bobina.toStdString();
    EXPECT_EQ(bobina.count("ARROZ TIPO 1"), 1) << bobina.toStdString();
    EXPECT_FALSE(bobina.contains("CANCELADO")) << bobina.toStdString();
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    QString numero(6, ' ');
    caixa().biblioteca()->NumeroCupom(numero);
    EXPECT_EQ(daOperacao("nr_nota_fiscal").toInt(), numero.trimmed().toInt());
    EXPECT_EQ(caixa().venda.idNFComercio, 0);
}

TEST_F(CaminhoFechamento, PapelAcabaECancelarCupomCancelaOCupomEAVendaNaHora)
{
    ecf::Falhas falha;
    falha.papelAcabaEm = "VendeItem";
    falha.papelAcabaNaChamada = 2;
    ecf::Motor(p.pastaImpressora.path()).defineFalhas(falha);
    // sem papel o cancelamento também não sai: a pergunta volta até a bobina ser trocada
    p.janelasGravadas.responde(JanelasDaImpressora::Resposta::Cancelar);
    p.janelasGravadas.responde(JanelasDaImpressora::Resposta::Cancelar);
    int respostas = 0;
    p.janelasGravadas.antesDeResponder = [&] {
        if (++respostas == 2)
            ecf::Motor(p.pastaImpressora.path()).defineFalhas({});
    };
    EXPECT_FALSE(fecha(dados()));
    EXPECT_EQ(p.janelasGravadas.cuponsInterrompidos.size(), 2);
    EXPECT_EQ(daOperacao("id_st_nf"), "4");
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_financeiro where id_nf_comercio = %1")
                        .arg(id)),
              "0");
    EXPECT_EQ(caixa().venda.idNFComercio, 0);
    caixa().servicos().protocolo.FlagsBematech();
    EXPECT_EQ(caixa().servicos().protocolo.sFlagCupomAberto, "D");

    // a venda registrada de novo fecha com um cupom só, e nada mais é cancelado
    RegistroDeItem registro(servicos(), tela);
    registro.RegistraItem(CodigoDeBarrasDemo(1));
    registro.RegistraItem(CodigoDeBarrasDemo(3));
    id = caixa().venda.idNFComercio;
    p.mensagens.limpa();
    ASSERT_TRUE(fecha(dados()));
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    EXPECT_EQ(p.bobinaDaImpressora().count("ARROZ TIPO 1"), 1); // o do cupom cancelado nunca saiu
}

TEST_F(CaminhoFechamento, SemImpressoraUmaFalhaNoRegistroDeixaAVendaNaTelaParaRepetir)
{
    semImpressoraComDocumento("P");
    const QString antes =
        valor("select no_proximo_num from tab_num_documento where id_num_documento = 2");
    executa("create exception RECUSA 'fechamento recusado'");
    executa("create generator GEN_RECUSA");
    executa("create trigger nf_recusa for mov_nf_comercio before update as begin "
            "if (new.id_st_nf = 3 and gen_id(GEN_RECUSA, 1) = 1) then exception RECUSA; end");
    EXPECT_ANY_THROW(fecha(dados()));          // a tela mostra o erro do banco
    EXPECT_EQ(caixa().venda.idNFComercio, id); // nada impresso: a venda fica para o F11 de novo
    EXPECT_EQ(daOperacao("id_st_nf"), "1");
    ASSERT_TRUE(fecha(dados()));
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    EXPECT_EQ(daOperacao("nr_nota_fiscal"), antes); // o mesmo número, tomado uma vez
    EXPECT_EQ(
        valor("select no_proximo_num from tab_num_documento where id_num_documento = 2").toInt(),
        antes.toInt() + 1);
}

TEST_F(CaminhoFechamento, EscolhasDaTelaNaoSePerdemQuandoAConferenciaConcluiOutraVenda)
{
    // uma venda anterior desta impressora ficou com o cupom fechado e o registro no meio
    ASSERT_EQ(
        caixa().biblioteca()->VendeItem("1", "CAFE", "1800", "I", "1", 2, "1890", "$", "0,00"), 1);
    ASSERT_EQ(caixa().biblioteca()->FechaCupom("Dinheiro", "D", "$", "0", "1890", ""), 1);
    QString numero(6, ' ');
    caixa().biblioteca()->NumeroCupom(numero);
    QString serie(19, ' ');
    caixa().biblioteca()->NumeroSerie(serie);
    const ConfiguracoesCaixa& c = caixa().configuracoes;
    executa(QStringLiteral(
                "insert into mov_nf_comercio (id_nf_comercio, id_empresa, nr_nota_fiscal, "
                "ds_serie_nf, id_destinatario_remetente, id_st_nf, dt_emissao, "
                "id_nat_operacao, no_pdv_serie) values (9002, %1, %2, '%3', %4, 1, '%5', 1, '%6')")
                .arg(c.iNossaEmpresa)
                .arg(numero.trimmed().toInt())
                .arg(c.sSerieCupom)
                .arg(c.iCliente)
                .arg(p.relogio.hoje().toString("yyyy-MM-dd"))
                .arg(serie.trimmed()));
    // a tela de fechamento escolheu o canal no buffer da venda em curso
    OperacaoCorrente& nf = caixa().dm.operacao;
    ASSERT_TRUE(nf.carrega(id));
    nf.edita();
    nf.campo("ID_CANAL_DIVULGACAO").setAsInteger(2);
    caixa().venda.primeiravenda = true; // a conferência roda neste fechamento
    ASSERT_TRUE(fecha(dados()));
    EXPECT_EQ(valor("select id_st_nf from mov_nf_comercio where id_nf_comercio = 9002"), "3");
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    EXPECT_EQ(daOperacao("id_canal_divulgacao"), "2");
}

// Um cancelamento só, por qualquer caminho: a operação que a conferência cancela (o cupom não
// saiu) e a que o operador cancela (F7) ficam com as mesmas linhas.
TEST_F(CaminhoFechamento, CancelamentosPorCaminhosDiferentesDeixamAsMesmasLinhas)
{
    const auto linha = [&](int operacao) {
        return valor(QStringLiteral(
                         "select id_st_nf || '/' || coalesce(nr_nota_fiscal, 0) || '/' || "
                         "coalesce(no_pdv_serie, '-') || '/' || vl_total_nf || '/' || vl_produtos "
                         "|| '/' || vl_icms || '/' || vl_desconto || '/' || (select count(*) from "
                         "mov_nf_comercio_item i where i.id_nf_comercio = n.id_nf_comercio) || "
                         "'/' || (select count(*) from mov_financeiro f where f.id_nf_comercio = "
                         "n.id_nf_comercio) || '/' || (select count(*) from mov_log_controle l "
                         "where l.id_log_registro = n.id_nf_comercio and l.id_log_evento = 5) "
                         "from mov_nf_comercio n where id_nf_comercio = %1")
                         .arg(operacao));
    };
    // a primeira venda: o fechamento reservou o número do cupom e a queda veio antes do papel
    QString serie(19, ' '), numero(6, ' ');
    caixa().biblioteca()->NumeroSerie(serie);
    caixa().biblioteca()->NumeroCupom(numero);
    executa(QStringLiteral("update mov_nf_comercio set nr_nota_fiscal = %1, no_pdv_serie = '%2' "
                           "where id_nf_comercio = %3")
                .arg(numero.trimmed().toInt() + 1)
                .arg(serie.trimmed())
                .arg(id));
    const int pelaConferencia = id;
    caixa().venda.idNFComercio = 0; // o caixa aberto de novo
    FechamentoDaVenda(servicos(), tela, {}).IniciaImpressora();

    // a segunda, com os mesmos itens, cancelada pelo operador
    RegistroDeItem registro(servicos(), tela);
    registro.RegistraItem(CodigoDeBarrasDemo(1));
    registro.RegistraItem(CodigoDeBarrasDemo(3));
    const int peloOperador = caixa().venda.idNFComercio;
    CancelamentoDoDocumento(servicos(), tela).cancela(1);

    EXPECT_EQ(linha(pelaConferencia), "4/0/-/0.00/0.00/0.00/0.00/0/0/1");
    EXPECT_EQ(linha(peloOperador), linha(pelaConferencia));
}

// A conferência que não termina (sem papel, a impressora recusa até a leitura do número de série)
// não dá a primeira venda por feita: o operador lê por quê e nenhum cupom sai antes dela.
TEST_F(CaminhoFechamento, ConferenciaQueNaoTerminaBloqueiaOCupomAteTerminar)
{
    ecf::Falhas semPapel;
    semPapel.papel = "fim";
    ecf::Motor(p.pastaImpressora.path()).defineFalhas(semPapel);
    caixa().venda.primeiravenda = true;
    FechamentoDaVenda(servicos(), tela, {}).IniciaImpressora();
    EXPECT_TRUE(caixa().venda.primeiravenda);
    EXPECT_TRUE(p.mensagens.textos().join('|').contains(
        QString::fromUtf8("A conferência da impressora fiscal com o banco não terminou")))
        << p.mensagens.textos().join('|').toStdString();

    const int cooAntes = ecf::Motor(p.pastaImpressora.path()).estado().coo;
    EXPECT_FALSE(fecha(dados()));
    EXPECT_EQ(ecf::Motor(p.pastaImpressora.path()).estado().coo, cooAntes);
    EXPECT_EQ(daOperacao("id_st_nf"), "1");
    EXPECT_EQ(daOperacao("coalesce(nr_nota_fiscal, 0)"), "0");
    EXPECT_EQ(caixa().venda.idNFComercio, id); // a venda fica na tela

    ecf::Motor(p.pastaImpressora.path()).defineFalhas({}); // papel trocado
    p.mensagens.limpa();
    ASSERT_TRUE(fecha(dados())) << p.mensagens.textos().join('|').toStdString();
    EXPECT_FALSE(caixa().venda.primeiravenda);
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
}

// Um item sem regra de ICMS para antes do cupom, com o número do item no aviso; nada impresso nem
// numerado, e a venda fica na tela.
TEST_F(CaminhoFechamento, ItemSemRegraDeICMSParaAntesDoCupomComONumeroDoItem)
{
    // vencem as regras do grupo do arroz e a regra geral, que serviria a qualquer grupo
    executa("update tab_regra_grupo set dt_validade_final = '2000-01-01' where id_grupo_icms = "
            "(select id_grupo_icms from cad_produto where id_produto = 3) or id_grupo_icms is "
            "null");
    const int cooAntes = ecf::Motor(p.pastaImpressora.path()).estado().coo;
    EXPECT_FALSE(fecha(dados()));
    EXPECT_EQ(p.mensagens.textos(),
              QStringList{QString::fromUtf8("O Produto 2 não possui Regra de ICMS cadastrado")});
    EXPECT_EQ(ecf::Motor(p.pastaImpressora.path()).estado().coo, cooAntes);
    EXPECT_EQ(daOperacao("coalesce(nr_nota_fiscal, 0) || '/' || id_st_nf"), "0/1");
    EXPECT_EQ(caixa().venda.idNFComercio, id);
}
