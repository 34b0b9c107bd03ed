#include "AssinaturaXml.h"
#include "AutorizadorNoTeste.h"
#include "NFCeDeTeste.h"
#include "ProcNFe.h"

#include <QRegularExpression>
#include <functional>

namespace
{

class ClienteNFCeTeste : public AutorizadorNoTeste
{
protected:
    NFCeEmitida nota(int numero, int segundosAntes = 10, int codigoNumerico = 73950164)
    {
        return EmiteNFCeDeTeste(a1(), m_relogio.agora().addSecs(-segundosAntes), numero,
                                codigoNumerico);
    }
    ProtocoloNFe autorizada(const NFCeEmitida& n)
    {
        ClienteNFCe c = cliente();
        const RetornoAutorizacao r = c.Autoriza(n.xml, 1);
        EXPECT_TRUE(r.autorizada()) << r.mensagem.toStdString();
        return r.protocolo.value_or(ProtocoloNFe{});
    }
};

TEST_F(ClienteNFCeTeste, statusDoServicoEmOperacao)
{
    const RetornoStatus r = cliente().StatusServico();
    ASSERT_EQ(r.desfecho, Desfecho::Respondido) << r.mensagem.toStdString();
    EXPECT_TRUE(r.emOperacao());
    EXPECT_EQ(r.mensagem, QStringLiteral("107 - Serviço em Operação"));
    m_autorizador->defineModo(QStringLiteral("paralisado"));
    const RetornoStatus parado = cliente().StatusServico();
    EXPECT_EQ(parado.codigo, 108);
    EXPECT_FALSE(parado.emOperacao());
}

TEST_F(ClienteNFCeTeste, autorizaEMontaNfeProcQueOEsquemaAceita)
{
    const NFCeEmitida n = nota(421);
    const RetornoAutorizacao r = cliente().Autoriza(n.xml, 7);
    ASSERT_TRUE(r.autorizada()) << r.mensagem.toStdString();
    EXPECT_EQ(r.codigo, 104);
    EXPECT_EQ(r.protocolo->chave, n.chave);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9]{15}$")).match(r.protocolo->protocolo).hasMatch());
    EXPECT_EQ(r.protocolo->resumo, ResumoDaAssinatura(n.xml));
    EXPECT_EQ(r.protocolo->recebimento, QStringLiteral("2025-03-07T14:05:40-03:00"));
    EXPECT_EQ(r.mensagem, QStringLiteral("100 - Autorizado o uso da NF-e"));

    const QByteArray proc = MontaNfeProc(n.xml, r.protocolo->xml);
    EXPECT_EQ(DocumentoLido(proc).erroDoEsquema(esquema("procNFe_v4.00.xsd")), QString());
    EXPECT_TRUE(VerificaAssinatura(proc, QStringLiteral("infNFe"), ac("ca.pem")).valida);
    EXPECT_EQ(DocumentoLido(proc).um("/n:nfeProc/n:protNFe/n:infProt/n:nProt"),
              r.protocolo->protocolo);
    // O protocolo de outra nota não entra no nfeProc desta.
    EXPECT_THROW(MontaNfeProc(nota(422).xml, r.protocolo->xml), std::invalid_argument);
}

// Cada rejeição volta como resposta do autorizador, com o código e o texto do manual, e nunca
// como falha de rede.
struct CasoDeRejeicao {
    const char* nome;
    std::function<QByteArray(ClienteNFCeTeste&)> prepara; // devolve o documento a enviar
    int codigo;
    const char* texto;
    int invalidos;
};

class RejeicaoTeste : public ClienteNFCeTeste, public ::testing::WithParamInterface<CasoDeRejeicao>
{
public:
    NFCeEmitida notaPublica(int numero, int segundosAntes = 10, int cnf = 73950164)
    {
        return nota(numero, segundosAntes, cnf);
    }
    ProtocoloNFe autorizadaPublica(const NFCeEmitida& n) { return autorizada(n); }
    teste::AutorizadorTeste& autorizador() { return *m_autorizador; }
};

