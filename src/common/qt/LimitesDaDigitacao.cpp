#include "LimitesDaDigitacao.h"

#include "ConversaoBr.h"
#include "FormatFloat.h"
#include "Texto.h"

#include <QRegularExpression>
#include <cmath>

bool ValorDigitadoCabe(const QString& texto)
{
    static const QRegularExpression numero(QStringLiteral("^\\s*[-+]?([0-9]*)(,[0-9]*)?\\s*$"));
    const auto m = numero.match(RetiraPontos(texto));
    if (!m.hasMatch())
        return true;
    // os zeros à esquerda não contam; com mais dígitos que o dinheiro guarda, não cabe
    QString inteira = m.captured(1);
    while (inteira.size() > 1 && inteira.startsWith(u'0'))
        inteira.remove(0, 1);
    if (inteira.size() > 14)
        return false;
    try {
        const Currency valor = TextoParaCurrency(RetiraPontos(texto));
        return valor <= ValorMaximoDigitado && -valor <= ValorMaximoDigitado;
    } catch (const ErroConversao&) {
        return true;
    }
}

QString ValorAcimaDoMaximo(const QString& campo)
{
    return QStringLiteral("O valor de %1 passa do máximo aceito (%2).")
        .arg(campo, FormatFloat(QStringLiteral("#,##0.00"), ValorMaximoDigitado));
}

QString RecusaDaQuantidade(const QString& texto, int maxima)
{
    const QString limite = FormatFloat(QStringLiteral("#,##0"), static_cast<double>(maxima));
    static const QRegularExpression codigoDeBarras(QStringLiteral("^\\s*[0-9]{8,14}\\s*$"));
    if (codigoDeBarras.match(texto).hasMatch())
        return QStringLiteral("Isto é um código de barras, não uma quantidade. Digite a "
                              "quantidade (até %1) e passe o produto depois.")
            .arg(limite);
    double quantidade = 0;
    if (TentaTextoParaDouble(RetiraPontos(texto), quantidade) && std::abs(quantidade) > maxima)
        return QStringLiteral("Quantidade acima do máximo permitido (%1).").arg(limite);
    return QString();
}
