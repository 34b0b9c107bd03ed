#include "FechamentoDaVenda.h"

#include "ArquivoDeLog.h"
#include "BibliotecaBematech.h"
#include "CalculoICMS.h"
#include "ComissoesVenda.h"
#include "ConversaoBr.h"
#include "Documentos.h"
#include "EstadoVenda.h"
#include "FalhasDoBanco.h"
#include "FimDaAplicacao.h"
#include "FormatFloat.h"
#include "GeracaoParcelas.h"
#include "ImpressaoDoPedido.h"
#include "ImpressoraDoFechamento.h"
#include "IniLocal.h"
#include "Mensagens.h"
#include "OperacaoCorrente.h"
#include "OperacaoDaVenda.h"
#include "ParadaSilenciosa.h"
#include "ProtocoloImpressora.h"
#include "Query.h"
#include "Relogio.h"
#include "Tdm.h"
#include "TelaDeVenda.h"
#include "Texto.h"
#include "Transaction.h"
#include "UnidadeDeTrabalho.h"

#include <map>
#include <stdexcept>

FechamentoDaVenda::FechamentoDaVenda(const ServicosCaixa& caixa, TelaDeVenda& tela,
                                     Pergunta perguntaAtipica)
    : m_caixa(caixa), m_tela(tela), m_perguntaAtipica(std::move(perguntaAtipica))
{
}

// ---------------------------------------------------------------- passos 1 a 6

FechamentoDaVenda::Numeracao FechamentoDaVenda::numeraDocumento(const DadosDoFechamento& d)
{
    Tdm& dm = m_caixa.dm;
    Numeracao n;
    fb::Query q(dm.banco(), dm.transacao());
    dm.AbreSQL(q,
               QStringLiteral(" select id_modelo_doc, ds_serie_nf, st_baixa_a_vista from "
                              "tab_nat_operacao where id_nat_operacao = :natureza"),
               {{"natureza", fb::Value(d.natureza)}});
    n.modelo = q.fieldByName("id_modelo_doc").asInteger();
    n.serie = q.fieldByName("ds_serie_nf").asString();
    dm.AbreSQL(q,
               QStringLiteral(" SELECT tab_num_documento.no_proximo_num  FROM tab_num_documento  "
                              "WHERE tab_num_documento.ds_serie_nf = :serie AND "
                              "tab_num_documento.id_empresa = :empresa AND "
                              "tab_num_documento.id_modelo_doc = :modelo"),
               {{"serie", fb::Value(n.serie)},
                {"empresa", fb::Value(m_caixa.configuracoes.iNossaEmpresa)},
                {"modelo", fb::Value(n.modelo)}});
    n.numero = q.isEmpty() ? 0 : q.fieldByName("no_proximo_num").asInteger();
    if (n.numero == 0) {
        m_caixa.mensagens.erro(
            QStringLiteral("Este documento não pode ser impresso.\rInclua este tipo de "
                           "documento na tabela de numeração de documentos."));
        throw ParadaSilenciosa();
    }
    // Uma operação que já tem número o mantém e não gasta outro. Sem número, ela o toma e o
    // contador anda num comando só, na mesma transação que grava o número nela: dois caixas
    // nunca levam o mesmo número e nenhum número se perde.
    OperacaoCorrente& nf = dm.operacao;
    if (nf.carrega(m_caixa.venda.idNFComercio) && nf.campo("NR_NOTA_FISCAL").asInteger() == 0) {
        for (;;) {
            try {
                n.numero = tomaNumero(n);
                break;
            } catch (const ParadaSilenciosa&) {
                throw;
            } catch (const std::exception&) {
                RegistraFalhaEngolida(
                    "o número do documento não foi tomado; a tela de falha do banco decide");
                if (m_caixa.protocolo.mostraErroBanco(QStringLiteral("&Cancelar")) == 1)
                    throw ParadaSilenciosa();
                m_caixa.falhas.reconectaSePerdida();
            }
        }
        if (n.numero == 0) { // outro caixa zerou a numeração entre a leitura e agora
            m_caixa.mensagens.erro(
                QStringLiteral("Este documento não pode ser impresso.\rInclua este tipo de "
                               "documento na tabela de numeração de documentos."));
            throw ParadaSilenciosa();
        }
        // o buffer da operação (com o que a tela escolheu) passa a ter o número já gravado
        nf.edita();
        nf.campo("NR_NOTA_FISCAL").setAsInteger(n.numero);
    }
    return n;
}

