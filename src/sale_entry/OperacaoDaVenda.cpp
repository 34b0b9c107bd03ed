#include "OperacaoDaVenda.h"

#include "ArquivoDeLog.h"
#include "CalculoICMS.h"
#include "Caminhos.h"
#include "ClassificacaoICMS.h"
#include "ComandosEmBloco.h"
#include "EstadoVenda.h"
#include "FormatDateTime.h"
#include "FormatFloat.h"
#include "IniLocal.h"
#include "Mensagens.h"
#include "OperacaoCorrente.h"
#include "ParadaSilenciosa.h"
#include "ProtocoloImpressora.h"
#include "Query.h"
#include "Relogio.h"
#include "ServicosCaixa.h"
#include "SessaoCaixa.h"
#include "Tdm.h"
#include "TelaDeVenda.h"
#include "Texto.h"
#include "TotalDaVenda.h"
#include "Transaction.h"
#include "UnidadeDeTrabalho.h"

#include <QDir>
#include <QFileInfo>

void GravaLog(const ServicosCaixa& caixa, int iEventoLog)
{
    GravaLog(caixa, iEventoLog, caixa.venda.idNFComercio);
}

void GravaLog(const ServicosCaixa& caixa, int iEventoLog, int idOperacao)
{
    fb::Query& log = caixa.dm.IBQ_Mov_Log_Controle;
    UnidadeDeTrabalho unidade(log.transaction());
    IncluiLog(caixa, iEventoLog, idOperacao);
    unidade.confirma();
}

namespace
{

// A observação do evento: o documento, a emissão e o valor que a operação tem na memória.
QString ObservacaoDoLog(const ServicosCaixa& caixa, int idOperacao)
{
    OperacaoCorrente& nf = caixa.dm.operacao;
    const bool temOperacao = nf.carrega(idOperacao);
    const QDate emissao = temOperacao ? nf.campo("DT_EMISSAO").asDate() : QDate();
    const Currency valor = temOperacao ? nf.campo("VL_TOTAL_NF").asCurrency() : Currency();
    return QStringLiteral("Documento: ") + caixa.configuracoes.sSerieCupom + QStringLiteral(" - ") +
           QStringLiteral(" - ") + QStringLiteral("Emissão: ") +
           (emissao.isValid() ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), emissao) : QString()) +
           QStringLiteral(" - ") + QStringLiteral("Valor: ") +
           FormatFloat(QStringLiteral("###,###,##0.00"), valor);
}

} // namespace

void IncluiLog(const ServicosCaixa& caixa, int iEventoLog, int idOperacao)
{
    fb::Query& log = caixa.dm.IBQ_Mov_Log_Controle;
    if (!log.active())
        log.open();
    log.insert();
    log.fieldByName("ID_LOG_EVENTO").setAsInteger(iEventoLog);
    log.fieldByName("DH_LOG_EVENTO").setAsDateTime(caixa.relogio.agora());
    log.fieldByName("ID_LOG_USUARIO").setAsInteger(caixa.sessao.codusuario);
    log.fieldByName("ID_LOG_REGISTRO").setAsInteger(idOperacao);
    log.fieldByName("DS_LOG_OBSERVACAO").setAsString(ObservacaoDoLog(caixa, idOperacao));
    log.post();
    log.applyUpdates();
}

void IncluiLog(const ServicosCaixa& caixa, int iEventoLog, int idOperacao, ComandosEmBloco& bloco)
{
    // o id do evento vem do gatilho da tabela, como na inclusão pela consulta
    const auto L = [](const fb::Value& v) { return ComandosEmBloco::Literal(v); };
    bloco.acrescenta(QStringLiteral("insert into mov_log_controle (ID_LOG_EVENTO, DH_LOG_EVENTO, "
                                    "ID_LOG_USUARIO, ID_LOG_REGISTRO, DS_LOG_OBSERVACAO) values "
                                    "(%1, %2, %3, %4, %5)")
                         .arg(L(int64_t(iEventoLog)), L(caixa.relogio.agora()),
                              L(int64_t(caixa.sessao.codusuario)), L(int64_t(idOperacao)),
                              L(ObservacaoDoLog(caixa, idOperacao))));
}

