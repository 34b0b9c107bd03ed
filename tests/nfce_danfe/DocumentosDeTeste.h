#pragma once

// Os documentos de teste do DANFE (pasta documentos/) e o texto corrido das linhas, para procurar
// frases que a quebra de linha pode ter dividido.

#include "LinhasDoDanfe.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <stdexcept>

inline QString documentoDeTeste(const QString& nome)
{
    QFile f(QStringLiteral(PDV_DOCUMENTOS_DANFE "/") + nome + QStringLiteral(".xml"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("documento de teste ausente: " + nome.toStdString());
    return QString::fromUtf8(f.readAll());
}

inline QString textoCorrido(const std::vector<LinhaDoDanfe>& linhas)
{
    QStringList t;
    for (const LinhaDoDanfe& l : linhas)
        t << l.texto;
    return t.join(u' ');
}