int FechamentoDaVenda::tomaNumero(const Numeracao& n)
{
    Tdm& dm = m_caixa.dm;
    UnidadeDeTrabalho unidade(dm.transacao());
    fb::Query q(dm.banco(), dm.transacao());
    q.setSql(
        QStringLiteral("update tab_num_documento set no_proximo_num = no_proximo_num + 1 "
                       "where ds_serie_nf = :serie and id_empresa = :empresa and id_modelo_doc = "
                       ":modelo and no_proximo_num > 0 returning old.no_proximo_num"));
    q.paramByName("serie").setAsString(n.serie.trimmed());
    q.paramByName("empresa").setAsInteger(m_caixa.configuracoes.iNossaEmpresa);
    q.paramByName("modelo").setAsInteger(n.modelo);
    q.open();
    const int numero = q.isEmpty() ? 0 : q.field(0).asInteger();
    if (numero == 0)
        return 0; // nada mudou: a unidade desfaz
    fb::Query nota(dm.banco(), dm.transacao());
    nota.setSql(QStringLiteral(
        "update mov_nf_comercio set nr_nota_fiscal = :numero where id_nf_comercio = :id "
        "and coalesce(nr_nota_fiscal, 0) = 0"));
    nota.paramByName("numero").setAsInteger(numero);
    nota.paramByName("id").setAsInteger(m_caixa.venda.idNFComercio);
    nota.execSQL();
    unidade.confirma();
    return numero;
}

void FechamentoDaVenda::preparaImpressora(ImpressoraDoFechamento& impressora)
{
    // Antes de qualquer documento novo: a identificação e a recuperação de um cupom deixado
    // aberto, a data e as alíquotas. Nada disso abre cupom, e uma recusa aqui não deixa nada
    // impresso.
    if (impressora.identificaNaPrimeiraVenda()) {
        if (m_caixa.venda.primeiravenda)
            IniciaImpressora();
        else // o número de série vai para a operação: o da impressora ligada agora
            m_caixa.venda.numeroserieimpressora = impressora.numeroDeSerie();
    } else {
        // o componente não tem a identificação da primeira venda: confere a cada fechamento
        confereComOBanco(impressora);
    }
    if (const QDate dataImpressora = impressora.dataDaImpressora(); dataImpressora.isValid()) {
        m_caixa.venda.DataAberturaCupom = dataImpressora;
        if (m_caixa.relogio.hoje() != dataImpressora) {
            m_caixa.mensagens.aviso(
                QStringLiteral("Data da Impressora esta diferente da data do Computador."));
            throw ParadaSilenciosa();
        }
    }
    m_aliquotasImpressora = impressora.aliquotasProgramadas();
}

void FechamentoDaVenda::abreCupom(ImpressoraDoFechamento& impressora, const DadosDoFechamento& d)
{
    const CupomAberto aberto = impressora.abreCupom(d.documentoCliente, d.clienteInformado);
    if (aberto.numeroSerie)
        m_caixa.venda.numeroserieimpressora = *aberto.numeroSerie;
    if (aberto.substituiCupomInterno)
        m_caixa.venda.CupomInternoAberto = false;
}

