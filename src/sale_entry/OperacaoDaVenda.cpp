#include "OperacaoDaVenda.h"

#include "ArquivoDeLog.h"
#include "Caminhos.h"
#include "ClassificacaoICMS.h"
#include "EstadoVenda.h"
#include "Mensagens.h"
#include "ParadaSilenciosa.h"
#include "TelaDeVenda.h"
#include "FormatDateTime.h"
#include "FormatFloat.h"
#include "IniLocal.h"
#include "OperacaoCorrente.h"
#include "ProtocoloImpressora.h"
#include "Query.h"
#include "Relogio.h"
#include "ServicosCaixa.h"
#include "SessaoCaixa.h"
#include "Tdm.h"
#include "Texto.h"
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
    if (!log.active())
        log.open();
    log.insert();
    log.fieldByName("ID_LOG_EVENTO").setAsInteger(iEventoLog);
    log.fieldByName("DH_LOG_EVENTO").setAsDateTime(caixa.relogio.agora());
    log.fieldByName("ID_LOG_USUARIO").setAsInteger(caixa.sessao.codusuario);
    log.fieldByName("ID_LOG_REGISTRO").setAsInteger(idOperacao);
    OperacaoCorrente& nf = caixa.dm.operacao;
    const bool temOperacao = nf.carrega(idOperacao);
    const QDate emissao = temOperacao ? nf.campo("DT_EMISSAO").asDate() : QDate();
    const Currency valor = temOperacao ? nf.campo("VL_TOTAL_NF").asCurrency() : Currency();
    log.fieldByName("DS_LOG_OBSERVACAO")
        .setAsString(QStringLiteral("Documento: ") + caixa.configuracoes.sSerieCupom +
                     QStringLiteral(" - ") + QStringLiteral(" - ") + QStringLiteral("Emissão: ") +
                     (emissao.isValid() ? FormatDateTime(QStringLiteral("dd/mm/yyyy"), emissao)
                                        : QString()) +
                     QStringLiteral(" - ") + QStringLiteral("Valor: ") +
                     FormatFloat(QStringLiteral("###,###,##0.00"), valor));
    GravaEConfirma(log);
}

QString CodigoCurtoDaOperacao(int id)
{
    return QStringLiteral("NC") + CompletaZeros(QString::number(id), 3);
}

namespace {

void apagaRegistrosDaOperacao(fb::Query& consulta, int idNFComercio)
{
    consulta.close();
    const QString guardado = consulta.sql();
    const int onde = guardado.indexOf(QLatin1String("where"), 0, Qt::CaseInsensitive);
    consulta.setSql((onde < 0 ? guardado : guardado.left(onde)) +
                    QStringLiteral(" where id_nf_comercio = ") + QString::number(idNFComercio));
    try {
        UnidadeDeTrabalho unidade(consulta.transaction());
        consulta.open();
        while (!consulta.isEmpty())
            consulta.remove();
        unidade.grava(consulta);
        unidade.confirma();
    } catch (...) {
        consulta.close();
        consulta.setSql(guardado);
        throw;
    }
    consulta.close();
    consulta.setSql(guardado);
}

} // namespace

void CancelaOperacaoNoBanco(const ServicosCaixa& caixa)
{
    const int id = caixa.venda.idNFComercio;
    Tdm& dm = caixa.dm;
    JanelaDeEspera aguarde(caixa.protocolo, QStringLiteral("Cancelando Nota Fiscal"));
    apagaRegistrosDaOperacao(dm.IBQ_NF_COMERCIO_ITEM, id);
    caixa.protocolo.mostraAguarde(QStringLiteral("Cancelando Itens NF"));
    OperacaoCorrente& nf = dm.operacao;
    if (nf.carrega(id)) {
        nf.edita();
        nf.campo("ID_ST_NF").setAsInteger(4);
        nf.gravaEConfirma();
    }
    caixa.protocolo.mostraAguarde(QStringLiteral("Cancelando Financeiro"));
    apagaRegistrosDaOperacao(dm.IBQ_FINANCEIRO, id);
    dm.EncerraCaminho();
}

void CancelaOperacaoGravada(Tdm& dm, int id)
{
    fb::Query q(dm.banco(), dm.transacao());
    UnidadeDeTrabalho unidade(q.transaction()); // os três passos ou nenhum
    const char* comandos[] = {"delete from mov_nf_comercio_item where id_nf_comercio = :id",
                              "update mov_nf_comercio set id_st_nf = 4 where id_nf_comercio = :id",
                              "delete from mov_financeiro where id_nf_comercio = :id"};
    for (const char* comando : comandos) {
        q.close();
        q.setSql(QString::fromLatin1(comando));
        q.paramByName("id").setAsInteger(id);
        q.execSQL();
    }
    unidade.confirma();
}

QString ClassificaICMS(const ServicosCaixa& caixa, int produto)
{
    EstadoVenda& venda = caixa.venda;
    const ClassificacaoICMS c =
        ClassificaICMS(caixa.dm, produto, venda.iNaturezaOperacao, caixa.configuracoes.sEstado,
                       caixa.relogio.hoje(), venda.iRegraICMS);
    venda.iRegraICMS = c.regra;
    venda.sCodigoCSOSN = c.csosn;
    return c.codigo;
}

QString FotoDoProduto(const ServicosCaixa& caixa, const QString& codigo)
{
    if (codigo.isEmpty())
        return QString();
    const QString nome = PastaComBarra(caixa.sessao.localarquivoiniteste) + QStringLiteral("Produtos") +
                         QDir::separator() + codigo + QStringLiteral(".JPG");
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
                                    const QString& serieDoDocumento,
                                    const QString& serieImpressora)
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

void ExigeOperacaoAberta(const ServicosCaixa& caixa, TelaDeVenda& tela)
{
    const RecusaDaOperacao recusa = TravaOperacaoAberta(
        caixa.dm, caixa.venda.idNFComercio, caixa.venda.numeroserieimpressora);
    if (recusa == RecusaDaOperacao::Nenhuma)
        return;
    qCWarning(lcCaixa) << "a operação" << caixa.venda.idNFComercio
                       << "saiu da tela: outro caixa a fechou, cancelou ou está fechando";
    caixa.dm.transacao().rollbackRetaining(); // solta a linha travada
    LimpaVendaDaTela(caixa, tela);
    caixa.mensagens.aviso(TextoDaRecusa(recusa) +
                          QString::fromUtf8("\rA venda foi retirada desta tela."));
    throw ParadaSilenciosa();
}

void LimpaVendaDaTela(const ServicosCaixa& caixa, TelaDeVenda& tela)
{
    EstadoVenda& venda = caixa.venda;
    caixa.dm.operacao.cancela();
    venda.idNFComercio = 0;
    venda.itematual = 0;
    venda.CupomInternoAberto = false;
    venda.total = Currency();
    venda.sSubTotal = QStringLiteral("0");
    venda.cdsFormas.clear();
    venda.itValorTotalDinheiro = 0;
    venda.limpaEntrada();
    tela.LimpaEntrada();
    tela.mostraTotal();
    tela.limpaBobina();
}
