#pragma once

#include "NotaConsumidor.h"

#include <QByteArray>
#include <stdexcept>

// O XML da NFC-e (NFe/infNFe, versão 4.00, modelo 65), ainda sem assinatura nem infNFeSupl,
// sem espaço algum entre as marcas, como a assinatura e o autorizador pedem.

// Uma nota que o manual recusaria: o texto diz o quê, para o operador e para o log.
class ErroNaNota : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Os totais do grupo ICMSTot (e do IBSCBSTot), somados dos itens.
struct TotaisDaNota {
    Currency baseIcms, icms, produtos, desconto, pis, cofins, nota, tributosAproximados;
    bool temIbsCbs = false;
    Currency baseIbsCbs, ibsUf, ibsMun, cbs;
};

TotaisDaNota SomaTotais(const NotaConsumidor& nota);

// A chave de acesso da nota, das partes que ela tem.
QString ChaveDaNota(const NotaConsumidor& nota);

// O documento inteiro; lança ErroNaNota com o motivo quando a nota quebra uma regra do manual
// que o esquema não expressa (valores que não fecham, contingência sem justificativa...).
QByteArray EscreveNFCe(const NotaConsumidor& nota);

// O texto decimal com ponto e as casas pedidas (até 4), arredondado meio para longe do zero.
QString Decimal(Currency valor, int casas);

// O hashCSRT do responsável técnico (NT 2018.005): o SHA-1 do CSRT seguido da chave de acesso,
// em Base64 (28 caracteres).
QString HashDoCsrt(const QString& csrt, const QString& chave);

// O momento com o deslocamento da UF, como o leiaute quer: "2025-03-10T14:05:00-03:00".
QString DataHoraUtc(const QDateTime& momento);
