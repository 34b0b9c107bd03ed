// A NFC-e (modelo 65) no executável de verdade contra o autorizador de teste, no que sai do
// caminho feliz: a rejeição lida pelo operador com o código e o texto, nada impresso, a venda na
// tela e o mesmo número autorizado no F11 seguinte; o cancelamento pelo F9 dentro do prazo (o
// evento 110111 no autorizador, as colunas do cancelamento e a venda cancelada) e fora dele
// (nada mandado, nada mudado); o SIGKILL entre a autorização da fila e a gravação na operação,
// acertado na abertura seguinte sem mandar nada de novo.
#include "DadosDemo.h"
#include "LojaNFCe.h"
#include "NFCeAutorizadaNoPrograma.h"

#include <QFileInfo>
#include <QRegularExpression>

using namespace teste;

namespace
{

const QString Justificativa = QStringLiteral("Cliente desistiu da compra no caixa");

// O número da nota num pedido de autorização.
int NumeroDoPedido(const QByteArray& pedido)
{
    const QRegularExpression nNF(QStringLiteral("<nNF>(\\d+)</nNF>"));
    return nNF.match(QString::fromUtf8(pedido)).captured(1).toInt();
}

} // namespace

TEST_F(NFCeAutorizadaNoPrograma, RejeicaoLidaPeloOperadorNadaImpressoEONumeroReusado)
{
    defineModo("rejeita:778");
    int numeroRejeitado = 0;
    {
        ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
        const QString venda = programa.entra("admin", "admin");
        ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
        const QString fechamento = registraEFecha(venda, {CodigoDeBarrasDemo(1)}, 300);
        ASSERT_FALSE(fechamento.isEmpty());

        // o código e o texto do autorizador, em português, na mensagem ao operador
        ASSERT_TRUE(confirmaMensagem(QStringLiteral("A SEFAZ rejeitou a NFC-e")))
            << log().right(3000).toStdString();
        const QRegularExpression mensagem(QString::fromUtf8(
            "mensagem ao operador \\(.*\\): A SEFAZ rejeitou a NFC-e nº (\\d{9}) "
            "\\(série 1\\): 778 - Rejeição: Informado NCM inexistente Nada foi impresso\\."));
        const QRegularExpressionMatch lida = mensagem.match(log());
        ASSERT_TRUE(lida.hasMatch()) << log().right(3000).toStdString();
        numeroRejeitado = lida.captured(1).toInt();
        EXPECT_TRUE(lePorta().isEmpty()) << lePorta().toStdString(); // nenhum DANFE
        ASSERT_EQ(pedidosDeAutorizacao(), 1);

        // a venda continua no fechamento: o autorizador de volta e o F11 de novo
        defineModo("autoriza");
        ASSERT_EQ(x.esperaJanela("^Fechar Operação$", 5000), fechamento);
        x.foca(fechamento);
        x.tecla("F11");
        ASSERT_TRUE(espera([&] { return lePorta().toUpper().contains("PROTOCOLO"); }))
            << lePorta().toStdString() << log().right(3000).toStdString();
        saiDoSistema(programa, venda);
    }
    const QList<QByteArray> pedidos = trocas(QStringLiteral("NFeAutorizacao4"));
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(NumeroDoPedido(pedidos[0]), numeroRejeitado);
    EXPECT_EQ(NumeroDoPedido(pedidos[1]), numeroRejeitado);

    const int operacao = ultimaOperacao();
    EXPECT_EQ(daOperacao("nr_nota_fiscal", operacao).toInt(), numeroRejeitado);
    EXPECT_EQ(daOperacao("id_st_nf", operacao), "3");
    EXPECT_EQ(daOperacao("st_nfe", operacao), "A");
    const QString protocolo = daOperacao("no_protocolo_nfe", operacao);
    EXPECT_EQ(protocolo.size(), 15) << protocolo.toStdString();
    EXPECT_TRUE(trocas(QStringLiteral("NFeAutorizacao4"), "resposta")[1].contains(
        ("<nProt>" + protocolo + "</nProt>").toUtf8()));
    // uma operação só com esse número: a rejeitada era a mesma venda
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_nf_comercio where nr_nota_fiscal = "
                                   "%1 and id_modelo_doc_fiscal = 65")
                        .arg(numeroRejeitado)),
              "1");
    LojaNFCe loja(LojaNFCe::arquivoAoLadoDe(p.caminhoExecutavel()));
    const auto documento = loja.documento(1, numeroRejeitado);
    ASSERT_TRUE(documento.has_value());
    EXPECT_EQ(documento->situacao, SituacaoNaSefaz::Autorizado);
    EXPECT_EQ(documento->protocolo, protocolo);
    EXPECT_EQ(documento->operacao, operacao);
}

