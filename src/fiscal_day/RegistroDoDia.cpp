/*
 * Turns the printer's end-of-day data into DadosDoDia and writes it to MOV_PDV_RESUMO and
 * MOV_PDV_TRIBUTOS. DoTipo60 maps the library's type 60 records, and DoIniDoComponente parses the
 * component's INI text. GravaDadosDoDia then inserts every summary and tax row inside one
 * UnidadeDeTrabalho, each row getting its id from InsereComNovoId, and confirms at the end.
 */
#include "RegistroDoDia.h"

#include "ArquivoIni.h"
#include "ConversaoBr.h"
#include "Error.h"
#include "Query.h"
#include "Transaction.h"
#include "UnidadeDeTrabalho.h"

#include <functional>
#include <ibase.h>

DadosDoDia DoTipo60(const std::vector<RegistroTipo60>& registros)
{
    DadosDoDia dados;
    for (const RegistroTipo60& r : registros) {
        // Only 'M' records become summaries and only 'A' records become taxes; any other type is
        // dropped. Series and situation are trimmed of padding.
        if (r.tipo == 'M')
            dados.resumos.push_back({r.data, r.serie.trimmed(), r.ordemEcf, r.modelo, r.cooInicial,
                                     r.cooFinal, r.crz, r.cro, r.vendaBruta, r.grandeTotal});
        else if (r.tipo == 'A')
            dados.tributos.push_back({r.data, r.serie.trimmed(), r.situacao.trimmed(), r.valor});
    }
    return dados;
}

namespace
{

// As alíquotas de ICMS da seção [Aliquotas] ("T01=18,00|123,45"): o total do dia de cada uma,
// pelo valor da alíquota. Lidas do que o componente disse antes da redução: depois dela, os
// totais da impressora voltam a zero.
// Os totais de cada alíquota de ICMS ("T01".."T16": "aliquota|total") do dia.
std::vector<Currency> totaisDasAliquotasICMS(const ArquivoIni& ini)
{
    std::vector<Currency> totais;
    for (const QString& chave : ini.chaves(QStringLiteral("Aliquotas"))) {
        // Only keys starting with T are read.
        if (!chave.startsWith(u'T'))
            continue;
        const QStringList partes = ini.readString(QStringLiteral("Aliquotas"), chave).split(u'|');
        // An entry without exactly two parts is skipped. Only the total, the second part, is kept,
        // and the aliquot in the first part is ignored.
        if (partes.size() == 2)
            totais.push_back(TextoParaCurrency(partes[1]));
    }
    return totais;
}

} // namespace

DadosDoDia DoIniDoComponente(const QString& textoIni)
{
    const ArquivoIni ini = ArquivoIni::deTexto(textoIni);
    auto texto = [&](const char* secao, const char* chave) {
        return ini.readString(QString::fromLatin1(secao), QString::fromLatin1(chave));
    };
    // Date, series and counters all come from [ECF]; a bad date or number throws before anything
    // is added.
    const QDate data = TextoParaData(texto("ECF", "DataECF"));
    const QString serie = texto("ECF", "NumSerie").trimmed();
    DadosDoDia dados;
    const Currency bruta = TextoParaCurrency(texto("Totalizadores", "VendaBruta"));
    // No summary is added when the gross sales are zero or less, but the taxes below are still
    // collected.
    if (bruta > Currency())
        dados.resumos.push_back(
            {data, serie, TextoParaInteiro(texto("ECF", "NumECF")), QStringLiteral("2D"),
             TextoParaInteiro(texto("ECF", "NumCOOInicial")),
             TextoParaInteiro(texto("ECF", "NumCOO")), TextoParaInteiro(texto("ECF", "NumCRZ")),
             TextoParaInteiro(texto("ECF", "NumCRO")), bruta,
             TextoParaCurrency(texto("Totalizadores", "VendaLiquida"))});
    // Only positive values become tax rows, all with the same date and series.
    auto tributo = [&](const QString& situacao, Currency valor) {
        if (valor > Currency())
            dados.tributos.push_back({data, serie, situacao, valor});
    };
    // Toda alíquota de ICMS com venda no dia: só as de 18, 12 e 7 % deixariam fora do registro
    // o que a redução Z tem em outra alíquota programada (25 %, 20 % de outro estado...).
    for (const Currency total : totaisDasAliquotasICMS(ini))
        tributo(QStringLiteral("T"), total);
    tributo(QStringLiteral("F"),
            TextoParaCurrency(texto("OutrasICMS", "TotalSubstituicaoTributaria")));
    tributo(QStringLiteral("N"), TextoParaCurrency(texto("OutrasICMS", "TotalNaoTributado")));
    tributo(QStringLiteral("I"), TextoParaCurrency(texto("OutrasICMS", "TotalIsencao")));
    return dados;
}

