#include "VersaoDoBanco.h"

#include "ArquivoDeLog.h"
#include "Database.h"
#include "Error.h"
#include "PalavrasDosProdutos.h"
#include "Query.h"
#include "Transaction.h"

#include <QElapsedTimer>

namespace {

bool temColuna(fb::Database& banco, fb::Transaction& tr, const QString& coluna)
{
    fb::Query q(banco, tr);
    q.setSql(QStringLiteral("select 1 from RDB$RELATION_FIELDS "
                            "where RDB$RELATION_NAME = 'TAB_PARAMETRO' and RDB$FIELD_NAME = :coluna"));
    q.paramByName(QStringLiteral("coluna")).setAsString(coluna);
    q.open();
    return !q.isEmpty();
}

QString usuarioDoBanco(fb::Database& banco)
{
    try {
        fb::Transaction tr(banco);
        fb::Query q(banco, tr);
        q.setSql(QStringLiteral("select current_user from rdb$database"));
        q.open();
        return q.field(0).asString().trimmed();
    } catch (const fb::Error&) {
        return QString();
    }
}

struct Colunas {
    bool script;
    bool versao;
};

Colunas existentes(fb::Database& banco, fb::Transaction& tr)
{
    return {temColuna(banco, tr, QStringLiteral("SCRIPT_RODADO")),
            temColuna(banco, tr, QStringLiteral("VERSAO_ERP"))};
}

void cria(fb::Database& banco, fb::Transaction& tr, Colunas antes)
{
    fb::Query q(banco, tr);
    // uma coluna criada por uma abertura que parou no meio não é criada de novo
    if (!antes.script)
        banco.executeImmediate(tr, QStringLiteral("alter table tab_parametro add script_rodado integer"));
    if (!antes.versao)
        banco.executeImmediate(tr, QStringLiteral("alter table tab_parametro add VERSAO_ERP varchar(30)"));
    tr.commitRetaining();
    if (!antes.script) {
        q.setSql(QStringLiteral(" update tab_parametro a set a.script_rodado = (select "
                                "max(a.no_log_atualizacao) from mov_log_atualizacao a)"));
        q.execSQL();
        tr.commitRetaining();
    }
    if (!antes.versao) {
        q.setSql(QStringLiteral(" update tab_parametro a set a.VERSAO_ERP = 'Versao Inicial'"));
        q.execSQL();
        tr.commitRetaining();
    }
}

} // namespace

bool VerificaVersaoBanco(fb::Database& banco, fb::Transaction& transacao)
{
    const Colunas antes = existentes(banco, transacao);
    if (antes.versao)
        return false;
    try {
        cria(banco, transacao, antes);
        qCInfo(lcCaixa) << "colunas de versão criadas em TAB_PARAMETRO";
        return true;
    } catch (const fb::Error& e) {
        transacao.rollbackRetaining();
        // outro caixa abrindo ao mesmo tempo pode tê-las criado primeiro
        if (existentes(banco, transacao).versao)
            return false;
        qCWarning(lcCaixa).noquote() << "as colunas de versão não foram criadas:" << e.message();
        const QString usuario = usuarioDoBanco(banco);
        throw FalhaVersaoBanco(
            QStringLiteral("O banco de dados não tem as colunas SCRIPT_RODADO e VERSAO_ERP da "
                           "tabela TAB_PARAMETRO, e o usuário do banco %1 não pôde criá-las. "
                           "Abra o caixa uma vez com o usuário dono do banco (SYSDBA) ou peça à "
                           "retaguarda que atualize o banco. O caixa funciona sem elas.\r\r"
                           "Mensagem do banco: %2")
                .arg(usuario.isEmpty() ? QStringLiteral("deste caixa") : usuario, e.message()));
    }
}

namespace {

bool temIndice(fb::Database& banco, fb::Transaction& tr, const QString& indice)
{
    fb::Query q(banco, tr);
    q.setSql(QStringLiteral("select 1 from RDB$INDICES where RDB$INDEX_NAME = :indice"));
    q.paramByName(QStringLiteral("indice")).setAsString(indice);
    q.open();
    return !q.isEmpty();
}

bool indiceDoNome(fb::Database& banco, fb::Transaction& transacao)
{
    const QString indice = QStringLiteral("IX_CAD_PRODUTO_NM_PTBR");
    if (temIndice(banco, transacao, indice))
        return false;
    try {
        banco.executeImmediate(transacao,
                               QStringLiteral("create index IX_CAD_PRODUTO_NM_PTBR on CAD_PRODUTO "
                                              "computed by (NM_PRODUTO collate WIN_PTBR)"));
        transacao.commitRetaining();
        qCInfo(lcCaixa) << "índice de pesquisa de produtos criado:" << indice;
        return true;
    } catch (const fb::Error& e) {
        transacao.rollbackRetaining();
        if (temIndice(banco, transacao, indice)) // outro caixa o criou primeiro
            return false;
        // a pesquisa funciona sem ele, lendo a tabela inteira: fica o aviso no log
        qCWarning(lcCaixa).noquote() << "o índice" << indice
                                     << "não foi criado; a pesquisa por nome fica lenta:"
                                     << e.message();
        return false;
    }
}

bool palavrasDosProdutos(fb::Database& banco, fb::Transaction& transacao)
{
    if (TemPalavrasDosProdutos(banco, transacao))
        return false;
    QElapsedTimer tempo;
    tempo.start();
    try {
        CriaPalavrasDosProdutos(banco, transacao);
        qCInfo(lcCaixa).noquote() << "palavras dos produtos para a pesquisa por palavra-chave "
                                     "criadas em"
                                  << tempo.elapsed() << "ms";
        return true;
    } catch (const fb::Error& e) {
        transacao.rollbackRetaining();
        if (TemPalavrasDosProdutos(banco, transacao)) // outro caixa terminou primeiro
            return false;
        // o que ficou confirmado fica; a próxima abertura continua, e até lá a pesquisa por
        // palavra-chave lê os nomes um a um
        qCWarning(lcCaixa).noquote() << "as palavras dos produtos não foram criadas; a pesquisa "
                                        "por palavra-chave fica lenta:"
                                     << e.message();
        return false;
    }
}

} // namespace

bool VerificaIndicePesquisaProduto(fb::Database& banco, fb::Transaction& transacao)
{
    const bool nome = indiceDoNome(banco, transacao);
    const bool palavras = palavrasDosProdutos(banco, transacao);
    return nome || palavras;
}
