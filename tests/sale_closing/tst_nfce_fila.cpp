// A fila da contingência e as funções da gerência contra o autorizador de teste: a nota impressa
// em contingência e rejeitada depois fica na lista com o motivo; a fila ligada no caixa leva a
// autorização à operação; a situação do serviço; a inutilização registrada; o cancelamento que
// a SEFAZ já tinha (573) resolvido pela consulta; a abertura que acerta a operação que ficou
// atrás da autorização ou do cancelamento guardado no caixa.
#include "CertificadoA1.h"
#include "ClienteDoCaixa.h"
#include "ConferenciaDasOperacoes.h"
#include "NFCeAutorizadaTeste.h"
#include "OperacaoDaVenda.h"

using teste::NFCeAutorizada;

namespace
{

const QString Justificativa = QStringLiteral("Cliente desistiu da compra no caixa");

class FilaDoCaixa : public NFCeAutorizada
{
protected:
    // Uma venda impressa em contingência (o serviço fora), na fila.
    void vendeEmContingencia()
    {
        autorizador->defineModo(QStringLiteral("fora"));
        vende(1, 18.90);
        ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
        ASSERT_EQ(daOperacao("st_nfe"), "P");
        ASSERT_EQ(loja().fila().size(), 1u);
    }
    // A fila como o programa a liga: espera a primeira volta terminar no laço de eventos.
    VoltaDaFila primeiraVoltaDoCaixa()
    {
        std::optional<VoltaDaFila> terminada;
        caixa().ligaFila([&](const VoltaDaFila& v) { terminada = v; });
        const QDeadlineTimer prazo(60000);
        while (!terminada && !prazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        caixa().desligaFila();
        EXPECT_TRUE(terminada);
        return terminada.value_or(VoltaDaFila{});
    }
    // O evento 110111 mandado pelo teste, com o protocolo da operação: o caixa não sabe dele.
    void cancelaNoAutorizador(const QString& chave, QString& protocoloDoEvento)
    {
        const QString ini = NomeIniLocal(p.caminhoExecutavel());
        const ConfiguracaoNFCe c = LeConfiguracaoNFCe(ini);
        const CertificadoA1 a1 =
            CertificadoA1::doArquivo(c.certificado, LeSenhaDoCertificado(c.arquivoSenha));
        QString motivo;
        const auto cliente = ClienteDoCaixa(c, p.caminhoExecutavel(), ini, QStringLiteral("SP"), a1,
                                            p.relogio, motivo);
        ASSERT_TRUE(cliente) << motivo.toStdString();
        PedidoDeCancelamento pedido;
        pedido.chave = chave;
        pedido.cnpj = chave.mid(6, 14);
        pedido.protocolo = daOperacao("no_protocolo_nfe");
        pedido.justificativa = Justificativa;
        const RetornoEvento r = cliente->Cancela(pedido, 1);
        ASSERT_TRUE(r.registrado()) << r.mensagem.toStdString();
        protocoloDoEvento = r.protocoloDoEvento;
    }
};

} // namespace

TEST_F(FilaDoCaixa, rejeitadaDepoisDeImpressaFicaNaListaComOMotivoENuncaSome)
{
    vendeEmContingencia();
    const QString chave = daOperacao("cd_chave_acesso_nfe");
    autorizador->defineModo(QStringLiteral("rejeita:778"));
    transmiteFila();
    EXPECT_EQ(volta.rejeitadas, 1);
    EXPECT_EQ(volta.naFila, 0);
    const auto rejeitados = loja().rejeitados();
    ASSERT_EQ(rejeitados.size(), 1u);
    EXPECT_EQ(rejeitados[0].chave, chave);
    EXPECT_EQ(rejeitados[0].codigoSefaz, 778);
    EXPECT_FALSE(rejeitados[0].xml.isEmpty()); // o documento impresso continua guardado
    CaminhoNFCe nfce(servicos());
    const QStringList lista = nfce.rejeitadasDaFila();
    ASSERT_EQ(lista.size(), 1);
    EXPECT_TRUE(lista[0].contains(chave)) << lista[0].toStdString();
    EXPECT_TRUE(lista[0].contains(QStringLiteral("778 - "))) << lista[0].toStdString();
    EXPECT_TRUE(lista[0].contains(QStringLiteral("NCM inexistente"))) << lista[0].toStdString();
    EXPECT_EQ(nfce.situacao().rejeitadas, 1);
    // a operação não se diz autorizada
    EXPECT_EQ(daOperacao("st_nfe"), "P");
    // a volta seguinte não a manda de novo
    const int autorizacoes = pedidos("NFeAutorizacao4");
    autorizador->defineModo(QStringLiteral("autoriza"));
    transmiteFila();
    EXPECT_EQ(pedidos("NFeAutorizacao4"), autorizacoes);
    EXPECT_EQ(loja().rejeitados().size(), 1u);
}

TEST_F(FilaDoCaixa, filaLigadaNoCaixaLevaAAutorizacaoAOperacao)
{
    vendeEmContingencia();
    const QString chave = daOperacao("cd_chave_acesso_nfe");
    EXPECT_EQ(primeiraVoltaDoCaixa().naFila, 1); // ainda fora: a operação fica pendente
    EXPECT_EQ(daOperacao("st_nfe"), "P");
    EXPECT_EQ(daOperacao("no_protocolo_nfe"), "");

    autorizador->defineModo(QStringLiteral("autoriza"));
    const VoltaDaFila v = primeiraVoltaDoCaixa();
    EXPECT_EQ(v.autorizadas, 1);
    EXPECT_EQ(v.naFila, 0);
    EXPECT_EQ(daOperacao("st_nfe"), "A");
    EXPECT_EQ(daOperacao("cd_chave_acesso_nfe"), chave);
    EXPECT_EQ(daOperacao("id_forma_emissao_nfe"), "9");
    const QString protocolo = daOperacao("no_protocolo_nfe");
    EXPECT_EQ(protocolo.size(), 15) << protocolo.toStdString();
    EXPECT_EQ(protocolo, loja().documento(1, daOperacao("nr_nota_fiscal").toInt())->protocolo);
    EXPECT_FALSE(daOperacao("dh_recebto_nfe").isEmpty());
}

TEST_F(FilaDoCaixa, semModelo65NaoHaFila)
{
    for (int modelo : {0, 38, 88}) {
        caixa().configuracoes.iModeloImpressora = modelo;
        caixa().ligaFila({});
        EXPECT_EQ(caixa().fila(), nullptr) << modelo;
    }
    EXPECT_TRUE(autorizador->trocas().isEmpty());
}

TEST_F(FilaDoCaixa, situacaoDoServicoComAFila)
{
    vendeEmContingencia();
    {
        const CaminhoNFCe::Situacao s = CaminhoNFCe(servicos()).situacao();
        EXPECT_FALSE(s.servicoNoAr);
        EXPECT_FALSE(s.servico.isEmpty());
        EXPECT_EQ(s.naFila, 1);
        EXPECT_EQ(s.rejeitadas, 0);
    }
    autorizador->defineModo(QStringLiteral("paralisado"));
    {
        const CaminhoNFCe::Situacao s = CaminhoNFCe(servicos()).situacao();
        EXPECT_FALSE(s.servicoNoAr);
        EXPECT_TRUE(s.servico.contains(QStringLiteral("108"))) << s.servico.toStdString();
    }
    autorizador->defineModo(QStringLiteral("autoriza"));
    const CaminhoNFCe::Situacao s = CaminhoNFCe(servicos()).situacao();
    EXPECT_TRUE(s.servicoNoAr);
    EXPECT_TRUE(s.servico.contains(QStringLiteral("107"))) << s.servico.toStdString();
    EXPECT_EQ(s.naFila, 1); // a situação só olha: quem transmite é a fila
}

TEST_F(FilaDoCaixa, inutilizacaoPeloAutorizadorRegistradaNaLoja)
{
    vende(1, 18.90); // o CNPJ da loja vem das notas do caixa
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    const QDateTime agora = p.relogio.agora();
    const int primeiro = loja().reservaNumero(1, 900001, agora, agora.date());
    const int segundo = loja().reservaNumero(1, 900002, agora, agora.date());
    loja().marca(1, primeiro, EstadoDaNFCe::Inutilizar, agora, QStringLiteral("teste"));
    loja().marca(1, segundo, EstadoDaNFCe::Inutilizar, agora, QStringLiteral("teste"));
    EXPECT_EQ(CaminhoNFCe(servicos())
                  .inutilizaNumeros(QStringLiteral("Numeros reservados e nao usados pelo caixa")),
              1)
        << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(pedidos("NFeInutilizacao4"), 1);
    const auto faixas = loja().faixasInutilizadas();
    ASSERT_EQ(faixas.size(), 1u);
    EXPECT_EQ(faixas[0].inicial, primeiro);
    EXPECT_EQ(faixas[0].final, segundo);
    EXPECT_EQ(faixas[0].protocolo.size(), 15) << faixas[0].protocolo.toStdString();
    EXPECT_TRUE(faixas[0].proc.contains("<cStat>102</cStat>"));
    EXPECT_EQ(loja().documento(1, primeiro)->estado, EstadoDaNFCe::Inutilizado);
    EXPECT_EQ(loja().documento(1, segundo)->estado, EstadoDaNFCe::Inutilizado);
    EXPECT_TRUE(loja().paraInutilizar().empty());
}

TEST_F(FilaDoCaixa, cancelamentoQueASefazJaTinha573UsaOEventoDaConsulta)
{
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    const QString chave = daOperacao("cd_chave_acesso_nfe");
    // O pedido chegou à SEFAZ e a resposta se perdeu: quem manda aqui é o teste, e o caixa não
    // sabe do cancelamento.
    QString protocoloDoEvento;
    ASSERT_NO_FATAL_FAILURE(cancelaNoAutorizador(chave, protocoloDoEvento));
    p.mensagens.limpa();
    ASSERT_TRUE(CaminhoNFCe(servicos()).cancelaUltima(Justificativa, 0))
        << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(pedidos("NFeRecepcaoEvento4"), 2);
    EXPECT_GE(pedidos("NFeConsultaProtocolo4"), 1);
    const auto d = loja().documento(1, daOperacao("nr_nota_fiscal").toInt());
    EXPECT_EQ(d->situacao, SituacaoNaSefaz::Cancelado);
    EXPECT_EQ(d->protocoloCancelamento, protocoloDoEvento);
    EXPECT_EQ(daOperacao("no_prot_cancel_nfe"), protocoloDoEvento);
    EXPECT_EQ(daOperacao("st_cancel_nfe"), "S");
    EXPECT_EQ(daOperacao("id_st_nf"), "4");
}

// A queda entre a volta da fila (a autorização guardada no caixa) e a gravação na operação: a
// fila não tem mais nada a mandar, e é a abertura que leva a autorização à operação.
TEST_F(FilaDoCaixa, aberturaLevaAOperacaoAAutorizacaoQueAFilaGuardouSemGravarNela)
{
    vendeEmContingencia();
    autorizador->defineModo(QStringLiteral("autoriza"));
    transmiteFila(); // a volta sem o caixa: a operação não fica sabendo
    ASSERT_EQ(volta.autorizadas, 1);
    ASSERT_EQ(daOperacao("st_nfe"), "P");
    const auto documento = loja().documento(1, daOperacao("nr_nota_fiscal").toInt());
    ASSERT_EQ(documento->situacao, SituacaoNaSefaz::Autorizado);

    const int autorizacoes = pedidos("NFeAutorizacao4");
    EXPECT_EQ(primeiraVoltaDoCaixa().autorizadas, 0);
    EXPECT_EQ(daOperacao("st_nfe"), "A");
    EXPECT_EQ(daOperacao("no_protocolo_nfe"), documento->protocolo);
    EXPECT_EQ(daOperacao("cd_chave_acesso_nfe"), documento->chave);
    EXPECT_FALSE(daOperacao("dh_recebto_nfe").isEmpty());
    EXPECT_EQ(pedidos("NFeAutorizacao4"), autorizacoes); // nada mandado de novo
    // em dia: a abertura seguinte não mexe mais nela
    LojaNFCe l = loja();
    EXPECT_EQ(AlinhaOperacoesComALoja(servicos(), l), 0);
}

// A queda entre o evento guardado no caixa e as colunas do cancelamento na operação.
TEST_F(FilaDoCaixa, aberturaLevaAOperacaoOCancelamentoGuardadoNoCaixaECancelaAVenda)
{
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    const int numero = daOperacao("nr_nota_fiscal").toInt();
    QString protocoloDoEvento;
    ASSERT_NO_FATAL_FAILURE(
        cancelaNoAutorizador(daOperacao("cd_chave_acesso_nfe"), protocoloDoEvento));
    const QDateTime momento = p.relogio.agora();
    loja().registraCancelamento(1, numero, protocoloDoEvento, momento, {});
    ASSERT_EQ(daOperacao("id_st_nf"), "3");

    LojaNFCe l = loja();
    EXPECT_EQ(AlinhaOperacoesComALoja(servicos(), l), 1);
    EXPECT_EQ(daOperacao("st_cancel_nfe"), "S");
    EXPECT_EQ(daOperacao("no_prot_cancel_nfe"), protocoloDoEvento);
    EXPECT_FALSE(daOperacao("dh_cancel_nfe").isEmpty());
    EXPECT_EQ(daOperacao("id_st_nf"), "4"); // pelo cancelamento de sempre: sem itens
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_nf_comercio_item where "
                                   "id_nf_comercio = %1")
                        .arg(id)),
              "0");
    EXPECT_EQ(daOperacao("st_nfe"), "A"); // a autorização já estava em dia
    EXPECT_EQ(AlinhaOperacoesComALoja(servicos(), l), 0);
    EXPECT_EQ(pedidos("NFeRecepcaoEvento4"), 1);
}

