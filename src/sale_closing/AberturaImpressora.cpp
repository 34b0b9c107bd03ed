/*
 * Chooses the operation natures a user may use with the printer model and loads them into the data
 * module. LeDireitosDoUsuario reads four S/N flags from sis_usuario. ComandoDasNaturezas turns the
 * flags and the model into a select on tab_nat_operacao. AberturaImpressora chains the two, resets
 * listasDoFechamento and, when the command isn't empty, reopens IBQ_TAB_NAT_OPERACAO with it.
 */
#include "AberturaImpressora.h"

#include "Tdm.h"

DireitosDoUsuario LeDireitosDoUsuario(Tdm& dm, int codusuario)
{
    fb::Query direitos(dm.banco(), dm.transacao());
    direitos.setSql(QStringLiteral(" select st_comercial, st_operacional, st_compra, "
                                   "st_administrativo from sis_usuario where id_usuario = ") +
                    QString::number(codusuario));
    direitos.open();
    // Only exactly "S" counts as yes; any other text is no.
    auto sim = [&](const char* coluna) { return direitos.fieldByName(coluna).asString() == u"S"; };
    DireitosDoUsuario d;
    d.administrativo = sim("st_administrativo");
    d.comercial = sim("st_comercial");
    d.operacional = sim("st_operacional");
    d.compra = sim("st_compra");
    return d;
}

QString ComandoDasNaturezas(const DireitosDoUsuario& direitos, int modeloImpressora)
{
    QString filtro;
    if (direitos.administrativo) {
        // The administrative user gets a condition that is always true, so the class flags are not
        // looked at.
        filtro = QStringLiteral("(0 = 0)");
    } else {
        // Starts from a condition that is always false, so each " or" adds only a class the user
        // has. With comercial and compra the filter is "(0 = 1) or (tno.st_comercial = 'S') or
        // (tno.st_compra = 'S')". With no class at all, no nature matches.
        filtro = QStringLiteral("(0 = 1)");
        const std::pair<bool, const char*> classes[] = {
            {direitos.comercial, " or (tno.st_comercial = "},
            {direitos.operacional, " or (tno.st_operacional = "},
            {direitos.compra, " or (tno.st_compra = "}};
        for (const auto& [tem, condicao] : classes)
            if (tem)
                filtro += QString::fromLatin1(condicao) + QStringLiteral("'S')");
    }
    QString inicio;
    // Model 0 lists models 38, 39, 40, 43 and 88. Models 38 and 39 each list their own model plus
    // 40 and 43.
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
        return QString();
    }
    // The closing parenthesis matches the "and ( " that opens every start of command.
    return inicio + filtro + QStringLiteral(")") + QStringLiteral(" order by NM_NATUREZA_INTERNO");
}

void AberturaImpressora(Tdm& dm, int codusuario, int modeloImpressora)
{
    const QString comando =
        ComandoDasNaturezas(LeDireitosDoUsuario(dm, codusuario), modeloImpressora);
    // a lista da tela de fechamento muda com ela
    dm.listasDoFechamento.reset();
    // The reset above runs before this return, so the lists are reset even when the query keeps
    // its command.
    if (comando.isEmpty())
        return;
    dm.IBQ_TAB_NAT_OPERACAO.close();
    dm.IBQ_TAB_NAT_OPERACAO.setSql(comando);
    dm.IBQ_TAB_NAT_OPERACAO.open();
}
