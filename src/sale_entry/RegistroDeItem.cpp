#include "RegistroDeItem.h"

#include "ArquivoDeLog.h"
#include "Arredondamento.h"
#include "BobinaDaVenda.h"
#include "ClassificacaoICMS.h"
#include "ConversaoBr.h"
#include "Error.h"
#include "EstadoVenda.h"
#include "FalhasDoBanco.h"
#include "FormatFloat.h"
#include "IniLocal.h"
#include "Mensagens.h"
#include "OperacaoCorrente.h"
#include "OperacaoDaVenda.h"
#include "ParadaSilenciosa.h"
#include "PrecoDeVenda.h"
#include "ProtocoloImpressora.h"
#include "Relogio.h"
#include "Tdm.h"
#include "TelaDeVenda.h"
#include "Texto.h"
#include "TotalDaVenda.h"
#include "Transaction.h"
#include "TributosDoItem.h"
#include "UnidadeDeTrabalho.h"

#include <exception>

RegistroDeItem::RegistroDeItem(const ServicosCaixa& caixa, TelaDeVenda& tela)
    : m_caixa(caixa), m_tela(tela), IBQ_Gen(caixa.dm.banco(), caixa.dm.transacao()),
      Proc_GenId_Nf_Comercio(caixa.dm.banco(), caixa.dm.transacao())
{
}

Currency RegistroDeItem::RetornaValorVenda(int IdNatOper, int IdProduto, double Quantidade)
{
    // A promoção do dia entra aqui, e não só na confirmação do item: o produto anunciado na
    // promoção não pode sair mais caro porque foi lido pelo código.
    return PrecoDoProduto(m_caixa.dm, IdNatOper, IdProduto, Quantidade, m_caixa.relogio.hoje())
        .valor;
}

// ---------------------------------------------------------------- Enter

void RegistroDeItem::paraComLimpeza(const char* mensagem)
{
    m_caixa.mensagens.aviso(QString::fromUtf8(mensagem));
    m_caixa.venda.limpaEntrada();
    m_tela.LimpaEntrada();
    throw ParadaSilenciosa();
}

ChaveDoItem RegistroDeItem::chaveDoItem() const
{
    // A regra de ICMS é a da natureza com que a operação é aberta (a do caixa), no dia do
    // relógio; o fechamento refaz a do item pela natureza escolhida nele.
    return {m_caixa.configuracoes.iTipoOPeracao, m_caixa.configuracoes.sEstado,
            m_caixa.relogio.hoje(), m_caixa.venda.dQuantidade};
}

void RegistroDeItem::RegistraItem(const QString& codigo)
{
    // o que foi lido aqui não sobrevive a este registro, gravado ou recusado
    struct Descarta {
        std::optional<DadosDoItem>& lido;
        ~Descarta() { lido.reset(); }
    } descarta{m_lido};
    m_caixa.venda.idProduto = 0;
    if (codigo.isEmpty()) {
        m_caixa.mensagens.aviso(QStringLiteral("Código do produto não informado."));
        throw ParadaSilenciosa();
    }
    // Um código mais longo que a coluna não pode estar nela: o banco recusaria o parâmetro
    // ("string right truncation") em vez de dizer que não achou.
    constexpr int TamanhoCodigo = 13;           // CD_PRODUTO
    constexpr int TamanhoCodigoFabricante = 20; // CD_PRODUTO_FAB
    // Só leitura até a gravação: com a conexão perdida, a procura recomeça depois de "Repetir".
    // Tudo o que o item precisa vem numa leitura só: o produto, o estoque, o kit, a regra de
    // ICMS, o IBPT e o preço (pela regra única dos preços).
    const ChaveDoItem chave = chaveDoItem();
    Currency preco;
    m_lido = m_caixa.falhas.repete([&]() -> std::optional<DadosDoItem> {
        for (const auto& [coluna, tamanho] :
             {std::pair{"cd_produto", TamanhoCodigo},
              std::pair{"cd_produto_fab", TamanhoCodigoFabricante}}) {
            if (codigo.size() > tamanho)
                continue;
            if (auto lido = LeItemPeloCodigo(m_caixa.dm, coluna, codigo, chave)) {
                preco = lido->preco.valor;
                return lido;
            }
        }
        return std::nullopt;
    });
    if (!m_lido) {
        m_caixa.mensagens.aviso(QStringLiteral("Código do produto não encontrado."));
        throw ParadaSilenciosa();
    }
    const DadosDoItem& item = *m_lido;
    if (m_caixa.venda.sST_ESTOQUE_DISPONIVEL == u"S" ||
        m_caixa.venda.sST_VERIFICA_ESTOQUE == u"S") {
        if (item.estoque < Currency::fromDouble(m_caixa.venda.dQuantidade)) {
            m_caixa.mensagens.aviso(QStringLiteral("Não Existe estoque suficiente deste produto."));
            if (m_caixa.venda.sST_ESTOQUE_DISPONIVEL == u"S")
                throw ParadaSilenciosa();
        }
    }
    m_caixa.venda.sCdProduto = item.cdProduto;
    m_caixa.venda.idProduto = item.idProduto;
    m_caixa.venda.idOrigemMerc = item.idOrigemMerc.isNull() ? 0 : item.idOrigemMerc.toInt();
    m_caixa.venda.descricao = MaiusculasAscii(TiraAcentos(item.nmReduzido));
    defineUnitario(FormatFloat(QStringLiteral("#,##0.00"), preco));
    m_tela.mostraItem();

    const QString descricao = m_caixa.venda.descricao;
    if (descricao.trimmed().isEmpty())
        paraComLimpeza("Descrição do Produto não informada !");
    if (!EstadoVenda::LetrasIniciais.contains(descricao.at(0)))
        paraComLimpeza("Descrição deve começar com letra !");
    if (m_caixa.venda.unitario == Currency())
        paraComLimpeza("Preço do produto não informado.");
    m_caixa.venda.calculaItem();
    m_tela.mostraItem();
    GravaRegistroBanco();
    m_tela.ExibeFotoProduto(m_caixa.venda.sCdProduto);
}

