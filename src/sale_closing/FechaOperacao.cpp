// O caminho do fechamento da venda (F11 na tela "Fechar Operação", depois das conferências):
// numeração, cupom fiscal pela biblioteca do fabricante (modelos 38 e 39) ou pelo componente
// (modelo 88), gravação da operação, comissões, ICMS, contas a receber e a tela de venda vazia.
#include "UnFecharVenda.h"

#include "ACBrECF.h"
#include "ImpressoraDoFechamento.h"
#include "ArquivoDeLog.h"
#include "BibliotecaBematech.h"
#include "CalculoICMS.h"
#include "ComboPesquisa.h"
#include "ComissoesVenda.h"
#include "ConversaoBr.h"
#include "Documentos.h"
#include "FormatFloat.h"
#include "GeracaoParcelas.h"
#include "Mensagens.h"
#include "ParadaSilenciosa.h"
#include "Principal.h"
#include "ProtocoloImpressora.h"
#include "Query.h"
#include "Relogio.h"
#include "Tdm.h"
#include "Texto.h"
#include "Transaction.h"
#include "UnCaixaEscolha.h"
#include "UnidadeDeTrabalho.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

// ---------------------------------------------------------------- passos 1 a 6

TfrmFecharVenda::Numeracao TfrmFecharVenda::numeraDocumento()
{
    // Reads the model and series of the chosen natureza, then the next number for that series,
    // company and model. It advances the counter only for an operation that has no number yet.
    TfrmPrincipal& p = m_principal;
    Tdm& dm = p.dm();
    Numeracao n;
    fb::Query q(dm.banco(), dm.transacao());
    dm.AbreSQL(q, QStringLiteral(" select id_modelo_doc, ds_serie_nf, st_baixa_a_vista from "
                                 "tab_nat_operacao where id_nat_operacao = :natureza"),
               {{"natureza", fb::Value(lkNatOperacao->chave())}});
    n.modelo = q.fieldByName("id_modelo_doc").asInteger();
    n.serie = q.fieldByName("ds_serie_nf").asString();
    dm.AbreSQL(q, QStringLiteral(" SELECT tab_num_documento.no_proximo_num  FROM tab_num_documento  "
                                 "WHERE tab_num_documento.ds_serie_nf = :serie AND "
                                 "tab_num_documento.id_empresa = :empresa AND "
                                 "tab_num_documento.id_modelo_doc = :modelo"),
               {{"serie", fb::Value(n.serie)},
                {"empresa", fb::Value(p.configuracoes.iNossaEmpresa)},
                {"modelo", fb::Value(n.modelo)}});
    // A missing row and a stored zero both end here. FechaOperacao calls this before opening the
    // cupom, so the stop happens before anything is printed.
    n.numero = q.isEmpty() ? 0 : q.fieldByName("no_proximo_num").asInteger();
    if (n.numero == 0) {
        p.mensagens().erro(QStringLiteral("Este documento não pode ser impresso.\rInclua este tipo de "
                                          "documento na tabela de numeração de documentos."));
        throw ParadaSilenciosa();
    }
    // Uma operação que já tem número o mantém e não gasta outro.
    fb::Query& nf = dm.IBQ_NF_COMERCIO;
    // n.numero keeps the value read before the increment. Example: no_proximo_num 120 gives the
    // operation 120 and leaves 121 in the table. An operation already numbered leaves the counter
    // alone.
    if (nf.active() && nf.locate("ID_NF_COMERCIO", p.estado.idNFComercio) &&
        nf.fieldByName("NR_NOTA_FISCAL").asInteger() == 0) {
        fb::Query numero(dm.banco(), dm.transacao());
        numero.setSql(QStringLiteral("update tab_num_documento set no_proximo_num = no_proximo_num + 1 "
                                     "WHERE ds_serie_nf = :serie AND id_empresa = :empresa AND "
                                     "id_modelo_doc = :modelo"));
        numero.paramByName("serie").setAsString(n.serie.trimmed());
        numero.paramByName("empresa").setAsInteger(p.configuracoes.iNossaEmpresa);
        numero.paramByName("modelo").setAsInteger(n.modelo);
        numero.execSQL();
        // commitRetaining makes the increment permanent at once while keeping the transaction open
        // for the rest of the closing.
        numero.transaction().commitRetaining();
    }
    return n;
}