QString CodigoCurtoDaOperacao(int id)
{
    return QStringLiteral("NC") + CompletaZeros(QString::number(id), 3);
}

void CancelaOperacao(const ServicosCaixa& caixa, int id, const ComoCancelar& como)
{
    Tdm& dm = caixa.dm;
    JanelaDeEspera aguarde(caixa.protocolo, QStringLiteral("Cancelando Nota Fiscal"));
    UnidadeDeTrabalho unidade(dm.transacao()); // tudo ou nada
    if (como.confere)
        como.confere();
    // o evento leva o valor que a operação tinha: depois dele os valores são zerados
    IncluiLog(caixa, 5, id);
    fb::Query q(dm.banco(), dm.transacao());
    const auto executa = [&](const QString& comando) {
        q.close();
        q.setSql(comando);
        q.paramByName("id").setAsInteger(id);
        if (comando.contains(QLatin1String(":motivo")))
            q.paramByName("motivo").setValue(como.motivo != 0 ? fb::Value(como.motivo)
                                                              : fb::Value());
        q.execSQL();
    };
    executa(QStringLiteral("delete from mov_nf_comercio_item where id_nf_comercio = :id"));
    executa(QStringLiteral(
        "update mov_nf_comercio set vl_total_nf = 0, vl_liquido = 0, vl_retencao_csll = 0, "
        "vl_retencao_cofins = 0, vl_retencao_pis = 0, vl_retencao_ir = 0, vl_iss = 0, "
        "vl_servico = 0, vl_comissao = 0, vl_icms_subst = 0, vl_base_icms_subst = 0, vl_icms = 0, "
        "vl_base_icms = 0, vl_desconto = 0, vl_ipi = 0, vl_out_despesas = 0, vl_seguro = 0, "
        "vl_frete = 0, vl_produtos = 0, id_st_nf = 4, id_motivo_cancel_nfe = "
        "coalesce(:motivo, id_motivo_cancel_nfe) where id_nf_comercio = :id"));
    // O número reservado para um cupom que não saiu volta a ser de ninguém: a operação
    // cancelada não pode aparecer com o número que outro documento da impressora levou.
    if (como.liberaNumeroReservado)
        executa(QStringLiteral("update mov_nf_comercio set nr_nota_fiscal = 0, no_pdv_serie = "
                               "null where id_nf_comercio = :id"));
    // Todas as contas da operação são deste caixa: a abertura de uma operação gravada (F5)
    // recusa a que tem parcelas baixadas pela retaguarda, e a baixa à vista que o fechamento
    // gravou não pode ficar como dinheiro recebido de uma venda cancelada.
    executa(QStringLiteral("delete from mov_financeiro where id_nf_comercio = :id"));
    unidade.confirma();
    // a memória da operação não pode voltar por cima do cancelamento
    if (dm.operacao.id() == id)
        dm.operacao.cancela();
    dm.EncerraCaminho();
    qCInfo(lcCaixa) << "operação" << id << "cancelada"
                    << (como.liberaNumeroReservado ? "(número reservado liberado)" : "");
}

QString ClassificaICMS(const ServicosCaixa& caixa, int produto)
{
    EstadoVenda& venda = caixa.venda;
    // no fechamento, a leitura das regras da operação inteira, a mesma do cálculo depois do cupom
    const ClassificacaoICMS c = ClassificacaoDaRegra(
        caixa.calculoICMS.regras.regra(caixa.dm, produto, venda.iNaturezaOperacao,
                                       caixa.configuracoes.sEstado, caixa.relogio.hoje()),
        venda.iRegraICMS);
    venda.iRegraICMS = c.regra;
    venda.sCodigoCSOSN = c.csosn;
    return c.codigo;
}

