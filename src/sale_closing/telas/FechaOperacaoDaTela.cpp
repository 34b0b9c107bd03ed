// O F11 da tela "Fechar Operação": as conferências da tela, os dados dela num DadosDoFechamento,
// a pergunta da venda atípica e o FechamentoDaVenda que faz o resto.
#include "UnFecharVenda.h"

#include "ComboPesquisa.h"
#include "EstadoVenda.h"
#include "FormatFloat.h"
#include "IniLocal.h"
#include "ListasDoFechamento.h"
#include "Mensagens.h"
#include "ParadaSilenciosa.h"
#include "Query.h"
#include "Tdm.h"
#include "UnCaixaEscolha.h"
#include "UnRelNorbe.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

QString TfrmFecharVenda::perguntaAtipica(const QString& pergunta)
{
    TfrmCaixaEscolha escolha(m_caixa.mensagens, this);
    escolha.mmTexto->setPlainText(QString(pergunta)
                                      .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                      .replace(u'\r', u'\n'));
    escolha.edtValor->setMaxLength(1);
    escolha.edtValor->setFixedWidth(std::min(13 * 1 + 5, 333));
    escolha.ValoresValidos = QStringLiteral("S;N");
    escolha.exec();
    return escolha.resultado;
}

FechamentoDaVenda TfrmFecharVenda::fechamento()
{
    FechamentoDaVenda f(m_caixa, m_tela,
                        [this](const QString& pergunta) { return perguntaAtipica(pergunta); });
    f.imprimeCarne = [this](int id) {
        TqrOticasNorbe(LeDadosDoCarne(m_caixa.dm, id)).mostraPrevia(this);
    };
    return f;
}

DadosDoFechamento TfrmFecharVenda::dadosDoFechamento()
{
    DadosDoFechamento d;
    d.natureza = lkNatOperacao->chave();
    d.vendedor = cbVendedor->chave();
    d.plano = lkPlanoPagamento->chave();
    d.diversasFormas = modoDiversasFormas();
    d.forma = lkFormaPagto->chave();
    d.formaTexto = lkFormaPagto->currentText();
    d.tabelaFrete = lkTabelaFrete->temEscolha() ? lkTabelaFrete->chave() : 0;
    d.cliente = itCodCliente;
    d.canal = lkCanalDivulgacao->temEscolha() ? lkCanalDivulgacao->chave() : 0;
    d.documentoCliente = dadosDoCliente(itCodCliente).documento;
    d.clienteInformado = !edCNPJ->text().trimmed().isEmpty();
    // as contas como a tela as fez, refeitas com o que está nas caixas agora
    RecalculaTotais();
    d.preco = m_entrada.preco;
    d.desconto = m_entrada.desconto;
    d.porcentagemDesconto = Valor(cePorcentagemDesc);
    d.liquido = liquido();
    d.despesaFinanceira = m_totais.despesaFinanceira;
    d.frete = m_entrada.frete;
    d.primeiraParcela = Valor(cePrimeiraParcela);
    d.saldoAnterior = m_entrada.saldoAnterior;
    d.usarSaldoAnterior = m_entrada.usaSaldoAnterior;
    d.pago = m_totais.valorPago;
    d.troco = m_totais.troco;
    d.saldoRestante = m_totais.saldoRestante;
    d.trocoDasFormas = pagamento.itValorTroco;
    return d;
}

void TfrmFecharVenda::FechaOperacao()
{
    FechamentoDaVenda f = fechamento();
    try {
        f.FechaOperacao(dadosDoFechamento());
    } catch (const ParadaSilenciosa&) {
        // Parado depois de a impressora começar o cupom, a venda já saiu da tela de venda: esta
        // tela sai com ela, para um F11 de novo não imprimir outro cupom.
        if (m_caixa.venda.idNFComercio == 0)
            reject();
        throw;
    }
    if (!f.sTextoLei.isEmpty())
        sTextoLei = f.sTextoLei;
    cVALOR_OUTROS_TRIBUTOS = f.cVALOR_OUTROS_TRIBUTOS;
    cVALOR_OUTROS_TRIBUTOS_EST = f.cVALOR_OUTROS_TRIBUTOS_EST;
    accept();
}

void TfrmFecharVenda::IniciaImpressora()
{
    fechamento().IniciaImpressora();
}

// ---------------------------------------------------------------- conferências do F11

