#pragma once

#include <QString>
#include <QStringList>

namespace fb
{
class Database;
class Transaction;
} // namespace fb

// Os objetos da pesquisa de produtos, que o administrador da loja cria uma vez no banco da
// retaguarda com pdv-objetos-de-pesquisa (o caixa não muda o esquema da retaguarda): o índice do
// nome sem distinguir maiúsculas nem acentos e as palavras dos nomes dos produtos. O caixa os usa
// quando existem e pesquisa lendo os nomes quando não.
//
// IX_CAD_PRODUTO_NM_PTBR (nm_produto na colação WIN_PTBR) serve a pesquisa pelo começo do nome.
// CAD_PRODUTO_PALAVRA guarda cada palavra distinta de cada nome, e o índice IX_CAD_PRODUTO_PALAVRA
// (palavra, nome) acha os produtos com uma palavra que começa com um texto: a palavra-chave de
// várias palavras vai por ele. As colunas são WIN_PTBR: "agua" acha "ÁGUA".
//
// A tabela é mantida pelo gatilho CAD_PRODUTO_PALAVRAS a cada produto incluído, renomeado ou
// apagado, por quem quer que grave (a retaguarda também). O índice ordenado é criado por último:
// enquanto ele não existe a tabela pode estar pela metade, e a pesquisa não a usa.

// Cria o que falta dos objetos da pesquisa, cada passo confirmado; uma criação que parou no meio
// continua de onde parou. Lança fb::Error quando o banco recusa (usuário sem direito de criar
// objetos no banco, outra criação ao mesmo tempo); o que já foi confirmado fica.
void CriaObjetosDePesquisa(fb::Database& banco, fb::Transaction& transacao);

// Tira os objetos da pesquisa do banco (o que existir deles). Lança fb::Error quando o banco
// recusa.
void RemoveObjetosDePesquisa(fb::Database& banco, fb::Transaction& transacao);

// A tabela está completa (o índice ordenado existe)?
bool TemPalavrasDosProdutos(fb::Database& banco, fb::Transaction& transacao);

// A parte das palavras: cria o que falta (tabela, procedimento, gatilho, permissões), põe na
// tabela as palavras dos produtos que ainda não estão nela e cria o índice ordenado.
void CriaPalavrasDosProdutos(fb::Database& banco, fb::Transaction& transacao);

// As palavras de um texto pelo mesmo critério do banco: letras e algarismos seguidos; o resto
// separa.
QStringList PalavrasDoTexto(const QString& texto);

// A palavra a procurar no índice para achar os nomes que contêm o texto: de um texto com várias
// palavras, a mais longa depois da primeira (essas começam uma palavra em qualquer nome que
// contenha o texto); de uma palavra só, ela mesma (acha os nomes com uma palavra que começa com
// ela). Vazia quando o texto não tem letra nem algarismo.
QString PalavraDaPesquisa(const QString& texto);
