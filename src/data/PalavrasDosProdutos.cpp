#include "PalavrasDosProdutos.h"

#include "Database.h"
#include "Query.h"
#include "Transaction.h"

namespace
{

// Nomes até 100 caracteres: o que passar disso fica de fora das palavras e da ordem, em vez de o
// gatilho recusar a gravação do produto na retaguarda.
const char* const Tabela = R"(
create table CAD_PRODUTO_PALAVRA (
    ID_PRODUTO  integer not null,
    PALAVRA     varchar(100) character set WIN1252 not null collate WIN_PTBR,
    NM_PRODUTO  varchar(100) character set WIN1252 not null collate WIN_PTBR
))";

// Uma palavra por produto, sem distinguir maiúsculas nem acentos: é o que a pesquisa conta como a
// mesma palavra, e o que deixa a pesquisa por começo de palavra sem linhas repetidas.
const char* const IndiceDoProduto =
    "create unique index UQ_CAD_PRODUTO_PALAVRA on CAD_PRODUTO_PALAVRA (ID_PRODUTO, PALAVRA)";

const char* const IndiceOrdenado =
    "create index IX_CAD_PRODUTO_PALAVRA on CAD_PRODUTO_PALAVRA (PALAVRA, NM_PRODUTO)";

// Letra é o que muda entre maiúscula e minúscula (acentuadas inclusive); com os algarismos, forma
// palavra. PalavrasDoTexto segue o mesmo critério do lado do caixa.
const char* const Procedimento = R"(
create or alter procedure PALAVRAS_DO_NOME (NOME varchar(100) character set WIN1252)
returns (PALAVRA varchar(100) character set WIN1252 collate WIN_PTBR)
as
declare i integer = 1;
declare n integer;
declare c varchar(1) character set WIN1252;
declare atual varchar(100) character set WIN1252 = '';
begin
  n = char_length(coalesce(NOME, ''));
  while (i <= n) do
  begin
    c = substring(NOME from i for 1);
    if (upper(c) <> lower(c) or c between '0' and '9') then
      atual = atual || c;
    else if (atual <> '') then
    begin
      PALAVRA = atual;
      suspend;
      atual = '';
    end
    i = i + 1;
  end
  if (atual <> '') then
  begin
    PALAVRA = atual;
    suspend;
  end
end)";

// Só o nome e a chave interessam: o caixa e a retaguarda gravam o produto a toda hora (estoque,
// preço) sem que as palavras mudem.
const char* const Gatilho = R"(
create or alter trigger CAD_PRODUTO_PALAVRAS for CAD_PRODUTO
active after insert or update or delete position 100
as
declare mudou boolean;
declare nome varchar(100) character set WIN1252;
begin
  mudou = inserting or deleting or new.ID_PRODUTO <> old.ID_PRODUTO
          or new.NM_PRODUTO is distinct from old.NM_PRODUTO;
  if (not mudou) then
    exit;
  if (not inserting) then
    delete from CAD_PRODUTO_PALAVRA where ID_PRODUTO = old.ID_PRODUTO;
  if (deleting) then
    exit;
  nome = substring(coalesce(new.NM_PRODUTO, '') from 1 for 100);
  -- num comando só: um comando do gatilho não vê o que outro, do mesmo gatilho, acabou de
  -- incluir, e "Café café" repetiria a palavra
  insert into CAD_PRODUTO_PALAVRA (ID_PRODUTO, PALAVRA, NM_PRODUTO)
  select distinct new.ID_PRODUTO, PALAVRA, :nome from PALAVRAS_DO_NOME(:nome);
end)";

// Os produtos que o gatilho ainda não viu: todos, na primeira vez; os que faltaram, quando uma
// criação anterior parou antes do fim.
const char* const Preenchimento = R"(
insert into CAD_PRODUTO_PALAVRA (ID_PRODUTO, PALAVRA, NM_PRODUTO)
select distinct cp.ID_PRODUTO, p.PALAVRA, substring(cp.NM_PRODUTO from 1 for 100)
from CAD_PRODUTO cp
cross join PALAVRAS_DO_NOME(substring(cp.NM_PRODUTO from 1 for 100)) p
where not exists (select 1 from CAD_PRODUTO_PALAVRA x where x.ID_PRODUTO = cp.ID_PRODUTO))";

bool existe(fb::Database& banco, fb::Transaction& tr, const QString& sql, const QString& nome)
{
    fb::Query q(banco, tr);
    q.setSql(sql);
    q.paramByName(QStringLiteral("nome")).setAsString(nome);
    q.open();
    return !q.isEmpty();
}

bool temTabela(fb::Database& banco, fb::Transaction& tr)
{
    return existe(banco, tr,
                  QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :nome"),
                  QStringLiteral("CAD_PRODUTO_PALAVRA"));
}