namespace
{

struct CancelamentoPeloF9 {
    const char* nome;
    const char* prazoMinutos; // PrazoCancelamento do INI local
    bool cancela;
    const char* mensagem; // o trecho da mensagem ao operador
};

void PrintTo(const CancelamentoPeloF9& c, std::ostream* os)
{
    *os << c.nome;
}

const CancelamentoPeloF9 Cancelamentos[] = {
    {"DentroDoPrazo", "30", true, "foi cancelada na SEFAZ"},
    // Zero minuto: o prazo acaba no primeiro segundo depois da autorização.
    {"ForaDoPrazo", "0", false, "o prazo para cancelá-la é de 0 minutos"},
};

class CancelamentoNoPrograma : public NFCeAutorizadaNoPrograma,
                               public ::testing::WithParamInterface<CancelamentoPeloF9>
{
};

} // namespace

TEST_P(CancelamentoNoPrograma, F9CincoCancelaAUltimaNFCeSoDentroDoPrazo)
{
    const CancelamentoPeloF9& caso = GetParam();
    ArquivoIni(NomeIniLocal(p.caminhoExecutavel()))
        .writeString("NFCe", "PrazoCancelamento", caso.prazoMinutos);
    {
        ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
        const QString venda = programa.entra("admin", "admin");
        ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
        ASSERT_FALSE(registraEFecha(venda, {CodigoDeBarrasDemo(1)}, 300).isEmpty());
        ASSERT_TRUE(espera([&] { return lePorta().toUpper().contains("PROTOCOLO"); }))
            << lePorta().toStdString() << log().right(3000).toStdString();
        // o recebimento do autorizador tem segundos inteiros: dois segundos passam de zero minuto
        QThread::sleep(2);

        x.foca(venda);
        x.tecla("F9");
        const QString menu = x.esperaJanela("^Outras Funções$");
        ASSERT_FALSE(menu.isEmpty()) << x.janelas().toStdString();
        x.foca(menu);
        x.tecla("5");
        // a justificativa que o evento exige, perguntada só quando ainda há prazo (fora dele,
        // uma pergunta na frente seguraria a mensagem)
        if (caso.cancela) {
            // antes, o motivo da lista da loja: Enter fica com o primeiro (desistência)
            const QString motivo = x.esperaJanela(QString::fromUtf8("^Cancelar a última NFC-e$"));
            ASSERT_FALSE(motivo.isEmpty()) << x.janelas().toStdString();
            ASSERT_TRUE(teclaAteSumir(motivo, "Return"));
            const QString pergunta = x.esperaJanela(QString::fromUtf8("^Cancelar a última NFC-e$"));
            ASSERT_FALSE(pergunta.isEmpty()) << x.janelas().toStdString();
            x.foca(pergunta);
            x.digita(Justificativa);
            ASSERT_TRUE(teclaAteSumir(pergunta, "Return"));
        }
        ASSERT_TRUE(confirmaMensagem(QString::fromUtf8(caso.mensagem)))
            << log().right(3000).toStdString();

        x.foca(menu);
        x.tecla("9");
        ASSERT_TRUE(confirma("^Aviso do Sistema$"));
        ASSERT_TRUE(programa.terminou(30000)) << log().right(3000).toStdString();
    }
    const int operacao = ultimaOperacao();
    const QList<QByteArray> eventos = trocas(QStringLiteral("NFeRecepcaoEvento4"));
    LojaNFCe loja(LojaNFCe::arquivoAoLadoDe(p.caminhoExecutavel()));
    const auto documento = loja.documento(1, daOperacao("nr_nota_fiscal", operacao).toInt());
    ASSERT_TRUE(documento.has_value());
    if (!caso.cancela) {
        EXPECT_TRUE(eventos.isEmpty()); // nada mandado
        EXPECT_EQ(daOperacao("id_st_nf", operacao), "3");
        EXPECT_EQ(daOperacao("st_cancel_nfe", operacao), "");
        EXPECT_EQ(daOperacao("no_prot_cancel_nfe", operacao), "");
        EXPECT_EQ(documento->situacao, SituacaoNaSefaz::Autorizado);
        return;
    }
    ASSERT_EQ(eventos.size(), 1);
    const QString chave = daOperacao("cd_chave_acesso_nfe", operacao);
    EXPECT_TRUE(eventos[0].contains("<tpEvento>110111</tpEvento>"));
    EXPECT_TRUE(eventos[0].contains(("<chNFe>" + chave + "</chNFe>").toUtf8()));
    EXPECT_TRUE(eventos[0].contains(("<xJust>" + Justificativa + "</xJust>").toUtf8()));
    EXPECT_TRUE(eventos[0].contains(
        ("<nProt>" + daOperacao("no_protocolo_nfe", operacao) + "</nProt>").toUtf8()));
    // o autorizador conferiu o pedido pelo esquema e pela assinatura e registrou o evento
    const QByteArray resposta = trocas(QStringLiteral("NFeRecepcaoEvento4"), "resposta")[0];
    EXPECT_TRUE(resposta.contains("<cStat>135</cStat>")) << resposta.toStdString();
    const QString protocolo = daOperacao("no_prot_cancel_nfe", operacao);
    EXPECT_EQ(protocolo.size(), 15) << protocolo.toStdString();
    EXPECT_TRUE(resposta.contains(("<nProt>" + protocolo + "</nProt>").toUtf8()));
    EXPECT_EQ(daOperacao("st_cancel_nfe", operacao), "S");
    EXPECT_FALSE(daOperacao("dh_cancel_nfe", operacao).isEmpty());
    // o motivo escolhido da lista 45 (a primeira, pela descrição: desistência do cliente)
    EXPECT_EQ(daOperacao("id_motivo_cancel_nfe", operacao), "1");
    // a venda cancelada pelo cancelamento de sempre: situação 4, sem itens, evento 5 no log
    EXPECT_EQ(daOperacao("id_st_nf", operacao), "4");
    EXPECT_EQ(valor(QStringLiteral("select count(*) from mov_nf_comercio_item where "
                                   "id_nf_comercio = %1")
                        .arg(operacao)),
              "0");
    EXPECT_EQ(documento->situacao, SituacaoNaSefaz::Cancelado);
    EXPECT_EQ(documento->protocoloCancelamento, protocolo);
}

