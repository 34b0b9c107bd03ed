#include "RegistrosTipo60.h"

#include "ConversaoBr.h"

#include <QStringList>

namespace
{

// Posição inicial (a partir de 1) e tamanho, como no leiaute.
QString campo(const QString& linha, int inicio, int tamanho)
{
    return linha.mid(inicio - 1, tamanho);
}

Currency centavos(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty() || t.size() > 18)
        throw ErroConversao(QStringLiteral("'%1' não é um valor numérico válido").arg(texto));
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok)
        throw ErroConversao(QStringLiteral("'%1' não é um valor numérico válido").arg(texto));
    return Currency::fromEscalado(v * 100); // duas casas implícitas
}

} // namespace

std::vector<RegistroTipo60> LeRegistrosTipo60(const QString& texto)
{
    std::vector<RegistroTipo60> registros;
    for (QString linha : texto.split(u'\n')) {
        linha.remove(u'\r');
        if (linha.size() < 3 || (linha.at(2) != u'M' && linha.at(2) != u'A'))
            continue;
        RegistroTipo60 r;
        r.tipo = static_cast<char>(linha.at(2).toLatin1());
        r.data = TextoParaData(campo(linha, 10, 2) + u'/' + campo(linha, 8, 2) + u'/' +
                               campo(linha, 4, 4));
        r.serie = campo(linha, 12, 20).trimmed();
        if (r.tipo == 'M') {
            r.ordemEcf = TextoParaInteiro(campo(linha, 32, 3));
            r.modelo = campo(linha, 35, 2);
            r.cooInicial = TextoParaInteiro(campo(linha, 37, 6));
            r.cooFinal = TextoParaInteiro(campo(linha, 43, 6));
            r.crz = TextoParaInteiro(campo(linha, 49, 6));
            r.cro = TextoParaInteiro(campo(linha, 55, 3));
            r.vendaBruta = centavos(campo(linha, 58, 16));
            r.grandeTotal = centavos(campo(linha, 74, 16));
        } else {
            r.situacao = campo(linha, 32, 4).trimmed();
            r.valor = centavos(campo(linha, 36, 12));
        }
        registros.push_back(r);
    }
    return registros;
}