std::vector<QString> FechamentoDaVenda::validaAliquotas()
{
    Tdm& dm = m_caixa.dm;
    m_caixa.venda.idNFComercioUltimoCupomFiscal = m_caixa.venda.idNFComercio;
    fb::Query& itens = dm.IBQ_ITENS_REGISTRA;
    itens.close();
    itens.paramByName("id_nf_comercio").setAsInteger(m_caixa.venda.idNFComercio);
    itens.open();
    std::vector<QString> aliquotas;
    bool achou = true;
    // Os parâmetros vêm da empresa e da natureza do caixa, os mesmos para todos os itens.
    CalculoICMS& icms = m_caixa.calculoICMS;
    icms.CarregaParametros(m_caixa.configuracoes.iNossaEmpresa,
                           m_caixa.configuracoes.iTipoOPeracao);
    const bool tributa = icms.sOperacaoTributaICMS == u"S";
    // a classificação de cada produto é procurada uma vez, por mais itens dele que a venda tenha
    std::map<int, QString> classificados;
    for (itens.first(); !itens.eof(); itens.next()) {
        const auto codigoDoProduto = [&] {
            return dm
                .UmValor(QStringLiteral("select cd_produto from cad_produto where id_produto = ") +
                         QString::number(itens.fieldByName("ID_PRODUTO").asInteger()))
                .toString()
                .trimmed();
        };
        // Quantidade ou preço que a impressora recusaria param aqui, antes do cupom.
        if (itens.fieldByName("QT_PRODUTO").asDouble() <= 0 ||
            itens.fieldByName("VL_UNITARIO").asCurrency() <= Currency()) {
            m_caixa.mensagens.aviso(
                QStringLiteral("O item ") + itens.fieldByName("NO_ITEM").asString() +
                QStringLiteral(" (produto ") + codigoDoProduto() +
                QStringLiteral(") tem quantidade ou preço que a impressora fiscal não "
                               "aceita. Cancele o item e registre-o de novo."));
            throw ParadaSilenciosa();
        }
        if (tributa) {
            const int produto = itens.fieldByName("ID_PRODUTO").asInteger();
            const auto achado = classificados.find(produto);
            m_caixa.venda.Aliquota = achado != classificados.end()
                                         ? achado->second
                                         : (classificados[produto] = ClassificaICMS(m_caixa, produto));
            if (m_caixa.venda.Aliquota.isEmpty()) {
                m_caixa.mensagens.aviso(QStringLiteral("O Produto ") + codigoDoProduto() +
                                        QStringLiteral(" não possui Regra de ICMS cadastrado"));
                throw ParadaSilenciosa();
            }
        } else {
            m_caixa.venda.Aliquota = QStringLiteral("0000");
        }
        aliquotas.push_back(m_caixa.venda.Aliquota);
        achou = tributa;
        if (!tributa) {
            double valor = 0;
            TentaTextoParaDouble(m_caixa.venda.Aliquota, valor);
            for (QString resto = m_aliquotasImpressora.trimmed(); !resto.isEmpty();
                 resto = resto.mid(5))
                if (resto.left(4).toInt() / 100.0 == valor)
                    achou = true;
        }
    }
    if (!achou) {
        double valor = 0;
        TentaTextoParaDouble(m_caixa.venda.Aliquota, valor);
        m_caixa.mensagens.aviso(QStringLiteral("Aliquota ") +
                                FormatFloat(QStringLiteral("#0.00 %"), valor) +
                                QStringLiteral(" não cadastrada na impressora fiscal."));
        throw ParadaSilenciosa();
    }
    return aliquotas;
}