INSTANTIATE_TEST_SUITE_P(Prazos, CancelamentoNoPrograma, ::testing::ValuesIn(Cancelamentos),
                         [](const ::testing::TestParamInfo<CancelamentoPeloF9>& i) {
                             return std::string(i.param.nome);
                         });

TEST_F(NFCeAutorizadaNoPrograma, QuedaEntreAFilaEAOperacaoAcertadaNaAberturaSemReenvio)
{
    const QString marca = exportacao.filePath(QStringLiteral("queda.txt"));
    defineModo("fora");
    {
        QStringList comQueda = ambiente;
        comQueda << QStringLiteral("PDV_QUEDA_NFCE=fila-autorizada")
                 << QStringLiteral("PDV_QUEDA_MARCA=") + marca;
        ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, comQueda);
        const QString venda = programa.entra("admin", "admin");
        ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
        ASSERT_FALSE(registraEFecha(venda, {CodigoDeBarrasDemo(1)}, 300).isEmpty());
        ASSERT_TRUE(espera([&] { return lePorta().toUpper().contains("CONTING"); }))
            << log().right(3000).toStdString();
        // de volta: a volta da fila guarda a autorização no caixa e para antes da operação
        defineModo("autoriza");
        ASSERT_TRUE(espera([&] { return QFileInfo::exists(marca); }, 60000))
            << "não chegou ao ponto da queda\n"
            << log().right(3000).toStdString();
        programa.mataComSigkill();
    }
    const int operacao = ultimaOperacao();
    const QString chave = daOperacao("cd_chave_acesso_nfe", operacao);
    ASSERT_EQ(chave.size(), 44);
    ASSERT_EQ(daOperacao("st_nfe", operacao), "P");
    QString protocolo;
    {
        LojaNFCe loja(LojaNFCe::arquivoAoLadoDe(p.caminhoExecutavel()));
        const auto documento = loja.documento(1, daOperacao("nr_nota_fiscal", operacao).toInt());
        ASSERT_TRUE(documento.has_value());
        ASSERT_EQ(documento->situacao, SituacaoNaSefaz::Autorizado);
        protocolo = documento->protocolo;
    }
    ASSERT_EQ(autorizacoesDaChave(chave), 1);
    const int consultas = static_cast<int>(trocas(QStringLiteral("NFeConsultaProtocolo4")).size());

    {
        ExecucaoDoPrograma programa(p.caminhoExecutavel(), x, ambiente);
        const QString venda = programa.entra("admin", "admin");
        ASSERT_FALSE(venda.isEmpty()) << log().toStdString() << x.janelas().toStdString();
        confirmaAvisos();
        ASSERT_TRUE(espera([&] { return log().contains("acertada na abertura"); }))
            << log().right(3000).toStdString();
        saiDoSistema(programa, venda);
    }
    EXPECT_EQ(daOperacao("st_nfe", operacao), "A");
    EXPECT_EQ(daOperacao("no_protocolo_nfe", operacao), protocolo);
    EXPECT_EQ(daOperacao("cd_chave_acesso_nfe", operacao), chave);
    EXPECT_EQ(daOperacao("id_forma_emissao_nfe", operacao), "9");
    EXPECT_FALSE(daOperacao("dh_recebto_nfe", operacao).isEmpty());
    // o caixa já sabia: nada mandado nem consultado de novo
    EXPECT_EQ(autorizacoesDaChave(chave), 1);
    EXPECT_EQ(trocas(QStringLiteral("NFeConsultaProtocolo4")).size(), consultas);
}
