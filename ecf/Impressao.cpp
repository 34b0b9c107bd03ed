/*
 * Builds the text lines that the emulated printer appends to its paper roll, laid out for a
 * 48-column width (Colunas). Private helpers make rule lines, left/right aligned lines, the store
 * header, the two-line footer, word wrapping and number formats. The public functions assemble
 * whole documents from them: coupon header, item, subtotal, closing, cancellation, X reading, Z
 * reduction, rate programming and configuration. Each returns a QStringList that the caller
 * appends to the roll. Money arrives in centavos and is formatted with integer arithmetic and a
 * comma as decimal mark.
 */
#include "Impressao.h"

namespace ecf::Impressao
{

namespace
{

QString traco(QChar c = u'-')
{
    // A full-width rule of the given character. Documents open and close with '=' and use '-'
    // between sections.
    return QString(Colunas, c);
}

// Texto à esquerda e valor à direita na mesma linha de 48 colunas.
QString ladoALado(const QString& esquerda, const QString& direita)
{
    // The right text is always kept whole. The left text is cut so at least one space separates
    // them, then padded so the right text ends at column 48. Example: "1.234,56" has 8 characters,
    // so espaco is 40 and the left side is cut to 39 and padded to 40. When the right text is 48
    // or more characters, the left side disappears.
    const int espaco = Colunas - static_cast<int>(direita.size());
    return esquerda.left(qMax(0, espaco - 1)).leftJustified(espaco) + direita;
}

void cabecalhoLoja(const Estado& e, QStringList& l)
{
    // The company name and the CNPJ/IE line are both centred and cut to 48 columns.
    l << traco(u'=') << linhaCentrada(e.razaoSocial.left(Colunas))
      << linhaCentrada("CNPJ " + e.cnpj + "  IE " + e.ie);
}

QString rodape(const Estado& e, const QDateTime& agora)
{
    // Returns two lines joined by '\n', which callers split back into separate list entries. ECF
    // is padded to three digits and store and register to four: "ECF:001 LJ:0001 CX:0001".
    return ladoALado(QStringLiteral("ECF:%1 LJ:%2 CX:%3")
                         .arg(e.ordemEcf, 3, 10, QLatin1Char('0'))
                         .arg(e.loja, 4, 10, QLatin1Char('0'))
                         .arg(e.caixa, 4, 10, QLatin1Char('0')),
                     agora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))) +
           u'\n' +
           ladoALado(QStringLiteral("EMULADOR ECF TARMELI"),
                     QStringLiteral("FAB:") + e.numeroSerie);
}

// Texto livre do rodapé quebrado nas palavras em linhas de 48 colunas.
QStringList quebra(const QString& texto)
{
    // Packs words greedily with single spaces, so runs of spaces collapse. A word longer than 48
    // is cut into 48-character pieces, and each piece is packed like a word. Example: a
    // 50-character word gives a full line, then a line starting with its last 2 characters. Empty
    // text gives no lines.
    QStringList linhas;
    QString atual;
    for (const QString& palavra : texto.split(u' ', Qt::SkipEmptyParts)) {
        for (qsizetype i = 0; i < palavra.size(); i += Colunas) {
            const QString parte = palavra.mid(i, Colunas);
            if (!atual.isEmpty() && atual.size() + 1 + parte.size() > Colunas) {
                linhas << atual;
                atual.clear();
            }
            atual += (atual.isEmpty() ? QString() : QStringLiteral(" ")) + parte;
        }
    }
    if (!atual.isEmpty())
        linhas << atual;
    return linhas;
}

QString dataCoo(const QDateTime& momento, int coo)
{
    // COO is zero-padded to six digits on the right of the same line as the date and time.
    return ladoALado(momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                     QStringLiteral("COO:%1").arg(coo, 6, 10, QLatin1Char('0')));
}

QString quantidade(qint64 mil)
{
    // Whole quantities print without decimals (2000 → "2"); others print with all three (1500 →
    // "1,500", 25 → "0,025").
    if (mil % 1000 == 0)
        return QString::number(mil / 1000);
    return QStringLiteral("%1,%2").arg(mil / 1000).arg(mil % 1000, 3, 10, QLatin1Char('0'));
}

QString unitario(qint64 unitario, int casas)
{
    // Three decimals divide by 1000 and any other count divides by 100. The fraction is
    // zero-padded to the decimal count: 1890 with 2 → "18,90", 12345 with 3 → "12,345".
    qint64 divisor = casas == 3 ? 1000 : 100;
    return QStringLiteral("%1,%2")
        .arg(unitario / divisor)
        .arg(unitario % divisor, casas, 10, QLatin1Char('0'));
}

