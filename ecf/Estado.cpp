/*
 * Converts the emulated printer's state to and from JSON and computes a coupon's gross and net
 * totals. Helpers in the anonymous namespace handle each nested type in both directions (dates,
 * tax rates, coupons, Z reduction data). paraJson and deJson then compose them field by field
 * under the same keys, so a round trip gives back an equal Estado. Dates are ISO strings, and
 * absent optionals are written as null or an empty string and read back as nullopt. deJson keeps
 * the member defaults for identity fields, while most counters fall back to zero.
 */
#include "Estado.h"

#include <QJsonArray>

namespace ecf
{

// Sums only the items' gross totals and ignores both item discounts and the subtotal adjustment.
// Example: items of 1890 and 500 give 2390.
Centavos Cupom::bruto() const
{
    Centavos t = 0;
    for (const Item& i : itens)
        t += i.total;
    return t;
}

// Starts from the negated subtotal adjustment, so a positive discount lowers the result and a
// negative one (a surcharge) raises it. It then adds each item net of its own discount. Example:
// items 1890 (discount 90) and 500 with descontoSubtotal 300 give -300 + 1800 + 500 = 2000.
Centavos Cupom::liquido() const
{
    Centavos t = descontoSubtotal * -1;
    for (const Item& i : itens)
        t += i.total - i.desconto;
    return t;
}

namespace
{

// An absent date is written as an empty string, which the reading overload turns back into nullopt
// because it never parses as a valid date.
QString data(const std::optional<QDate>& d)
{
    return d ? d->toString(Qt::ISODate) : QString();
}

// Any value that is not a valid ISO date string, including a missing key or null, yields nullopt.
std::optional<QDate> data(const QJsonValue& v)
{
    const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

// Each rate becomes an object; the array order is kept because a rate's position is its totalizer
// number (T01, T02…).
QJsonArray aliquotasJson(const std::vector<Aliquota>& lista)
{
    QJsonArray a;
    for (const Aliquota& x : lista)
        a.append(QJsonObject{{"valor", x.valor}, {"iss", x.iss}, {"total", x.total}});
    return a;
}

std::vector<Aliquota> aliquotasDeJson(const QJsonValue& v)
{
    std::vector<Aliquota> r;
    // A missing or non-array value gives an empty list. The total is read with toInteger so 64-bit
    // centavo sums survive.
    for (const QJsonValue& x : v.toArray())
        r.push_back(
            {x["valor"].toInt(), x["iss"].toBool(), static_cast<Centavos>(x["total"].toInteger())});
    return r;
}

// abertura is written with Qt::ISODate, which keeps whole seconds only. Motor truncates its clock
// to seconds, so reading it back compares equal.
QJsonObject cupomJson(const Cupom& c)
{
    QJsonArray itens;
    for (const Item& i : c.itens)
        itens.append(QJsonObject{{"codigo", i.codigo},
                                 {"descricao", i.descricao},
                                 {"totalizador", i.totalizador},
                                 {"quantidadeMil", i.quantidadeMil},
                                 {"unitario", i.unitario},
                                 {"casasUnitario", i.casasUnitario},
                                 {"desconto", i.desconto},
                                 {"total", i.total},
                                 {"unidade", i.unidade}});
    return {{"coo", c.coo},
            {"documento", c.documento},
            {"abertura", c.abertura.toString(Qt::ISODate)},
            {"itens", itens},
            {"descontoSubtotal", c.descontoSubtotal},
            {"subtotalizado", c.subtotalizado}};
}

std::optional<Cupom> cupomDeJson(const QJsonValue& v)
{
    // A coupon slot that is null, missing or not an object means "no coupon".
    if (!v.isObject())
        return std::nullopt;
    Cupom c;
    c.coo = v["coo"].toInt();
    c.documento = v["documento"].toString();
    c.abertura = QDateTime::fromString(v["abertura"].toString(), Qt::ISODate);
    for (const QJsonValue& x : v["itens"].toArray())
        c.itens.push_back(
            {x["codigo"].toString(), x["descricao"].toString(), x["totalizador"].toString(),
             x["quantidadeMil"].toInteger(), x["unitario"].toInteger(), x["casasUnitario"].toInt(),
             x["desconto"].toInteger(), x["total"].toInteger(), x["unidade"].toString()});
    c.descontoSubtotal = v["descontoSubtotal"].toInteger();
    c.subtotalizado = v["subtotalizado"].toBool();
    return c;
}

// Rate totals inside the reduction are a snapshot taken at reduction time, separate from the live
// totals in Estado::aliquotas.
QJsonObject reducaoJson(const DadosReducao& r)
{
    return {{"dia", r.dia.toString(Qt::ISODate)},
            {"cooInicial", r.cooInicial},
            {"cooFinal", r.cooFinal},
            {"crz", r.crz},
            {"cro", r.cro},
            {"vendaBruta", r.vendaBruta},
            {"cancelamentos", r.cancelamentos},
            {"descontos", r.descontos},
            {"grandeTotal", r.grandeTotal},
            {"substituicao", r.substituicao},
            {"isencao", r.isencao},
            {"naoTributado", r.naoTributado},
            {"aliquotas", aliquotasJson(r.aliquotas)}};
}

std::optional<DadosReducao> reducaoDeJson(const QJsonValue& v)
{
    // Same rule as coupons: anything but an object means no stored reduction.
    if (!v.isObject())
        return std::nullopt;
    DadosReducao r;
    r.dia = QDate::fromString(v["dia"].toString(), Qt::ISODate);
    r.cooInicial = v["cooInicial"].toInt();
    r.cooFinal = v["cooFinal"].toInt();
    r.crz = v["crz"].toInt();
    r.cro = v["cro"].toInt();
    r.vendaBruta = v["vendaBruta"].toInteger();
    r.cancelamentos = v["cancelamentos"].toInteger();
    r.descontos = v["descontos"].toInteger();
    r.grandeTotal = v["grandeTotal"].toInteger();
    r.substituicao = v["substituicao"].toInteger();
    r.isencao = v["isencao"].toInteger();
    r.naoTributado = v["naoTributado"].toInteger();
    r.aliquotas = aliquotasDeJson(v["aliquotas"]);
    return r;
}

} // namespace

QJsonObject Estado::paraJson() const
{
    // Absent coupons and reductions are stored as JSON null, so deJson can tell "none" from an
    // empty coupon.
    return {
        {"numeroSerie", numeroSerie},
        {"loja", loja},
        {"caixa", caixa},
        {"ordemEcf", ordemEcf},
        {"razaoSocial", razaoSocial},
        {"cnpj", cnpj},
        {"ie", ie},
        {"deslocamentoRelogio", deslocamentoRelogio},
        {"horarioVerao", horarioVerao},
        {"aliquotas", aliquotasJson(aliquotas)},
        {"coo", coo},
        {"crz", crz},
        {"cro", cro},
        {"grandeTotal", grandeTotal},
        {"dia", data(dia)},
        {"cooInicialDia", cooInicialDia},
        {"vendaBrutaDia", vendaBrutaDia},
        {"cancelamentosDia", cancelamentosDia},
        {"descontosDia", descontosDia},
        {"totalF", totalF},
        {"totalI", totalI},
        {"totalN", totalN},
        {"cupom", cupom ? QJsonValue(cupomJson(*cupom)) : QJsonValue()},
        {"ultimoCupom", ultimoCupom ? QJsonValue(cupomJson(*ultimoCupom)) : QJsonValue()},
        {"ultimaReducao", ultimaReducao ? QJsonValue(reducaoJson(*ultimaReducao)) : QJsonValue()},
        {"diaUltimaReducao", data(diaUltimaReducao)},
        {"ack", ack},
        {"st1", st1},
        {"st2", st2}};
}

Estado Estado::deJson(const QJsonObject& o)
{
    Estado e;
    // An empty object, as when nothing has been saved yet, yields the default-constructed printer.
    if (o.isEmpty())
        return e;
    // Identity fields fall back to the defaults set in the struct, so a partial file still
    // describes a configured printer.
    e.numeroSerie = o["numeroSerie"].toString(e.numeroSerie);
    e.loja = o["loja"].toInt(e.loja);
    e.caixa = o["caixa"].toInt(e.caixa);
    e.ordemEcf = o["ordemEcf"].toInt(e.ordemEcf);
    e.razaoSocial = o["razaoSocial"].toString(e.razaoSocial);
    e.cnpj = o["cnpj"].toString(e.cnpj);
    e.ie = o["ie"].toString(e.ie);
    e.deslocamentoRelogio = o["deslocamentoRelogio"].toInteger();
    e.horarioVerao = o["horarioVerao"].toBool();
    e.aliquotas = aliquotasDeJson(o["aliquotas"]);
    e.coo = o["coo"].toInt();
    e.crz = o["crz"].toInt();
    // cro falls back to 1 to match its member default, unlike the other counters, which fall back
    // to 0.
    e.cro = o["cro"].toInt(1);
    e.grandeTotal = o["grandeTotal"].toInteger();
    e.dia = data(o["dia"]);
    e.cooInicialDia = o["cooInicialDia"].toInt();
    e.vendaBrutaDia = o["vendaBrutaDia"].toInteger();
    e.cancelamentosDia = o["cancelamentosDia"].toInteger();
    e.descontosDia = o["descontosDia"].toInteger();
    e.totalF = o["totalF"].toInteger();
    e.totalI = o["totalI"].toInteger();
    e.totalN = o["totalN"].toInteger();
    e.cupom = cupomDeJson(o["cupom"]);
    e.ultimoCupom = cupomDeJson(o["ultimoCupom"]);
    e.ultimaReducao = reducaoDeJson(o["ultimaReducao"]);
    e.diaUltimaReducao = data(o["diaUltimaReducao"]);
    // ack falls back to 6, the same "command accepted" byte that a fresh state starts with.
    e.ack = o["ack"].toInt(6);
    e.st1 = o["st1"].toInt();
    e.st2 = o["st2"].toInt();
    return e;
}

} // namespace ecf