void FechamentoDaVenda::vendeItens(ImpressoraDoFechamento& impressora,
                                   const std::vector<QString>& aliquotas)
{
    Tdm& dm = m_caixa.dm;
    const JanelaDeEspera espera(m_caixa.protocolo, ProtocoloImpressora::AguardandoImpressora,
                                impressora.mostraEsperaNosItens());
    fb::Query& itens = dm.IBQ_ITENS_REGISTRA;
    itens.close();
    itens.open();
    cVALOR_OUTROS_TRIBUTOS = cVALOR_OUTROS_TRIBUTOS_EST = Currency();
    // O código, a descrição e a unidade dos produtos de todos os itens numa leitura só; um
    // produto inativo ou sem estoque cadastrado fica sem eles, como sempre ficou.
    struct Produto {
        QString codigo, descricao, unidade;
    };
    std::map<int, Produto> produtos;
    fb::Query produto(dm.banco(), dm.transacao());
    m_caixa.falhas.repete([&] {
        dm.AbreSQL(produto,
                   QStringLiteral(
                       " select distinct cp.id_produto, cp.cd_produto, cp.nm_produto_reduzido, "
                       "cp.ds_unidade from mov_nf_comercio_item mci inner join cad_produto cp on "
                       "(cp.id_produto = mci.id_produto) inner join cad_produto_estoque cpe on "
                       "(cp.id_produto = cpe.id_produto) where ( cp.st_produto_ativo is null or "
                       "cp.st_produto_ativo <> 'N') and mci.id_nf_comercio = :operacao"),
                   {{"operacao", fb::Value(m_caixa.venda.idNFComercio)}});
        produtos.clear();
        for (produto.first(); !produto.eof(); produto.next())
            produtos[produto.fieldByName("id_produto").asInteger()] = {
                produto.fieldByName("cd_produto").asString(),
                produto.fieldByName("nm_produto_reduzido").asString().trimmed(),
                produto.fieldByName("ds_unidade").asString()};
    });
    size_t n = 0;
    for (itens.first(); !itens.eof(); itens.next(), ++n) {
        m_caixa.venda.Decimal = 2;
        m_caixa.venda.TipoDesconto = QStringLiteral("$");
        m_caixa.venda.ValorDesconto = Currency();
        const auto achado = produtos.find(itens.fieldByName("ID_PRODUTO").asInteger());
        const Produto dados = achado != produtos.end() ? achado->second : Produto();
        ItemDoCupom item;
        item.codigo = dados.codigo;
        item.descricao = dados.descricao;
        item.unidade = dados.unidade;
        item.quantidade = itens.fieldByName("QT_PRODUTO").asDouble();
        item.unitario = itens.fieldByName("VL_UNITARIO").asCurrency();
        // Cada item vai com a sua própria tributação, a que a conferência achou para ele.
        item.aliquota = n < aliquotas.size() ? aliquotas[n] : m_caixa.venda.Aliquota;
        item.casas = m_caixa.venda.Decimal;
        item.tipoDesconto = m_caixa.venda.TipoDesconto;
        item.desconto = m_caixa.venda.ValorDesconto;
        impressora.vendeItem(item);
        cVALOR_OUTROS_TRIBUTOS += itens.fieldByName("VL_OUTROS_TRIBUTOS").asCurrency();
        cVALOR_OUTROS_TRIBUTOS_EST += itens.fieldByName("VL_OUTROS_TRIBUTOS_EST").asCurrency();
    }
}

// ---------------------------------------------------------------- passos 8 a 15

bool FechamentoDaVenda::registraOperacao(const Numeracao& numero, bool fiscal,
                                         const DadosDoFechamento& d, int cupom)
{
    Tdm& dm = m_caixa.dm;
    OperacaoCorrente& nf = dm.operacao;
    if (!nf.carrega(m_caixa.venda.idNFComercio))
        return false;
    nf.edita();
    fb::Query& soma = dm.IBQ_SOMA_ITENS;
    soma.close();
    soma.paramByName("idnfcomercio").setAsInteger(m_caixa.venda.idNFComercio);
    soma.open();
    const Currency produtos = soma.fieldByName("TOTAL").asCurrency();
    auto define = [&](const char* coluna, const fb::Value& valor) {
        nf.campo(QString::fromLatin1(coluna)).setValue(valor);
    };
    define("VL_PRODUTOS", produtos);
    define("DS_SERIE_NF", fiscal ? m_caixa.configuracoes.sSerieCupom : numero.serie);
    define("VL_TOTAL_NF", produtos - d.desconto + d.despesaFinanceira + d.frete);
    define("VL_DESCONTO", d.desconto);
    define("VL_DESC1", d.desconto);
    define("PO_DESCONTO_1", d.porcentagemDesconto);
    define("TP_DESC1", "V");
    auto chave = [](int id) { return id != 0 ? fb::Value(id) : fb::Value(); };
    define("ID_VENDEDOR", chave(d.vendedor));
    define("ID_PLANO_PAGTO", chave(d.plano));
    define("ID_NAT_OPERACAO", chave(d.natureza));
    fb::Query q(dm.banco(), dm.transacao());
    dm.AbreSQL(q,
               QStringLiteral(" select id_tp_mov_estoque, st_baixa_a_vista from tab_nat_operacao "
                              "where id_nat_operacao = :natureza"),
               {{"natureza", fb::Value(d.natureza)}});
    define("ID_TP_MOV_ESTOQUE", q.fieldByName("id_tp_mov_estoque").value());
    define("VL_PRIMEIRA_PARC", d.primeiraParcela);
    define("VL_FRETE", d.frete);
    define("ID_SITUACAO_ORCAMENTO", -1);
    define("ST_USAR_SALDO", d.usarSaldoAnterior ? "S" : "N");
    define("VL_SALDO_ANTERIOR", d.saldoAnterior);
    define("VL_PAGO", d.pago);
    define("VL_TROCO", d.troco);
    define("VL_SALDO_RESTANTE", d.saldoRestante);
    for (const char* coluna : {"ST_DEVOLVIDO", "ST_INCLUIR_FRETE_PARC", "CT_CALCULAR_PESO"})
        define(coluna, "N");
    if (nf.campo("DS_PEDIDO_CLIENTE").asString().trimmed().isEmpty())
        define("DS_PEDIDO_CLIENTE", CodigoCurtoDaOperacao(m_caixa.venda.idNFComercio));
    if (d.tabelaFrete != 0)
        define("ID_FRETE", d.tabelaFrete);
    if (fiscal) // sem impressora fiscal, o número já está na operação (numeraDocumento)
        define("NR_NOTA_FISCAL", cupom);
    define("NO_PDV_SERIE", m_caixa.venda.numeroserieimpressora);
    for (const char* coluna : {"VL_BASE_ICMS", "VL_ICMS", "VL_BASE_ICMS_SUBST", "VL_ICMS_SUBST",
                               "VL_SEGURO", "VL_OUT_DESPESAS", "VL_SERVICO", "VL_IPI"})
        define(coluna, Currency());
    dm.AbreSQL(
        q,
        QStringLiteral(" select Sum(Coalesce(cp.peso_bruto, 0) * mci.qt_produto) as peso_bruto, "
                       "Sum(Coalesce(cp.peso_liquido, 0) * mci.qt_produto) as peso_liquido from "
                       "mov_nf_comercio_item mci inner join cad_produto cp on (cp.id_produto = "
                       "mci.id_produto) where mci.id_nf_comercio = :id"),
        {{"id", fb::Value(m_caixa.venda.idNFComercio)}});
    define("VL_TOTAL_PESO_LIQ", q.fieldByName("peso_liquido").value());
    define("VL_TOTAL_PESO_BRUT", q.fieldByName("peso_bruto").value());
    // A linha fica travada até o diário ser confirmado: dois caixas nunca gravam cada um o seu
    // cupom na mesma operação.
    ExigeOperacaoAberta(m_caixa, m_tela);
    nf.gravaEConfirma();
    GravaComissoes(dm);
    return true;
}

