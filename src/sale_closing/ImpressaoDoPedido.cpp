#include "ImpressaoDoPedido.h"

#include "ArquivoDeLog.h"
#include "Caminhos.h"
#include "FormatFloat.h"
#include "IniLocal.h"
#include "Mensagens.h"
#include "Query.h"
#include "Relogio.h"
#include "ServicosCaixa.h"
#include "Tdm.h"

#include <QFile>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

namespace
{

// O comando aberto pelo AbreSQL do módulo de dados, para ler os campos logo em seguida.
fb::Query& leia(Tdm& dm, fb::Query& q, const QString& comando,
                std::initializer_list<std::pair<const char*, fb::Value>> parametros)
{
    dm.AbreSQL(q, comando, parametros);
    return q;
}

QString texto(fb::Query& q, const char* coluna)
{
    return q.isEmpty() ? QString() : q.fieldByName(QString::fromLatin1(coluna)).asString();
}

} // namespace

DadosDoRecibo LeDadosDoRecibo(Tdm& dm, int idOperacao, const QDateTime& agora)
{
    DadosDoRecibo d;
    d.agora = agora;
    d.controle = idOperacao;
    fb::Query op(dm.banco(), dm.transacao());
    leia(dm, op, QStringLiteral("select * from mov_nf_comercio where id_nf_comercio = :id"),
         {{"id", idOperacao}});
    if (op.isEmpty())
        throw FalhaDaImpressoraDePedidos(
            QStringLiteral("A operação %1 não está no banco: não há pedido a imprimir.")
                .arg(idOperacao)
                .toStdString());
    const auto campo = [&](const char* c) { return op.fieldByName(QString::fromLatin1(c)); };
    const int empresa = campo("ID_EMPRESA").asInteger();
    fb::Query q(dm.banco(), dm.transacao());
    d.empresa = texto(
        leia(dm, q, QStringLiteral(" select nm_pesquisa from cad_pessoa where id_pessoa = :id"),
             {{"id", empresa}}),
        "nm_pesquisa");
    d.foneEmpresa = texto(leia(dm, q,
                               QStringLiteral(" select no_fone from cad_contato_pessoa where "
                                              "id_pessoa = :id and st_fone_principal = 'S'"),
                               {{"id", empresa}}),
                          "no_fone");
    leia(dm, q,
         QStringLiteral(" select nm_logradouro, ds_numero, ds_complemento, nm_bairro, id_cidade "
                        "from cad_end_pessoa where id_pessoa = :id and st_fatura = 'S'"),
         {{"id", empresa}});
    if (!q.isEmpty()) {
        QString e = texto(q, "nm_logradouro");
        if (!texto(q, "ds_numero").isEmpty())
            e += QStringLiteral(", ") + texto(q, "ds_numero");
        if (!texto(q, "ds_complemento").isEmpty())
            e += QStringLiteral(" - ") + texto(q, "ds_complemento");
        if (!texto(q, "nm_bairro").isEmpty())
            e += QStringLiteral(" - ") + texto(q, "nm_bairro");
        d.enderecoEmpresa = e;
        const int cidade = q.fieldByName("id_cidade").asInteger();
        leia(dm, q,
             QStringLiteral(" select nm_cidade, sg_estado from tab_cidade where id_cidade = :id"),
             {{"id", cidade}});
        if (!q.isEmpty())
            d.cidadeEmpresa = texto(q, "nm_cidade") + QStringLiteral(" - ") + texto(q, "sg_estado");
    }
    d.cliente =
        texto(leia(dm, q, QStringLiteral("select nm_pessoa from cad_pessoa where id_pessoa = :id"),
                   {{"id", campo("ID_DESTINATARIO_REMETENTE").value()}}),
              "nm_pessoa");
    leia(dm, q,
         QStringLiteral(" select nm_impressao, tx_final, qt_copias, st_imprimir_local from "
                        "tab_nat_operacao where id_nat_operacao = :id"),
         {{"id", campo("ID_NAT_OPERACAO").value()}});
    d.titulo = texto(q, "nm_impressao");
    d.textoFinal = texto(q, "tx_final");
    d.copias = q.isEmpty() ? 0 : q.fieldByName("qt_copias").asInteger();
    d.imprimeLocal = texto(q, "st_imprimir_local") != u"N";
    d.documento = campo("DS_SERIE_NF").asString() + u' ' +
                  FormatFloat(QStringLiteral("000,000"),
                              static_cast<double>(campo("NR_NOTA_FISCAL").asInteger()));
    d.vendedor = texto(
        leia(dm, q, QStringLiteral("select nm_pesquisa from cad_pessoa where id_pessoa = :id"),
             {{"id", campo("ID_VENDEDOR").value()}}),
        "nm_pesquisa");
    leia(dm, q,
         QStringLiteral(" select fm_mascara_valor, fm_mascara_quantidade from tab_parametro"), {});
    d.mascaraValor = texto(q, "fm_mascara_valor").trimmed();
    d.mascaraQuantidade = texto(q, "fm_mascara_quantidade").trimmed();
    leia(dm, q,
         QStringLiteral(" select VL_MARGEM_SUPERIOR, ID_IMPRESSORA from fix_modelo_doc where "
                        "id_modelo_doc = 43"),
         {});
    if (!q.isEmpty()) {
        d.margemSuperior = static_cast<int>(q.fieldByName("VL_MARGEM_SUPERIOR").asDouble());
        d.tipoImpressora = q.fieldByName("ID_IMPRESSORA").asInteger();
    }
    leia(dm, q,
         QStringLiteral(" select nfi.*, p.cd_produto, p.cd_local from mov_nf_comercio_item nfi "
                        "inner join cad_produto p on p.id_produto = nfi.id_produto where "
                        "nfi.id_nf_Comercio = :id order by nfi.no_item"),
         {{"id", idOperacao}});
    for (q.first(); !q.eof(); q.next())
        d.itens.push_back({texto(q, "NM_PRODUTO"), texto(q, "CD_PRODUTO"), texto(q, "CD_LOCAL"),
                           q.fieldByName("QT_PRODUTO").asCurrency(),
                           q.fieldByName("VL_UNITARIO").asCurrency()});

    const Currency produtos = campo("VL_PRODUTOS").asCurrency();
    d.desconto = campo("VL_DESCONTO").asCurrency();
    d.porcentagemDesconto = campo("PO_DESCONTO_1").asCurrency();
    d.frete = campo("VL_FRETE").asCurrency();
    d.nomeDoFrete =
        texto(leia(dm, q, QStringLiteral("select ds_frete from tab_frete where id_frete = :id"),
                   {{"id", campo("ID_FRETE").value()}}),
              "ds_frete");
    d.valorTotal = produtos - d.desconto + d.frete;
    d.totalOperacao = campo("VL_TOTAL_NF").asCurrency();
    d.pago = campo("VL_PAGO").asCurrency();
    d.troco = campo("VL_TROCO").asCurrency();
    d.saldoAnterior = campo("VL_SALDO_ANTERIOR").asCurrency();
    d.saldoRestante = campo("VL_SALDO_RESTANTE").asCurrency();
    d.referencia = campo("DS_PEDIDO_CLIENTE").asString();
    d.forma = campo("ID_TP_PAGTO").asInteger();
    d.nomeDaForma = texto(
        leia(dm, q, QStringLiteral("select ds_tp_pagto from fix_tp_pagto where id_tp_pagto = :id"),
             {{"id", d.forma}}),
        "ds_tp_pagto");
    leia(dm, q,
         QStringLiteral("select nm_plano_pagto, qt_parcelas from tab_plano_pagto where "
                        "id_plano_pagto = :id"),
         {{"id", campo("ID_PLANO_PAGTO").value()}});
    d.nomeDoPlano = texto(q, "nm_plano_pagto");
    d.parcelas = q.isEmpty() ? 1 : std::max(1, q.fieldByName("qt_parcelas").asInteger());
    d.valorParcela = Currency::fromDouble(d.totalOperacao.toDouble() / d.parcelas);
    leia(dm, q,
         QStringLiteral(" select mf.id_financeiro, mf.dt_vencto, mf.vl_baixa, ftp.ds_tp_pagto "
                        "from mov_financeiro mf inner join fix_tp_pagto ftp on "
                        "(ftp.id_tp_pagto = mf.id_tp_pagto) where mf.id_nf_comercio = :id "
                        "order by mf.dt_vencto, mf.id_financeiro"),
         {{"id", idOperacao}});
    for (q.first(); !q.eof(); q.next())
        d.contas.push_back({q.fieldByName("dt_vencto").asDate(),
                            q.fieldByName("vl_baixa").asCurrency(), texto(q, "ds_tp_pagto")});
    return d;
}