QString FotoDoProduto(const ServicosCaixa& caixa, const QString& codigo)
{
    if (codigo.isEmpty())
        return QString();
    const QString nome = PastaComBarra(caixa.sessao.localarquivoiniteste) +
                         QStringLiteral("Produtos") + QDir::separator() + codigo +
                         QStringLiteral(".JPG");
    caixa.venda.bExibeImage = QFileInfo::exists(nome);
    return caixa.venda.bExibeImage ? nome : QString();
}

RecusaDaOperacao TravaOperacaoAberta(Tdm& dm, int id, const QString& serieImpressora)
{
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql(QStringLiteral("select id_st_nf, nr_nota_fiscal, no_pdv_serie from mov_nf_comercio "
                            "where id_nf_comercio = :id with lock"));
    q.paramByName("id").setAsInteger(id);
    q.open();
    if (q.isEmpty())
        return RecusaDaOperacao::NaoExiste;
    return RecusaPelaSituacao(q.fieldByName("id_st_nf").asInteger(),
                              q.fieldByName("nr_nota_fiscal").asInteger(),
                              q.fieldByName("no_pdv_serie").asString(), serieImpressora);
}

RecusaDaOperacao RecusaPelaSituacao(int situacao, int numeroDocumento,
                                    const QString& serieDoDocumento, const QString& serieImpressora)
{
    switch (situacao) {
    case 1:
        break;
    case 4:
        return RecusaDaOperacao::Cancelada;
    default:
        return RecusaDaOperacao::Fechada;
    }
    // O diário de um fechamento: o número do cupom e a série da impressora que o imprime.
    const QString impressora = serieDoDocumento.trimmed();
    if (numeroDocumento > 0 && !impressora.isEmpty() && impressora != serieImpressora.trimmed())
        return RecusaDaOperacao::EmFechamentoNoutroCaixa;
    return RecusaDaOperacao::Nenhuma;
}

QString TextoDaRecusa(RecusaDaOperacao recusa)
{
    switch (recusa) {
    case RecusaDaOperacao::Nenhuma:
        break;
    case RecusaDaOperacao::NaoExiste:
        return QString::fromUtf8("Esta operação não existe mais no banco de dados.");
    case RecusaDaOperacao::Fechada:
        return QString::fromUtf8("Esta operação já foi fechada.");
    case RecusaDaOperacao::Cancelada:
        return QString::fromUtf8("Esta operação foi cancelada.");
    case RecusaDaOperacao::EmFechamentoNoutroCaixa:
        return QString::fromUtf8("Esta operação está sendo fechada em outro caixa.");
    }
    return QString();
}

namespace
{

bool TravadaNestaTransacao(const ServicosCaixa& caixa)
{
    // Travada e conferida nesta mesma transação, que ainda não terminou: nenhum outro caixa a
    // mudou desde então, e ler de novo seria uma ida e volta à toa.
    const Tdm::OperacaoTravada& travada = caixa.dm.operacaoTravada;
    return travada.id == caixa.venda.idNFComercio && travada.id != 0 &&
           travada.geracao == caixa.dm.transacao().geracao() &&
           travada.serieImpressora == caixa.venda.numeroserieimpressora;
}

void AceitaOuRetira(const ServicosCaixa& caixa, TelaDeVenda& tela, RecusaDaOperacao recusa)
{
    Tdm::OperacaoTravada& travada = caixa.dm.operacaoTravada;
    if (recusa == RecusaDaOperacao::Nenhuma) {
        travada = {caixa.venda.idNFComercio, caixa.dm.transacao().geracao(),
                   caixa.venda.numeroserieimpressora};
        return;
    }
    travada = {};
    qCWarning(lcCaixa) << "a operação" << caixa.venda.idNFComercio
                       << "saiu da tela: outro caixa a fechou, cancelou ou está fechando";
    caixa.dm.transacao().rollbackRetaining(); // solta a linha travada
    LimpaVendaDaTela(caixa, tela);
    caixa.mensagens.aviso(TextoDaRecusa(recusa) +
                          QString::fromUtf8("\rA venda foi retirada desta tela."));
    throw ParadaSilenciosa();
}

} // namespace