void FechamentoDaVenda::fechaCupom(ImpressoraDoFechamento& impressora, const DadosDoFechamento& d)
{
    FechamentoDoCupom f;
    f.forma = d.formaTexto;
    f.desconto = d.desconto;
    f.liquido = d.liquido;
    f.tributosFederais = cVALOR_OUTROS_TRIBUTOS;
    f.tributosEstaduais = cVALOR_OUTROS_TRIBUTOS_EST;
    const QString rodape = impressora.fechaCupom(f);
    if (!rodape.isEmpty())
        sTextoLei = rodape;
}

bool FechamentoDaVenda::geraContasAReceber(const DadosDoFechamento& d)
{
    Tdm& dm = m_caixa.dm;
    fb::Query q(dm.banco(), dm.transacao());
    dm.AbreSQL(q,
               QStringLiteral(" select st_financeiro, st_baixa_a_vista from tab_nat_operacao "
                              "where id_nat_operacao = :natureza"),
               {{"natureza", fb::Value(d.natureza)}});
    if (q.fieldByName("st_financeiro").asString() != u"S")
        return false;
    GeracaoParcelas parcelas(dm.banco(), dm.transacao());
    const OperacaoFinanceira op =
        OperacaoFinanceira::doBanco(dm.banco(), dm.transacao(), m_caixa.venda.idNFComercio);
    if (!d.diversasFormas) {
        parcelas.GerarParcelas(op, d.primeiraParcela, d.forma);
        return true;
    }
    std::vector<EntradaPagamento> formas;
    for (const FormaPagamento& f : m_caixa.venda.cdsFormas)
        formas.push_back({f.idForma, f.dtVencimento, f.VlrRecebido,
                          f.codBanco, f.NumeroCheque});
    parcelas.GerarParcelasDiversaFormasPagamento(
        op, formas, d.trocoDasFormas, m_caixa.venda.itValorTotalDinheiro,
        m_caixa.configuracoes.iMotivoFinanc, m_caixa.relogio.agora());
    return true;
}