// ---------------------------------------------------------------- gravação

void RegistroDeItem::comRepeticao(const QString& textoCancelar, const std::function<void()>& passo,
                                  const std::function<void()>& desfaz)
{
    for (;;) {
        m_caixa.protocolo.iRespostaErro = 0;
        try {
            passo();
            return;
        } catch (const ParadaSilenciosa&) {
            throw;
        } catch (const std::exception&) {
            RegistraFalhaEngolida("a gravação vai à tela de falha do banco");
            // Desfazer também fala com o banco, que pode ser justamente o que caiu: a tela de
            // repetição vem de qualquer modo.
            try {
                desfaz();
            } catch (...) {
                RegistraFalhaEngolida("o desfazer da gravação falhou; as transações são largadas");
                m_caixa.falhas.desfazPendentes();
            }
            if (m_caixa.protocolo.mostraErroBanco(textoCancelar) == 1)
                return; // iRespostaErro 1: quem chamou decide
            // Repetir: com a conexão perdida, reconecta antes (se o servidor ainda não
            // responde, a gravação falha de novo e a mesma tela volta)
            m_caixa.falhas.reconectaSePerdida();
        }
    }
}

int RegistroDeItem::chaveDaProximaOperacao()
{
    Proc_GenId_Nf_Comercio.setStoredProcName(QStringLiteral("SP_GEN_MOV_NF_COMERCIO_ID"));
    Proc_GenId_Nf_Comercio.execProc();
    return Proc_GenId_Nf_Comercio.output(QStringLiteral("ID")).toInt();
}

bool RegistroDeItem::PreparaProximaOperacao()
{
    if (m_caixa.venda.idNFComercio != 0)
        return true; // há venda: nada a preparar
    if (m_caixa.dm.transacao().unidadesAbertas() > 0)
        return false;
    try {
        // A chave não depende da transação (o gerador não volta atrás), e a transação começada
        // aqui é a que o primeiro item usa: as duas idas e voltas saem do tempo do cliente.
        if (m_caixa.venda.chaveReservada == 0)
            m_caixa.venda.chaveReservada = chaveDaProximaOperacao();
        else
            m_caixa.dm.transacao().handle();
        m_geracaoPreparada = m_caixa.dm.transacao().geracao();
    } catch (const std::exception&) {
        RegistraFalhaEngolida("o primeiro item prepara a operação ele mesmo");
    }
    return true;
}

