#include "FechamentoDaVenda.h"

#include "ArquivoDeLog.h"
#include "BibliotecaBematech.h"
#include "CalculoICMS.h"
#include "CaminhoNFCe.h"
#include "ComandosEmBloco.h"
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
#include "ItemParaCupom.h"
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

#include <exception>
#include <map>
#include <stdexcept>

namespace
{

// As regras de ICMS lidas para a operação valem só dentro do fechamento dela: o próximo lê de
// novo.
// A gravação de um passo desfeita (uma falha no meio) leva junto o que a memória da operação
// dizia ter gravado: a próxima carga lê o que o banco guardou.
class EsqueceOperacaoSeDesfeita
{
public:
    explicit EsqueceOperacaoSeDesfeita(OperacaoCorrente& operacao)
        : m_operacao(operacao), m_excecoes(std::uncaught_exceptions())
    {
    }
    ~EsqueceOperacaoSeDesfeita()
    {
        if (std::uncaught_exceptions() > m_excecoes)
            m_operacao.cancela();
    }
    EsqueceOperacaoSeDesfeita(const EsqueceOperacaoSeDesfeita&) = delete;
    EsqueceOperacaoSeDesfeita& operator=(const EsqueceOperacaoSeDesfeita&) = delete;

private:
    OperacaoCorrente& m_operacao;
    int m_excecoes;
};

class RegrasSoDesteFechamento
{
public:
    RegrasSoDesteFechamento(RegrasDoFechamento& regras, int id) : m_regras(regras)
    {
        m_regras.comeca(id);
    }
    ~RegrasSoDesteFechamento() { m_regras.esquece(); }
    RegrasSoDesteFechamento(const RegrasSoDesteFechamento&) = delete;
    RegrasSoDesteFechamento& operator=(const RegrasSoDesteFechamento&) = delete;

private:
    RegrasDoFechamento& m_regras;
};

} // namespace

FechamentoDaVenda::FechamentoDaVenda(const ServicosCaixa& caixa, TelaDeVenda& tela,
                                     Pergunta perguntaAtipica)
    : m_caixa(caixa), m_tela(tela), m_perguntaAtipica(std::move(perguntaAtipica)),
      m_diario(DiarioDoFechamento::pastaAoLadoDe(caixa.caminhoExecutavel))
{
}

// ---------------------------------------------------------------- passos 1 a 6

