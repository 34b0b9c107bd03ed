// A NFC-e autorizada no fechamento contra o autorizador de teste em 127.0.0.1: a venda normal
// com o protocolo no nfeProc, no banco próprio e na operação; o serviço fora → contingência e a
// fila mandada depois em segundo plano; a rejeição sem nada impresso e com o número reusado; o
// cancelamento no prazo e fora dele; a resposta perdida recuperada pela consulta, sem reenvio.
#include "FilaDaContingencia.h"
#include "NFCeAutorizadaTeste.h"

using teste::NFCeAutorizada;

TEST_F(NFCeAutorizada, vendaNormalAutorizadaComProtocoloNoNfeProcNaOperacaoENoDanfe)
{
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    EXPECT_TRUE(p.mensagens.textos().isEmpty()) << p.mensagens.textos().join('|').toStdString();
    const QString chave = daOperacao("cd_chave_acesso_nfe");
    EXPECT_EQ(daOperacao("id_forma_emissao_nfe"), "1");
    EXPECT_EQ(daOperacao("st_nfe"), "A");
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    const QString protocolo = daOperacao("no_protocolo_nfe");
    EXPECT_EQ(protocolo.size(), 15) << protocolo.toStdString();
    EXPECT_FALSE(daOperacao("dh_recebto_nfe").isEmpty());
    confereNfeProc(exportado(chave), chave);
    const auto d = loja().documento(1, daOperacao("nr_nota_fiscal").toInt());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->situacao, SituacaoNaSefaz::Autorizado);
    EXPECT_EQ(d->protocolo, protocolo);
    EXPECT_EQ(d->estado, EstadoDaNFCe::Concluido);
    EXPECT_TRUE(loja().fila().empty());
    EXPECT_TRUE(lePorta().contains(protocolo.toLatin1())) << lePorta().size();
    EXPECT_EQ(pedidos("NFeAutorizacao4"), 1);
}

TEST_F(NFCeAutorizada, servicoForaContingenciaNaEsperaEAFilaMandadaQuandoVolta)
{
    autorizador->defineModo(QStringLiteral("fora"));
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    const QString chave = daOperacao("cd_chave_acesso_nfe");
    EXPECT_EQ(daOperacao("id_forma_emissao_nfe"), "9");
    EXPECT_EQ(daOperacao("st_nfe"), "P");
    EXPECT_TRUE(lePorta().toUpper().contains("CONTING"));
    EXPECT_EQ(DocumentoLido(exportado(chave)).um("//n:ide/n:tpEmis"), "9");
    ASSERT_EQ(loja().fila().size(), 1u);

    transmiteFila(); // ainda fora: nada muda
    EXPECT_FALSE(volta.servicoNoAr);
    EXPECT_EQ(volta.naFila, 1);

    autorizador->defineModo(QStringLiteral("autoriza"));
    transmiteFila();
    EXPECT_TRUE(volta.servicoNoAr);
    EXPECT_EQ(volta.autorizadas, 1);
    EXPECT_EQ(volta.naFila, 0);
    EXPECT_TRUE(loja().fila().empty());
    const auto d = loja().documento(1, daOperacao("nr_nota_fiscal").toInt());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->situacao, SituacaoNaSefaz::Autorizado);
    EXPECT_EQ(d->chave, chave);
    // o nfeProc substituiu a cópia da retaguarda, com o mesmo nome
    confereNfeProc(exportado(chave), chave);
}

TEST_F(NFCeAutorizada, contingenciaRejeitadaNaTransmissaoFicaNaVistaDaFilaComOMotivo)
{
    autorizador->defineModo(QStringLiteral("fora"));
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    const QString chave = daOperacao("cd_chave_acesso_nfe");
    autorizador->defineModo(QStringLiteral("rejeita:778"));
    transmiteFila();
    EXPECT_TRUE(loja().fila().empty());
    LojaNFCe banco = loja();
    const std::vector<LinhaDaFila> linhas = LinhasDaFila(banco);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].chave, chave);
    EXPECT_TRUE(linhas[0].situacao.startsWith(QStringLiteral("rejeitada: 778")))
        << linhas[0].situacao.toStdString();
}

TEST_F(NFCeAutorizada, rejeicaoMostraCodigoENaoImprimeEONumeroVoltaNaNovaTentativa)
{
    autorizador->defineModo(QStringLiteral("rejeita:778"));
    vende(1, 18.90);
    EXPECT_FALSE(fechou);
    const QString mensagens = p.mensagens.textos().join('|');
    EXPECT_TRUE(mensagens.contains(QStringLiteral("778"))) << mensagens.toStdString();
    EXPECT_TRUE(mensagens.contains(QStringLiteral("NCM inexistente"))) << mensagens.toStdString();
    EXPECT_FALSE(QFile::exists(porta));
    EXPECT_EQ(daOperacao("id_st_nf"), "1");
    const int numero = daOperacao("nr_nota_fiscal").toInt();
    EXPECT_TRUE(loja().fila().empty());

    autorizador->defineModo(QStringLiteral("autoriza"));
    p.mensagens.limpa();
    ASSERT_TRUE(fecha(teste::FechamentoSimples(servicos(), Currency::fromDouble(18.90))))
        << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao("nr_nota_fiscal").toInt(), numero);
    EXPECT_EQ(daOperacao("st_nfe"), "A");
}