const CasoDeRejeicao Rejeicoes[] = {
    {"duplicidade_204",
     [](ClienteNFCeTeste& t) {
         auto& r = static_cast<RejeicaoTeste&>(t);
         const NFCeEmitida n = r.notaPublica(500);
         r.autorizadaPublica(n);
         return n.xml;
     },
     204, "Rejeição: Duplicidade de NF-e [nProt:", 0},
    {"mesmo_numero_outra_chave_539",
     [](ClienteNFCeTeste& t) {
         auto& r = static_cast<RejeicaoTeste&>(t);
         r.autorizadaPublica(r.notaPublica(501));
         return r.notaPublica(501, 10, 28461937).xml;
     },
     539, "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso [chNFe:", 0},
    {"emissao_atrasada_704",
     [](ClienteNFCeTeste& t) { return static_cast<RejeicaoTeste&>(t).notaPublica(502, 600).xml; },
     704, "Rejeição: NFC-e com Data-Hora de emissão atrasada", 0},
    {"emissao_no_futuro_703",
     [](ClienteNFCeTeste& t) { return static_cast<RejeicaoTeste&>(t).notaPublica(503, -900).xml; },
     703, "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento", 0},
    {"rejeicao_pedida_ao_autorizador",
     [](ClienteNFCeTeste& t) {
         auto& r = static_cast<RejeicaoTeste&>(t);
         r.autorizador().defineModo(QStringLiteral("rejeita:778"));
         return r.notaPublica(504).xml;
     },
     778, "Rejeição: Informado NCM inexistente", 0},
    {"valor_alterado_depois_de_assinar_297",
     [](ClienteNFCeTeste& t) {
         QByteArray xml = static_cast<RejeicaoTeste&>(t).notaPublica(505).xml;
         return xml.replace("<vNF>10.50</vNF>", "<vNF>1.50</vNF>");
     },
     297, "Rejeição: Assinatura difere do calculado", 1},
    {"documento_fora_do_esquema_225",
     [](ClienteNFCeTeste& t) {
         QByteArray xml = static_cast<RejeicaoTeste&>(t).notaPublica(506).xml;
         return xml.replace("<natOp>", "<natOpX>").replace("</natOp>", "</natOpX>");
     },
     225, "Rejeição: Falha no Schema XML do lote de NFe", 1},
};

TEST_P(RejeicaoTeste, chegaComOCodigoEOTextoDoManual)
{
    const CasoDeRejeicao& caso = GetParam();
    const QByteArray xml = caso.prepara(*this);
    const RetornoAutorizacao r = cliente().Autoriza(xml, 9);
    ASSERT_EQ(r.desfecho, Desfecho::Respondido) << r.mensagem.toStdString();
    EXPECT_FALSE(r.autorizada());
    EXPECT_EQ(r.codigoDoDocumento(), caso.codigo) << r.mensagem.toStdString();
    EXPECT_TRUE(r.motivoDoDocumento().startsWith(QString::fromUtf8(caso.texto)))
        << r.motivoDoDocumento().toStdString();
    EXPECT_TRUE(
        r.mensagem.startsWith(QString::number(caso.codigo) + QStringLiteral(" - Rejeição")));
    m_invalidosEsperados = caso.invalidos;
}

INSTANTIATE_TEST_SUITE_P(Autorizador, RejeicaoTeste, ::testing::ValuesIn(Rejeicoes),
                         [](const auto& info) { return std::string(info.param.nome); });

