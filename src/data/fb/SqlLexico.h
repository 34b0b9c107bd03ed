#pragma once

// Leitura do texto SQL compartilhada pelos parâmetros nomeados e pelos scripts: literais e
// comentários, onde ":" e ";" não contam.

#include <QString>

namespace fb::lexico
{

// Posição logo depois do literal '...' ou identificador "..." que começa em i (a aspa
// dobrada dentro dele é escapada); o fim do texto se ele não fecha.
inline int depoisDoLiteral(const QString& sql, int i)
{
    const QChar aspa = sql.at(i);
    const int n = static_cast<int>(sql.size());
    int j = i + 1;
    while (j < n) {
        if (sql.at(j) == aspa) {
            if (j + 1 < n && sql.at(j + 1) == aspa) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

// Posição logo depois do comentário (-- até o fim da linha, ou /* ... */) que começa em i;
// i quando não começa comentário ali.
inline int depoisDoComentario(const QString& sql, int i)
{
    const int n = static_cast<int>(sql.size());
    if (i + 1 >= n)
        return i;
    if (sql.at(i) == u'-' && sql.at(i + 1) == u'-') {
        const int fim = sql.indexOf(u'\n', i);
        return fim < 0 ? n : fim;
    }
    if (sql.at(i) == u'/' && sql.at(i + 1) == u'*') {
        const int fim = sql.indexOf(QLatin1String("*/"), i + 2);
        return fim < 0 ? n : fim + 2;
    }
    return i;
}

} // namespace fb::lexico
