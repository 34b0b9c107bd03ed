#include "ReciboDoPedido.h"

#include "FormatFloat.h"
#include "Texto.h"

#include <QStringEncoder>
#include <stdexcept>

namespace
{

const QString Dinheiro = QStringLiteral("###,##0.00");

QString simples(const QString& s)
{
    return TiraAcentos(s);
}
QString pad(const QString& s, int n)
{
    return AlinhaEsquerda(s, n);
}
QString dir(const QString& s, int n)
{
    return AlinhaDireita(s, n);
}
QString dinheiro(Currency v)
{
    return FormatFloat(Dinheiro, v);
}
QString traco()
{
    return ReplicaTexto(QStringLiteral("-"), 40);
}

// Um texto de até 40 caracteres numa linha; mais longo, as duas primeiras linhas de 40, como
// estão gravadas.
void ateDuasLinhas(QStringList& l, const QString& texto)
{
    if (texto.size() <= 40) {
        l << pad(simples(texto), 40);
        return;
    }
    l << texto.left(40) << texto.mid(40, 40);
}

} // namespace

QStringList LinhasDoRecibo(const DadosDoRecibo& d)
{
    QStringList l;
    l << pad(simples(d.empresa), 40);
    l << pad(QStringLiteral("Fone: ") + d.foneEmpresa, 40);
    ateDuasLinhas(l, d.enderecoEmpresa);
    l << pad(simples(d.cidadeEmpresa), 40);
    l << traco();
    if (d.cliente.size() > 40) {
        l << pad(QStringLiteral("Cliente: ") + simples(d.cliente.left(31)), 40);
        l << pad(simples(d.cliente.mid(31, 40)), 40);
    } else {
        l << pad(QStringLiteral("Cliente: ") + pad(simples(d.cliente), 31), 40);
    }
    l << traco();
    l << pad(simples(d.titulo), 40);
    l << pad(pad(d.agora.toString(QStringLiteral("dd/MM/yyyy hh:mm")), 16) + QString(5, u' ') +
                 QStringLiteral("Doc: ") + dir(d.documento, 14),
             40);
    l << pad(QStringLiteral("Vendedor: ") + simples(d.vendedor), 40);
    l << traco();
    l << QStringLiteral("PRODUTO - Qtd x Preco Unit = Preco Total");
    Currency produtos;
    for (const ItemDoRecibo& i : d.itens) {
        const Currency total =
            Currency::fromDouble(i.quantidade.toDouble() * i.unitario.toDouble());
        produtos += total;
        l << pad(simples(i.nome), 40);
        if (d.imprimeLocal)
            l << dir(QStringLiteral("Cod ") + CompletaTexto(i.codigo, 13) +
                         QStringLiteral(" Loc ") + CompletaTexto(i.local, 18),
                     40);
        l << dir(QString(7, u' ') + dir(FormatFloat(d.mascaraQuantidade, i.quantidade), 7) +
                     QStringLiteral(" X ") + dir(FormatFloat(d.mascaraValor, i.unitario), 10) +
                     QStringLiteral(" = ") + dir(dinheiro(total), 10),
                 40);
    }
    if (d.desconto > Currency() || d.frete > Currency()) {
        l << traco();
        l << pad(QStringLiteral("Total dos Produtos"), 26) + dir(dinheiro(produtos), 14);
    }
    if (d.desconto > Currency())
        l << pad(QStringLiteral("Desconto"), 19) +
                 dir(FormatFloat(QStringLiteral("#0.00%"), d.porcentagemDesconto.toDouble()), 7) +
                 dir(dinheiro(d.desconto), 14);
    if (d.frete > Currency()) {
        l << pad(QStringLiteral("Taxa de Entrega"), 26) + dir(dinheiro(d.frete), 14);
        l << pad(d.nomeDoFrete, 30);
    }
    l << traco();
    l << pad(QStringLiteral("VALOR TOTAL"), 26) + dir(dinheiro(d.valorTotal), 14);
    if (d.troco > Currency()) {
        l << pad(QStringLiteral("VALOR PAGO"), 26) + dir(dinheiro(d.pago), 14);
        l << pad(QStringLiteral("VALOR DO TROCO"), 26) + dir(dinheiro(d.troco), 14);
    }
    if (d.forma != -10) {
        l << pad(QStringLiteral("Forma Pagto: ") + simples(d.nomeDaForma), 40);
        l << pad(QStringLiteral("Plano Pagto: ") + simples(d.nomeDoPlano), 40);
        if (d.parcelas > 1)
            l << pad(QStringLiteral("Valor da Parcela"), 26) + dir(dinheiro(d.valorParcela), 14);
    } else {
        l << pad(QStringLiteral("Plano de Pagto:"), 15);
        l << pad(QStringLiteral("Vencto"), 9) + dir(QStringLiteral("Valor"), 12) + u' ' +
                 pad(QStringLiteral("Forma de Pagto"), 20);
        for (const ParcelaDoRecibo& p : d.contas)
            l << pad(p.vencimento.toString(QStringLiteral("dd/MM/yy")), 8) + u' ' +
                     dir(dinheiro(p.valor), 12) + u' ' + pad(simples(p.forma), 20);
    }
    if (d.totalOperacao != d.valorParcela)
        l << pad(QStringLiteral("Valor da Operacao"), 26) + dir(dinheiro(d.totalOperacao), 14);
    if (d.saldoAnterior != Currency() || d.saldoRestante != Currency())
        l << pad(QStringLiteral("SALDO ANT"), 10) + dir(dinheiro(d.saldoAnterior), 9) +
                 QStringLiteral("  ") + pad(QStringLiteral("SALDO REST"), 11) +
                 dir(dinheiro(d.saldoRestante), 8);
    l << QStringLiteral(" ");
    // A referência à esquerda e o número de controle à direita, nas 40 colunas da impressora (19
    // e 21 depois dos rótulos davam 60, e a linha quebrava no meio de uma palavra); o que não
    // couber numa linha vai em duas.
    const QString referencia = QStringLiteral("REF.: ") + d.referencia.trimmed();
    const QString controle =
        QStringLiteral("No. Controle: ") +
        FormatFloat(QStringLiteral("###,##0"), static_cast<double>(d.controle));
    if (referencia.size() + 1 + controle.size() <= 40) {
        l << referencia + dir(controle, 40 - referencia.size());
    } else {
        l << pad(referencia, 40).left(40);
        l << dir(controle, 40);
    }
    l << QStringLiteral(" ");
    return l;
}

