#include "OperacaoDaVenda.h"

#include "ArquivoDeLog.h"
#include "CalculoICMS.h"
#include "Caminhos.h"
#include "ClassificacaoICMS.h"
#include "ComandosEmBloco.h"
#include "Error.h"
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

// O evento na consulta do log, pendente até quem chama o levar ao banco.
void PreparaLog(const ServicosCaixa& caixa, int iEventoLog, int idOperacao)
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
}

} // namespace

void IncluiLog(const ServicosCaixa& caixa, int iEventoLog, int idOperacao)
{
    fb::Query& log = caixa.dm.IBQ_Mov_Log_Controle;
    PreparaLog(caixa, iEventoLog, idOperacao);
    try {
        log.applyUpdates();
    } catch (...) {
        // A unidade de quem grava desfaz o evento no banco; pendente na memória, ele iria junto
        // com o próximo evento, repetido ou fora de hora.
        log.cancelUpdates();
        throw;
    }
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

namespace
{

// As colunas de uma inclusão pendente como parâmetros de um EXECUTE BLOCK (prefixo e posição
// dão o nome) e o comando que a faz.
struct InclusaoNoBloco {
    QStringList entrada;
    QString comando;
    std::vector<std::pair<QString, fb::Value>> valores;
    unsigned bytes = 0; // o que os parâmetros ocupam na mensagem
};

InclusaoNoBloco Inclusao(const QString& tabela, const QString& prefixo,
                         const std::vector<fb::Query::PendingColumn>& colunas,
                         const QString& retorno = {})
{
    InclusaoNoBloco r;
    QStringList nomes, marcadores;
    for (std::size_t i = 0; i < colunas.size(); ++i) {
        const QString nome = prefixo + QString::number(i);
        r.entrada << QStringLiteral("%1 %2 = :%1").arg(nome, colunas[i].info.sqlType());
        nomes << colunas[i].name;
        marcadores << QLatin1Char(':') + nome;
        r.valores.emplace_back(nome, colunas[i].value);
        r.bytes += colunas[i].info.length + 4;
    }
    r.comando = QStringLiteral("insert into %1 (%2) values (%3)%4")
                    .arg(tabela, nomes.join(QStringLiteral(", ")),
                         marcadores.join(QStringLiteral(", ")), retorno);
    return r;
}

// A mensagem de entrada de um comando vai até 64 KiB: as linhas de um kit grande vão em mais de
// um bloco.
constexpr unsigned BytesPorBloco = 32000;

} // namespace

void IncluiItensNaOperacaoAberta(const ServicosCaixa& caixa, TelaDeVenda& tela, fb::Query& item)
{
    if (item.state() != fb::Query::State::Browse)
        item.post();
    const std::vector<std::vector<fb::Query::PendingColumn>> linhas = item.pendingInserts();
    if (linhas.empty())
        throw std::logic_error("nenhum item pendente para incluir na operação");
    OperacaoCorrente& operacao = caixa.dm.operacao;
    fb::Query& log = caixa.dm.IBQ_Mov_Log_Controle;
    // A operação nova vai ao banco com o primeiro item e o evento da abertura: nenhuma operação
    // fica gravada sem item por uma falha entre os dois, e o primeiro item custa o que os outros.
    std::vector<InclusaoNoBloco> daOperacao;
    if (const auto colunas = operacao.inclusaoPendente(); !colunas.empty()) {
        daOperacao.push_back(
            Inclusao(QStringLiteral("mov_nf_comercio"), QStringLiteral("o"), colunas));
        log.cancelUpdates(); // o bloco leva só o evento desta abertura
        PreparaLog(caixa, 1, caixa.venda.idNFComercio);
        daOperacao.push_back(
            Inclusao(QStringLiteral("mov_log_controle"), QStringLiteral("l"), log.pendingInsert()));
    }
    const auto desfazPendentes = [&] {
        item.cancelUpdates();
        if (!daOperacao.empty())
            log.cancelUpdates();
    };
    UnidadeDeTrabalho unidade(caixa.dm.transacao());
    std::vector<fb::Value> chaves;
    try {
        std::size_t proxima = 0;
        while (proxima < linhas.size()) {
            // A trava e as inclusões num comando (o mesmo texto para o mesmo número de linhas:
            // preparado uma vez); a situação lida decide depois, pela mesma conferência de
            // TravaOperacaoAberta, e uma recusa desfaz as inclusões junto com a trava.
            std::vector<InclusaoNoBloco> partes;
            if (proxima == 0)
                partes = daOperacao;
            unsigned bytes = 0;
            QStringList dosItens;
            for (const InclusaoNoBloco& p : partes)
                bytes += p.bytes;
            do {
                InclusaoNoBloco linha = Inclusao(
                    QStringLiteral("mov_nf_comercio_item"), QStringLiteral("i%1_").arg(proxima),
                    linhas[proxima], QStringLiteral(" returning ID_NF_COMERCIO_ITEM into :chave"));
                bytes += linha.bytes;
                dosItens << linha.comando + QStringLiteral("; suspend;");
                linha.comando.clear();
                partes.push_back(std::move(linha));
                ++proxima;
            } while (proxima < linhas.size() && bytes < BytesPorBloco);
            QStringList entrada{QStringLiteral("operacao integer = :OPERACAO")}, antes;
            for (const InclusaoNoBloco& p : partes) {
                entrada << p.entrada;
                if (!p.comando.isEmpty())
                    antes << p.comando + QLatin1Char(';');
            }
            fb::Query bloco(caixa.dm.banco(), caixa.dm.transacao());
            bloco.setSql(QStringLiteral("execute block (%1) returns (st integer, nr integer, serie "
                                        "varchar(20), chave integer) as begin %2 select id_st_nf, "
                                        "nr_nota_fiscal, no_pdv_serie from mov_nf_comercio where "
                                        "id_nf_comercio = :operacao with lock into :st, :nr, "
                                        ":serie; if (st = 1) then begin %3 end else suspend; end")
                             .arg(entrada.join(QStringLiteral(", ")), antes.join(QLatin1Char(' ')),
                                  dosItens.join(QLatin1Char(' '))));
            bloco.paramByName(QStringLiteral("OPERACAO")).setAsInteger(caixa.venda.idNFComercio);
            for (const InclusaoNoBloco& p : partes)
                for (const auto& [nome, valor] : p.valores)
                    bloco.paramByName(nome).setValue(valor);
            bloco.open();
            const RecusaDaOperacao recusa =
                bloco.fieldByName("st").isNull()
                    ? RecusaDaOperacao::NaoExiste
                    : RecusaPelaSituacao(
                          bloco.fieldByName("st").asInteger(), bloco.fieldByName("nr").asInteger(),
                          bloco.fieldByName("serie").asString(), caixa.venda.numeroserieimpressora);
            if (recusa != RecusaDaOperacao::Nenhuma)
                desfazPendentes();
            AceitaOuRetira(caixa, tela, recusa);
            for (bloco.first(); !bloco.eof(); bloco.next())
                chaves.push_back(bloco.fieldByName("chave").value());
        }
        if (chaves.size() != linhas.size())
            throw fb::Error(QStringLiteral("O banco devolveu %1 chaves para %2 itens incluídos")
                                .arg(chaves.size())
                                .arg(linhas.size()));
        unidade.confirma();
    } catch (...) {
        if (!daOperacao.empty())
            log.cancelUpdates();
        throw;
    }
    // só depois da confirmação: numa falha, as linhas continuam pendentes para quem chamou
    item.markAllInserted(chaves);
    if (!daOperacao.empty()) {
        operacao.marcaIncluida();
        log.markInserted(fb::Value());
    }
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
