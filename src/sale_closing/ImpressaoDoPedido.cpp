#include "ImpressaoDoPedido.h"

#include "ArquivoDeLog.h"
#include "Caminhos.h"
#include "EscritaNaPorta.h"
#include "FormatFloat.h"
#include "IniLocal.h"
#include "Mensagens.h"
#include "Query.h"
#include "Relogio.h"
#include "ServicosCaixa.h"
#include "Tdm.h"

#include <chrono>
#include <optional>

namespace
{

QString texto(fb::Query& q, const char* coluna)
{
    return q.isEmpty() ? QString() : q.fieldByName(QString::fromLatin1(coluna)).asString();
}

// A operação com tudo o que o cabeçalho e o rodapé do pedido pedem (empresa, endereço, cliente,
// natureza, vendedor, máscaras, modelo do documento, frete, forma e plano), numa leitura só: a
// impressão sai logo depois do fechamento, e cada leitura a mais é uma ida e volta ao servidor.
// Das tabelas de várias linhas por pessoa vale a primeira achada, como sempre valeu. Só as colunas
// que o pedido usa, e o texto final da natureza como texto comum quando cabe: cada blob lido é uma
// ida e volta a mais.
const QString OperacaoDoPedido = QStringLiteral(
    "select nf.ds_serie_nf, nf.nr_nota_fiscal, nf.vl_produtos, nf.vl_desconto, nf.po_desconto_1, "
    "nf.vl_frete, nf.vl_total_nf, nf.vl_pago, nf.vl_troco, nf.vl_saldo_anterior, "
    "nf.vl_saldo_restante, nf.ds_pedido_cliente, nf.id_tp_pagto, emp.nm_pesquisa as rec_empresa, "
    "(select first 1 cp.no_fone from cad_contato_pessoa cp where cp.id_pessoa = nf.id_empresa "
    "and cp.st_fone_principal = 'S') as rec_fone, "
    "ende.id_end_pessoa as rec_endereco, ende.nm_logradouro as rec_logradouro, "
    "ende.ds_numero as rec_numero, ende.ds_complemento as rec_complemento, "
    "ende.nm_bairro as rec_bairro, cid.id_cidade as rec_id_cidade, cid.nm_cidade as rec_cidade, "
    "cid.sg_estado as rec_estado, cli.nm_pessoa as rec_cliente, "
    "nat.id_nat_operacao as rec_natureza, nat.nm_impressao as rec_titulo, "
    "cast(iif(char_length(nat.tx_final) <= 8000, nat.tx_final, null) as varchar(8000)) "
    "as rec_texto_final_curto, iif(char_length(nat.tx_final) > 8000, nat.tx_final, null) "
    "as rec_texto_final, nat.qt_copias as rec_copias, "
    "nat.st_imprimir_local as rec_imprimir_local, ven.nm_pesquisa as rec_vendedor, "
    "(select first 1 fm_mascara_valor from tab_parametro) as rec_mascara_valor, "
    "(select first 1 fm_mascara_quantidade from tab_parametro) as rec_mascara_quantidade, "
    "md.id_modelo_doc as rec_modelo, md.vl_margem_superior as rec_margem, "
    "md.id_impressora as rec_impressora, fr.ds_frete as rec_frete, "
    "tp.ds_tp_pagto as rec_forma, pl.id_plano_pagto as rec_plano, "
    "pl.nm_plano_pagto as rec_nome_plano, pl.qt_parcelas as rec_parcelas "
    "from mov_nf_comercio nf "
    "left join cad_pessoa emp on emp.id_pessoa = nf.id_empresa "
    "left join cad_end_pessoa ende on ende.id_end_pessoa = (select first 1 e.id_end_pessoa from "
    "cad_end_pessoa e where e.id_pessoa = nf.id_empresa and e.st_fatura = 'S') "
    "left join tab_cidade cid on cid.id_cidade = ende.id_cidade "
    "left join cad_pessoa cli on cli.id_pessoa = nf.id_destinatario_remetente "
    "left join tab_nat_operacao nat on nat.id_nat_operacao = nf.id_nat_operacao "
    "left join cad_pessoa ven on ven.id_pessoa = nf.id_vendedor "
    "left join fix_modelo_doc md on md.id_modelo_doc = 43 "
    "left join tab_frete fr on fr.id_frete = nf.id_frete "
    "left join fix_tp_pagto tp on tp.id_tp_pagto = coalesce(nf.id_tp_pagto, 0) "
    "left join tab_plano_pagto pl on pl.id_plano_pagto = nf.id_plano_pagto "
    "where nf.id_nf_comercio = :id");

// Os itens (tipo 1, na ordem da venda) e as contas (tipo 2, pelo vencimento) numa leitura só.
const QString LinhasDoPedido = QStringLiteral(
    "select 1 as tipo, nfi.no_item as ordem, cast(null as date) as vencimento, "
    "nfi.nm_produto as nome, p.cd_produto as codigo, p.cd_local, "
    "nfi.qt_produto as quantidade, nfi.vl_unitario as valor "
    "from mov_nf_comercio_item nfi inner join cad_produto p on p.id_produto = nfi.id_produto "
    "where nfi.id_nf_comercio = :id "
    "union all "
    "select 2, mf.id_financeiro, mf.dt_vencto, ftp.ds_tp_pagto, null, null, null, mf.vl_baixa "
    "from mov_financeiro mf inner join fix_tp_pagto ftp on ftp.id_tp_pagto = mf.id_tp_pagto "
    "where mf.id_nf_comercio = :id "
    "order by 1, 3, 2");

} // namespace