QByteArray CodificaParaAPorta(const QString& texto, const QString& paginaDeCodigo)
{
    const QString pagina = paginaDeCodigo.trimmed().toLower();
    if (pagina.isEmpty() || pagina == u"windows-1252" || pagina == u"cp1252") {
        // Latin-1 com os caracteres de 0x80 a 0x9F da Windows-1252; o resto vira "?".
        static const char16_t especiais[32] = {
            0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
        QByteArray saida;
        saida.reserve(texto.size());
        for (const QChar c : texto) {
            const char16_t u = c.unicode();
            if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
                saida.append(static_cast<char>(u));
                continue;
            }
            char byte = '?';
            for (int i = 0; i < 32; ++i)
                if (especiais[i] == u && u != 0)
                    byte = static_cast<char>(0x80 + i);
            saida.append(byte);
        }
        return saida;
    }
    QStringEncoder codificador(pagina.toLatin1().constData());
    if (!codificador.isValid())
        throw std::invalid_argument(
            QStringLiteral("página de código desconhecida: %1").arg(paginaDeCodigo).toStdString());
    return codificador.encode(texto);
}

QByteArray ReciboParaAPorta(const DadosDoRecibo& d, const QString& paginaDeCodigo)
{
    QByteArray saida;
    const QByteArray fimDeLinha("\r\n");
    const QStringList linhas = LinhasDoRecibo(d);
    for (int via = 0; via < d.copias; ++via) {
        for (const QString& linha : linhas)
            saida += CodificaParaAPorta(linha, paginaDeCodigo) + fimDeLinha;
        // O texto final de até 40 colunas numa linha; mais longo, corrido (a impressora quebra).
        if (d.textoFinal.size() <= 40)
            saida +=
                CodificaParaAPorta(pad(simples(d.textoFinal), 40), paginaDeCodigo) + fimDeLinha;
        else
            saida += CodificaParaAPorta(simples(d.textoFinal), paginaDeCodigo);
        for (int i = 0; i < d.margemSuperior + 1; ++i)
            saida += QByteArray(" ") + fimDeLinha;
        saida += d.tipoImpressora == 3 ? QByteArray("\x1D\x56\x42") : QByteArray("\x1B\x77");
        saida += fimDeLinha;
    }
    return saida;
}