namespace
{

// Insere com o maior identificador mais um; a chave repetida (outro caixa gravou o mesmo agora)
// toma o seguinte. O comando recusado não desfaz o resto da transação.
void InsereComNovoId(fb::Database& banco, fb::Transaction& transacao, const QString& tabela,
                     const QString& campo, const std::function<void(fb::Query&)>& preenche,
                     const QString& insert)
{
    // Up to 20 attempts; the twentieth duplicate key is rethrown.
    constexpr int Tentativas = 20;
    for (int tentativa = 1;; ++tentativa) {
        fb::Query maior(banco, transacao);
        // The next id is read in the same transaction right before each insert; an empty table
        // gives 1.
        maior.setSql(QStringLiteral("select coalesce(max(%1), 0) + 1 from %2").arg(campo, tabela));
        maior.open();
        fb::Query q(banco, transacao);
        q.setSql(insert);
        // The id is bound before preenche runs, so preenche sets only the row's own fields.
        q.paramByName(QStringLiteral("id")).setAsInteger(maior.field(0).asInteger());
        preenche(q);
        try {
            q.execSQL();
            return;
        } catch (const fb::Error& e) {
            // Only a unique-key or duplicate-key error leads to another attempt with a freshly
            // read maximum; any other error propagates at once.
            const bool chaveRepetida =
                e.gdsCode() == isc_unique_key_violation || e.gdsCode() == isc_no_dup;
            if (!chaveRepetida || tentativa == Tentativas)
                throw;
        }
    }
}

} // namespace

void GravaDadosDoDia(fb::Database& banco, fb::Transaction& transacao, const DadosDoDia& dados,
                     int usuario, const QDateTime& agora)
{
    // If any insert throws, confirma below is never reached and the rows stay unconfirmed.
    UnidadeDeTrabalho unidade(transacao);
    for (const ResumoDoDia& r : dados.resumos)
        InsereComNovoId(
            banco, transacao, QStringLiteral("mov_pdv_resumo"), QStringLiteral("id_pdv_resumo"),
            [&](fb::Query& q) {
                q.paramByName("data").setAsDate(r.data);
                q.paramByName("serie").setAsString(r.serie);
                q.paramByName("ecf").setAsInteger(r.ordemEcf);
                q.paramByName("modelo").setAsString(r.modelo);
                q.paramByName("inicial").setAsInteger(r.cooInicial);
                q.paramByName("final").setAsInteger(r.cooFinal);
                q.paramByName("crz").setAsInteger(r.crz);
                q.paramByName("cro").setAsInteger(r.cro);
                q.paramByName("bruta").setAsCurrency(r.vendaBruta);
                q.paramByName("geral").setAsCurrency(r.grandeTotal);
                q.paramByName("usuario").setAsInteger(usuario);
                q.paramByName("agora").setAsDateTime(agora);
            },
            QStringLiteral(
                "insert into mov_pdv_resumo (id_pdv_resumo, dt_emissao, no_pdv_serie, no_ecf, "
                "tp_modelo_doc_fiscal, no_contador_inicial, no_contador_final, no_reducao_z, "
                "no_reinicio, vl_venda_bruta, vl_total_geral, id_log, dh_log) values (:id, :data, "
                ":serie, :ecf, :modelo, :inicial, :final, :crz, :cro, :bruta, :geral, :usuario, "
                ":agora)"));
    for (const TributoDoDia& t : dados.tributos)
        InsereComNovoId(
            banco, transacao, QStringLiteral("mov_pdv_tributos"), QStringLiteral("id_pdv_tributos"),
            [&](fb::Query& q) {
                q.paramByName("data").setAsDate(t.data);
                q.paramByName("serie").setAsString(t.serie);
                // The situation is cut to four characters before binding.
                q.paramByName("situacao").setAsString(t.situacao.left(4));
                q.paramByName("valor").setAsCurrency(t.valor);
            },
            QStringLiteral(
                "insert into mov_pdv_tributos (id_pdv_tributos, dt_emissao, no_pdv_serie, "
                "cd_situacao_trib, vl_acumulado) values (:id, :data, :serie, :situacao, :valor)"));
    // Reached only after every summary and tax row has been inserted.
    unidade.confirma();
}