void ExigeOperacaoAberta(const ServicosCaixa& caixa, TelaDeVenda& tela)
{
    if (TravadaNestaTransacao(caixa))
        return;
    AceitaOuRetira(
        caixa, tela,
        TravaOperacaoAberta(caixa.dm, caixa.venda.idNFComercio, caixa.venda.numeroserieimpressora));
}

void IncluiItemNaOperacaoAberta(const ServicosCaixa& caixa, TelaDeVenda& tela, fb::Query& item)
{
    if (TravadaNestaTransacao(caixa)) {
        GravaEConfirma(item);
        return;
    }
    item.post();
    const std::vector<fb::Query::PendingColumn> pendentes = item.pendingInsert();
    QStringList entrada, colunas, valores;
    for (std::size_t i = 0; i < pendentes.size(); ++i) {
        entrada << QStringLiteral("c%1 %2 = :C%1").arg(i).arg(pendentes[i].info.sqlType());
        colunas << pendentes[i].name;
        valores << QStringLiteral(":c%1").arg(i);
    }
    // A trava e a inclusão num comando (o mesmo texto para todo item: preparado uma vez); a
    // situação lida decide depois, pela mesma conferência de TravaOperacaoAberta, e uma recusa
    // desfaz a inclusão junto com a trava.
    fb::Query bloco(caixa.dm.banco(), caixa.dm.transacao());
    bloco.setSql(
        QStringLiteral("execute block (operacao integer = :OPERACAO, %1) returns (st integer, nr "
                       "integer, serie varchar(20), chave integer) as begin select id_st_nf, "
                       "nr_nota_fiscal, no_pdv_serie from mov_nf_comercio where id_nf_comercio = "
                       ":operacao with lock into :st, :nr, :serie; if (row_count > 0 and st = 1) "
                       "then insert into mov_nf_comercio_item (%2) values (%3) returning "
                       "ID_NF_COMERCIO_ITEM into :chave; suspend; end")
            .arg(entrada.join(QStringLiteral(", ")), colunas.join(QStringLiteral(", ")),
                 valores.join(QStringLiteral(", "))));
    bloco.paramByName(QStringLiteral("OPERACAO")).setAsInteger(caixa.venda.idNFComercio);
    for (std::size_t i = 0; i < pendentes.size(); ++i)
        bloco.paramByName(QStringLiteral("C%1").arg(i)).setValue(pendentes[i].value);
    UnidadeDeTrabalho unidade(caixa.dm.transacao());
    bloco.open();
    const RecusaDaOperacao recusa = bloco.fieldByName("st").isNull()
                                        ? RecusaDaOperacao::NaoExiste
                                        : RecusaPelaSituacao(bloco.fieldByName("st").asInteger(),
                                                             bloco.fieldByName("nr").asInteger(),
                                                             bloco.fieldByName("serie").asString(),
                                                             caixa.venda.numeroserieimpressora);
    if (recusa != RecusaDaOperacao::Nenhuma)
        item.cancelUpdates();
    AceitaOuRetira(caixa, tela, recusa);
    item.markInserted(bloco.fieldByName("chave").value());
    unidade.confirma();
}

void LimpaVendaDaTela(const ServicosCaixa& caixa, TelaDeVenda& tela)
{
    EstadoVenda& venda = caixa.venda;
    caixa.dm.operacao.cancela();
    venda.idNFComercio = 0;
    venda.itematual = 0;
    venda.CupomInternoAberto = false;
    venda.itensGravados.clear();
    venda.sSubTotal = QStringLiteral("0");
    venda.cdsFormas.clear();
    venda.itValorTotalDinheiro = 0;
    venda.limpaEntrada();
    tela.LimpaEntrada();
    TotalizaVenda(venda, tela);
    tela.limpaBobina();
    tela.ExibeFotoProduto(QString());
    caixa.protocolo.fechaAguarde();
}