namespace
{

// A escrita na porta numa linha própria: uma impressora desligada ou fora de linha prende a
// abertura ou a escrita do dispositivo por tempo indeterminado, e o caixa não pode parar com ela.
// A linha fica com a sua cópia dos bytes e do resultado; se o prazo vence, ela segue presa
// sozinha até a porta responder (ou o programa terminar), sem tocar em nada do caixa. Devolve o
// motivo da falha, ou vazio quando tudo foi aceito; nada quando o prazo venceu.
std::optional<QString> EscreveNaPorta(const QString& dispositivo, const QByteArray& bytes,
                                      std::chrono::milliseconds prazo)
{
    auto resultado = std::make_shared<std::promise<QString>>();
    std::future<QString> futuro = resultado->get_future();
    std::thread([dispositivo, bytes, resultado] {
        QFile saida(dispositivo);
        QString motivo;
        if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            saida.write(bytes) != bytes.size() || !saida.flush())
            motivo = saida.errorString();
        saida.close();
        resultado->set_value(motivo);
    }).detach();
    if (futuro.wait_for(prazo) != std::future_status::ready)
        return std::nullopt;
    return futuro.get();
}

} // namespace

void ImprimePedido(Tdm& dm, const IniLocal& ini, int porta, int idOperacao, const QDateTime& agora)
{
    if (porta != 1 && porta != 2)
        return;
    const QString nomeDaPorta = porta == 1 ? QStringLiteral("LPT1") : QStringLiteral("LPT2");
    const QByteArray bytes =
        ReciboParaAPorta(LeDadosDoRecibo(dm, idOperacao, agora), ini.paginaDeCodigoPortas());
    const QString dispositivo = ini.dispositivoPorta(nomeDaPorta);
    const int prazo = ini.prazoPortasSegundos();
    const std::optional<QString> motivo =
        EscreveNaPorta(dispositivo, bytes, std::chrono::seconds(prazo));
    if (motivo && motivo->isEmpty())
        return;
    const QString porque =
        motivo ? *motivo
               : QString::fromUtf8("nada foi aceito em %1 s: desligada, sem papel ou fora de linha")
                     .arg(prazo);
    throw FalhaDaImpressoraDePedidos(
        QString::fromUtf8("O pedido não foi impresso: a impressora de pedidos (%1, %2) não "
                          "respondeu (%3).\rA venda está gravada. Para imprimir o pedido de "
                          "novo, use a tecla 6 de \"Outras Funções\" (F9).")
            .arg(nomeDaPorta, dispositivo, porque)
            .toStdString());
}

void ImprimePedidoDaVenda(const ServicosCaixa& caixa, int idOperacao)
{
    const int porta = caixa.configuracoes.iImpressoraPedidoOrcamento;
    if (porta == 0)
        return;
    try {
        ImprimePedido(caixa.dm, IniLocal(NomeIniLocal(caixa.caminhoExecutavel)), porta, idOperacao,
                      caixa.relogio.agora());
    } catch (const FalhaDaImpressoraDePedidos& e) {
        qCWarning(lcCaixa).noquote()
            << "pedido da operação" << idOperacao << "não impresso:" << e.what();
        caixa.mensagens.erro(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        qCWarning(lcCaixa).noquote()
            << "pedido da operação" << idOperacao << "não impresso:" << e.what();
        caixa.mensagens.erro(QString::fromUtf8("O pedido não foi impresso: %1\rA venda está "
                                               "gravada. Para imprimir o pedido de novo, use a "
                                               "tecla 6 de \"Outras Funções\" (F9).")
                                 .arg(QString::fromUtf8(e.what())));
    }
}