DadosDoRecibo LeDadosDoRecibo(Tdm& dm, int idOperacao, const QDateTime& agora)
{
    DadosDoRecibo d;
    d.agora = agora;
    d.controle = idOperacao;
    fb::Query op(dm.banco(), dm.transacao());
    Tdm::AbreNaTransacaoDaConsulta(op, OperacaoDoPedido, {{"id", idOperacao}});
    if (op.isEmpty())
        throw FalhaDaImpressoraDePedidos(
            QStringLiteral("A operação %1 não está no banco: não há pedido a imprimir.")
                .arg(idOperacao)
                .toStdString());
    const auto campo = [&](const char* c) { return op.fieldByName(QString::fromLatin1(c)); };
    const auto tem = [&](const char* c) { return !campo(c).isNull(); };
    d.empresa = texto(op, "rec_empresa");
    d.foneEmpresa = texto(op, "rec_fone");
    if (tem("rec_endereco")) {
        QString e = texto(op, "rec_logradouro");
        if (!texto(op, "rec_numero").isEmpty())
            e += QStringLiteral(", ") + texto(op, "rec_numero");
        if (!texto(op, "rec_complemento").isEmpty())
            e += QStringLiteral(" - ") + texto(op, "rec_complemento");
        if (!texto(op, "rec_bairro").isEmpty())
            e += QStringLiteral(" - ") + texto(op, "rec_bairro");
        d.enderecoEmpresa = e;
        if (tem("rec_id_cidade"))
            d.cidadeEmpresa =
                texto(op, "rec_cidade") + QStringLiteral(" - ") + texto(op, "rec_estado");
    }
    d.cliente = texto(op, "rec_cliente");
    d.titulo = texto(op, "rec_titulo");
    d.textoFinal =
        tem("rec_texto_final") ? texto(op, "rec_texto_final") : texto(op, "rec_texto_final_curto");
    d.copias = tem("rec_natureza") ? campo("rec_copias").asInteger() : 0;
    d.imprimeLocal = texto(op, "rec_imprimir_local") != u"N";
    d.documento = campo("DS_SERIE_NF").asString() + u' ' +
                  FormatFloat(QStringLiteral("000,000"),
                              static_cast<double>(campo("NR_NOTA_FISCAL").asInteger()));
    d.vendedor = texto(op, "rec_vendedor");
    d.mascaraValor = texto(op, "rec_mascara_valor").trimmed();
    d.mascaraQuantidade = texto(op, "rec_mascara_quantidade").trimmed();
    if (tem("rec_modelo")) {
        d.margemSuperior = static_cast<int>(campo("rec_margem").asDouble());
        d.tipoImpressora = campo("rec_impressora").asInteger();
    }
    const Currency produtos = campo("VL_PRODUTOS").asCurrency();
    d.desconto = campo("VL_DESCONTO").asCurrency();
    d.porcentagemDesconto = campo("PO_DESCONTO_1").asCurrency();
    d.frete = campo("VL_FRETE").asCurrency();
    d.nomeDoFrete = texto(op, "rec_frete");
    d.valorTotal = produtos - d.desconto + d.frete;
    d.totalOperacao = campo("VL_TOTAL_NF").asCurrency();
    d.pago = campo("VL_PAGO").asCurrency();
    d.troco = campo("VL_TROCO").asCurrency();
    d.saldoAnterior = campo("VL_SALDO_ANTERIOR").asCurrency();
    d.saldoRestante = campo("VL_SALDO_RESTANTE").asCurrency();
    d.referencia = campo("DS_PEDIDO_CLIENTE").asString();
    d.forma = campo("ID_TP_PAGTO").asInteger();
    d.nomeDaForma = texto(op, "rec_forma");
    d.nomeDoPlano = texto(op, "rec_nome_plano");
    d.parcelas = tem("rec_plano") ? std::max(1, campo("rec_parcelas").asInteger()) : 1;
    d.valorParcela = Currency::fromDouble(d.totalOperacao.toDouble() / d.parcelas);
    fb::Query q(dm.banco(), dm.transacao());
    Tdm::AbreNaTransacaoDaConsulta(q, LinhasDoPedido, {{"id", idOperacao}});
    for (q.first(); !q.eof(); q.next()) {
        if (q.fieldByName("tipo").asInteger() == 1)
            d.itens.push_back({texto(q, "nome"), texto(q, "codigo"), texto(q, "cd_local"),
                               q.fieldByName("quantidade").asCurrency(),
                               q.fieldByName("valor").asCurrency()});
        else
            d.contas.push_back({q.fieldByName("vencimento").asDate(),
                                q.fieldByName("valor").asCurrency(), texto(q, "nome")});
    }
    return d;
}

void ImprimePedido(const DadosDoRecibo& dados, const IniLocal& ini, int porta)
{
    if (porta != 1 && porta != 2)
        return;
    const QString nomeDaPorta = porta == 1 ? QStringLiteral("LPT1") : QStringLiteral("LPT2");
    const QByteArray bytes = ReciboParaAPorta(dados, ini.paginaDeCodigoPortas());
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

void ImprimePedidoDaVenda(const ServicosCaixa& caixa, int idOperacao,
                          const std::optional<DadosDoRecibo>& lidos)
{
    const int porta = caixa.configuracoes.iImpressoraPedidoOrcamento;
    if (porta == 0)
        return;
    try {
        const DadosDoRecibo dados =
            lidos && lidos->controle == idOperacao
                ? *lidos
                : LeDadosDoRecibo(caixa.dm, idOperacao, caixa.relogio.agora());
        ImprimePedido(dados, IniLocal(NomeIniLocal(caixa.caminhoExecutavel)), porta);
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