void RegistroDeItem::LiberaTransacaoOciosa()
{
    // Só a transação que o preparo começou e ninguém usou para gravar desde então: aberta a
    // noite inteira, ela seguraria a coleta de lixo do banco da loja.
    fb::Transaction& transacao = m_caixa.dm.transacao();
    if (m_caixa.venda.idNFComercio != 0 || !transacao.active() || transacao.unidadesAbertas() > 0 ||
        transacao.geracao() != m_geracaoPreparada)
        return;
    try {
        transacao.commit();
    } catch (const std::exception&) {
        RegistraFalhaEngolida("a transação ociosa fica para o próximo caminho");
    }
}

void RegistroDeItem::preparaOperacao()
{
    const int id =
        m_caixa.venda.chaveReservada != 0 ? m_caixa.venda.chaveReservada : chaveDaProximaOperacao();
    m_caixa.venda.chaveReservada = id; // "Repetir" grava a mesma operação com a mesma chave
    m_caixa.venda.cdsFormas.clear();
    m_caixa.venda.itValorTotalDinheiro = 0;
    const QDateTime agora = m_caixa.relogio.agora();
    OperacaoCorrente& nf = m_caixa.dm.operacao;
    nf.nova(id);
    nf.campo("ID_EMPRESA").setAsInteger(m_caixa.configuracoes.iNossaEmpresa);
    nf.campo("DS_SERIE_NF").setAsString(m_caixa.configuracoes.sSerieCupom);
    nf.campo("ID_ST_NF").setAsInteger(1);
    nf.campo("ID_DESTINATARIO_REMETENTE").setAsInteger(m_caixa.configuracoes.iCliente);
    nf.campo("ID_CIDADE").setAsInteger(m_caixa.configuracoes.iCidade);
    nf.campo("ID_PLANO_PAGTO").setAsInteger(m_caixa.configuracoes.iPlanoPagamento);
    nf.campo("ID_TP_PAGTO").setAsInteger(m_caixa.configuracoes.iFormaPagto);
    nf.campo("DT_EMISSAO").setAsDateTime(agora);
    nf.campo("DT_SAIDA_ENTRADA").setAsDateTime(agora);
    nf.campo("ID_SITUACAO_ORCAMENTO").setAsInteger(-1);
    nf.campo("ID_NAT_OPERACAO").setAsInteger(m_caixa.configuracoes.iTipoOPeracao);
    nf.campo("ST_FINANCEIRO").setAsString("S");
    nf.campo("ID_TP_MOV_ESTOQUE").setAsInteger(6);
    // O código curto já na abertura: uma venda deixada aberta pode ser aberta em outro caixa (F5)
    // pelo número que esta tela mostra; o fechamento escreveria o mesmo.
    nf.campo("DS_PEDIDO_CLIENTE").setAsString(CodigoCurtoDaOperacao(id));
    for (const char* c :
         {"VL_PRODUTOS", "VL_TOTAL_NF", "VL_BASE_ICMS", "VL_ICMS", "VL_BASE_ICMS_SUBST",
          "VL_ICMS_SUBST", "VL_SEGURO", "VL_OUT_DESPESAS", "VL_SERVICO", "VL_IPI"})
        nf.campo(c).setAsInteger(0);
    // a operação vai ao banco com o primeiro item (IncluiItensNaOperacaoAberta)
    m_caixa.venda.idNFComercio = id;
    m_caixa.venda.itematual = 0;
    m_caixa.venda.itensGravados.clear();
}

void RegistroDeItem::esqueceOperacaoNova()
{
    // chamado dentro do tratamento da falha: a falha em curso diz se o banco respondeu
    if (const std::exception_ptr falha = std::current_exception()) {
        try {
            std::rethrow_exception(falha);
        } catch (const fb::Error& e) {
            if (e.transient())
                m_caixa.venda.chaveReservada = 0;
        } catch (...) {
        }
    }
    m_caixa.dm.operacao.cancela();
    m_caixa.venda.idNFComercio = 0;
    m_caixa.venda.itematual = 0;
    m_caixa.venda.itensGravados.clear();
}

void RegistroDeItem::incluiItens(bool operacaoNova)
{
    IncluiItensNaOperacaoAberta(m_caixa, m_tela, m_caixa.dm.IBQ_NF_COMERCIO_ITEM);
    if (!operacaoNova)
        return;
    m_caixa.venda.chaveReservada = 0;
    m_caixa.venda.CupomInternoAberto = true;
    EscreveCabecalhoBobina(m_tela, m_caixa.venda.sNomeImpressao + QStringLiteral("   ") +
                                       m_caixa.venda.cNumeroCupom);
}