void FechamentoDaVenda::limpaTelaDeVenda()
{
    m_caixa.venda.limpaEntrada();
    m_tela.LimpaEntrada();
    m_caixa.venda.total = Currency();
    m_tela.mostraTotal();
    m_caixa.venda.sSubTotal = QStringLiteral("0");
    m_caixa.venda.ultimoidNFComercio = m_caixa.venda.idNFComercio;
    m_caixa.venda.idNFComercio = 0;
    m_tela.limpaBobina();
    m_caixa.venda.CupomInternoAberto = false;
    m_tela.ExibeFotoProduto(QString());
    m_caixa.protocolo.fechaAguarde();
}

void FechamentoDaVenda::FechaOperacao(const DadosDoFechamento& d)
{
    const std::unique_ptr<ImpressoraDoFechamento> impressora = impressoraDoCaixa();
    const bool fiscal = impressora->fiscal();
    const int id = m_caixa.venda.idNFComercio;
    std::vector<QString> aliquotas;
    int cupom = 0;
    bool carne = false; // o carnê sai das vendas a prazo do modelo 40
    // Antes do primeiro papel tudo pode recomeçar do zero: com a conexão perdida ou um registro
    // preso por outro caixa, o operador vê a tela da falha e "Repetir" refaz estes passos (cada
    // um regrava o mesmo, e a operação numerada guarda o seu número).
    m_caixa.falhas.repete([&] {
        // O que a tela "Fechar Operação" escreveu no buffer da operação (forma, entrega, canal)
        // vai ao banco antes de tudo: a conferência da impressora pode carregar outra operação
        // no registro, e o buffer não gravado se perderia.
        // Antes, a operação tem de ser ainda deste caixa: outro pode tê-la aberto (F5) e fechado,
        // cancelado ou começado a fechar, e a memória desta tela não pode voltar por cima.
        ExigeOperacaoAberta(m_caixa, m_tela);
        if (m_caixa.dm.operacao.id() == id)
            m_caixa.dm.operacao.gravaEConfirma();
        Numeracao numero;
        if (!fiscal)
            numero = numeraDocumento(d);
        m_caixa.protocolo.iRetorno = 0;
        m_caixa.venda.DataAberturaCupom = m_caixa.relogio.hoje();
        if (fiscal) {
            // Tudo o que a impressora recusaria é conferido antes de o cupom abrir: uma recusa
            // no meio dos itens deixaria um cupom aberto.
            preparaImpressora(*impressora);
            aliquotas = validaAliquotas();
            VerificaVendaAtipica(m_caixa.dm, id, m_perguntaAtipica);
            cupom = impressora->numeroDoCupom().trimmed().toInt() + 1;
        }
        // O banco é o diário: antes do primeiro papel, a operação guarda tudo o que a tela
        // escolheu, o número com que o cupom vai sair, as comissões e as contas a receber. Uma
        // recusa aqui (um plano que não gera parcelas) para o fechamento sem nada impresso.
        if (!registraOperacao(numero, fiscal, d, cupom)) {
            m_caixa.mensagens.erro(
                QString::fromUtf8("A operação %1 não está no banco: a venda não pode ser fechada.")
                    .arg(id));
            throw ParadaSilenciosa();
        }
        carne = geraContasAReceber(d) && !fiscal && numero.modelo == 40;
        m_caixa.dm.EncerraCaminho();
    });

    bool cupomFechado = false;
    try {
        if (fiscal) {
            abreCupom(*impressora, d);
            vendeItens(*impressora, aliquotas);
            m_caixa.venda.cNumeroCupom = impressora->numeroDoCupom();
            const int impresso = m_caixa.venda.cNumeroCupom.trimmed().toInt();
            if (impresso != cupom)
                m_caixa.falhas.repete([&] { corrigeNumeroDoCupom(id, impresso); });
        }
        escreveTotaisNaBobina(d);
        if (fiscal) {
            fechaCupom(*impressora, d);
            cupomFechado = true;
        }
        // Depois do papel a venda não recomeça: só o registro que faltou é repetido.
        m_caixa.falhas.repete([&] { concluiOperacao(id, fiscal); });
        limpaTelaDeVenda();
    } catch (...) {
        RegistraFalhaEngolida(cupomFechado ? "o registro da venda parou depois do cupom fechado"
                                           : "o fechamento parou com o cupom na impressora");
        // Sem impressora fiscal nada foi impresso: a venda fica na tela e o F11 repete. "Sair do
        // Sistema" na tela de erro da impressora já cancelou a operação e o cupom e pediu o fim;
        // na tela de falha do banco, deixa tudo para a conferência da próxima abertura.
        if (!fiscal || m_caixa.protocolo.iRetorno == -999 || m_caixa.fim.pedido())
            throw;
        limpaTelaDeVenda();
        m_caixa.mensagens.erro(
            cupomFechado
                ? QString::fromUtf8(
                      "O cupom foi impresso, mas a venda não terminou de ser registrada no "
                      "banco.\rEla será concluída quando a impressora for conferida de novo "
                      "(no próximo fechamento ou ao abrir o caixa).")
                : QString::fromUtf8(
                      "O cupom não chegou ao fim na impressora.\rA impressora e o banco serão "
                      "conferidos agora: um cupom que ficou aberto é cancelado com a sua "
                      "venda."));
        IniciaImpressora();
        throw ParadaSilenciosa();
    }
    // A venda está gravada e fora da tela: o carnê ou o pedido que não sair não a desfaz.
    if (carne && imprimeCarne) {
        try {
            imprimeCarne(id);
        } catch (const std::exception& e) {
            qCWarning(lcCaixa).noquote() << "carnê da operação" << id << "não impresso:" << e.what();
            m_caixa.mensagens.erro(QString::fromUtf8("O carnê não foi impresso: %1\rA venda está "
                                                     "gravada.")
                                       .arg(QString::fromUtf8(e.what())));
        }
    }
    ImprimePedidoDaVenda(m_caixa, id);
}