TEST_F(ClienteNFCeTeste, consultaDaChaveDevolveOProtocoloOuNaoConsta)
{
    const NFCeEmitida n = nota(430);
    ClienteNFCe c = cliente();
    const RetornoConsulta antes = c.ConsultaProtocolo(n.chave);
    ASSERT_TRUE(antes.respondido()) << antes.mensagem.toStdString();
    EXPECT_TRUE(antes.naoConsta());
    EXPECT_EQ(antes.motivo, QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ"));
    const ProtocoloNFe p = autorizada(n);
    const RetornoConsulta depois = c.ConsultaProtocolo(n.chave);
    EXPECT_EQ(depois.codigo, 100);
    ASSERT_TRUE(depois.protocolo);
    EXPECT_EQ(depois.protocolo->protocolo, p.protocolo);
    EXPECT_EQ(DocumentoLido(MontaNfeProc(n.xml, depois.protocolo->xml))
                  .erroDoEsquema(esquema("procNFe_v4.00.xsd")),
              QString());
}

// A autorização chegou mas a conexão caiu antes da resposta. A camada HTTP do Qt reenvia sozinha
// um pedido cuja conexão caiu sem nenhum byte de resposta, por isso o cliente vê a duplicidade
// (204) com o protocolo da primeira vez, e nunca uma autorização que não houve; a consulta da
// chave recupera o protocolo.
TEST_F(ClienteNFCeTeste, respostaPerdidaRecuperadaPelaConsulta)
{
    const NFCeEmitida n = nota(431);
    m_autorizador->defineModo(QStringLiteral("ja-autorizada"));
    ClienteNFCe c = cliente();
    const RetornoAutorizacao perdida = c.Autoriza(n.xml, 11);
    EXPECT_FALSE(perdida.autorizada());
    ASSERT_EQ(perdida.desfecho, Desfecho::Respondido) << perdida.mensagem.toStdString();
    EXPECT_EQ(perdida.codigoDoDocumento(), 204);
    EXPECT_EQ(m_autorizador->trocas().size(), 2); // o envio e o reenvio da camada HTTP
    m_autorizador->defineModo(QStringLiteral("autoriza"));
    const RetornoConsulta consulta = c.ConsultaProtocolo(n.chave);
    ASSERT_TRUE(consulta.protocolo) << consulta.mensagem.toStdString();
    EXPECT_TRUE(consulta.protocolo->autorizado());
    EXPECT_TRUE(perdida.motivoDoDocumento().contains(consulta.protocolo->protocolo));
    EXPECT_EQ(c.Autoriza(n.xml, 12).codigoDoDocumento(), 204);
}

TEST_F(ClienteNFCeTeste, loteAssincronoResolvidoPeloRecibo)
{
    const NFCeEmitida n = nota(432);
    m_autorizador->defineModo(QStringLiteral("assincrono"));
    ClienteNFCe c = cliente();
    const RetornoAutorizacao recebido = c.Autoriza(n.xml, 13);
    ASSERT_TRUE(recebido.emProcessamento()) << recebido.mensagem.toStdString();
    EXPECT_EQ(recebido.codigo, 103);
    EXPECT_FALSE(recebido.protocolo);
    ASSERT_EQ(recebido.recibo.size(), 15);
    const RetornoAutorizacao resultado = c.ConsultaRecibo(recebido.recibo);
    ASSERT_TRUE(resultado.autorizada()) << resultado.mensagem.toStdString();
    EXPECT_EQ(resultado.codigo, 104);
    EXPECT_EQ(resultado.protocolo->chave, n.chave);
    EXPECT_EQ(c.ConsultaRecibo(QStringLiteral("350000000009999")).codigo, 106);
}

TEST_F(ClienteNFCeTeste, cancelamentoRegistradoEVinculado)
{
    const NFCeEmitida n = nota(440);
    const ProtocoloNFe p = autorizada(n);
    ClienteNFCe c = cliente();
    PedidoDeCancelamento pedido{
        n.chave,     QStringLiteral("12345678000195"),
        p.protocolo, QStringLiteral("  Cliente desistiu   da compra no caixa "),
        2,           1,
        {}};
    const RetornoEvento r = c.Cancela(pedido, 21);
    ASSERT_TRUE(r.registrado()) << r.mensagem.toStdString();
    EXPECT_EQ(r.codigo, 128);
    EXPECT_EQ(r.mensagem, QStringLiteral("135 - Evento registrado e vinculado a NF-e"));
    EXPECT_EQ(r.protocoloDoEvento.size(), 15);
    EXPECT_EQ(DocumentoLido(r.evento).um("//n:xJust"),
              QStringLiteral("Cliente desistiu da compra no caixa"));
    const QByteArray proc = MontaProcEventoNFe(r.evento, r.retEvento);
    EXPECT_EQ(DocumentoLido(proc).erroDoEsquema(esquema("procEventoCancNFe_v1.00.xsd")), QString());
    EXPECT_TRUE(VerificaAssinatura(proc, QStringLiteral("infEvento"), ac("ca.pem")).valida);

    const RetornoConsulta consulta = c.ConsultaProtocolo(n.chave);
    EXPECT_EQ(consulta.codigo, 101);
    EXPECT_EQ(consulta.eventos.size(), 1);
    EXPECT_EQ(c.Cancela(pedido, 22).codigoDoEvento, 573);
}

TEST_F(ClienteNFCeTeste, cancelamentoComProtocoloErradoOuJustificativaCurta)
{
    const NFCeEmitida n = nota(441);
    const ProtocoloNFe p = autorizada(n);
    ClienteNFCe c = cliente();
    PedidoDeCancelamento pedido{n.chave,
                                QStringLiteral("12345678000195"),
                                QStringLiteral("135250000009999"),
                                QStringLiteral("Cliente desistiu da compra"),
                                2,
                                1,
                                {}};
    const RetornoEvento errado = c.Cancela(pedido, 23);
    EXPECT_EQ(errado.codigoDoEvento, 222);
    EXPECT_FALSE(errado.registrado());

    const int pedidos = m_autorizador->pedidos();
    pedido.protocolo = p.protocolo;
    pedido.justificativa = QStringLiteral("desistiu");
    const RetornoEvento curto = c.Cancela(pedido, 24);
    EXPECT_EQ(curto.desfecho, Desfecho::ErroLocal);
    EXPECT_EQ(curto.mensagem,
              QStringLiteral("A justificativa precisa ter de 15 a 255 caracteres (tem 8)."));
    EXPECT_EQ(m_autorizador->pedidos(), pedidos); // nada foi enviado
}

TEST_F(ClienteNFCeTeste, inutilizacaoHomologadaEFaixasRecusadas)
{
    autorizada(nota(452));
    ClienteNFCe c = cliente();
    PedidoDeInutilizacao faixa;
    faixa.cnpj = QStringLiteral("12345678000195");
    faixa.serie = 3;
    faixa.numeroInicial = 445;
    faixa.numeroFinal = 447;
    faixa.justificativa = QStringLiteral("Numeros pulados por falha no caixa");
    const RetornoInutilizacao r = c.Inutiliza(faixa);
    ASSERT_TRUE(r.homologada()) << r.mensagem.toStdString();
    EXPECT_EQ(r.mensagem, QStringLiteral("102 - Inutilização de número homologado"));
    EXPECT_EQ(DocumentoLido(r.inutilizacao).um("/n:inutNFe/n:infInut/@Id"),
              QStringLiteral("ID35251234567800019565003000000445000000447"));
    const QByteArray proc = MontaProcInutNFe(r.inutilizacao, r.resposta);
    EXPECT_EQ(DocumentoLido(proc).erroDoEsquema(esquema("procInutNFe_v4.00.xsd")), QString());

    EXPECT_EQ(c.Inutiliza(faixa).codigo, 256);
    faixa.numeroInicial = 450;
    faixa.numeroFinal = 455;
    EXPECT_EQ(c.Inutiliza(faixa).codigo, 241);
    // Um número inutilizado não se autoriza mais.
    EXPECT_EQ(c.Autoriza(nota(446).xml, 30).codigoDoDocumento(), 206);
}

} // namespace
