#pragma once

// Textos do Qt legíveis nas falhas do GoogleTest (incluído em todo teste pelo CMake).

#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// A última das mensagens mostradas, ou um texto que diz que não houve nenhuma: uma lista vazia
// reprova a comparação com uma mensagem legível em vez de derrubar o programa de testes inteiro.
inline QString ultima(const QStringList& textos)
{
    return textos.isEmpty() ? QStringLiteral("(nenhuma mensagem)") : textos.last();
}