void TfrmFecharVenda::abreCupom(ImpressoraDoFechamento& impressora)
{
    TfrmPrincipal& p = m_principal;
    const QString documento = procuraCliente().DocumentoCliente(itCodCliente);
    // The second argument tells the printer whether a CNPJ was typed on the screen.
    const CupomAberto aberto = impressora.abreCupom(documento, !edCNPJ->text().trimmed().isEmpty());
    if (aberto.numeroSerie)
        p.estado.numeroserieimpressora = *aberto.numeroSerie;
    if (aberto.substituiCupomInterno)
        p.estado.CupomInternoAberto = false;
    // IniciaImpressora clears primeiravenda, so this identification runs at most once per session,
    // even when it fails.
    if (impressora.identificaNaPrimeiraVenda() && p.estado.primeiravenda)
        IniciaImpressora();
    // Only a valid printer date is checked. Because abreCupom runs before the try block in
    // FechaOperacao, this stop leaves FechaOperacao without reaching accept.
    if (const QDate dataImpressora = impressora.dataDaImpressora(); dataImpressora.isValid()) {
        p.estado.DataAberturaCupom = dataImpressora;
        if (p.relogio().hoje() != dataImpressora) {
            p.mensagens().aviso(QStringLiteral("Data da Impressora esta diferente da data do Computador."));
            throw ParadaSilenciosa();
        }
    }
    // The programmed rates are kept for validaAliquotas, which compares them with the items'
    // rates.
    m_aliquotasImpressora = impressora.aliquotasProgramadas();
}

std::vector<QString> TfrmFecharVenda::validaAliquotas()
{
    TfrmPrincipal& p = m_principal;
    Tdm& dm = p.dm();
    // This operation is recorded as the last fiscal cupom before any item is checked.
    p.estado.idNFComercioUltimoCupomFiscal = p.estado.idNFComercio;
    fb::Query& itens = dm.IBQ_ITENS_REGISTRA;
    // Closing and reopening with the id reruns the item query. vendeItens reopens it later without
    // setting the parameter again, relying on this one.
    itens.close();
    itens.paramByName("id_nf_comercio").setAsInteger(p.estado.idNFComercio);
    itens.open();
    std::vector<QString> aliquotas;
    bool achou = true;
    for (itens.first(); !itens.eof(); itens.next()) {
        // Parameters are loaded with the same company and operation type on every pass, so tributa
        // is the same for all items.
        CalculoICMS& icms = p.calculoICMS();
        icms.CarregaParametros(p.configuracoes.iNossaEmpresa, p.configuracoes.iTipoOPeracao);
        const bool tributa = icms.sOperacaoTributaICMS == u"S";
        if (tributa) {
            // A taxed item without an ICMS rule stops the closing before any item is sold on the
            // printer.
            p.estado.Aliquota = p.ClassificaICMS(itens.fieldByName("ID_PRODUTO").asInteger());
            if (p.estado.Aliquota.isEmpty()) {
                p.mensagens().aviso(QStringLiteral("O Produto ") + itens.fieldByName("NO_ITEM").asString() +
                                    QStringLiteral(" não possui Regra de ICMS cadastrado"));
                throw ParadaSilenciosa();
            }
        } else {
            p.estado.Aliquota = QStringLiteral("0000");
        }
        aliquotas.push_back(p.estado.Aliquota);
        // achou is reassigned on each pass, so when the loop ends it and Aliquota hold the values
        // of the last item read.
        achou = tributa;
        if (!tributa) {
            double valor = 0;
            TentaTextoParaDouble(p.estado.Aliquota, valor);
            // The printer string is read as 4-digit entries, each followed by one separator
            // character, with two implied decimals. Example: "1800 0700 0000" yields 18.00, 7.00
            // and 0.00, so a non-taxed item's 0 is found.
            for (QString resto = m_aliquotasImpressora.trimmed(); !resto.isEmpty(); resto = resto.mid(5))
                if (resto.left(4).toInt() / 100.0 == valor)
                    achou = true;
        }
    }
    if (!achou) {
        double valor = 0;
        TentaTextoParaDouble(p.estado.Aliquota, valor);
        p.mensagens().aviso(QStringLiteral("Aliquota ") + FormatFloat(QStringLiteral("#0.00 %"), valor) +
                            QStringLiteral(" não cadastrada na impressora fiscal."));
        throw ParadaSilenciosa();
    }
    // Holds one rate per item in query order; vendeItens pairs them with the items by position.
    return aliquotas;
}