void RegistroDeItem::gravaItemSimples(const std::optional<DadosDoItem>& lido, bool operacaoNova)
{
    fb::Query& item = m_caixa.dm.IBQ_NF_COMERCIO_ITEM;
    if (!item.active())
        item.open();
    const Currency quantidade = Currency::fromDouble(m_caixa.venda.dQuantidade);
    const Currency unitario = m_caixa.venda.unitario;
    const Currency total =
        Currency::fromDouble(ArredondaValor(quantidade.toDouble() * unitario.toDouble(), 2));
    item.append();
    item.fieldByName("ID_NF_COMERCIO").setAsInteger(m_caixa.venda.idNFComercio);
    item.fieldByName("ID_PRODUTO").setAsInteger(m_caixa.venda.idProduto);
    item.fieldByName("QT_PRODUTO").setAsCurrency(quantidade);
    item.fieldByName("VL_UNITARIO").setAsCurrency(unitario);
    item.fieldByName("VL_TOTAL").setAsCurrency(total);

    // o produto lido no Enter deste mesmo item; pela confirmação do item, lido agora
    std::optional<DadosDoItem> relido;
    if (!lido || lido->idProduto != m_caixa.venda.idProduto) {
        relido = LeItemPeloId(m_caixa.dm, m_caixa.venda.idProduto, chaveDoItem());
        if (!relido)
            throw std::runtime_error("o produto do item não está mais no cadastro");
    }
    const DadosDoItem& produto = relido ? *relido : *lido;
    const TributosAproximados tributos =
        TributosPelasAliquotas(produto.ncm, produto.idOrigemMerc, total, produto.ibptNacional,
                               produto.ibptImportado, produto.ibptEstadual);
    item.fieldByName("VL_OUTROS_TRIBUTOS").setAsCurrency(tributos.federal);
    item.fieldByName("VL_OUTROS_TRIBUTOS_EST").setAsCurrency(tributos.estadual);
    item.fieldByName("VL_UNIT_TABELA").setAsCurrency(produto.vlVenda);
    item.fieldByName("VL_CUSTO_VENDA").setAsCurrency(produto.vlCusto);
    item.fieldByName("ID_ORIGEM_MERC").setAsInteger(m_caixa.venda.idOrigemMerc);
    item.fieldByName("NM_PRODUTO").setAsString(m_caixa.venda.descricao);
    item.fieldByName("PO_COMISSAO").setAsInteger(0);
    item.fieldByName("VL_IPI").setAsInteger(0);
    item.fieldByName("PO_ALIQ_IPI").setAsInteger(0);
    // a classificação do item: sem regra achada, a regra anterior fica
    if (produto.temRegraICMS)
        m_caixa.venda.iRegraICMS = produto.icms.regra;
    m_caixa.venda.sCodigoCSOSN = produto.icms.csosn;
    item.fieldByName("PO_ALIQ_ICMS").setValue(AliquotaDoCodigoImpressora(produto.icms.codigo));
    item.fieldByName("ID_TRIBUT_ICMS").setAsInteger(0);
    item.fieldByName("ID_REGRA_ICMS").setAsInteger(m_caixa.venda.iRegraICMS);
    item.fieldByName("CD_CSOSN").setAsString(m_caixa.venda.sCodigoCSOSN);
    item.fieldByName("NO_ITEM").setAsInteger(m_caixa.venda.itematual);
    item.fieldByName("CT_REVENDEDOR").setAsString("N");
    // Outro caixa pode ter aberto a mesma operação (F5) e fechado ou cancelado: nenhum item entra
    // numa operação que não está mais aberta. A trava vai no mesmo comando que o item.
    incluiItens(operacaoNova);
    m_caixa.venda.itemGravado(m_caixa.venda.itematual, total);
    EscreveItemBobina(m_tela, m_caixa.venda, m_caixa.venda.itematual, produto.cdProduto,
                      item.fieldByName("NM_PRODUTO").asString(), quantidade, unitario, total);
}

