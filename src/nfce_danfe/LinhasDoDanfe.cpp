#include "LinhasDoDanfe.h"

#include "Documentos.h"
#include "FormatFloat.h"

#include <QStringList>

namespace
{

using Linhas = std::vector<LinhaDoDanfe>;
using Al = AlinhamentoDoDanfe;

QString dinheiro(Currency v)
{
    return FormatFloat(QStringLiteral("#,##0.00"), v);
}

QString quantidade(Currency v)
{
    return FormatFloat(QStringLiteral("#,##0.###"), v);
}

// O valor unitário com duas casas; com mais, as quatro que o Currency guarda (o leiaute aceita
// dez, e o que passa de quatro não muda o total do item, que a nota traz pronto).
QString unitario(Currency v)
{
    return FormatFloat(
        v.escalado() % 100 == 0 ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0.0000"), v);
}

QString dataHora(const QDateTime& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

// Quebra nas palavras; uma palavra maior que a linha (uma URL) é cortada onde a linha acaba,
// ou depois da última barra que couber nela.
QStringList quebra(const QString& texto, int largura, int recuo = 0)
{
    QStringList linhas;
    QString atual;
    const QString margem(recuo, u' ');
    for (QString palavra : texto.simplified().split(u' ', Qt::SkipEmptyParts)) {
        for (;;) {
            const QString inicio = linhas.isEmpty() ? QString() : margem;
            const QString candidata = atual.isEmpty() ? inicio + palavra : atual + u' ' + palavra;
            if (candidata.size() <= largura) {
                atual = candidata;
                break;
            }
            if (!atual.isEmpty()) {
                linhas << atual;
                atual.clear();
                continue;
            }
            int cabe = largura - static_cast<int>(inicio.size());
            // Numa URL, o corte vai depois da última barra que couber.
            const qsizetype barra = palavra.left(cabe).lastIndexOf(u'/');
            if (barra > 0 && palavra.at(barra - 1) != u'/')
                cabe = static_cast<int>(barra) + 1;
            linhas << inicio + palavra.left(cabe);
            palavra = palavra.mid(cabe);
            if (palavra.isEmpty())
                break;
        }
    }
    if (!atual.isEmpty())
        linhas << atual;
    return linhas;
}

void texto(Linhas& l, const QString& t, Al alinhamento = Al::Esquerda, bool negrito = false,
           bool condensado = false)
{
    for (const QString& parte : quebra(t, ColunasDoDanfe))
        l.push_back({parte, alinhamento, negrito, condensado, {}});
}

// Rótulo à esquerda e valor à direita na mesma linha.
void valor(Linhas& l, const QString& rotulo, const QString& v, bool negrito = false)
{
    const int espaco = ColunasDoDanfe - static_cast<int>(v.size());
    l.push_back(
        {rotulo.left(espaco - 1).leftJustified(espaco) + v, Al::Esquerda, negrito, false, {}});
}

void separador(Linhas& l)
{
    l.push_back({QString(ColunasDoDanfe, u'-'), Al::Esquerda, false, false, {}});
}

void emitente(Linhas& l, const DocumentoDoDanfe& d)
{
    texto(l, d.emitenteNome, Al::Centro, true);
    texto(l, QStringLiteral("CNPJ: %1  IE: %2").arg(FormataCPFCNPJ(d.emitenteCnpj), d.emitenteIe),
          Al::Centro, false, true);
    texto(l, d.emitenteEndereco, Al::Centro, false, true);
}

void titulo(Linhas& l)
{
    separador(l);
    texto(l, QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"),
          Al::Centro, true);
}

void itens(Linhas& l, const DocumentoDoDanfe& d)
{
    separador(l);
    l.push_back({QStringLiteral("#   CÓDIGO DESCRIÇÃO"), Al::Esquerda, true, true, {}});
    texto(l, QStringLiteral("QTD UN x VL UNIT R$ = VL TOTAL R$"), Al::Direita, true, true);
    for (const ItemDoDanfe& i : d.itens) {
        const QString inicio =
            QStringLiteral("%1 %2 ").arg(i.numero, 3, 10, QChar(u'0')).arg(i.codigo);
        for (const QString& parte : quebra(inicio + i.descricao, ColunasDoDanfe, 4))
            l.push_back({parte, Al::Esquerda, false, true, {}});
        texto(
            l,
            QStringLiteral("%1 %2 x %3 = %4")
                .arg(quantidade(i.quantidade), i.unidade, unitario(i.unitario), dinheiro(i.total)),
            Al::Direita, false, true);
        if (i.desconto > Currency())
            texto(l, QStringLiteral("desconto -%1").arg(dinheiro(i.desconto)), Al::Direita, false,
                  true);
    }
}

void totais(Linhas& l, const DocumentoDoDanfe& d)
{
    separador(l);
    valor(l, QStringLiteral("Qtde. total de itens"), QString::number(d.itens.size()));
    valor(l, QStringLiteral("Valor total R$"), dinheiro(d.valorProdutos));
    if (d.desconto > Currency())
        valor(l, QStringLiteral("Desconto R$"), dinheiro(d.desconto));
    if (d.acrescimos > Currency())
        valor(l, QStringLiteral("Acréscimos R$"), dinheiro(d.acrescimos));
    valor(l, QStringLiteral("Valor a Pagar R$"), dinheiro(d.valorAPagar), true);
    valor(l, QStringLiteral("FORMA PAGAMENTO"), QStringLiteral("VALOR PAGO R$"), true);
    for (const PagamentoDoDanfe& p : d.pagamentos)
        valor(l, p.descricao, dinheiro(p.valor));
    if (d.troco > Currency())
        valor(l, QStringLiteral("Troco R$"), dinheiro(d.troco));
}

// A chave em grupos de quatro: onze grupos não cabem numa linha de 48, vão seis e cinco.
void consulta(Linhas& l, const DocumentoDoDanfe& d)
{
    separador(l);
    texto(l, QStringLiteral("Consulte pela Chave de Acesso em"), Al::Centro, true, true);
    texto(l, d.urlChave, Al::Centro, false, true);
    QStringList grupos;
    for (int i = 0; i < d.chave.size(); i += 4)
        grupos << d.chave.mid(i, 4);
    l.push_back({grupos.mid(0, 6).join(u' '), Al::Centro, false, true, {}});
    l.push_back({grupos.mid(6).join(u' '), Al::Centro, false, true, {}});
}

void consumidor(Linhas& l, const DocumentoDoDanfe& d)
{
    separador(l);
    if (!d.consumidorIdentificado()) {
        texto(l, QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"), Al::Centro, true);
        return;
    }
    const QString documento = d.consumidorTipo == u"idEstrangeiro"
                                  ? QStringLiteral("Id. Estrangeiro ") + d.consumidorDocumento
                                  : d.consumidorTipo + u' ' + FormataCPFCNPJ(d.consumidorDocumento);
    QString t = QStringLiteral("CONSUMIDOR - ") + documento;
    if (!d.consumidorNome.trimmed().isEmpty())
        t += QStringLiteral(" - ") + d.consumidorNome.trimmed();
    texto(l, t, Al::Centro, true);
}

void identificacao(Linhas& l, const DocumentoDoDanfe& d, ViaDoDanfe via)
{
    separador(l);
    texto(l,
          QStringLiteral("NFC-e nº %1 Série %2 %3")
              .arg(d.numero, 9, 10, QChar(u'0'))
              .arg(d.serie, 3, 10, QChar(u'0'))
              .arg(dataHora(d.emissao)),
          Al::Centro, true);
    if (via != ViaDoDanfe::Unica)
        texto(l,
              via == ViaDoDanfe::Consumidor ? QStringLiteral("Via do consumidor")
                                            : QStringLiteral("Via do estabelecimento"),
              Al::Centro);
    if (d.emContingencia())
        texto(l, QStringLiteral("EMITIDA EM CONTINGÊNCIA"), Al::Centro, true);
    if (d.autorizada()) {
        texto(l, QStringLiteral("Protocolo de autorização: ") + d.protocolo, Al::Centro);
        texto(l, QStringLiteral("Data de autorização: ") + dataHora(d.autorizacao), Al::Centro);
    } else {
        texto(l, QStringLiteral("Pendente de autorização"), Al::Centro, true);
    }
}

void tributosEMensagens(Linhas& l, const DocumentoDoDanfe& d)
{
    separador(l);
    texto(l,
          QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): R$ ") +
              dinheiro(d.tributos),
          Al::Centro, false, true);
    if (!d.informacoesComplementares.trimmed().isEmpty())
        texto(l, d.informacoesComplementares, Al::Centro, false, true);
}

} // namespace

std::vector<LinhaDoDanfe> LinhasDoDanfe(const DocumentoDoDanfe& d, ViaDoDanfe via)
{
    Linhas l;
    emitente(l, d);
    titulo(l);
    itens(l, d);
    totais(l, d);
    consulta(l, d);
    consumidor(l, d);
    identificacao(l, d, via);
    l.push_back({{}, Al::Centro, false, false, d.qrCode});
    tributosEMensagens(l, d);
    if (d.homologacao()) {
        separador(l);
        // A frase não cabe em 48 colunas: quebra no travessão, não no meio de "SEM VALOR FISCAL".
        l.push_back(
            {QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO –"), Al::Centro, true, false, {}});
        l.push_back({QStringLiteral("SEM VALOR FISCAL"), Al::Centro, true, false, {}});
    }
    return l;
}

int ViasDoDanfe(const DocumentoDoDanfe& d, bool viaDoEstabelecimentoNaContingencia)
{
    return viaDoEstabelecimentoNaContingencia && d.emContingencia() && !d.autorizada() ? 2 : 1;
}

std::vector<std::vector<LinhaDoDanfe>>
ViasComAsLinhasDoDanfe(const DocumentoDoDanfe& d, bool viaDoEstabelecimentoNaContingencia)
{
    if (ViasDoDanfe(d, viaDoEstabelecimentoNaContingencia) == 1)
        return {LinhasDoDanfe(d)};
    return {LinhasDoDanfe(d, ViaDoDanfe::Consumidor),
            LinhasDoDanfe(d, ViaDoDanfe::Estabelecimento)};
}
