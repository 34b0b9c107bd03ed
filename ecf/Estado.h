#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace ecf
{

// Valores em centavos (e quantidades em milésimos) para que nenhuma conta da impressora
// dependa de ponto flutuante.
using Centavos = qint64;

struct Aliquota {
    int valor = 0;      // centésimos de ponto percentual: 1800 = 18,00 %
    bool iss = false;   // false: ICMS ("T"), true: ISS ("S")
    Centavos total = 0; // acumulado do dia (líquido, depois do rateio do desconto)
    bool operator==(const Aliquota&) const = default;
};

struct Item {
    QString codigo;
    QString descricao;
    QString totalizador;      // "T01".."T16", "S01".., "F", "I", "N"
    qint64 quantidadeMil = 0; // quantidade × 1000
    qint64 unitario = 0; // preço unitário com `casasUnitario` casas decimais (1890 e 2 = 18,90)
    int casasUnitario = 2;
    Centavos desconto = 0;
    Centavos total = 0; // bruto do item (quantidade × unitário, truncado)
    QString unidade;
    bool operator==(const Item&) const = default;
};

struct Cupom {
    int coo = 0;
    QString documento;
    QDateTime abertura;
    std::vector<Item> itens;
    Centavos descontoSubtotal = 0; // desconto (negativo: acréscimo) no subtotal
    bool subtotalizado = false;
    Centavos bruto() const;
    Centavos liquido() const;
    bool operator==(const Cupom&) const = default;
};

// Um documento emitido, para o arquivo do dia (CAT52) e o cancelamento do último cupom.
struct Documento {
    int coo = 0;
    QString tipo; // "CF" cupom fiscal, "CC" cupom cancelado, "LX", "RZ", "CANC"
    QDateTime momento;
    Centavos total = 0;
    QString documentoCliente;
};

// Os dados de uma redução Z: o que o registro tipo 60 e o retorno da redução descrevem.
struct DadosReducao {
    QDate dia;
    int cooInicial = 0;
    int cooFinal = 0;
    int crz = 0;
    int cro = 0;
    Centavos vendaBruta = 0;
    Centavos cancelamentos = 0;
    Centavos descontos = 0;
    Centavos grandeTotal = 0;
    Centavos substituicao = 0; // F
    Centavos isencao = 0;      // I
    Centavos naoTributado = 0; // N
    std::vector<Aliquota> aliquotas;
    Centavos vendaLiquida() const { return vendaBruta - cancelamentos - descontos; }
    bool operator==(const DadosReducao&) const = default;
};

// O estado inteiro da impressora emulada, guardado em estado.json na pasta dela.
struct Estado {
    QString numeroSerie = QStringLiteral("EMUL0910TARMELI");
    int loja = 1;
    int caixa = 1;
    int ordemEcf = 1;
    QString razaoSocial = QStringLiteral("TARMELI COMERCIO DE UTILIDADES LTDA");
    QString cnpj = QStringLiteral("12.345.678/0001-95");
    QString ie = QStringLiteral("110.042.490.114");
    qint64 deslocamentoRelogio = 0; // segundos somados ao relógio do sistema
    bool horarioVerao = false;
    std::vector<Aliquota> aliquotas;
    int coo = 0;
    int crz = 0;
    int cro = 1;
    Centavos grandeTotal = 0;
    // dia fiscal: aberto pelo primeiro documento do dia, fechado pela redução Z
    std::optional<QDate> dia;
    int cooInicialDia = 0;
    Centavos vendaBrutaDia = 0;
    Centavos cancelamentosDia = 0;
    Centavos descontosDia = 0;
    Centavos totalF = 0, totalI = 0, totalN = 0;
    std::optional<Cupom> cupom;
    std::optional<Cupom> ultimoCupom; // o último cupom fechado, enquanto puder ser cancelado
    std::optional<DadosReducao> ultimaReducao;
    std::optional<QDate> diaUltimaReducao;
    int ack = 6, st1 = 0, st2 = 0; // bytes de estado do último comando

    QJsonObject paraJson() const;
    static Estado deJson(const QJsonObject& o);
    bool operator==(const Estado&) const = default;
};

} // namespace ecf
