#pragma once

#include <QString>
#include <QStringList>

namespace fb {
class Database;
class Transaction;
} // namespace fb

// As palavras dos nomes dos produtos, para a pesquisa por palavra-chave pelo índice.
//
// Procurar um texto no meio dos nomes obriga o banco a ler os nomes um a um; com um milhão de
// produtos a primeira página levava meio segundo. CAD_PRODUTO_PALAVRA guarda cada palavra
// distinta de cada nome, junto do nome, e o índice IX_CAD_PRODUTO_PALAVRA (palavra, nome) entrega
// as linhas já na ordem da grade. As duas colunas são WIN_PTBR: "agua" acha "ÁGUA".
//
// A tabela é mantida pelo gatilho CAD_PRODUTO_PALAVRAS a cada produto incluído, renomeado ou
// apagado, por quem quer que grave (a retaguarda também). O índice ordenado é criado por último:
// enquanto ele não existe a tabela pode estar pela metade, e a pesquisa não a usa.

// A tabela está completa (o índice ordenado existe)?
bool TemPalavrasDosProdutos(fb::Database& banco, fb::Transaction& transacao);

// Cria o que falta (tabela, procedimento, gatilho, permissões), põe na tabela as palavras dos
// produtos que ainda não estão nela e cria o índice ordenado, cada passo confirmado. Uma criação
// que parou no meio continua de onde parou. Lança fb::Error quando o banco recusa (usuário sem
// direito, outro caixa criando ao mesmo tempo); o que já foi confirmado fica.
void CriaPalavrasDosProdutos(fb::Database& banco, fb::Transaction& transacao);

// As palavras de um texto pelo mesmo critério do banco: letras e algarismos seguidos; o resto
// separa.
QStringList PalavrasDoTexto(const QString& texto);

// A palavra a procurar no índice para achar os nomes que contêm o texto: de um texto com várias
// palavras, a mais longa depois da primeira (essas começam uma palavra em qualquer nome que
// contenha o texto); de uma palavra só, ela mesma (acha os nomes com uma palavra que começa com
// ela). Vazia quando o texto não tem letra nem algarismo.
QString PalavraDaPesquisa(const QString& texto);