RegistroDeItem::LinhaDaBobina RegistroDeItem::incluiComponente(fb::Query& composicao,
                                                               Currency precoKit)
{
    fb::Query& item = m_caixa.dm.IBQ_NF_COMERCIO_ITEM;
    if (!item.active())
        item.open();
    const Currency quantidade = Currency::fromDouble(
        composicao.fieldByName("qt_utilizada").asDouble() * m_caixa.venda.dQuantidade);
    const Currency total = Currency::fromDouble(
        ArredondaValor(composicao.fieldByName("po_materia_prima").asDouble() * precoKit.toDouble(),
                       2) *
        m_caixa.venda.dQuantidade);
    const Currency unitario = quantidade == Currency()
                                  ? Currency()
                                  : Currency::fromDouble(total.toDouble() / quantidade.toDouble());
    const int componente = composicao.fieldByName("id_materia_prima").asInteger();
    // O componente vai no cupom e no cálculo pela regra dele, lida com a composição pelo mesmo
    // seletor de sempre.
    const ClassificacaoICMS icms =
        ClassificacaoDaRegra(RegraDaLinha(composicao), m_caixa.venda.iRegraICMS);
    item.append();
    item.fieldByName("ID_NF_COMERCIO").setAsInteger(m_caixa.venda.idNFComercio);
    item.fieldByName("ID_PRODUTO").setAsInteger(componente);
    item.fieldByName("QT_PRODUTO").setAsCurrency(quantidade);
    item.fieldByName("VL_TOTAL").setAsCurrency(total);
    item.fieldByName("VL_UNITARIO").setAsCurrency(unitario);
    item.fieldByName("VL_UNIT_TABELA")
        .setAsCurrency(composicao.fieldByName("vl_venda").asCurrency());
    item.fieldByName("VL_CUSTO_VENDA")
        .setAsCurrency(composicao.fieldByName("vl_custo").asCurrency());
    item.fieldByName("ID_ORIGEM_MERC").setValue(composicao.fieldByName("id_origem_merc").value());
    item.fieldByName("NM_PRODUTO")
        .setAsString(composicao.fieldByName("nm_produto_reduzido").asString());
    item.fieldByName("PO_COMISSAO").setAsInteger(0);
    item.fieldByName("PO_ALIQ_ICMS").setValue(AliquotaDoCodigoImpressora(icms.codigo));
    item.fieldByName("ID_TRIBUT_ICMS").setAsInteger(0);
    item.fieldByName("NO_ITEM").setAsInteger(m_caixa.venda.itematual);
    item.fieldByName("CT_REVENDEDOR").setAsString("N");
    item.post(); // vai ao banco com os outros componentes
    return {m_caixa.venda.itematual,
            composicao.fieldByName("cd_produto").asString(),
            item.fieldByName("NM_PRODUTO").asString(),
            quantidade,
            unitario,
            total};
}