void totaisDoDia(const DadosReducao& r, QStringList& l)
{
    l << ladoALado("VENDA BRUTA DIARIA", dinheiro(r.vendaBruta))
      << ladoALado("CANCELAMENTOS", dinheiro(r.cancelamentos))
      << ladoALado("DESCONTOS", dinheiro(r.descontos))
      << ladoALado("VENDA LIQUIDA", dinheiro(r.vendaLiquida()))
      << ladoALado("GRANDE TOTAL", dinheiro(r.grandeTotal)) << traco() << "TOTALIZADORES PARCIAIS";
    // Rate lines are numbered by list position, starting at 01, with the S/T prefix taken from the
    // rate's kind. Example: a second rate of 1800 for ICMS prints as "T02 18,00%".
    for (size_t i = 0; i < r.aliquotas.size(); ++i) {
        const Aliquota& a = r.aliquotas[i];
        l << ladoALado(QStringLiteral("%1%2 %3%")
                           .arg(a.iss ? QChar(u'S') : QChar(u'T'))
                           .arg(i + 1, 2, 10, QLatin1Char('0'))
                           .arg(valor(a.valor)),
                       dinheiro(a.total));
    }
    l << ladoALado("F  SUBSTITUICAO TRIBUTARIA", dinheiro(r.substituicao))
      << ladoALado("I  ISENTO", dinheiro(r.isencao))
      << ladoALado("N  NAO TRIBUTADO", dinheiro(r.naoTributado));
}

} // namespace

