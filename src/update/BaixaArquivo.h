#pragma once

#include <QString>
#include <QUrl>

// Baixa um endereço http ou https para um arquivo, esperando (o laço de eventos roda enquanto
// isso). Verdadeiro só quando veio a resposta inteira, sem erro de rede nem de HTTP e com o
// tamanho anunciado; senão o motivo fica em *motivo e o arquivo pode ter ficado pela metade.
// Outros esquemas (file:, ftp:) são recusados. Um redirecionamento de https para http não é
// seguido. prazoMs: o tempo máximo sem nenhum byte chegando.
bool BaixaArquivo(const QUrl& endereco, const QString& arquivo, QString* motivo,
                  int prazoMs = 30000);
