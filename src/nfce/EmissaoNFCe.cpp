#include "EmissaoNFCe.h"

#include "AssinaturaXml.h"
#include "EscritorNFCe.h"

#include <algorithm>

namespace
{

// Produtos de dois valores escalados passam de 64 bits.
__extension__ using Inteiro128 = __int128;

int64_t centavos(Currency v)
{
    return (v.escalado() + (v.escalado() >= 0 ? 50 : -50)) / 100;
}

Currency deCentavos(int64_t c)
{
    return Currency::fromEscalado(c * 100);
}

// Porcentagem de um valor, arredondada no centavo meio para cima.
Currency percentual(Currency base, Currency aliquota)
{
    const Inteiro128 produto = static_cast<Inteiro128>(base.escalado()) * aliquota.escalado();
    // base × 10^4 × aliquota × 10^4 / 100 = valor × 10^6; em centavos: ÷ 10^4.
    const Inteiro128 emCentavos = (produto + 50'000'000) / 100'000'000;
    return deCentavos(static_cast<int64_t>(emCentavos));
}

} // namespace

NFCeEmitida EmiteNFCe(const NotaConsumidor& nota, const CertificadoA1& a1, const CscDaLoja& csc,
                      const EnderecosDaUf& enderecos)
{
    // Rejeição 213: a raiz do CNPJ do emitente é a do titular do certificado. Na contingência a
    // nota sairia impressa e só depois seria recusada, com todas as outras.
    if (const QString titular = a1.cnpjDoTitular();
        !titular.isEmpty() && titular.left(8) != nota.emitente.cnpj.left(8))
        throw ErroDeAssinatura(
            QStringLiteral("o certificado A1 é do CNPJ %1 e a loja é do CNPJ %2: a SEFAZ "
                           "recusaria a nota (213)")
                .arg(titular, nota.emitente.cnpj)
                .toStdString());
    NFCeEmitida emitida;
    emitida.chave = ChaveDaNota(nota);
    const QByteArray assinado = AssinaXml(EscreveNFCe(nota), QStringLiteral("infNFe"), a1);
    emitida.xml = AcrescentaQrCode(assinado, csc, enderecos);
    return emitida;
}

void RateiaDescontoDaVenda(std::vector<ItemDaNota>& itens, Currency descontoDaVenda)
{
    const int64_t aRatear = centavos(descontoDaVenda);
    if (aRatear <= 0 || itens.empty())
        return;
    int64_t total = 0;
    for (const ItemDaNota& item : itens)
        total += centavos(item.bruto - item.desconto);
    if (aRatear >= total)
        throw std::invalid_argument("desconto da venda igual ou maior que o valor dos itens");
    int64_t ratado = 0;
    size_t maior = 0;
    for (size_t i = 0; i < itens.size(); ++i) {
        const int64_t liquido = centavos(itens[i].bruto - itens[i].desconto);
        const int64_t parte =
            static_cast<int64_t>(static_cast<Inteiro128>(aRatear) * liquido / total);
        itens[i].desconto += deCentavos(parte);
        ratado += parte;
        if (itens[i].bruto - itens[i].desconto > itens[maior].bruto - itens[maior].desconto)
            maior = i;
    }
    // A parte truncada de cada item soma menos de um centavo por item; o maior a absorve.
    itens[maior].desconto += deCentavos(aRatear - ratado);
}

IbsCbsDoItem IbsCbsDoAnoDeTeste(Currency base)
{
    IbsCbsDoItem t;
    t.base = base;
    t.aliquotaCbs = Currency::fromEscalado(9000);   // 0,9 %
    t.aliquotaIbsUf = Currency::fromEscalado(1000); // 0,1 %
    t.aliquotaIbsMun = 0;
    t.valorCbs = percentual(base, t.aliquotaCbs);
    t.valorIbsUf = percentual(base, t.aliquotaIbsUf);
    t.valorIbsMun = 0;
    return t;
}