// A venda rejeitada que o operador abandona (F7): o número reservado para ela não volta à
// numeração; a abertura seguinte o marca, e a inutilização o leva ao autorizador.
TEST_F(FilaDoCaixa, numeroDaVendaRejeitadaEAbandonadaVaiParaAInutilizacao)
{
    vende(1, 18.90); // o CNPJ da loja vem das notas do caixa
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    autorizador->defineModo(QStringLiteral("rejeita:778"));
    vende(3, 27.90);
    ASSERT_FALSE(fechou);
    const int numero = daOperacao("nr_nota_fiscal").toInt();
    ASSERT_EQ(loja().documento(1, numero)->estado, EstadoDaNFCe::Reservado);
    CancelaOperacao(servicos(), id);
    LimpaVendaDaTela(servicos(), tela);

    autorizador->defineModo(QStringLiteral("autoriza"));
    {
        FechamentoDaVenda f(servicos(), tela, [](const QString&) { return QStringLiteral("N"); });
        f.IniciaImpressora(); // a conferência da abertura
    }
    ASSERT_EQ(loja().documento(1, numero)->estado, EstadoDaNFCe::Inutilizar)
        << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(CaminhoNFCe(servicos())
                  .inutilizaNumeros(
                      QStringLiteral("Venda rejeitada pela SEFAZ e abandonada pelo cliente")),
              1)
        << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(loja().documento(1, numero)->estado, EstadoDaNFCe::Inutilizado);
    const auto faixas = loja().faixasInutilizadas();
    ASSERT_EQ(faixas.size(), 1u);
    EXPECT_EQ(faixas[0].inicial, numero);
    EXPECT_EQ(faixas[0].final, numero);
    EXPECT_EQ(pedidos("NFeInutilizacao4"), 1);
}
