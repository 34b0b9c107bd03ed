#include "InutilizacaoDeNumeros.h"

#include "PedidosNFe.h"
#include "ProcNFe.h"

#include <stdexcept>

std::vector<FaixaInutilizada> FaixasParaInutilizar(const std::vector<DocumentoGuardado>& marcados)
{
    std::vector<FaixaInutilizada> faixas;
    for (const DocumentoGuardado& d : marcados) {
        if (!faixas.empty() && faixas.back().serie == d.serie &&
            faixas.back().final + 1 == d.numero) {
            faixas.back().final = d.numero;
            continue;
        }
        FaixaInutilizada f;
        f.serie = d.serie;
        f.inicial = f.final = d.numero;
        faixas.push_back(f);
    }
    return faixas;
}

namespace
{

QString CnpjDoCaixa(LojaNFCe& loja)
{
    const std::optional<DocumentoGuardado> ultima = loja.ultimoAssinado();
    return ultima && ultima->chave.size() == 44 ? ultima->chave.mid(6, 14) : QString();
}

QString TextoDaFaixa(const FaixaInutilizada& f)
{
    return f.inicial == f.final
               ? QStringLiteral("série %1, nº %2").arg(f.serie).arg(f.inicial)
               : QStringLiteral("série %1, nº %2 a %3").arg(f.serie).arg(f.inicial).arg(f.final);
}

} // namespace

InutilizacaoFeita InutilizaMarcados(ClienteNFCe& cliente, LojaNFCe& loja,
                                    const QString& justificativa, const QDateTime& agora,
                                    const QDate& reservadosAntesDe)
{
    InutilizacaoFeita feita;
    std::vector<DocumentoGuardado> marcados = loja.paraInutilizar();
    if (reservadosAntesDe.isValid())
        std::erase_if(marcados, [&](const DocumentoGuardado& d) {
            return d.criado.date() >= reservadosAntesDe;
        });
    const std::vector<FaixaInutilizada> faixas = FaixasParaInutilizar(marcados);
    if (faixas.empty())
        return feita;
    QString texto;
    try {
        texto = JustificativaValida(justificativa);
    } catch (const std::invalid_argument& e) {
        feita.falhas
            << QString::fromUtf8("a justificativa não serve: %1").arg(QString::fromUtf8(e.what()));
        return feita;
    }
    const QString cnpj = CnpjDoCaixa(loja);
    if (cnpj.isEmpty()) {
        feita.falhas << QString::fromUtf8("nenhuma NFC-e deste caixa dá o CNPJ da loja");
        return feita;
    }
    for (FaixaInutilizada faixa : faixas) {
        PedidoDeInutilizacao pedido;
        pedido.cnpj = cnpj;
        pedido.serie = faixa.serie;
        pedido.numeroInicial = faixa.inicial;
        pedido.numeroFinal = faixa.final;
        pedido.justificativa = texto;
        const RetornoInutilizacao r = cliente.Inutiliza(pedido);
        if (!r.respondido() || (!r.homologada() && r.codigo != 256)) {
            feita.falhas << QStringLiteral("%1: %2").arg(TextoDaFaixa(faixa), r.mensagem);
            if (!r.respondido())
                break; // sem o serviço, as outras faixas esperam a próxima vez
            continue;
        }
        faixa.justificativa = texto;
        faixa.protocolo = r.protocolo;
        faixa.momento = agora;
        if (r.homologada()) {
            try {
                faixa.proc = MontaProcInutNFe(r.inutilizacao, r.resposta);
            } catch (const std::exception& e) {
                feita.falhas << QStringLiteral("%1: %2").arg(TextoDaFaixa(faixa),
                                                             QString::fromUtf8(e.what()));
            }
        }
        loja.registraInutilizacao(faixa);
        ++feita.faixas;
    }
    return feita;
}
