#pragma once

#include <QString>
#include <QStringList>

// Inicia um programa que segue vivo sem o caixa (o atualizador, o programa de outra versão),
// no diretório dado (vazio: o atual), e devolve o número do processo, ou -1 quando ele não pôde
// ser iniciado.
//
// O caixa bloqueia SIGTERM, SIGINT e SIGHUP em todas as linhas para lê-los em ordem; um filho
// herdaria esse bloqueio e não terminaria com o desligamento. Aqui o filho nasce com a máscara de
// sinais vazia, todos os sinais no tratamento padrão e numa sessão própria. Todo programa que o
// caixa inicia passa por esta função.
qint64 IniciaProcessoSolto(const QString& programa, const QStringList& argumentos,
                           const QString& diretorio = QString());