bool temIndice(fb::Database& banco, fb::Transaction& tr, const QString& indice)
{
    return existe(banco, tr,
                  QStringLiteral("select 1 from RDB$INDICES where RDB$INDEX_NAME = :nome"), indice);
}

const QString IndiceDoNome = QStringLiteral("IX_CAD_PRODUTO_NM_PTBR");

bool letraOuAlgarismo(QChar c)
{
    return c.toUpper() != c.toLower() || (c >= u'0' && c <= u'9');
}

} // namespace

bool TemPalavrasDosProdutos(fb::Database& banco, fb::Transaction& transacao)
{
    return existe(banco, transacao,
                  QStringLiteral("select 1 from RDB$INDICES where RDB$INDEX_NAME = :nome "
                                 "and coalesce(RDB$INDEX_INACTIVE, 0) = 0"),
                  QStringLiteral("IX_CAD_PRODUTO_PALAVRA"));
}

void CriaPalavrasDosProdutos(fb::Database& banco, fb::Transaction& transacao)
{
    if (TemPalavrasDosProdutos(banco, transacao))
        return;
    auto executa = [&](const char* sql) {
        banco.executeImmediate(transacao, QString::fromUtf8(sql));
        transacao.commitRetaining();
    };
    if (!temTabela(banco, transacao)) {
        executa(Tabela);
        executa(IndiceDoProduto);
    }
    executa(Procedimento);
    executa(Gatilho);
    // o caixa de qualquer usuário pesquisa; o gatilho grava em nome de quem grava o produto
    executa("grant select on CAD_PRODUTO_PALAVRA to public");
    executa("grant select, insert, delete on CAD_PRODUTO_PALAVRA to trigger CAD_PRODUTO_PALAVRAS");
    executa("grant execute on procedure PALAVRAS_DO_NOME to trigger CAD_PRODUTO_PALAVRAS");
    executa(Preenchimento);
    executa(IndiceOrdenado);
}

void CriaObjetosDePesquisa(fb::Database& banco, fb::Transaction& transacao)
{
    if (!temIndice(banco, transacao, IndiceDoNome)) {
        banco.executeImmediate(transacao,
                               QStringLiteral("create index IX_CAD_PRODUTO_NM_PTBR on CAD_PRODUTO "
                                              "computed by (NM_PRODUTO collate WIN_PTBR)"));
        transacao.commitRetaining();
    }
    CriaPalavrasDosProdutos(banco, transacao);
}

void RemoveObjetosDePesquisa(fb::Database& banco, fb::Transaction& transacao)
{
    auto existeObjeto = [&](const char* tabela, const char* coluna, const char* nome) {
        return existe(banco, transacao,
                      QStringLiteral("select 1 from %1 where %2 = :nome")
                          .arg(QLatin1String(tabela), QLatin1String(coluna)),
                      QString::fromLatin1(nome));
    };
    // o gatilho primeiro: a retaguarda não pode gravar um produto entre um passo e outro com o
    // gatilho ainda apontando para a tabela que sumiu
    const struct {
        const char* tabela;
        const char* coluna;
        const char* nome;
        const char* comando;
    } passos[] = {
        {"RDB$TRIGGERS", "RDB$TRIGGER_NAME", "CAD_PRODUTO_PALAVRAS",
         "drop trigger CAD_PRODUTO_PALAVRAS"},
        {"RDB$RELATIONS", "RDB$RELATION_NAME", "CAD_PRODUTO_PALAVRA",
         "drop table CAD_PRODUTO_PALAVRA"},
        {"RDB$PROCEDURES", "RDB$PROCEDURE_NAME", "PALAVRAS_DO_NOME",
         "drop procedure PALAVRAS_DO_NOME"},
        {"RDB$INDICES", "RDB$INDEX_NAME", "IX_CAD_PRODUTO_NM_PTBR",
         "drop index IX_CAD_PRODUTO_NM_PTBR"},
    };
    for (const auto& passo : passos) {
        if (!existeObjeto(passo.tabela, passo.coluna, passo.nome))
            continue;
        banco.executeImmediate(transacao, QString::fromLatin1(passo.comando));
        transacao.commitRetaining();
    }
}

QStringList PalavrasDoTexto(const QString& texto)
{
    QStringList palavras;
    QString atual;
    for (QChar c : texto) {
        if (letraOuAlgarismo(c)) {
            atual += c;
        } else if (!atual.isEmpty()) {
            palavras << atual;
            atual.clear();
        }
    }
    if (!atual.isEmpty())
        palavras << atual;
    return palavras;
}

QString PalavraDaPesquisa(const QString& texto)
{
    const QStringList palavras = PalavrasDoTexto(texto);
    if (palavras.size() <= 1)
        return palavras.value(0).left(100);
    QString escolhida;
    for (qsizetype i = 1; i < palavras.size(); ++i)
        if (palavras[i].size() > escolhida.size())
            escolhida = palavras[i];
    return escolhida.left(100);
}
