#include "OutrasFuncoesNFCe.h"

#include "ArquivoDeLog.h"
#include "CaminhoNFCe.h"
#include "EstadoVenda.h"
#include "FalhasDoBanco.h"
#include "Mensagens.h"
#include "Query.h"
#include "RotuloNegrito.h"
#include "ServicosCaixa.h"
#include "Tdm.h"

#include <QLabel>
#include <optional>

namespace OutrasFuncoesNFCe
{

namespace
{

const QString TituloCancelamento = QString::fromUtf8("Cancelar a última NFC-e");
const QString TituloInutilizacao = QString::fromUtf8("Inutilizar números pendentes");

// O motivo do cancelamento da lista da loja (a mesma do cancelamento do documento), gravado na
// operação; sem nenhum na lista, o aviso de sempre e nada.
std::optional<int> PedeMotivo(const ServicosCaixa& caixa)
{
    fb::Query& motivos = caixa.dm.IBQ_MotivoCancelamento;
    caixa.falhas.repete([&] {
        motivos.close();
        motivos.open();
    });
    QStringList nomes;
    std::vector<int> ids;
    for (motivos.first(); !motivos.eof(); motivos.next()) {
        nomes << motivos.fieldByName(QStringLiteral("ds_opcao_tabela")).asString();
        ids.push_back(motivos.fieldByName(QStringLiteral("id_opcao_tabela")).asInteger());
    }
    if (ids.empty()) {
        caixa.mensagens.aviso(QString::fromUtf8("Informe o motivo do cancelamento."));
        return std::nullopt;
    }
    const std::optional<int> i = caixa.mensagens.escolha(
        TituloCancelamento, QString::fromUtf8("Motivo do cancelamento:"), nomes);
    if (!i)
        return std::nullopt;
    return ids.at(static_cast<std::size_t>(*i));
}

// A justificativa que a SEFAZ aceita (15 a 255 caracteres), perguntada até vir uma ou o
// operador desistir.
std::optional<QString> PedeJustificativa(Mensagens& m, const QString& titulo, const QString& padrao)
{
    QString texto = padrao;
    for (;;) {
        const std::optional<QString> lida =
            m.entrada(titulo, QString::fromUtf8("Justificativa (15 a 255 caracteres):"), texto);
        if (!lida)
            return std::nullopt;
        texto = lida->simplified();
        if (texto.size() >= 15 && texto.size() <= 255)
            return texto;
        m.aviso(QString::fromUtf8("A justificativa tem %1 caractere(s): ela precisa de 15 a 255.")
                    .arg(texto.size()));
    }
}

} // namespace

std::vector<QLabel*> Rotulos(QWidget* menu)
{
    auto rotulo = [menu](const char* nome, const QString& texto) {
        return RotuloNegrito(menu, nome, texto, 14);
    };
    return {rotulo("lbNFCeCancela", QString::fromUtf8("5 - Cancelar a última NFC-e")),
            rotulo("lbNFCeSituacao", QString::fromUtf8("4 - Situação do serviço")),
            rotulo("lbNFCeInutiliza", QString::fromUtf8("0 - Inutilizar números pendentes"))};
}

bool Tecla(const ServicosCaixa& caixa, int tecla, QLabel* situacao)
{
    switch (tecla) {
    case Qt::Key_5:
        CancelaUltima(caixa, situacao);
        return true;
    case Qt::Key_4:
        MostraSituacao(caixa);
        return true;
    case Qt::Key_0:
        InutilizaPendentes(caixa, situacao);
        return true;
    default:
        return false;
    }
}

void CancelaUltima(const ServicosCaixa& caixa, QLabel* situacao)
{
    Mensagens& m = caixa.mensagens;
    situacao->clear();
    if (caixa.venda.idNFComercio >= 1) {
        m.aviso(QString::fromUtf8("Existe uma operação aberta!\rPara cancelar a última NFC-e é "
                                  "necessário fechar ou cancelar a operação atual."));
        return;
    }
    CaminhoNFCe nfce(caixa);
    if (!nfce.ultimaCancelavel())
        return;
    const std::optional<int> motivo = PedeMotivo(caixa);
    const std::optional<QString> justificativa =
        motivo ? PedeJustificativa(m, TituloCancelamento, QString()) : std::nullopt;
    if (!justificativa) {
        qCInfo(lcCaixa) << "cancelamento da última NFC-e abandonado pelo operador";
        return;
    }
    if (nfce.cancelaUltima(*justificativa, *motivo))
        situacao->setText(QString::fromUtf8("Última NFC-e cancelada."));
}

QString TextoDaSituacao(bool servicoNoAr, const QString& servico, int naFila,
                        const QStringList& rejeitadas)
{
    QStringList linhas;
    linhas << QString::fromUtf8("Serviço da SEFAZ: %1 (%2)")
                  .arg(servicoNoAr ? QString::fromUtf8("em operação")
                                   : QString::fromUtf8("fora do ar"),
                       servico);
    linhas << QString::fromUtf8("NFC-e na fila da contingência: %1").arg(naFila);
    if (rejeitadas.isEmpty()) {
        linhas << QString::fromUtf8("Nenhuma NFC-e impressa em contingência foi rejeitada.");
    } else {
        linhas << QString::fromUtf8("Impressas em contingência e rejeitadas depois (%1), para "
                                    "a gerência resolver:")
                      .arg(rejeitadas.size());
        linhas << rejeitadas;
    }
    return linhas.join(QLatin1Char('\r'));
}

void MostraSituacao(const ServicosCaixa& caixa)
{
    CaminhoNFCe nfce(caixa);
    const CaminhoNFCe::Situacao s = nfce.situacao();
    const QString texto =
        TextoDaSituacao(s.servicoNoAr, s.servico, s.naFila, nfce.rejeitadasDaFila());
    caixa.mensagens.informacao(texto, QString::fromUtf8("Situação do serviço"));
}

void InutilizaPendentes(const ServicosCaixa& caixa, QLabel* situacao)
{
    situacao->clear();
    const std::optional<QString> justificativa = PedeJustificativa(
        caixa.mensagens, TituloInutilizacao,
        QStringLiteral("Numeros reservados pelo caixa e nao usados por nenhuma NFC-e"));
    if (!justificativa)
        return;
    CaminhoNFCe nfce(caixa);
    const int faixas = nfce.inutilizaNumeros(*justificativa);
    if (faixas > 0)
        situacao->setText(QString::fromUtf8("%1 faixa(s) de números inutilizada(s).").arg(faixas));
}

} // namespace OutrasFuncoesNFCe