TEST_F(NFCeAutorizada, cancelamentoDentroDoPrazoEForaDele)
{
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    const QDateTime emitida = p.relogio.agora();
    const QString justificativa = QStringLiteral("Cliente desistiu da compra no caixa");
    p.relogio.ajusta(emitida.addSecs(31 * 60));
    {
        CaminhoNFCe nfce(servicos());
        EXPECT_FALSE(nfce.cancelaUltima(justificativa, 0));
    }
    EXPECT_TRUE(p.mensagens.textos().join('|').contains(QStringLiteral("30 minutos")))
        << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(pedidos("NFeRecepcaoEvento4"), 0);
    p.relogio.ajusta(emitida.addSecs(10 * 60));
    {
        CaminhoNFCe nfce(servicos());
        EXPECT_FALSE(nfce.cancelaUltima(QStringLiteral("curta"), 0));
        EXPECT_EQ(pedidos("NFeRecepcaoEvento4"), 0);
        p.mensagens.limpa();
        ASSERT_TRUE(nfce.cancelaUltima(justificativa, 0))
            << p.mensagens.textos().join('|').toStdString();
    }
    EXPECT_EQ(daOperacao("st_cancel_nfe"), "S");
    EXPECT_EQ(daOperacao("no_prot_cancel_nfe").size(), 15);
    EXPECT_FALSE(daOperacao("dh_cancel_nfe").isEmpty());
    EXPECT_EQ(daOperacao("id_st_nf"), "4");
    EXPECT_EQ(loja().documento(1, daOperacao("nr_nota_fiscal").toInt())->situacao,
              SituacaoNaSefaz::Cancelado);
}

TEST_F(NFCeAutorizada, quedaEntreOEnvioEAResostaRecuperadaPelaConsultaSemReenvio)
{
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    const int numero = daOperacao("nr_nota_fiscal").toInt();
    const QString chave = daOperacao("cd_chave_acesso_nfe");
    // O estado de um SIGKILL depois do envio: o documento "enviando", sem protocolo guardado, a
    // operação aberta, nada na porta e nenhuma cópia para a retaguarda.
    const QByteArray xml = loja().documento(1, numero)->xml;
    loja().guardaParaEnviar(1, numero, chave, xml, p.relogio.agora());
    executa(QStringLiteral("update mov_nf_comercio set id_st_nf = 1, st_nfe = null, "
                           "no_protocolo_nfe = null where id_nf_comercio = %1")
                .arg(id));
    QFile::remove(porta);
    ASSERT_TRUE(QFile::remove(arquivoExportado(chave)));
    {
        FechamentoDaVenda f(servicos(), tela, [](const QString&) { return QStringLiteral("N"); });
        f.IniciaImpressora();
    }
    EXPECT_EQ(daOperacao("id_st_nf"), "3");
    EXPECT_EQ(daOperacao("st_nfe"), "A");
    confereNfeProc(exportado(chave), chave);
    EXPECT_EQ(pedidos("NFeAutorizacao4"), 1);
    EXPECT_EQ(pedidos("NFeConsultaProtocolo4"), 1);
    EXPECT_TRUE(lePorta().contains(daOperacao("no_protocolo_nfe").toLatin1()));
    EXPECT_EQ(loja().documento(1, numero)->estado, EstadoDaNFCe::Concluido);
}

TEST_F(NFCeAutorizada, respostaPerdidaDaAutorizacaoRecuperadaPelaConsultaNoFechamento)
{
    // O autorizador guarda a nota e derruba a conexão: o Qt reenvia o POST, o reenvio recebe
    // 204 (duplicidade) e o protocolo vem da consulta da chave.
    autorizador->defineModo(QStringLiteral("ja-autorizada"));
    vende(1, 18.90);
    ASSERT_TRUE(fechou) << p.mensagens.textos().join('|').toStdString();
    EXPECT_EQ(daOperacao("id_forma_emissao_nfe"), "1");
    EXPECT_EQ(daOperacao("st_nfe"), "A");
    EXPECT_GE(pedidos("NFeConsultaProtocolo4"), 1);
    const QString chave = daOperacao("cd_chave_acesso_nfe");
    confereNfeProc(exportado(chave), chave);
    EXPECT_TRUE(loja().fila().empty());
}
