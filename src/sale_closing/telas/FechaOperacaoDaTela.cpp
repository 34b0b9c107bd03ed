// A tela "Fechar Operação" diante do fechamento: os dados dela num DadosDoFechamento, a pergunta
// da venda atípica e o FechamentoDaVenda que faz o resto.
#include "UnFecharVenda.h"

#include "ComboPesquisa.h"
#include "UnCaixaEscolha.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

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
    return FechamentoDaVenda(m_caixa, m_tela,
                             [this](const QString& pergunta) { return perguntaAtipica(pergunta); });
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
    d.documentoCliente = procuraCliente().DocumentoCliente(itCodCliente);
    d.clienteInformado = !edCNPJ->text().trimmed().isEmpty();
    d.preco = Valor(cePreco);
    d.desconto = Valor(ceDesconto);
    d.porcentagemDesconto = Valor(cePorcentagemDesc);
    d.liquido = Valor(ceLiquido);
    d.despesaFinanceira = Valor(ceValorDespesaFinanc);
    d.frete = Valor(ceValorFrete);
    d.primeiraParcela = Valor(cePrimeiraParcela);
    d.saldoAnterior = Valor(ceSaldoAnterior);
    d.usarSaldoAnterior = ckSaldoAnterior->isChecked();
    d.pago = Valor(ceValorPago);
    d.troco = Valor(ceTroco);
    d.saldoRestante = Valor(ceSaldoRestante);
    d.trocoDasFormas = Currency::fromDouble(pagamento.itValorTroco);
    return d;
}

void TfrmFecharVenda::FechaOperacao()
{
    FechamentoDaVenda f = fechamento();
    f.FechaOperacao(dadosDoFechamento());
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