void TfrmFecharVenda::vendeItens(ImpressoraDoFechamento& impressora,
                                 const std::vector<QString>& aliquotas)
{
    TfrmPrincipal& p = m_principal;
    Tdm& dm = p.dm();
    // The wait window lives until the method returns and is shown only when the printer model asks
    // for it.
    const JanelaDeEspera espera(p.protocolo(), QStringLiteral("Aguardando Impressora Fiscal"),
                                impressora.mostraEsperaNosItens());
    fb::Query& itens = dm.IBQ_ITENS_REGISTRA;
    itens.close();
    itens.open();
    // Both tax totals start at zero here and collect every item's value for the cupom footer in
    // fechaCupom.
    cVALOR_OUTROS_TRIBUTOS = cVALOR_OUTROS_TRIBUTOS_EST = Currency();
    fb::Query produto(dm.banco(), dm.transacao());
    size_t n = 0;
    for (itens.first(); !itens.eof(); itens.next(), ++n) {
        // Every item is sent with 2 decimals and a zero money discount; the discount of the sale
        // goes at the close of the cupom.
        p.estado.Decimal = 2;
        p.estado.TipoDesconto = QStringLiteral("$");
        p.estado.ValorDesconto = Currency();
        // Only active products that have a stock row are read.
        dm.AbreSQL(produto,
                   QStringLiteral(" select cp.id_produto, cp.cd_produto, cp.nm_produto_reduzido, "
                                  "cp.vl_venda, cp.id_origem_merc, cpe.qt_estoque_atual, cp.nm_produto, "
                                  "cp.ds_unidade, cp.ID_ORIGEM_MERC, cp.DS_CODIGO_IPI from cad_produto cp "
                                  "inner join cad_produto_estoque cpe on (cp.id_produto = "
                                  "cpe.id_produto) where ( cp.st_produto_ativo is null or "
                                  "cp.st_produto_ativo <> 'N') and cp.id_produto = :produto"),
                   {{"produto", fb::Value(itens.fieldByName("ID_PRODUTO").asInteger())}});
        ItemDoCupom item;
        item.codigo = produto.fieldByName("cd_produto").asString();
        item.descricao = produto.fieldByName("nm_produto_reduzido").asString().trimmed();
        item.unidade = produto.fieldByName("ds_unidade").asString();
        item.quantidade = itens.fieldByName("QT_PRODUTO").asDouble();
        item.unitario = itens.fieldByName("VL_UNITARIO").asCurrency();
        // Cada item vai com a sua própria tributação, a que a conferência achou para ele.
        item.aliquota = n < aliquotas.size() ? aliquotas[n] : p.estado.Aliquota;
        item.casas = p.estado.Decimal;
        item.tipoDesconto = p.estado.TipoDesconto;
        item.desconto = p.estado.ValorDesconto;
        impressora.vendeItem(item);
        cVALOR_OUTROS_TRIBUTOS += itens.fieldByName("VL_OUTROS_TRIBUTOS").asCurrency();
        cVALOR_OUTROS_TRIBUTOS_EST += itens.fieldByName("VL_OUTROS_TRIBUTOS_EST").asCurrency();
    }
    // The check runs after all items are on the cupom. Each question appears in a choice dialog
    // with the "\r\n" and "\r" breaks turned into "\n", and the answer is limited to one
    // character, either S or N, in an 18-pixel field (13 × 1 + 5).
    VerificaVendaAtipica(dm, p.estado.idNFComercio, [this](const QString& pergunta) {
        TfrmCaixaEscolha escolha(m_principal.mensagens(), this);
        escolha.mmTexto->setPlainText(QString(pergunta).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
        escolha.edtValor->setMaxLength(1);
        escolha.edtValor->setFixedWidth(std::min(13 * 1 + 5, 333));
        escolha.ValoresValidos = QStringLiteral("S;N");
        escolha.exec();
        return escolha.resultado;
    });
}

// ---------------------------------------------------------------- passos 8 a 15

bool TfrmFecharVenda::gravaOperacao(const Numeracao& numero, bool fiscal)
{
    TfrmPrincipal& p = m_principal;
    Tdm& dm = p.dm();
    fb::Query& nf = dm.IBQ_NF_COMERCIO;
    // Returns false when the operation row is not found. FechaOperacao then skips the ICMS
    // calculation and the receivables.
    if (!nf.active())
        nf.open();
    if (!nf.locate("ID_NF_COMERCIO", p.estado.idNFComercio))
        return false;
    nf.edit();
    fb::Query& soma = dm.IBQ_SOMA_ITENS;
    soma.close();
    soma.paramByName("idnfcomercio").setAsInteger(p.estado.idNFComercio);
    // VL_PRODUTOS comes from the sum of the saved items, not from the screen.
    soma.open();
    const Currency produtos = soma.fieldByName("TOTAL").asCurrency();
    auto define = [&](const char* coluna, const fb::Value& valor) {
        nf.fieldByName(QString::fromLatin1(coluna)).setValue(valor);
    };
    define("VL_PRODUTOS", produtos);
    define("ID_ST_NF", 3);
    // A fiscal closing uses the configured cupom series; otherwise the series read by
    // numeraDocumento is used.
    define("DS_SERIE_NF", fiscal ? p.configuracoes.sSerieCupom : numero.serie);
    // Example: products 1000, discount 50, financial expense 20 and freight 30 give a total of
    // 1000.
    define("VL_TOTAL_NF", produtos - Valor(ceDesconto) + Valor(ceValorDespesaFinanc) + Valor(ceValorFrete));
    define("VL_DESCONTO", Valor(ceDesconto));
    define("VL_DESC1", Valor(ceDesconto));
    define("PO_DESCONTO_1", Valor(cePorcentagemDesc));
    define("TP_DESC1", "V");
    // A zero key is written as null, so an empty lookup leaves no 0 in a foreign-key column.
    auto chave = [](int id) { return id != 0 ? fb::Value(id) : fb::Value(); };
    define("ID_VENDEDOR", chave(cbVendedor->chave()));
    define("ID_PLANO_PAGTO", chave(lkPlanoPagamento->chave()));
    define("ID_NAT_OPERACAO", chave(lkNatOperacao->chave()));
    fb::Query q(dm.banco(), dm.transacao());
    dm.AbreSQL(q, QStringLiteral(" select id_tp_mov_estoque, st_baixa_a_vista from tab_nat_operacao "
                                 "where id_nat_operacao = :natureza"),
               {{"natureza", fb::Value(lkNatOperacao->chave())}});
    define("ID_TP_MOV_ESTOQUE", q.fieldByName("id_tp_mov_estoque").value());
    define("VL_PRIMEIRA_PARC", Valor(cePrimeiraParcela));
    define("VL_FRETE", Valor(ceValorFrete));
    define("ID_SITUACAO_ORCAMENTO", -1);
    define("ST_USAR_SALDO", ckSaldoAnterior->isChecked() ? "S" : "N");
    define("VL_SALDO_ANTERIOR", Valor(ceSaldoAnterior));
    define("VL_PAGO", Valor(ceValorPago));
    define("VL_TROCO", Valor(ceTroco));
    define("VL_SALDO_RESTANTE", Valor(ceSaldoRestante));
    for (const char* coluna : {"ST_DEVOLVIDO", "ST_INCLUIR_FRETE_PARC", "CT_CALCULAR_PESO"})
        define(coluna, "N");
    // A blank customer order becomes "NC" plus the last three digits of the id, zero-padded.
    // Example: id 12345 gives "NC345" and id 7 gives "NC007".
    if (nf.fieldByName("DS_PEDIDO_CLIENTE").asString().trimmed().isEmpty())
        define("DS_PEDIDO_CLIENTE",
               QStringLiteral("NC") + QString::number(p.estado.idNFComercio).right(3).rightJustified(3, u'0'));
    if (lkTabelaFrete->temEscolha())
        define("ID_FRETE", lkTabelaFrete->chave());
    // The fiscal number comes from the printer cupom. Otherwise a number already on the row is
    // kept, which matches numeraDocumento skipping the increment in that case.
    if (fiscal)
        define("NR_NOTA_FISCAL", p.estado.cNumeroCupom.trimmed().toInt());
    else if (nf.fieldByName("NR_NOTA_FISCAL").asInteger() == 0)
        define("NR_NOTA_FISCAL", numero.numero);
    define("NO_PDV_SERIE", p.estado.numeroserieimpressora);
    // These tax fields are zeroed here; in a fiscal closing FechaOperacao runs p.Calcular after
    // this method returns.
    for (const char* coluna : {"VL_BASE_ICMS", "VL_ICMS", "VL_BASE_ICMS_SUBST", "VL_ICMS_SUBST",
                               "VL_SEGURO", "VL_OUT_DESPESAS", "VL_SERVICO", "VL_IPI"})
        define(coluna, Currency());
    // The weights sum weight × quantity over the items, with a missing product weight counted as
    // 0.
    dm.AbreSQL(q, QStringLiteral(" select Sum(Coalesce(cp.peso_bruto, 0) * mci.qt_produto) as peso_bruto, "
                                 "Sum(Coalesce(cp.peso_liquido, 0) * mci.qt_produto) as peso_liquido from "
                                 "mov_nf_comercio_item mci inner join cad_produto cp on (cp.id_produto = "
                                 "mci.id_produto) where mci.id_nf_comercio = :id"),
               {{"id", fb::Value(p.estado.idNFComercio)}});
    define("VL_TOTAL_PESO_LIQ", q.fieldByName("peso_liquido").value());
    define("VL_TOTAL_PESO_BRUT", q.fieldByName("peso_bruto").value());
    // The row is saved and confirmed before the commissions, which are computed and saved through
    // dm.operacao rather than this query.
    GravaEConfirma(nf);
    GravaComissoes(dm);
    return true;
}

void TfrmFecharVenda::fechaCupom(ImpressoraDoFechamento& impressora)
{
    FechamentoDoCupom f;
    f.forma = lkFormaPagto->currentText();
    f.desconto = Valor(ceDesconto);
    f.liquido = Valor(ceLiquido);
    // The tax totals are the ones vendeItens collected while selling the items.
    f.tributosFederais = cVALOR_OUTROS_TRIBUTOS;
    f.tributosEstaduais = cVALOR_OUTROS_TRIBUTOS_EST;
    const QString rodape = impressora.fechaCupom(f);
    // An empty footer from the printer leaves sTextoLei as it was.
    if (!rodape.isEmpty())
        sTextoLei = rodape;
}

void TfrmFecharVenda::geraContasAReceber()
{
    TfrmPrincipal& p = m_principal;
    Tdm& dm = p.dm();
    fb::Query q(dm.banco(), dm.transacao());
    dm.AbreSQL(q, QStringLiteral(" select st_financeiro, st_baixa_a_vista from tab_nat_operacao "
                                 "where id_nat_operacao = :natureza"),
               {{"natureza", fb::Value(lkNatOperacao->chave())}});
    // A natureza that does not generate financial entries leaves the closing without receivables.
    if (q.fieldByName("st_financeiro").asString() != u"S")
        return;
    GeracaoParcelas parcelas(dm.banco(), dm.transacao());
    const OperacaoFinanceira op = OperacaoFinanceira::doBanco(dm.banco(), dm.transacao(), p.estado.idNFComercio);
    // A visible payment plan generates installments from the plan, the first installment and the
    // chosen form. Otherwise each entry in estado.cdsFormas becomes one payment, with the change
    // and the cash total passed along.
    if (!lkPlanoPagamento->isHidden()) {
        parcelas.GerarParcelas(op, Valor(cePrimeiraParcela), lkFormaPagto->chave());
        return;
    }
    std::vector<EntradaPagamento> formas;
    for (const FormaPagamento& f : p.estado.cdsFormas)
        formas.push_back({f.idForma, f.dtVencimento, Currency::fromDouble(f.VlrRecebido), f.codBanco,
                          f.NumeroCheque});
    parcelas.GerarParcelasDiversaFormasPagamento(op, formas, Currency::fromDouble(pagamento.itValorTroco),
                                                 Currency::fromDouble(p.estado.itValorTotalDinheiro),
                                                 p.configuracoes.iMotivoFinanc, p.relogio().agora());
}

void TfrmFecharVenda::limpaTelaDeVenda()
{
    TfrmPrincipal& p = m_principal;
    p.LimpaEntrada();
    p.estado.total = Currency();
    p.mostraTotal();
    p.estado.sSubTotal = QStringLiteral("0");
    // The closed id is kept as the last one before the current id is cleared; swapping these two
    // lines would store 0.
    p.estado.ultimoidNFComercio = p.estado.idNFComercio;
    p.estado.idNFComercio = 0;
    p.mmBobina->clear();
    p.estado.CupomInternoAberto = false;
    p.ExibeFotoProduto(QString());
    p.protocolo().fechaAguarde();
}

void TfrmFecharVenda::FechaOperacao()
{
    TfrmPrincipal& p = m_principal;
    const std::unique_ptr<ImpressoraDoFechamento> impressora =
        ImpressoraDoModelo(p.configuracoes.iModeloImpressora, p.protocolo(), p.ACBrECF1, p.dm(), p.estado.sMascaraQtde,
                           p.estado.sMascaraValor);
    const bool fiscal = impressora->fiscal();
    Numeracao numero;
    // Only non-fiscal documents take a number from the table; a fiscal one gets the cupom number
    // after its items are sold.
    if (!fiscal)
        numero = numeraDocumento();
    p.protocolo().iRetorno = 0;
    // Today is the default cupom date; abreCupom replaces it with the printer's date when the
    // printer reports one.
    p.estado.DataAberturaCupom = p.relogio().hoje();
    abreCupom(*impressora);
    if (fiscal) {
        // validaAliquotas runs first, as the argument, so a missing rate stops the closing before
        // any item is sold.
        vendeItens(*impressora, validaAliquotas());
        // The cupom number is read after the items and is what gravaOperacao writes as
        // NR_NOTA_FISCAL.
        p.estado.cNumeroCupom = impressora->numeroDoCupom();
    }

    // Daqui em diante o cupom já está na impressora: aconteça o que acontecer, a tela fecha e o
    // que foi confirmado fica; o próximo fechamento encontra um cupom aberto, se sobrou um.
    try {
        const QString traco(TfrmPrincipal::ColunasBobina, u'-');
        // Each bobina line is its label followed by the value formatted with two decimals and
        // padded on the left to 15 characters.
        auto linha = [](const char* rotulo, Currency valor) {
            return QString::fromUtf8(rotulo) +
                   FormatFloat(QStringLiteral("#,##0.00"), valor).rightJustified(15, u' ');
        };
        p.mmBobina->appendPlainText(traco);
        p.mmBobina->appendPlainText(linha("Total da Operação:             ", Valor(cePreco)));
        p.mmBobina->appendPlainText(linha("Desconto:                      ", Valor(ceDesconto)));
        p.mmBobina->appendPlainText(linha("Total Liquido:                 ", Valor(ceLiquido)));
        p.mmBobina->appendPlainText(traco);
        for (int i = 0; i < 4; ++i)
            p.mmBobina->appendPlainText(QString());
        // O cupom fecha antes de a operação ser gravada como fechada: uma recusa da impressora
        // não deixa no banco uma venda fechada que o cupom não fechou.
        fechaCupom(*impressora);
        // Sem a linha da operação não há o que calcular nem de onde tirar as contas a receber.
        const bool gravada = gravaOperacao(numero, fiscal);
        if (gravada && fiscal) {
            p.Calcular();
            // O líquido que o cálculo deixou na linha da operação vai para o banco.
            fb::Query& nf = p.dm().IBQ_NF_COMERCIO;
            // The save happens only when the calculation left the row in edit.
            if (nf.state() == fb::Query::State::Edit) {
                GravaEConfirma(nf);
            }
        }
        // The log entries 3 and 4 bracket the generation of receivables.
        p.GravaLog(3);
        if (gravada)
            geraContasAReceber();
        p.GravaLog(4);
        p.dm().EncerraCaminho();
        limpaTelaDeVenda();
    } catch (...) {
        RegistraFalhaEngolida("o fechamento parou depois do cupom impresso");
    }
    // accept runs whether the steps in the try finished or failed, so the dialog always closes
    // after a cupom was opened.
    accept();
}

// ---------------------------------------------------------------- impressora

void TfrmFecharVenda::IniciaImpressora()
{
    TfrmPrincipal& p = m_principal;
    try {
        ProtocoloImpressora& protocolo = p.protocolo();
        BibliotecaBematech& bib = protocolo.biblioteca();
        // The 4-space buffer receives the store number and then the cashier number. It then grows
        // by 15 spaces to 19 characters, receives the serial, and is stored as the printer's
        // serial.
        QString buffer(4, u' ');
        protocolo.chama([&] { return bib.NumeroLoja(buffer); });
        protocolo.chama([&] { return bib.NumeroCaixa(buffer); });
        buffer += QString(15, u' ');
        protocolo.chama([&] { return bib.NumeroSerie(buffer); });
        p.estado.numeroserieimpressora = buffer;
        protocolo.FlagsBematech();
        // Flag "L" read by FlagsBematech means a cupom is still open on the printer; its number is
        // read into a 6-character buffer.
        if (protocolo.sFlagCupomAberto == u"L") {
            p.estado.cNumeroCupom = QString(6, u' ');
            protocolo.chama([&] { return bib.NumeroCupom(p.estado.cNumeroCupom); });
            // Looks for an operation saved with that cupom number, the cupom series, our company
            // and the configured customer.
            fb::Query& busca = p.dm().IBQ_RETORNA_ID_CUPOM;
            busca.close();
            busca.paramByName("idempresa").setAsInteger(p.configuracoes.iNossaEmpresa);
            busca.paramByName("nrnotafiscal").setAsInteger(p.estado.cNumeroCupom.trimmed().toInt());
            busca.paramByName("dsserienf").setAsString(p.configuracoes.sSerieCupom);
            busca.paramByName("iddestinatarioremetente").setAsInteger(p.configuracoes.iCliente);
            busca.paramByName("idnossopedido").setAsString(QString());
            busca.open();
            const int achada = busca.isEmpty() ? 0 : busca.fieldByName("id_nf_comercio").asInteger();
            // When such an operation exists, the operator is warned, the open cupom is cancelled
            // on the printer, and that saved operation is cancelled.
            if (achada >= 1) {
                p.mensagens().aviso(QStringLiteral("Falha no registro do último Cupom Fiscal.\rO cupom nº ") +
                                        p.estado.cNumeroCupom + QStringLiteral(" será cancelado."),
                                    QStringLiteral("Mensagem para cancelamento do Cupom"));
                protocolo.chama([&] { return bib.CancelaCupom(); });
                // A operação cancelada é a do cupom que ficou aberto, não a venda que se fecha agora.
                p.CancelaOperacaoGravada(achada);
            }
        }
    } catch (...) {
        // Any failure is logged and swallowed, so the closing goes on without the identification.
        RegistraFalhaEngolida("a identificação da impressora ficou incompleta");
    }
    p.estado.primeiravenda = false;
}