FechamentoDaVenda::Numeracao FechamentoDaVenda::numeraDocumento(const DadosDoFechamento& d)
{
    Tdm& dm = m_caixa.dm;
    Numeracao n;
    fb::Query q(dm.banco(), dm.transacao());
    Tdm::AbreNaTransacaoDaConsulta(
        q,
        QStringLiteral(" select id_modelo_doc, ds_serie_nf, st_baixa_a_vista from "
                       "tab_nat_operacao where id_nat_operacao = :natureza"),
        {{"natureza", fb::Value(d.natureza)}});
    n.modelo = q.fieldByName("id_modelo_doc").asInteger();
    n.serie = q.fieldByName("ds_serie_nf").asString();
    Tdm::AbreNaTransacaoDaConsulta(
        q,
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
                // um registro preso por outro caixa tem a sua tela ("em uso por outro caixa")
                n.numero = m_caixa.falhas.repete([&] { return tomaNumero(n); });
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
    // Antes de qualquer documento novo: a identificação, a conferência com o banco e o diário, a
    // data, o dia fiscal e as alíquotas. Nada disso abre cupom, e uma recusa aqui não deixa nada
    // impresso nem numerado.
    const bool identifica = impressora.identificaNaPrimeiraVenda() && m_caixa.venda.primeiravenda;
    if (!confereAntesDoCupom(impressora, identifica))
        throw ParadaSilenciosa(); // nada sai antes da conferência; o operador já leu por quê
    if (identifica)
        m_caixa.venda.primeiravenda = false;
    if (const QDate dataImpressora = impressora.dataDaImpressora(); dataImpressora.isValid()) {
        m_caixa.venda.DataAberturaCupom = dataImpressora;
        if (m_caixa.relogio.hoje() != dataImpressora) {
            m_caixa.mensagens.aviso(
                QStringLiteral("Data da Impressora esta diferente da data do Computador."));
            throw ParadaSilenciosa();
        }
    }
    confereDiaFiscal(impressora);
    m_aliquotasImpressora = impressora.aliquotasProgramadas();
}

void FechamentoDaVenda::confereDiaFiscal(ImpressoraDoFechamento& impressora)
{
    const DiaDaImpressora dia = impressora.diaFiscal(m_caixa.relogio.hoje());
    QString aviso;
    if (dia.situacao == DiaDaImpressora::Situacao::ReducaoPendente)
        aviso = QString::fromUtf8("A Redução Z de %1 está pendente: faça-a em Outras Funções "
                                  "(F9, 2).")
                    .arg(dia.dia.toString(QStringLiteral("dd/MM/yyyy")));
    else if (dia.situacao == DiaDaImpressora::Situacao::ReduzidaHoje)
        aviso = QString::fromUtf8(
            "A Redução Z de hoje já foi emitida: esta impressora só vende amanhã.");
    if (aviso.isEmpty())
        return;
    m_caixa.mensagens.aviso(aviso + QString::fromUtf8("\rA venda continua na tela."));
    throw ParadaSilenciosa();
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
    dm.EsqueceItensLidos(); // a conferência lê os itens como estão agora
    fb::Query& itens = dm.ItensDaOperacao(m_caixa.venda.idNFComercio);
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
            m_caixa.venda.Aliquota =
                achado != classificados.end()
                    ? achado->second
                    : (classificados[produto] = ClassificaICMS(m_caixa, produto));
            if (m_caixa.venda.Aliquota.isEmpty()) {
                m_caixa.mensagens.aviso(QStringLiteral("O Produto ") +
                                        itens.fieldByName("NO_ITEM").asString() +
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
    // NFC-e: sem impressora, sem tabela de alíquotas a conferir
    if (!achou && m_caixa.configuracoes.iModeloImpressora != ModeloNFCe) {
        double valor = 0;
        TentaTextoParaDouble(m_caixa.venda.Aliquota, valor);
        m_caixa.mensagens.aviso(QStringLiteral("Aliquota ") +
                                FormatFloat(QStringLiteral("#0.00 %"), valor) +
                                QStringLiteral(" não cadastrada na impressora fiscal."));
        throw ParadaSilenciosa();
    }
    // A substituição tributária, calculada depois do cupom, pede a regra geral: sem ela a venda
    // para aqui, antes do papel, como o item sem regra.
    const QString semRegraGeral =
        icms.FaltaRegraGeral({m_caixa.venda.idNFComercio, m_caixa.configuracoes.iNossaEmpresa,
                              m_caixa.venda.iNaturezaOperacao, m_caixa.configuracoes.sEstado,
                              m_caixa.venda.DataAberturaCupom});
    if (!semRegraGeral.isEmpty()) {
        m_caixa.mensagens.erro(semRegraGeral);
        throw ParadaSilenciosa();
    }
    return aliquotas;
}

void FechamentoDaVenda::vendeItens(ImpressoraDoFechamento& impressora,
                                   const std::vector<QString>& aliquotas, size_t& vendidos)
{
    Tdm& dm = m_caixa.dm;
    const JanelaDeEspera espera(m_caixa.protocolo, ProtocoloImpressora::AguardandoImpressora,
                                impressora.mostraEsperaNosItens());
    // os itens da conferência deste fechamento: nada os muda até o cupom
    fb::Query& itens = dm.ItensDaOperacao(m_caixa.venda.idNFComercio);
    cVALOR_OUTROS_TRIBUTOS = cVALOR_OUTROS_TRIBUTOS_EST = Currency();
    size_t n = 0;
    for (itens.first(); !itens.eof(); itens.next(), ++n) {
        if (n < vendidos) { // já no cupom: só os tributos do rodapé
            cVALOR_OUTROS_TRIBUTOS += itens.fieldByName("VL_OUTROS_TRIBUTOS").asCurrency();
            cVALOR_OUTROS_TRIBUTOS_EST += itens.fieldByName("VL_OUTROS_TRIBUTOS_EST").asCurrency();
            continue;
        }
        m_caixa.venda.Decimal = 2;
        m_caixa.venda.TipoDesconto = QStringLiteral("$");
        m_caixa.venda.ValorDesconto = Currency();
        // Quantidade, unitário e desconto como a impressora os recebe para imprimir o total
        // gravado do item, centavo por centavo.
        ItemDoCupom item = ItemParaCupom({itens.fieldByName("QT_PRODUTO").asCurrency(),
                                          itens.fieldByName("VL_UNITARIO").asCurrency(),
                                          itens.fieldByName("VL_TOTAL").asCurrency(),
                                          itens.fieldByName("VL_DESCONTO").asCurrency()});
        // o produto inativo ou sem estoque cadastrado fica sem eles, como sempre ficou
        item.codigo = itens.fieldByName("CUPOM_CD_PRODUTO").asString();
        item.descricao = itens.fieldByName("CUPOM_NM_PRODUTO").asString().trimmed();
        item.unidade = itens.fieldByName("CUPOM_DS_UNIDADE").asString();
        // Cada item vai com a sua própria tributação, a que a conferência achou para ele.
        item.aliquota = n < aliquotas.size() ? aliquotas[n] : m_caixa.venda.Aliquota;
        impressora.vendeItem(item);
        ++vendidos;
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
    // O total e o peso dos itens, o que a natureza diz do estoque e do financeiro e a chave do
    // IBPT que o rodapé do cupom cita numa leitura só.
    fb::Query q(dm.banco(), dm.transacao());
    Tdm::AbreNaTransacaoDaConsulta(
        q,
        QStringLiteral(
            " select (select sum( qt_produto * vl_unitario ) from mov_nf_comercio_item where "
            "id_nf_comercio = :id) as total, (select Sum(Coalesce(cp.peso_bruto, 0) * "
            "mci.qt_produto) from mov_nf_comercio_item mci inner join cad_produto cp on "
            "(cp.id_produto = mci.id_produto) where mci.id_nf_comercio = :id) as peso_bruto, "
            "(select Sum(Coalesce(cp.peso_liquido, 0) * mci.qt_produto) from mov_nf_comercio_item "
            "mci inner join cad_produto cp on (cp.id_produto = mci.id_produto) where "
            "mci.id_nf_comercio = :id) as peso_liquido, nat.id_tp_mov_estoque, nat.st_financeiro, "
            "(select CD_CHAVE_IBPT from tab_parametro where id_parametro = 1) as chave_ibpt "
            "from rdb$database left join tab_nat_operacao nat on nat.id_nat_operacao = :natureza"),
        {{"id", fb::Value(m_caixa.venda.idNFComercio)}, {"natureza", fb::Value(d.natureza)}});
    const Currency produtos = q.fieldByName("total").asCurrency();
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
    // As escolhas da tela vão daqui, não do buffer: uma recuperação da conferência da impressora
    // pode ter carregado outra operação nele, e esta foi relida do banco.
    define("ID_VENDEDOR", chave(d.vendedor));
    define("ID_PLANO_PAGTO", chave(d.plano));
    define("ID_NAT_OPERACAO", chave(d.natureza));
    if (d.forma != 0)
        define("ID_TP_PAGTO", d.forma);
    if (d.cliente)
        define("ID_DESTINATARIO_REMETENTE", chave(*d.cliente));
    if (d.canal)
        define("ID_CANAL_DIVULGACAO", chave(*d.canal));
    define("ID_TP_MOV_ESTOQUE", q.fieldByName("id_tp_mov_estoque").value());
    m_naturezaFinanceira = q.fieldByName("st_financeiro").asString() == u"S";
    m_chaveIBPT = q.fieldByName("chave_ibpt").asString();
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
    define("VL_TOTAL_PESO_LIQ", q.fieldByName("peso_liquido").value());
    define("VL_TOTAL_PESO_BRUT", q.fieldByName("peso_bruto").value());
    // as comissões vão na mesma gravação da operação
    CalculaComissoes(dm);
    // A linha fica travada até o diário ser confirmado: dois caixas nunca gravam cada um o seu
    // cupom na mesma operação.
    ExigeOperacaoAberta(m_caixa, m_tela);
    nf.gravaEConfirma();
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
    f.chaveIBPT = m_chaveIBPT;
    const QString rodape = impressora.fechaCupom(f);
    if (!rodape.isEmpty())
        sTextoLei = rodape;
}

bool FechamentoDaVenda::geraContasAReceber(const DadosDoFechamento& d)
{
    Tdm& dm = m_caixa.dm;
    // a natureza foi lida por registraOperacao, no mesmo passo
    if (!m_naturezaFinanceira)
        return false;
    GeracaoParcelas parcelas(dm.banco(), dm.transacao());
    // a operação acabou de ser gravada por registraOperacao, na mesma transação: a memória dela
    // é o que o banco tem
    OperacaoCorrente& nf = dm.operacao;
    const OperacaoFinanceira op =
        nf.id() == m_caixa.venda.idNFComercio
            ? OperacaoFinanceira::daLinha(nf.id(), [&](const char* c) { return nf.campo(c); })
            : OperacaoFinanceira::doBanco(dm.banco(), dm.transacao(), m_caixa.venda.idNFComercio);
    if (!d.diversasFormas) {
        parcelas.GerarParcelas(op, d.primeiraParcela, d.forma);
        return true;
    }
    std::vector<EntradaPagamento> formas;
    for (const FormaPagamento& f : m_caixa.venda.cdsFormas)
        formas.push_back({f.idForma, f.dtVencimento, f.VlrRecebido, f.codBanco, f.NumeroCheque});
    parcelas.GerarParcelasDiversaFormasPagamento(
        op, formas, d.trocoDasFormas, m_caixa.venda.itValorTotalDinheiro,
        m_caixa.configuracoes.iMotivoFinanc, m_caixa.relogio.agora());
    return true;
}

void FechamentoDaVenda::FechaOperacao(const DadosDoFechamento& d)
{
    const std::unique_ptr<ImpressoraDoFechamento> impressora = impressoraDoCaixa();
    const bool fiscal = impressora->fiscal();
    const int id = m_caixa.venda.idNFComercio;
    const RegrasSoDesteFechamento regras(m_caixa.calculoICMS.regras, id);
    std::vector<QString> aliquotas;
    int cupom = 0;
    bool carne = false; // o carnê sai das vendas a prazo do modelo 40
    // NFC-e (modelo 65): a nota toma o lugar do cupom
    const bool nfce = m_caixa.configuracoes.iModeloImpressora == ModeloNFCe;
    const std::unique_ptr<CaminhoNFCe> nota =
        nfce ? std::make_unique<CaminhoNFCe>(m_caixa) : nullptr;
    // Antes do primeiro papel tudo pode recomeçar do zero: com a conexão perdida ou um registro
    // preso por outro caixa, o operador vê a tela da falha e "Repetir" refaz estes passos (cada
    // um regrava o mesmo, e a operação numerada guarda o seu número).
    try {
        m_caixa.falhas.repete([&] {
            // As escolhas da tela vão ao banco com a operação (registraOperacao), que antes a
            // trava e confere: outro caixa pode tê-la aberto (F5) e fechado, cancelado ou começado
            // a fechar. O número sem impressora fiscal (da tabela ou da NFC-e), tomado antes
            // disso, só é tomado para uma operação ainda deste caixa.
            if (!fiscal)
                ExigeOperacaoAberta(m_caixa, m_tela);
            // O número do documento sem impressora fiscal é tomado e confirmado antes: fica com a
            // operação mesmo que o fechamento pare depois.
            Numeracao numero;
            if (!fiscal && !nfce)
                numero = numeraDocumento(d);
            // Daqui ao diário, tudo numa gravação só, confirmada uma vez: ou o banco tem a venda
            // inteira pronta para o papel, ou nada dela (e a memória da operação é relida).
            UnidadeDeTrabalho unidade(m_caixa.dm.transacao());
            const EsqueceOperacaoSeDesfeita esquece(m_caixa.dm.operacao);
            m_caixa.protocolo.iRetorno = 0;
            m_caixa.venda.DataAberturaCupom = m_caixa.relogio.hoje();
            if (fiscal) {
                // Tudo o que a impressora recusaria é conferido antes de o cupom abrir: uma
                // recusa no meio dos itens deixaria um cupom aberto.
                preparaImpressora(*impressora);
                aliquotas = validaAliquotas();
                VerificaVendaAtipica(m_caixa.dm, id, m_perguntaAtipica);
                cupom = impressora->numeroDoCupom().trimmed().toInt() + 1;
            }
            if (nfce)
                numero = reservaNumeroDaNFCe(*nota);
            // O banco guarda, antes do primeiro papel, tudo o que a tela escolheu, o número com
            // que o cupom vai sair, as comissões e as contas a receber. Uma recusa aqui (um
            // plano que não gera parcelas) para o fechamento sem nada impresso.
            if (!registraOperacao(numero, fiscal, d, cupom)) {
                m_caixa.mensagens.erro(
                    QString::fromUtf8(
                        "A operação %1 não está no banco: a venda não pode ser fechada.")
                        .arg(id));
                throw ParadaSilenciosa();
            }
            carne = geraContasAReceber(d) && !fiscal && numero.modelo == 40;
            unidade.confirma();
        });
        if (fiscal)
            m_diario.grava({id, m_caixa.venda.numeroserieimpressora.trimmed(), cupom, d.liquido,
                            m_caixa.venda.DataAberturaCupom, EstadoDoFechamento::NadaImpresso,
                            false});
    } catch (...) {
        // a venda fica na tela; o número do cupom que não saiu não fica preso a ela
        if (fiscal && cupom > 0 && !m_caixa.fim.pedido())
            liberaNumeroReservado(id);
        throw;
    }

    if (fiscal) {
        if (!imprimeCupom(*impressora, d, aliquotas, cupom))
            throw ParadaSilenciosa(); // o operador cancelou o cupom com a venda
    } else {
        escreveTotaisNaBobina(d);
    }
    if (nfce)
        nota->emite(vendaParaNota(d));
    std::optional<DadosDoRecibo> recibo;
    try {
        // Depois do papel a venda não recomeça: só o registro que faltou é repetido.
        m_caixa.falhas.repete(
            [&] { concluiOperacao(id, fiscal || nfce, m_caixa.venda.DataAberturaCupom, &recibo); });
        if (fiscal)
            m_diario.apaga(id);
        if (nfce)
            nota->concluida(id);
    } catch (...) {
        RegistraFalhaEngolida("o registro da venda parou depois do cupom fechado");
        if ((!fiscal && !nfce) || m_caixa.protocolo.iRetorno == -999 || m_caixa.fim.pedido())
            throw;
        LimpaVendaDaTela(m_caixa, m_tela);
        m_caixa.mensagens.erro(QString::fromUtf8(
            "O cupom foi impresso, mas a venda não terminou de ser registrada no banco.\rEla "
            "será concluída quando a impressora for conferida de novo (no próximo fechamento "
            "ou ao abrir o caixa)."));
        IniciaImpressora();
        throw ParadaSilenciosa();
    }
    m_caixa.venda.ultimoidNFComercio = id;
    LimpaVendaDaTela(m_caixa, m_tela);
    // A venda está gravada e fora da tela: o carnê ou o pedido que não sair não a desfaz.
    if (carne && imprimeCarne) {
        try {
            imprimeCarne(id);
        } catch (const std::exception& e) {
            qCWarning(lcCaixa).noquote()
                << "carnê da operação" << id << "não impresso:" << e.what();
            m_caixa.mensagens.erro(QString::fromUtf8("O carnê não foi impresso: %1\rA venda está "
                                                     "gravada.")
                                       .arg(QString::fromUtf8(e.what())));
        }
    }
    ImprimePedidoDaVenda(m_caixa, id, recibo);
}

bool FechamentoDaVenda::imprimeCupom(ImpressoraDoFechamento& impressora, const DadosDoFechamento& d,
                                     const std::vector<QString>& aliquotas, int cupomEsperado)
{
    const int id = m_caixa.venda.idNFComercio;
    m_diario.marca(id, EstadoDoFechamento::Imprimindo);
    size_t vendidos = 0;
    bool abriu = false, totaisNaBobina = false, fechando = false;
    for (;;) {
        try {
            if (fechando && !impressora.cupomAberto())
                break; // o fechamento foi feito antes da falha que o interrompeu
            if (!abriu) {
                abreCupom(impressora, d);
                abriu = true;
            }
            vendeItens(impressora, aliquotas, vendidos);
            m_caixa.venda.cNumeroCupom = impressora.numeroDoCupom();
            const int impresso = m_caixa.venda.cNumeroCupom.trimmed().toInt();
            if (impresso != cupomEsperado) {
                m_caixa.falhas.repete([&] { corrigeNumeroDoCupom(id, impresso); });
                if (auto e = m_diario.entrada(id)) {
                    e->coo = impresso;
                    m_diario.grava(*e);
                }
                cupomEsperado = impresso;
            }
            if (!totaisNaBobina)
                escreveTotaisNaBobina(d);
            totaisNaBobina = true;
            fechando = true;
            fechaCupom(impressora, d);
            break;
        } catch (...) {
            RegistraFalhaEngolida("o cupom parou no meio na impressora");
            // "Sair do Sistema" na tela de erro da impressora já cancelou a operação e o cupom e
            // pediu o fim; com o fim pedido, tudo fica para a conferência da próxima abertura.
            if (m_caixa.protocolo.iRetorno == -999 || m_caixa.fim.pedido())
                throw;
        }
        const QString mensagem =
            impressora.semPapel()
                ? QString::fromUtf8("Fim de papel: troque a bobina e tecle Repetir.")
                : QString::fromUtf8("O cupom nº %1 parou no meio na impressora.\rConfira a "
                                    "impressora e tecle Repetir para continuar o mesmo cupom.")
                      .arg(cupomEsperado);
        qCWarning(lcCaixa).noquote()
            << "cupom interrompido:" << mensagem << "itens impressos:" << vendidos;
        if (m_caixa.protocolo.janelas().cupomInterrompido(
                mensagem + QString::fromUtf8("\r\"Cancelar Cupom\" cancela o cupom e a venda.")) ==
            JanelasDaImpressora::Resposta::Repetir) {
            if (m_caixa.fim.pedido()) // o programa termina: a conferência da abertura resolve
                throw ParadaSilenciosa();
            continue;
        }
        if (cancelaCupomInterrompido(impressora, id, vendidos == 0))
            return false;
    }
    m_diario.marca(id, EstadoDoFechamento::Impresso);
    // o cancelamento do último cupom (F9, 5) é o desta venda só depois de o cupom fechar
    m_caixa.venda.idNFComercioUltimoCupomFiscal = id;
    return true;
}

bool FechamentoDaVenda::cancelaCupomInterrompido(ImpressoraDoFechamento& impressora, int id,
                                                 bool nadaVendido)
{
    try {
        m_diario.marca(id, EstadoDoFechamento::Cancelando);
        const bool aberto = impressora.cupomAberto();
        if (aberto)
            impressora.cancelaCupom();
        // sem cupom aberto e sem item vendido, o número reservado não chegou ao papel
        const bool liberaNumero = !aberto && nadaVendido;
        m_caixa.falhas.repete(
            [&] { CancelaOperacao(m_caixa, id, {.liberaNumeroReservado = liberaNumero}); });
        m_diario.apaga(id);
    } catch (...) {
        RegistraFalhaEngolida("o cancelamento do cupom interrompido não terminou");
        if (m_caixa.protocolo.iRetorno == -999 || m_caixa.fim.pedido())
            throw;
        return false;
    }
    LimpaVendaDaTela(m_caixa, m_tela);
    m_caixa.mensagens.informacao(
        QString::fromUtf8("O cupom foi cancelado com a venda (operação %1).").arg(id));
    return true;
}

void FechamentoDaVenda::liberaNumeroReservado(int id)
{
    try {
        Tdm& dm = m_caixa.dm;
        UnidadeDeTrabalho unidade(dm.transacao());
        fb::Query q(dm.banco(), dm.transacao());
        // só a reserva desta impressora: a de outro caixa que está fechando a mesma operação fica
        q.setSql(QStringLiteral("update mov_nf_comercio set nr_nota_fiscal = 0, no_pdv_serie = "
                                "null where id_nf_comercio = :id and id_st_nf = 1 and "
                                "no_pdv_serie = :serie"));
        q.paramByName("id").setAsInteger(id);
        q.paramByName("serie").setAsString(m_caixa.venda.numeroserieimpressora.trimmed());
        q.execSQL();
        unidade.confirma();
        m_diario.apaga(id);
    } catch (...) {
        // fica o número no banco e a entrada no diário: a conferência seguinte a resolve
        RegistraFalhaEngolida("o número reservado do cupom não foi liberado");
    }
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

void FechamentoDaVenda::concluiOperacao(int id, bool fiscal, const QDate& diaDosTributos,
                                        std::optional<DadosDoRecibo>* recibo)
{
    UnidadeDeTrabalho unidade(m_caixa.dm.transacao());
    const EsqueceOperacaoSeDesfeita esquece(m_caixa.dm.operacao);
    // os itens do cálculo e os eventos 3 e 4 num comando só; a operação vai com a situação
    ComandosEmBloco escritas(m_caixa.dm.banco(), m_caixa.dm.transacao());
    if (fiscal)
        m_caixa.calculoICMS.Calcular({id, m_caixa.configuracoes.iNossaEmpresa,
                                      m_caixa.configuracoes.iTipoOPeracao,
                                      m_caixa.configuracoes.sEstado, diaDosTributos},
                                     escritas);
    OperacaoCorrente& nf = m_caixa.dm.operacao;
    if (!nf.carrega(id))
        throw std::runtime_error(
            QStringLiteral("A operação %1 sumiu do banco antes de ser concluída")
                .arg(id)
                .toStdString());
    // Os itens ficam prontos antes de a operação passar a fechada (a retaguarda pode reagir à
    // situação); o líquido que o cálculo deixou na edição vai junto com ela.
    IncluiLog(m_caixa, 3, id, escritas);
    IncluiLog(m_caixa, 4, id, escritas);
    escritas.executa();
    nf.edita();
    nf.campo("ID_ST_NF").setAsInteger(3);
    nf.gravaEConfirma();
    // O pedido lido aqui, na transação que ainda tem tudo: depois do commit, uma leitura a mais
    // começaria outra. Uma leitura que falha não para a conclusão: o pedido é lido de novo na
    // hora de imprimir, e a falha, se continuar, é dita ali.
    if (recibo && m_caixa.configuracoes.iImpressoraPedidoOrcamento != 0) {
        try {
            *recibo = LeDadosDoRecibo(m_caixa.dm, id, m_caixa.relogio.agora());
        } catch (const std::exception&) {
            RegistraFalhaEngolida("o pedido é lido de novo na hora de imprimir");
            recibo->reset();
        }
    }
    m_caixa.dm.EncerraCaminho(&unidade);
}

// ---------------------------------------------------------------- impressora

void FechamentoDaVenda::IniciaImpressora()
{
    if (m_caixa.configuracoes.iModeloImpressora == ModeloNFCe) {
        recuperaNFCe();
        return;
    }
    std::unique_ptr<ImpressoraDoFechamento> impressora;
    try {
        impressora = impressoraDoCaixa();
    } catch (...) {
        RegistraFalhaEngolida("a impressora do caixa não pôde ser preparada");
        return;
    }
    if (confereAntesDoCupom(*impressora, impressora->identificaNaPrimeiraVenda()))
        m_caixa.venda.primeiravenda = false;
}

bool FechamentoDaVenda::confereAntesDoCupom(ImpressoraDoFechamento& impressora, bool identifica)
{
    try {
        if (identifica) {
            // a loja e o caixa são lidos e não guardados, como a identificação sempre fez
            ProtocoloImpressora& protocolo = m_caixa.protocolo;
            BibliotecaBematech& bib = protocolo.biblioteca();
            QString buffer(4, u' ');
            protocolo.chama([&] { return bib.NumeroLoja(buffer); });
            protocolo.chama([&] { return bib.NumeroCaixa(buffer); });
        }
        if (impressora.fiscal())
            confereComOBanco(impressora);
        return true;
    } catch (...) {
        RegistraFalhaEngolida("a conferência da impressora com o banco não terminou");
        if (m_caixa.fim.pedido() || m_caixa.protocolo.iRetorno == -999)
            return false;
        m_caixa.mensagens.erro(QString::fromUtf8(
            "A conferência da impressora fiscal com o banco não terminou.\rNenhum cupom sai "
            "antes dela: confira a impressora e tecle F11 de novo."));
        return false;
    }
}

void FechamentoDaVenda::confereComOBanco(ImpressoraDoFechamento& impressora)
{
    m_caixa.venda.numeroserieimpressora = impressora.numeroDeSerie();
    const QString serie = m_caixa.venda.numeroserieimpressora.trimmed();
    EstadoDaImpressora estado;
    estado.cupomAberto = impressora.cupomAberto();
    m_caixa.venda.cNumeroCupom = impressora.numeroDoCupom();
    estado.coo = m_caixa.venda.cNumeroCupom.trimmed().toInt();
    const std::vector<Pendencia> pendencias =
        m_caixa.falhas.repete([&] { return pendenciasDaImpressora(serie); });
    const std::vector<Acao> acoes =
        PlanejaRecuperacao(pendencias, estado, m_caixa.venda.idNFComercio);
    // Uma recuperação carrega outra operação no registro: o que a tela escolheu para a venda em
    // curso vai antes ao banco, e não se perde.
    if (!acoes.empty())
        guardaEscolhasDaVendaEmCurso();
    for (const Acao& acao : acoes)
        executa(acao, impressora, serie);
}

void FechamentoDaVenda::guardaEscolhasDaVendaEmCurso()
{
    OperacaoCorrente& nf = m_caixa.dm.operacao;
    if (m_caixa.venda.idNFComercio == 0 || nf.id() != m_caixa.venda.idNFComercio)
        return;
    // ainda deste caixa: a memória da tela não volta por cima de uma venda que outro fechou
    ExigeOperacaoAberta(m_caixa, m_tela);
    nf.gravaEConfirma();
}

std::unique_ptr<ImpressoraDoFechamento> FechamentoDaVenda::impressoraDoCaixa()
{
    return ImpressoraDoModelo(m_caixa.configuracoes.iModeloImpressora, m_caixa.protocolo,
                              m_caixa.componente, m_caixa.dm, m_caixa.venda.sMascaraQtde,
                              m_caixa.venda.sMascaraValor);
}

std::vector<Pendencia> FechamentoDaVenda::pendenciasDaImpressora(const QString& serie)
{
    // As operações que um fechamento desta impressora deixou abertas com o número do cupom, e
    // as entradas do diário desta impressora (com a situação de cada operação no banco).
    std::vector<Pendencia> pendencias;
    Tdm& dm = m_caixa.dm;
    fb::Query q(dm.banco(), dm.transacao());
    Tdm::AbreNaTransacaoDaConsulta(
        q,
        QStringLiteral("select id_nf_comercio, nr_nota_fiscal from mov_nf_comercio where "
                       "id_st_nf = 1 and id_empresa = :empresa and ds_serie_nf = :serie and "
                       "no_pdv_serie = :pdv and nr_nota_fiscal > 0 order by id_nf_comercio"),
        {{"empresa", fb::Value(m_caixa.configuracoes.iNossaEmpresa)},
         {"serie", fb::Value(m_caixa.configuracoes.sSerieCupom)},
         {"pdv", fb::Value(serie)}});
    for (q.first(); !q.eof(); q.next())
        pendencias.push_back({q.fieldByName("id_nf_comercio").asInteger(),
                              q.fieldByName("nr_nota_fiscal").asInteger(), std::nullopt, false, 1});
    for (const EntradaDoDiario& e : m_diario.entradas(serie)) {
        auto achada = std::find_if(pendencias.begin(), pendencias.end(),
                                   [&](const Pendencia& p) { return p.operacao == e.operacao; });
        if (achada == pendencias.end()) {
            Tdm::AbreNaTransacaoDaConsulta(
                q,
                QStringLiteral("select id_st_nf from mov_nf_comercio where "
                               "id_nf_comercio = :id"),
                {{"id", fb::Value(e.operacao)}});
            pendencias.push_back({e.operacao, e.coo, e.estado, e.cancelaCupomFechado,
                                  q.isEmpty() ? 0 : q.fieldByName("id_st_nf").asInteger()});
        } else {
            achada->coo = e.coo;
            achada->estado = e.estado;
            achada->cancelaCupomFechado = e.cancelaCupomFechado;
        }
    }
    return pendencias;
}

void FechamentoDaVenda::executa(const Acao& acao, ImpressoraDoFechamento& impressora,
                                const QString& serie)
{
    const std::optional<EntradaDoDiario> entrada = m_diario.entrada(acao.operacao);
    switch (acao.tipo) {
    case TipoDeAcao::CancelaCupomAberto: {
        m_caixa.mensagens.aviso(
            QStringLiteral("Falha no registro do último Cupom Fiscal.\rO cupom nº ") +
                m_caixa.venda.cNumeroCupom + QStringLiteral(" será cancelado."),
            QStringLiteral("Mensagem para cancelamento do Cupom"));
        if (acao.operacao != 0) {
            EntradaDoDiario e = entrada.value_or(EntradaDoDiario{});
            e.operacao = acao.operacao;
            e.serieImpressora = serie;
            e.coo = acao.coo;
            e.estado = EstadoDoFechamento::Cancelando;
            m_diario.grava(e);
        }
        impressora.cancelaCupom();
        qCWarning(lcCaixa) << "cupom" << acao.coo << "deixado aberto foi cancelado (operação"
                           << acao.operacao << ")";
        break;
    }
    case TipoDeAcao::ConcluiVenda: {
        // sem o diário, o cálculo toma o dia de emissão da operação
        const QDate dia = entrada ? entrada->diaDosTributos : QDate();
        if (entrada)
            m_diario.marca(acao.operacao, EstadoDoFechamento::Impresso);
        m_caixa.falhas.repete([&] { concluiOperacao(acao.operacao, true, dia); });
        qCWarning(lcCaixa) << "operação" << acao.operacao << "do cupom" << acao.coo
                           << "concluída pela conferência";
        m_caixa.mensagens.informacao(
            QString::fromUtf8("O cupom nº %1 foi impresso e a venda dele (operação %2) estava "
                              "sem registro completo: a venda foi concluída.")
                .arg(acao.coo)
                .arg(acao.operacao));
        break;
    }
    case TipoDeAcao::CancelaVenda: {
        const bool doCupomCancelado = entrada && entrada->estado == EstadoDoFechamento::Cancelando;
        const bool cupomFechadoCancelado = doCupomCancelado && entrada->cancelaCupomFechado;
        m_caixa.falhas.repete([&] {
            CancelaOperacao(m_caixa, acao.operacao, {.liberaNumeroReservado = acao.liberaNumero});
        });
        qCWarning(lcCaixa) << "operação" << acao.operacao << "do cupom" << acao.coo
                           << "cancelada pela conferência";
        if (cupomFechadoCancelado)
            m_caixa.mensagens.informacao(
                QString::fromUtf8("O cancelamento do cupom nº %1 foi concluído: a operação %2 "
                                  "foi cancelada.")
                    .arg(acao.coo)
                    .arg(acao.operacao));
        else if (!doCupomCancelado) // com o cupom aberto, o aviso do cancelamento já foi dado
            m_caixa.mensagens.informacao(
                QString::fromUtf8("A venda da operação %1 parou no fechamento antes do cupom e "
                                  "foi cancelada. Registre os itens de novo.")
                    .arg(acao.operacao));
        if (acao.operacao == m_caixa.venda.idNFComercio)
            LimpaVendaDaTela(m_caixa, m_tela);
        break;
    }
    case TipoDeAcao::ApagaDoDiario:
        m_diario.apaga(acao.operacao);
        break;
    }
}