bool TfrmFecharVenda::VerificaDescontoMaximo(int idNFComercio)
{
    // O total, o mínimo dos itens e o dos componentes de kit numa leitura. O componente de um kit
    // é vendido pela parte dele no preço do kit, não pelo preço dele: o mínimo que vale é a mesma
    // parte do mínimo do kit. O registro grava o componente sem regra de ICMS, e só ele.
    const QString componente = QStringLiteral(
        "(mci.id_regra_icms is null and exists (select 1 from tab_produto_materia_prima c where "
        "c.id_materia_prima = mci.id_produto))");
    fb::Query q(m_caixa.dm.banco(), m_caixa.dm.transacao());
    Tdm::AbreNaTransacaoDaConsulta(
        q,
        QStringLiteral(
            "select (select SUM(vl_total) from mov_nf_comercio_item where id_nf_comercio = :id) "
            "as VL_TOTAL, (select Sum(mci.qt_produto * cp.vl_minimo) from mov_nf_comercio_item "
            "mci inner join cad_produto cp on (mci.id_produto = cp.id_produto) where "
            "mci.id_nf_comercio = :id and not %1) as VALOR_MINIMO, (select sum(case when "
            "tpmp.qt_utilizada > 0 then tpmp.po_materia_prima * kit.vl_minimo * mci.qt_produto / "
            "tpmp.qt_utilizada else 0 end) from mov_nf_comercio_item mci inner join "
            "tab_produto_materia_prima tpmp on (tpmp.id_produto_materia_prima = (select "
            "min(c.id_produto_materia_prima) from tab_produto_materia_prima c where "
            "c.id_materia_prima = mci.id_produto)) inner join cad_produto kit on (kit.id_produto = "
            "tpmp.id_produto) where mci.id_nf_comercio = :id and %1) as MINIMO_DOS_KITS from "
            "rdb$database")
            .arg(componente),
        {{"id", fb::Value(idNFComercio)}});
    const Currency t = q.fieldByName("VL_TOTAL").asCurrency();
    const Currency m =
        q.fieldByName("VALOR_MINIMO").asCurrency() + q.fieldByName("MINIMO_DOS_KITS").asCurrency();
    // Itens já abaixo do mínimo (aceitos no registro) não fazem o desconto máximo negativo: ele
    // é zero, e a venda sem desconto fecha.
    const Currency maximo = t - m > 0 ? t - m : Currency();
    if (Valor(ceDesconto) > maximo) {
        m_caixa.mensagens.aviso(
            QStringLiteral("O desconto máximo permitido para esta operação é de ") +
            FormatFloat(QStringLiteral("###,##0.00"), maximo) + QStringLiteral("."));
        return false;
    }
    return true;
}

bool TfrmFecharVenda::ConfereFechamento()
{
    Mensagens& m = m_caixa.mensagens;
    auto recusa = [](QWidget* foco) {
        if (foco)
            foco->setFocus();
        return false;
    };
    if (modoDiversasFormas() && m_caixa.venda.cdsFormas.empty()) {
        m.simples(QStringLiteral("Informe as formas de pagamentos da operação"));
        return recusa(btDetalhesPagamento);
    }
    if (edCNPJ->text().trimmed().isEmpty()) {
        m.simples(
            QStringLiteral("Informe o Código ou CPF ou CNPJ ou nome do cliente desta operação."));
        edCNPJ->selectAll();
        return recusa(edCNPJ);
    }
    if (!lkFormaPagto->temEscolha()) {
        m.aviso(QStringLiteral("Forma de Pagamento não informada !"));
        return recusa(lkFormaPagto);
    }
    if (!cbVendedor->temEscolha()) {
        m.aviso(QStringLiteral("Vendedor não Informado !"));
        return recusa(cbVendedor);
    }
    if (!lkNatOperacao->temEscolha()) {
        m.aviso(QStringLiteral("Informe a Natureza de Operação."));
        return recusa(lkNatOperacao);
    }
    escreveNoRegistro("ID_DESTINATARIO_REMETENTE", itCodCliente);
    m_caixa.venda.iNaturezaOperacao = lkNatOperacao->chave();

    // a natureza escolhida é uma linha da lista da sessão
    auto daNatureza = [&](const char* coluna) {
        return DaLista(m_caixa.dm.IBQ_TAB_NAT_OPERACAO, QStringLiteral("ID_NAT_OPERACAO"),
                       lkNatOperacao->chave(), QString::fromLatin1(coluna));
    };
    const int acao = daNatureza("ID_OPCAO_ACAO").toInt();
    if (!lkCanalDivulgacao->temEscolha()) {
        if (acao == -141) {
            m.aviso(QStringLiteral("Obrigatório  informar o Canal de Divulgação Utilizado."));
            return recusa(lkCanalDivulgacao);
        }
        if (acao == -140 && m.pergunta(QStringLiteral("Deseja informar o Canal de Divulgação?")))
            return recusa(lkCanalDivulgacao);
    }
    if (Valor(ceDesconto) > m_entrada.preco) {
        m.aviso(QStringLiteral("Desconto maior que o valor total da venda !"));
        return recusa(ceDesconto);
    }
    if (Valor(cePrimeiraParcela) > liquido()) {
        m.aviso(QStringLiteral("Valor da primeira parcela maior que o valor líquido da venda !"));
        return recusa(cePrimeiraParcela);
    }
    if (modoDiversasFormas() && m_caixa.configuracoes.iMotivoFinanc == 0) {
        m.aviso(QStringLiteral("Não está autorizada a devolução de valor pago a maior"));
        return false;
    }
    if (daNatureza("ST_VERIFICA_MINIMO").toString() == u"S" &&
        !VerificaDescontoMaximo(doRegistro("ID_NF_COMERCIO")))
        return false;
    return true;
}
