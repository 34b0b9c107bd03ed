#include "OperacaoGravada.h"

#include "ConversaoBr.h"
#include "EstadoVenda.h"
#include "FalhasDoBanco.h"
#include "Mensagens.h"
#include "ParadaSilenciosa.h"
#include "Query.h"
#include "Relogio.h"
#include "Tdm.h"
#include "Texto.h"

namespace
{

std::optional<int> inteiro(const QString& texto)
{
    int n = 0;
    if (!TentaTextoParaInteiro(texto, n) || n < 0)
        return std::nullopt;
    return n;
}

NumeroDeControle doCodigoCurto(const QString& texto)
{
    return {QStringLiteral("NC") + CompletaZeros(texto, 3), 0};
}

} // namespace

std::optional<NumeroDeControle> NumeroDeControle::peloTamanho(const QString& texto)
{
    const std::optional<int> n = inteiro(texto);
    if (!n)
        return std::nullopt;
    if (texto.trimmed().size() <= 3)
        return doCodigoCurto(texto);
    return NumeroDeControle{QString(), *n};
}

std::optional<NumeroDeControle> NumeroDeControle::peloValor(const QString& texto)
{
    const std::optional<int> n = inteiro(texto);
    if (!n)
        return std::nullopt;
    if (*n < 1000)
        return doCodigoCurto(QString::number(*n));
    return NumeroDeControle{QString(), *n};
}

bool PedidoSemCupom(int situacao, int modelo, const QString& serieImpressoraDaOperacao)
{
    return situacao == 3 && modelo == 43 && serieImpressoraDaOperacao.trimmed().isEmpty();
}

std::optional<OperacaoGravada> LocalizaOperacao(Tdm& dm, const NumeroDeControle& numero,
                                                const QDate& hoje, const QString& serieImpressora)
{
    fb::Query q(dm.banco(), dm.transacao());
    const QString comum = QStringLiteral(
        " select mc.vl_total_nf, tno.id_modelo_doc,  mc.id_situacao_orcamento, mc.id_nf_comercio, "
        "mc.id_st_nf, mc.nr_nota_fiscal, mc.no_pdv_serie from mov_nf_comercio mc inner join "
        "tab_nat_operacao tno on (tno.id_nat_operacao = mc.id_nat_operacao) where ");
    if (numero.curto()) {
        q.setSql(comum + QStringLiteral("mc.dt_emissao = :hoje and mc.ds_pedido_cliente = :codigo "
                                        "order by mc.id_nf_comercio desc"));
        q.paramByName("hoje").setAsDate(hoje);
        q.paramByName("codigo").setAsString(numero.codigoCurto);
    } else {
        q.setSql(comum + QStringLiteral("mc.id_nf_comercio = :id"));
        q.paramByName("id").setAsInteger(numero.id);
    }
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    OperacaoGravada op;
    op.id = q.fieldByName("id_nf_comercio").asInteger();
    op.total = q.fieldByName("vl_total_nf").asCurrency();
    op.modelo = q.fieldByName("id_modelo_doc").asInteger();
    op.situacaoOrcamento = q.fieldByName("id_situacao_orcamento").asInteger();
    op.recusa = RecusaPelaSituacao(q.fieldByName("id_st_nf").asInteger(),
                                   q.fieldByName("nr_nota_fiscal").asInteger(),
                                   q.fieldByName("no_pdv_serie").asString(), serieImpressora);
    op.pedidoSemCupom = PedidoSemCupom(q.fieldByName("id_st_nf").asInteger(), op.modelo,
                                       q.fieldByName("no_pdv_serie").asString());
    return op;
}

void RecusaOperacao(const ServicosCaixa& caixa, const QString& aviso)
{
    caixa.mensagens.aviso(aviso);
    throw ParadaSilenciosa();
}

OperacaoGravada AchaPeloControle(const ServicosCaixa& caixa, const QString& controle,
                                 LeituraDoControle leitura)
{
    if (controle.trimmed().isEmpty())
        RecusaOperacao(caixa, aviso_operacao::InformeControle);
    const auto numero = leitura == LeituraDoControle::PeloTamanho
                            ? NumeroDeControle::peloTamanho(controle)
                            : NumeroDeControle::peloValor(controle);
    if (!numero)
        RecusaOperacao(caixa, aviso_operacao::NaoNumerico);
    const auto op = caixa.falhas.repete([&] {
        return LocalizaOperacao(caixa.dm, *numero, caixa.relogio.hoje(),
                                caixa.venda.numeroserieimpressora);
    });
    if (!op)
        RecusaOperacao(caixa, aviso_operacao::NaoEncontrado);
    return *op;
}
