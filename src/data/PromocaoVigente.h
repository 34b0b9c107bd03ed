#pragma once

#include <QString>

namespace fb
{
class Query;
}
class Relogio;

// Preço promocional em vigor: acima de zero e o dia dentro do período do produto (limite nulo é
// aberto). A regra mora só aqui, como expressão sobre o produto de apelido "cp"; o dia entra pelo
// parâmetro :hoje, tirado do relógio do programa, e nunca do current_date do servidor, que pode
// estar noutra data que o caixa.
inline const QString PromocaoVigenteSql = QStringLiteral(
    "(cp.vl_promocao > 0 and (cp.dt_ini_promocao is null or cp.dt_ini_promocao <= :hoje) "
    "and (cp.dt_fim_promocao is null or cp.dt_fim_promocao >= :hoje))");

// Põe a data do relógio no parâmetro :hoje da consulta, quando o comando dela o tem.
void DefineHoje(fb::Query& consulta, const Relogio& relogio);
