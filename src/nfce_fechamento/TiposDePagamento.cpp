#include "TiposDePagamento.h"

#include "Texto.h"

#include <utility>

QString TipoDePagamento(int forma, const QString& nomeDaForma, const std::map<int, QString>& daLoja)
{
    if (const auto achado = daLoja.find(forma); achado != daLoja.end())
        return achado->second;
    // O nome sem acentos e em maiúsculas: "Cartão de Débito", "CARTAO DEBITO", "débito" servem.
    const QString nome = TiraAcentos(nomeDaForma).toUpper();
    const std::pair<const char*, const char*> palavras[] = {
        {"DINHEIRO", "01"}, {"ESPECIE", "01"},   {"CHEQUE", "02"},   {"CREDITO", "03"},
        {"DEBITO", "04"},   {"CREDIARIO", "05"}, {"ALIMENTA", "10"}, {"REFEI", "11"},
        {"BOLETO", "15"},   {"PIX", "17"},
    };
    // "Crédito" sem "Cartão" é o crediário da loja; o cartão vem antes.
    if (nome.contains(u"CREDIARIO") || (nome.contains(u"CREDITO") && nome.contains(u"LOJA")))
        return QStringLiteral("05");
    for (const auto& [palavra, tipo] : palavras)
        if (nome.contains(QLatin1String(palavra)))
            return QString::fromLatin1(tipo);
    return QStringLiteral("99");
}
