/*
 * Creates a bold label owned by the parent, naming it and resizing its font only when given a name
 * or a positive size.
 */
#include "RotuloNegrito.h"

#include <QLabel>

QLabel* RotuloNegrito(QWidget* pai, const char* nome, const QString& texto, int pontos)
{
    auto* l = new QLabel(texto, pai);
    if (nome && *nome)
        l->setObjectName(QString::fromLatin1(nome));
    QFont f = l->font();
    if (pontos > 0)
        f.setPointSize(pontos);
    f.setBold(true);
    l->setFont(f);
    return l;
}