QString valor(Centavos c)
{
    // The sign is handled apart and the digits come from the absolute value, so remainders are
    // never negative: -5 → "-0,05".
    const QString sinal = c < 0 ? QStringLiteral("-") : QString();
    const qint64 a = c < 0 ? -c : c;
    return QStringLiteral("%1%2,%3").arg(sinal).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString dinheiro(Centavos c)
{
    const QString sinal = c < 0 ? QStringLiteral("-") : QString();
    const qint64 a = c < 0 ? -c : c;
    // Dots are inserted from the right so earlier positions stay valid. Example: 123456789 gives
    // "1234567", then "1234.567", then "1.234.567", and finally "1.234.567,89".
    QString inteiros = QString::number(a / 100);
    for (int i = static_cast<int>(inteiros.size()) - 3; i > 0; i -= 3)
        inteiros.insert(i, u'.');
    return QStringLiteral("%1%2,%3").arg(sinal, inteiros).arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString linhaCentrada(const QString& texto)
{
    const QString t = texto.left(Colunas);
    // Only left padding is added, half of the free columns rounded down: a 12-character text gets
    // 18 spaces. Longer text is cut to 48 first.
    return QString((Colunas - t.size()) / 2, u' ') + t;
}

QStringList cabecalhoCupom(const Estado& e, const Cupom& c)
{
    QStringList l;
    cabecalhoLoja(e, l);
    l << dataCoo(c.abertura, c.coo);
    // The consumer line appears only when a CPF/CNPJ was given at opening.
    if (!c.documento.isEmpty())
        l << "CPF/CNPJ CONSUMIDOR: " + c.documento;
    l << traco() << linhaCentrada("CUPOM FISCAL") << "ITEM CODIGO             DESCRICAO"
      << "QTD.UN.VL UNIT( R$)  ST          VL ITEM( R$)" << traco();
    return l;
}

QStringList item(const Item& i, int numero)
{
    QStringList l;
    // The item number takes three digits, and the code is padded on the right to 13 (negative
    // field width). The whole line is then cut to 48.
    l << QStringLiteral("%1 %2 %3")
             .arg(numero, 3, 10, QLatin1Char('0'))
             .arg(i.codigo, -13)
             .arg(i.descricao)
             .left(Colunas);
    // Single-letter totalizers are doubled ("F" → "FF") to match the codes accepted at sale. Rate
    // totalizers such as "T01" print unchanged.
    const QString st = i.totalizador.size() == 1 ? i.totalizador + i.totalizador : i.totalizador;
    l << ladoALado(QStringLiteral("     %1 %2 X %3  %4")
                       .arg(quantidade(i.quantidadeMil), i.unidade.isEmpty() ? "UN" : i.unidade,
                            unitario(i.unitario, i.casasUnitario), st),
                   dinheiro(i.total));
    // The discount line appears only for a positive discount; the item's own value line always
    // shows the gross total.
    if (i.desconto > 0)
        l << ladoALado("     desconto item", "-" + dinheiro(i.desconto));
    return l;
}

QStringList subtotal(const Cupom& c)
{
    QStringList l;
    l << ladoALado("SUBTOTAL R$", dinheiro(c.bruto()));
    // A zero adjustment prints only the subtotal. A positive value is a discount and a negative
    // one a surcharge shown with its sign flipped.
    if (c.descontoSubtotal > 0)
        l << ladoALado("DESCONTO R$", "-" + dinheiro(c.descontoSubtotal));
    else if (c.descontoSubtotal < 0)
        l << ladoALado("ACRESCIMO R$", "+" + dinheiro(-c.descontoSubtotal));
    return l;
}

QStringList fechamento(const Cupom& c, const QString& forma, Centavos pago, const QString& mensagem,
                       const Estado& e, const QDateTime& agora)
{
    QStringList l;
    // The subtotal lines are printed here only when SubtotalizaCupom has not already printed them
    // on the roll.
    if (!c.subtotalizado)
        l << subtotal(c);
    l << ladoALado("TOTAL R$", dinheiro(c.liquido())) << ladoALado(forma, dinheiro(pago));
    // Change is printed only when the payment exceeds the net total. Example: net 2000 and payment
    // 5000 give "TROCO R$ 30,00".
    if (pago > c.liquido())
        l << ladoALado("TROCO R$", dinheiro(pago - c.liquido()));
    l << traco();
    // The message is split on line breaks, empty lines are dropped, and each remaining line is
    // word-wrapped.
    for (const QString& linha : mensagem.split(u'\n', Qt::SkipEmptyParts))
        l << quebra(linha);
    l << rodape(e, agora).split(u'\n') << traco(u'=');
    return l;
}

QStringList cancelamento(const Estado& e, const Cupom& c, int coo, const QDateTime& agora,
                         Centavos valorCancelado)
{
    QStringList l;
    // When coo equals the coupon's own COO, an open coupon is being cancelled and the lines
    // continue that coupon on the roll. A different coo means a new document with its own header.
    if (coo != c.coo) { // cancelamento do último cupom: documento próprio
        cabecalhoLoja(e, l);
        l << dataCoo(agora, coo);
    }
    l << traco() << linhaCentrada("CUPOM FISCAL CANCELADO")
      << ladoALado(QStringLiteral("COO DO CUPOM CANCELADO: %1").arg(c.coo, 6, 10, QLatin1Char('0')),
                   "")
      << ladoALado("VALOR CANCELADO R$", dinheiro(valorCancelado)) << traco()
      << rodape(e, agora).split(u'\n') << traco(u'=');
    return l;
}

QStringList leituraX(const Estado& e, const DadosReducao& r, int coo, const QDateTime& agora)
{
    QStringList l;
    cabecalhoLoja(e, l);
    // The COO printed is the one just issued for the reading itself, which is also r.cooFinal.
    l << dataCoo(agora, coo) << traco() << linhaCentrada("LEITURA X") << traco();
    totaisDoDia(r, l);
    l << traco() << rodape(e, agora).split(u'\n') << traco(u'=');
    return l;
}

QStringList reducaoZ(const Estado& e, const DadosReducao& r, int coo, const QDateTime& agora)
{
    QStringList l;
    cabecalhoLoja(e, l);
    // CRZ is printed with four digits, CRO with three and both COO limits with six.
    l << dataCoo(agora, coo) << traco() << linhaCentrada("REDUCAO Z") << traco()
      << ladoALado("MOVIMENTO DO DIA", r.dia.toString(QStringLiteral("dd/MM/yyyy")))
      << ladoALado("CONTADOR DE REDUCAO Z (CRZ)",
                   QStringLiteral("%1").arg(r.crz, 4, 10, QLatin1Char('0')))
      << ladoALado("CONTADOR DE REINICIO (CRO)",
                   QStringLiteral("%1").arg(r.cro, 3, 10, QLatin1Char('0')))
      << ladoALado("COO INICIAL", QStringLiteral("%1").arg(r.cooInicial, 6, 10, QLatin1Char('0')))
      << ladoALado("COO FINAL", QStringLiteral("%1").arg(r.cooFinal, 6, 10, QLatin1Char('0')))
      << traco();
    totaisDoDia(r, l);
    l << traco() << rodape(e, agora).split(u'\n') << traco(u'=');
    return l;
}

QStringList programacaoAliquota(const Estado& e, const QDateTime& agora)
{
    QStringList l;
    l << traco() << linhaCentrada("PROGRAMACAO DE ALIQUOTAS");
    // Lists every rate programmed so far, with the newest at the end, numbered by position as in
    // the sale totalizers.
    for (size_t i = 0; i < e.aliquotas.size(); ++i)
        l << QStringLiteral("%1%2  %3%")
                 .arg(e.aliquotas[i].iss ? QChar(u'S') : QChar(u'T'))
                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                 .arg(valor(e.aliquotas[i].valor));
    // Unlike the fiscal documents, this listing ends with a '-' rule instead of '='.
    l << rodape(e, agora).split(u'\n') << traco();
    return l;
}

QStringList configuracao(const Estado& e, const QDateTime& agora)
{
    QStringList l;
    l << traco() << linhaCentrada("CONFIGURACAO DA IMPRESSORA")
      << ladoALado("NUMERO DE SERIE", e.numeroSerie)
      << ladoALado("LOJA / CAIXA", QStringLiteral("%1 / %2").arg(e.loja).arg(e.caixa))
      << ladoALado("HORARIO DE VERAO", e.horarioVerao ? "SIM" : "NAO")
      << ladoALado("COO / CRZ / CRO",
                   QStringLiteral("%1 / %2 / %3").arg(e.coo).arg(e.crz).arg(e.cro))
      << ladoALado("GRANDE TOTAL", dinheiro(e.grandeTotal));
    // The configuration ends with the rate listing, which brings its own footer.
    l << programacaoAliquota(e, agora);
    return l;
}

} // namespace ecf::Impressao
