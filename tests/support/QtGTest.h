#pragma once

// Textos do Qt legíveis nas falhas do GoogleTest (incluído em todo teste pelo CMake).

#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
