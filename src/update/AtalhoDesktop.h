#pragma once

#include <QString>

// A pasta da área de trabalho do usuário (a do XDG, ~/Desktop sem ela), com a barra no fim.
QString PastaDesktop();

// Cria na área de trabalho o lançador "Novo " + nomePrograma + ".desktop" para o executável
// (o atalho "Novo ....lnk" do Windows), executável para que o ambiente gráfico o aceite. Um
// ponto no nome do programa começa a parte que ".desktop" troca. Devolve o arquivo criado, ou
// vazio quando não pôde criá-lo.
QString CriaAtalhoDesktop(const QString& nomePrograma, const QString& executavel);
