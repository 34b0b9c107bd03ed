#include "AberturaImpressora.h"

#include "Tdm.h"

void AberturaImpressora(Tdm& dm, int codusuario, int modeloImpressora)
{
    fb::Query direitos(dm.banco(), dm.transacao());
    direitos.setSql(QStringLiteral(" select st_comercial, st_operacional, st_compra, "
                                   "st_administrativo from sis_usuario where id_usuario = ") +
                    QString::number(codusuario));
    direitos.open();
    QString filtro;
    if (direitos.fieldByName("st_administrativo").asString() == u"S") {
        filtro = QStringLiteral("(0 = 0)");
    } else {
        filtro = QStringLiteral("(0 = 1)");
        const std::pair<const char*, const char*> classes[] = {
            {"st_comercial", " or (tno.st_comercial = "},
            {"st_operacional", " or (tno.st_operacional = "},
            {"st_compra", " or (tno.st_compra = "}};
        for (const auto& [coluna, condicao] : classes)
            if (direitos.fieldByName(coluna).asString() == u"S")
                filtro += QString::fromLatin1(condicao) + QStringLiteral("'S')");
    }
    QString inicio;
    switch (modeloImpressora) {
    case 0:
        inicio = QStringLiteral(" select * from tab_nat_operacao tno where   id_modelo_doc in "
                                "(38,39,40,43,88) and ( ");
        break;
    case 38:
        inicio = QStringLiteral(" select * from tab_nat_operacao tno where   id_modelo_doc in ( "
                                "38,40,43) and ( ");
        break;
    case 39:
        inicio = QStringLiteral(" select * from tab_nat_operacao tno where  id_modelo_doc in ( "
                                "39,40,43 ) and ( ");
        break;
    default:
        return;
    }
    dm.IBQ_TAB_NAT_OPERACAO.close();
    dm.IBQ_TAB_NAT_OPERACAO.setSql(inicio + filtro + QStringLiteral(")") +
                                   QStringLiteral(" order by NM_NATUREZA_INTERNO"));
    dm.IBQ_TAB_NAT_OPERACAO.open();
}
