/*
 * Fills a combo box from any query, keeping an integer key in each item's data and restoring the
 * chosen key across reloads; chave returns 0 when nothing is chosen.
 */
#include "ComboPesquisa.h"

#include "Query.h"

void ComboPesquisa::carrega(fb::Query& consulta, const QString& campoChave,
                            const QString& campoTexto)
{
    const int escolhida = chave();
    // Key and selection are read before clear(), which drops them; with no earlier choice the
    // index is forced to -1, since adding items would otherwise select the first.
    const bool tinhaEscolha = currentIndex() >= 0;
    clear();
    if (!m_vazio.isEmpty())
        addItem(m_vazio, 0);
    if (!consulta.active())
        consulta.open();
    for (consulta.first(); !consulta.eof(); consulta.next())
        addItem(consulta.fieldByName(campoTexto).asString(),
                consulta.fieldByName(campoChave).asInteger());
    if (tinhaEscolha)
        defineChave(escolhida);
    else
        setCurrentIndex(-1);
}

int ComboPesquisa::chave() const
{
    return currentIndex() < 0 ? 0 : currentData().toInt();
}

void ComboPesquisa::defineChave(int chave)
{
    setCurrentIndex(findData(chave));
}
