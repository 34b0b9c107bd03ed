#include "BobinaDaVenda.h"

#include "EstadoVenda.h"
#include "FormatFloat.h"
#include "TelaDeVenda.h"
#include "Texto.h"

void EscreveCabecalhoBobina(TelaDeVenda& tela, const QString& titulo)
{
    const QString traco(EstadoVenda::ColunasBobina, u'-');
    tela.limpaBobina();
    tela.escreveBobina(traco);
    tela.escreveBobina(AlinhaEsquerda(QString(13, u' ') + titulo, 35));
    tela.escreveBobina(traco);
    tela.escreveBobina(QString::fromUtf8("Ítem  Código      Descricão"));
    tela.escreveBobina(QStringLiteral("         Qtde.      Valor Unitário  Valor Total"));
    tela.escreveBobina(traco);
}

void EscreveItemBobina(TelaDeVenda& tela, const EstadoVenda& venda, int numero,
                       const QString& codigo, const QString& nome, Currency quantidade,
                       Currency unitario, Currency total)
{
    tela.escreveBobina(FormatFloat(QStringLiteral("000"), static_cast<double>(numero)) + u' ' +
                       codigo.rightJustified(13, u'0') + u' ' + nome.left(29));
    tela.escreveBobina(QString(9, u' ') +
                       FormatFloat(venda.sMascaraQtde.trimmed(), quantidade).rightJustified(3) +
                       QStringLiteral(" X ") +
                       FormatFloat(venda.sMascaraValor.trimmed(), unitario).rightJustified(15) +
                       FormatFloat(QStringLiteral("###,##0.00"), total).rightJustified(15));
}