bool RegistroDeItem::gravaKit(Currency precoKit, bool operacaoNova)
{
    // O kit entra inteiro ou não entra: os componentes vão num comando, com a trava da operação
    // (e a operação nova, no primeiro item), e são confirmados juntos. "Repetir" lê e grava tudo
    // de novo com os mesmos números; "Cancelar Item" ("Cancelar Cupom" no primeiro item) não
    // deixa nenhum componente, e a tela tira o kit inteiro do total.
    fb::Query qryComposicaoProduto(m_caixa.dm.banco(), m_caixa.dm.transacao());
    fb::Query& item = m_caixa.dm.IBQ_NF_COMERCIO_ITEM;
    const int anterior = operacaoNova ? 0 : m_caixa.venda.itematual;
    bool temComposicao = false;
    comRepeticao(
        operacaoNova ? QStringLiteral("&Cancelar Cupom") : QStringLiteral("&Cancelar Item"),
        [&] {
            // A composição e a regra de ICMS de cada componente numa leitura, na transação em
            // que os componentes são gravados.
            const ChaveDoItem chave = chaveDoItem();
            Tdm::AbreNaTransacaoDaConsulta(
                qryComposicaoProduto,
                QStringLiteral(" select tpmp.id_produto_materia_prima, tpmp.id_produto, "
                               "tpmp.id_materia_prima, tpmp.qt_utilizada, "
                               "tpmp.po_materia_prima, cp.cd_produto, cp.nm_produto_reduzido, "
                               "cp.id_origem_merc, cp.vl_custo, cp.vl_venda, regra.* from "
                               "tab_produto_materia_prima tpmp inner join cad_produto cp on "
                               "(cp.id_produto = tpmp.id_materia_prima) left join (%1) regra on "
                               "regra.id = tpmp.id_materia_prima where tpmp.id_produto = "
                               ":produto order by tpmp.id_produto_materia_prima")
                    .arg(ComandoDaRegraICMS(
                        QStringLiteral("(select distinct id_materia_prima as id from "
                                       "tab_produto_materia_prima where id_produto = :produto)"))),
                {{"produto", fb::Value(m_caixa.venda.idProduto)},
                 {"natureza", fb::Value(chave.naturezaICMS)},
                 {"estado", fb::Value(chave.estado)},
                 {"dia", fb::Value(chave.hoje)}});
            temComposicao = !qryComposicaoProduto.isEmpty();
            if (!temComposicao)
                return;
            if (operacaoNova)
                preparaOperacao();
            m_caixa.venda.itematual = anterior;
            if (!item.active())
                item.open();
            std::vector<LinhaDaBobina> linhas;
            for (qryComposicaoProduto.first(); !qryComposicaoProduto.eof();
                 qryComposicaoProduto.next()) {
                ++m_caixa.venda.itematual;
                linhas.push_back(incluiComponente(qryComposicaoProduto, precoKit));
            }
            incluiItens(operacaoNova);
            // o total da tela é o dos componentes gravados, que pode não ser o preço do kit
            for (const LinhaDaBobina& l : linhas)
                m_caixa.venda.itemGravado(l.numero, l.total);
            for (const LinhaDaBobina& l : linhas)
                EscreveItemBobina(m_tela, m_caixa.venda, l.numero, l.codigo, l.descricao,
                                  l.quantidade, l.unitario, l.total);
        },
        [&] {
            // as linhas dos componentes já aplicadas saem da memória com o desfazer
            item.cancelUpdates();
            item.close();
            if (operacaoNova)
                esqueceOperacaoNova();
            item.transaction().rollbackRetaining();
        });
    // cancelado antes de saber: nada gravado, como um item cancelado
    return temComposicao || m_caixa.protocolo.iRespostaErro == 1;
}

void RegistroDeItem::GravaRegistroBanco()
{
    // Um item cancelado na tela de falha do banco não foi gravado: o total, que é o dos itens
    // gravados, fica como estava.
    const auto itemCancelado = [] { throw ParadaSilenciosa(); };
    // A operação nova é montada na memória e vai ao banco com o primeiro item, no mesmo comando.
    const bool operacaoNova = m_caixa.venda.idNFComercio == 0;

    // O produto lido no Enter (ou agora, pela confirmação do item): se é kit a converter e o
    // que o item grava.
    std::optional<DadosDoItem> lido = std::exchange(m_lido, std::nullopt);
    if (!lido || lido->idProduto != m_caixa.venda.idProduto)
        lido = m_caixa.falhas.repete(
            [this] { return LeItemPeloId(m_caixa.dm, m_caixa.venda.idProduto, chaveDoItem()); });
    const bool converteKit = lido && lido->converteKit;
    const Currency precoKit = m_caixa.venda.unitario;
    if (!converteKit || !gravaKit(precoKit, operacaoNova)) {
        const int anterior = operacaoNova ? 0 : m_caixa.venda.itematual;
        fb::Query& item = m_caixa.dm.IBQ_NF_COMERCIO_ITEM;
        comRepeticao(
            operacaoNova ? QStringLiteral("&Cancelar Cupom") : QStringLiteral("&Cancelar Item"),
            [&] {
                if (operacaoNova)
                    preparaOperacao();
                m_caixa.venda.itematual = anterior + 1;
                gravaItemSimples(lido, operacaoNova);
            },
            [&] {
                item.cancelUpdates();
                if (operacaoNova)
                    esqueceOperacaoNova();
                item.transaction().rollbackRetaining();
            });
    }
    if (m_caixa.protocolo.iRespostaErro == 1)
        itemCancelado(); // a entrada fica com o que foi digitado
    TotalizaVenda(m_caixa.venda, m_tela);
    m_caixa.venda.limpaEntrada();
    m_tela.LimpaEntrada();
}

void RegistroDeItem::defineUnitario(const QString& precoFormatado)
{
    m_caixa.venda.unitario = TextoParaCurrency(RetiraPontos(precoFormatado));
    m_caixa.venda.unitarioFormatado = precoFormatado;
}