void FechamentoDaVenda::escreveTotaisNaBobina(const DadosDoFechamento& d)
{
    const QString traco(EstadoVenda::ColunasBobina, u'-');
    auto linha = [](const char* rotulo, Currency valor) {
        return QString::fromUtf8(rotulo) +
               FormatFloat(QStringLiteral("#,##0.00"), valor).rightJustified(15, u' ');
    };
    m_tela.escreveBobina(traco);
    m_tela.escreveBobina(linha("Total da Operação:             ", d.preco));
    m_tela.escreveBobina(linha("Desconto:                      ", d.desconto));
    m_tela.escreveBobina(linha("Total Liquido:                 ", d.liquido));
    m_tela.escreveBobina(traco);
    for (int i = 0; i < 4; ++i)
        m_tela.escreveBobina(QString());
}

void FechamentoDaVenda::corrigeNumeroDoCupom(int id, int numero)
{
    OperacaoCorrente& nf = m_caixa.dm.operacao;
    if (!nf.carrega(id))
        return;
    nf.edita();
    nf.campo("NR_NOTA_FISCAL").setAsInteger(numero);
    nf.gravaEConfirma();
}

void FechamentoDaVenda::concluiOperacao(int id, bool fiscal)
{
    if (fiscal)
        m_caixa.calculoICMS.Calcular(
            {id, m_caixa.configuracoes.iNossaEmpresa, m_caixa.configuracoes.iTipoOPeracao,
             m_caixa.configuracoes.sEstado, m_caixa.venda.DataAberturaCupom});
    OperacaoCorrente& nf = m_caixa.dm.operacao;
    if (!nf.carrega(id))
        throw std::runtime_error(
            QStringLiteral("A operação %1 sumiu do banco antes de ser concluída")
                .arg(id)
                .toStdString());
    // O líquido que o cálculo deixou na edição vai junto com a situação de fechada.
    nf.edita();
    nf.campo("ID_ST_NF").setAsInteger(3);
    nf.gravaEConfirma();
    GravaLog(m_caixa, 3, id);
    GravaLog(m_caixa, 4, id);
    m_caixa.dm.EncerraCaminho();
}

// ---------------------------------------------------------------- impressora

void FechamentoDaVenda::IniciaImpressora()
{
    try {
        const std::unique_ptr<ImpressoraDoFechamento> impressora = impressoraDoCaixa();
        if (impressora->identificaNaPrimeiraVenda()) {
            // a loja e o caixa são lidos e não guardados, como a identificação sempre fez
            ProtocoloImpressora& protocolo = m_caixa.protocolo;
            BibliotecaBematech& bib = protocolo.biblioteca();
            QString buffer(4, u' ');
            protocolo.chama([&] { return bib.NumeroLoja(buffer); });
            protocolo.chama([&] { return bib.NumeroCaixa(buffer); });
        }
        if (impressora->fiscal())
            confereComOBanco(*impressora);
    } catch (...) {
        RegistraFalhaEngolida("a identificação da impressora ficou incompleta");
    }
    m_caixa.venda.primeiravenda = false;
}

