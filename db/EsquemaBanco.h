#pragma once

#include <QString>

namespace fb
{
class Database;
}

// O esquema da retaguarda (schema.sql, embutido no programa) e a criação de um banco vazio.

// O texto do schema.sql.
QString TextoEsquema();

// Cria o arquivo do banco (WIN1252, página de 8 KiB) e roda o esquema nele.
void CriaBancoComEsquema(const QString& nomeBanco, const QString& usuario, const QString& senha);