void FechamentoDaVenda::confereComOBanco(ImpressoraDoFechamento& impressora)
{
    m_caixa.venda.numeroserieimpressora = impressora.numeroDeSerie();
    const bool aberto = impressora.cupomAberto();
    m_caixa.venda.cNumeroCupom = impressora.numeroDoCupom();
    if (aberto) {
        m_caixa.mensagens.aviso(
            QStringLiteral("Falha no registro do último Cupom Fiscal.\rO cupom nº ") +
                m_caixa.venda.cNumeroCupom + QStringLiteral(" será cancelado."),
            QStringLiteral("Mensagem para cancelamento do Cupom"));
        impressora.cancelaCupom();
    }
    recuperaOperacoes(aberto, m_caixa.venda.cNumeroCupom.trimmed().toInt());
}

std::unique_ptr<ImpressoraDoFechamento> FechamentoDaVenda::impressoraDoCaixa()
{
    return ImpressoraDoModelo(m_caixa.configuracoes.iModeloImpressora, m_caixa.protocolo,
                              m_caixa.componente, m_caixa.dm, m_caixa.venda.sMascaraQtde,
                              m_caixa.venda.sMascaraValor);
}

void FechamentoDaVenda::recuperaOperacoes(bool cupomCancelado, int ultimoCupom)
{
    // As operações que um fechamento desta impressora deixou no meio: gravadas com o número do
    // cupom e ainda abertas. O cupom fechado tem a venda concluída; o que não chegou a fechar (o
    // cupom cancelado agora, ou que nem começou) é cancelado com a sua operação.
    struct Pendente {
        int id;
        int cupom;
    };
    std::vector<Pendente> pendentes;
    {
        Tdm& dm = m_caixa.dm;
        fb::Query q(dm.banco(), dm.transacao());
        dm.AbreSQL(
            q,
            QStringLiteral("select id_nf_comercio, nr_nota_fiscal from mov_nf_comercio where "
                           "id_st_nf = 1 and id_empresa = :empresa and ds_serie_nf = :serie and "
                           "no_pdv_serie = :pdv and nr_nota_fiscal > 0 order by id_nf_comercio"),
            {{"empresa", fb::Value(m_caixa.configuracoes.iNossaEmpresa)},
             {"serie", fb::Value(m_caixa.configuracoes.sSerieCupom)},
             {"pdv", fb::Value(m_caixa.venda.numeroserieimpressora.trimmed())}});
        for (q.first(); !q.eof(); q.next())
            pendentes.push_back({q.fieldByName("id_nf_comercio").asInteger(),
                                 q.fieldByName("nr_nota_fiscal").asInteger()});
    }
    for (const Pendente& p : pendentes) {
        // A venda da tela só fica com o diário e sem cupom quando o fechamento parou antes do
        // papel (uma parada depois do papel a tira da tela): é ela que vai fechar agora.
        if (!cupomCancelado && p.id == m_caixa.venda.idNFComercio)
            continue;
        if (!cupomCancelado && p.cupom <= ultimoCupom) {
            concluiOperacao(p.id, true);
            m_caixa.mensagens.informacao(
                QString::fromUtf8(
                    "O cupom nº %1 foi impresso e a venda dele (operação %2) estava sem "
                    "registro completo: a venda foi concluída.")
                    .arg(p.cupom)
                    .arg(p.id));
        } else {
            CancelaOperacaoGravada(m_caixa.dm, p.id);
            qCWarning(lcCaixa) << "operação" << p.id << "do cupom" << p.cupom
                               << "cancelada: o cupom não foi impresso até o fim";
            if (!cupomCancelado) // com o cupom aberto, o aviso do cancelamento já foi dado
                m_caixa.mensagens.informacao(
                    QString::fromUtf8(
                        "A venda da operação %1 parou no fechamento antes do cupom e foi "
                        "cancelada. Registre os itens de novo.")
                        .arg(p.id));
            if (p.id == m_caixa.venda.idNFComercio)
                limpaTelaDeVenda();
        }
    }
}
