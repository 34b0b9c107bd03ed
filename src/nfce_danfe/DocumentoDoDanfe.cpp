#include "DocumentoDoDanfe.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <functional>
#include <map>

namespace
{

[[noreturn]] void invalido(const QString& motivo)
{
    throw DocumentoDoDanfeInvalido(
        QStringLiteral("O XML não serve para o DANFE NFC-e: %1").arg(motivo).toStdString());
}

// Os decimais do leiaute (ponto decimal, até 10 casas no valor unitário) em Currency sem passar
// por double: as quatro primeiras casas exatas, a quinta arredonda para cima a partir de 5.
Currency decimal(const QString& campo, const QString& texto)
{
    const QString t = texto.trimmed();
    const qsizetype ponto = t.indexOf(u'.');
    const QString inteira = ponto < 0 ? t : t.left(ponto);
    const QString fracao = ponto < 0 ? QString() : t.mid(ponto + 1);
    bool ok = !inteira.isEmpty();
    for (const QChar c : inteira + fracao)
        ok = ok && c.isDigit();
    if (!ok || inteira.size() > 14)
        invalido(QStringLiteral("o valor \"%1\" de %2 não é um número do leiaute.").arg(t, campo));
    int64_t escalado = inteira.toLongLong() * Currency::Escala;
    const QString quatro = (fracao + QStringLiteral("0000")).left(4);
    escalado += quatro.toLongLong();
    if (fracao.size() > 4 && fracao.at(4) >= u'5')
        ++escalado;
    return Currency::fromEscalado(escalado);
}

int inteiro(const QString& campo, const QString& texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok)
        invalido(QStringLiteral("%1 \"%2\" não é um número.").arg(campo, texto));
    return n;
}

QDateTime dataHora(const QString& campo, const QString& texto)
{
    const QDateTime d = QDateTime::fromString(texto.trimmed(), Qt::ISODate);
    if (!d.isValid())
        invalido(QStringLiteral("%1 \"%2\" não é uma data e hora do leiaute.").arg(campo, texto));
    return d;
}

// Os campos do endereço do emitente, juntos na ordem em que se escreve um endereço.
struct Endereco {
    QString logradouro, numero, complemento, bairro, municipio, uf;
    QString texto() const
    {
        QStringList partes;
        for (const QString& p : {logradouro, numero, complemento, bairro})
            if (!p.trimmed().isEmpty())
                partes << p.trimmed();
        QString t = partes.join(QStringLiteral(", "));
        if (!municipio.isEmpty())
            t += QStringLiteral(", ") + municipio +
                 (uf.isEmpty() ? QString() : QStringLiteral(" - ") + uf);
        return t;
    }
};

// A leitura guarda o texto de cada elemento e o entrega, no fim dele, ao campo que o caminho
// (pai/elemento) indica; det e detPag abrem um item e um pagamento novos.
class Leitura
{
public:
    explicit Leitura(DocumentoDoDanfe& d) : m_d(d) {}

    void le(const QString& xml)
    {
        QXmlStreamReader r(xml);
        QStringList caminho;
        QString texto;
        while (!r.atEnd()) {
            switch (r.readNext()) {
            case QXmlStreamReader::StartElement:
                caminho << r.name().toString();
                texto.clear();
                abre(r);
                break;
            case QXmlStreamReader::Characters:
                texto += r.text();
                break;
            case QXmlStreamReader::EndElement: {
                const QString pai = caminho.size() > 1 ? caminho.at(caminho.size() - 2) : QString();
                campo(pai, caminho.last(), texto);
                caminho.removeLast();
                texto.clear();
                break;
            }
            default:
                break;
            }
        }
        if (r.hasError())
            invalido(QStringLiteral("XML mal formado na linha %1: %2.")
                         .arg(r.lineNumber())
                         .arg(r.errorString()));
        m_d.emitenteEndereco = m_endereco.texto();
        m_d.acrescimos = m_frete + m_seguro + m_outros;
        confere();
    }

private:
    void abre(const QXmlStreamReader& r)
    {
        const auto nome = r.name();
        if (nome == u"infNFe") {
            QString id = r.attributes().value(QStringLiteral("Id")).toString();
            m_d.chave = id.startsWith(QStringLiteral("NFe")) ? id.mid(3) : id;
        } else if (nome == u"det") {
            m_d.itens.push_back({});
            m_d.itens.back().numero = inteiro(
                QStringLiteral("nItem"), r.attributes().value(QStringLiteral("nItem")).toString());
        } else if (nome == u"detPag") {
            m_d.pagamentos.push_back({});
        } else if (nome == u"protNFe") {
            m_temProtocolo = true;
        }
    }

    void campo(const QString& pai, const QString& nome, const QString& t)
    {
        const QString chave = pai + u'/' + nome;
        using Atribui = std::function<void(Leitura&, const QString&)>;
        static const std::map<QString, Atribui> campos = {
            {"ide/mod", [](Leitura& l, const QString& v) { l.m_modelo = v.trimmed(); }},
            {"ide/serie", [](Leitura& l, const QString& v) { l.m_d.serie = inteiro("serie", v); }},
            {"ide/nNF", [](Leitura& l, const QString& v) { l.m_d.numero = inteiro("nNF", v); }},
            {"ide/dhEmi",
             [](Leitura& l, const QString& v) { l.m_d.emissao = dataHora("dhEmi", v); }},
            {"ide/tpEmis",
             [](Leitura& l, const QString& v) { l.m_d.tipoEmissao = inteiro("tpEmis", v); }},
            {"ide/tpAmb",
             [](Leitura& l, const QString& v) { l.m_d.ambiente = inteiro("tpAmb", v); }},
            {"emit/CNPJ", [](Leitura& l, const QString& v) { l.m_d.emitenteCnpj = v; }},
            {"emit/xNome", [](Leitura& l, const QString& v) { l.m_d.emitenteNome = v; }},
            {"emit/IE", [](Leitura& l, const QString& v) { l.m_d.emitenteIe = v; }},
            {"enderEmit/xLgr", [](Leitura& l, const QString& v) { l.m_endereco.logradouro = v; }},
            {"enderEmit/nro", [](Leitura& l, const QString& v) { l.m_endereco.numero = v; }},
            {"enderEmit/xCpl", [](Leitura& l, const QString& v) { l.m_endereco.complemento = v; }},
            {"enderEmit/xBairro", [](Leitura& l, const QString& v) { l.m_endereco.bairro = v; }},
            {"enderEmit/xMun", [](Leitura& l, const QString& v) { l.m_endereco.municipio = v; }},
            {"enderEmit/UF", [](Leitura& l, const QString& v) { l.m_endereco.uf = v; }},
            {"dest/CPF", [](Leitura& l, const QString& v) { l.consumidor("CPF", v); }},
            {"dest/CNPJ", [](Leitura& l, const QString& v) { l.consumidor("CNPJ", v); }},
            {"dest/idEstrangeiro",
             [](Leitura& l, const QString& v) { l.consumidor("idEstrangeiro", v); }},
            {"dest/xNome", [](Leitura& l, const QString& v) { l.m_d.consumidorNome = v; }},
            {"prod/cProd", [](Leitura& l, const QString& v) { l.item().codigo = v; }},
            {"prod/xProd", [](Leitura& l, const QString& v) { l.item().descricao = v; }},
            {"prod/uCom", [](Leitura& l, const QString& v) { l.item().unidade = v; }},
            {"prod/qCom",
             [](Leitura& l, const QString& v) { l.item().quantidade = decimal("qCom", v); }},
            {"prod/vUnCom",
             [](Leitura& l, const QString& v) { l.item().unitario = decimal("vUnCom", v); }},
            {"prod/vProd",
             [](Leitura& l, const QString& v) { l.item().total = decimal("vProd", v); }},
            {"prod/vDesc",
             [](Leitura& l, const QString& v) { l.item().desconto = decimal("vDesc", v); }},
            {"ICMSTot/vProd",
             [](Leitura& l, const QString& v) { l.m_d.valorProdutos = decimal("vProd", v); }},
            {"ICMSTot/vDesc",
             [](Leitura& l, const QString& v) { l.m_d.desconto = decimal("vDesc", v); }},
            {"ICMSTot/vFrete",
             [](Leitura& l, const QString& v) { l.m_frete = decimal("vFrete", v); }},
            {"ICMSTot/vSeg", [](Leitura& l, const QString& v) { l.m_seguro = decimal("vSeg", v); }},
            {"ICMSTot/vOutro",
             [](Leitura& l, const QString& v) { l.m_outros = decimal("vOutro", v); }},
            {"ICMSTot/vNF",
             [](Leitura& l, const QString& v) { l.m_d.valorAPagar = decimal("vNF", v); }},
            {"ICMSTot/vTotTrib",
             [](Leitura& l, const QString& v) { l.m_d.tributos = decimal("vTotTrib", v); }},
            {"detPag/tPag", [](Leitura& l, const QString& v) { l.pagamento().tipo = v.trimmed(); }},
            {"detPag/xPag", [](Leitura& l, const QString& v) { l.m_xPag = v; }},
            {"detPag/vPag",
             [](Leitura& l, const QString& v) { l.pagamento().valor = decimal("vPag", v); }},
            {"pag/detPag", [](Leitura& l, const QString&) { l.fechaPagamento(); }},
            {"pag/vTroco",
             [](Leitura& l, const QString& v) { l.m_d.troco = decimal("vTroco", v); }},
            {"infAdic/infCpl",
             [](Leitura& l, const QString& v) { l.m_d.informacoesComplementares = v; }},
            {"infNFeSupl/qrCode", [](Leitura& l, const QString& v) { l.m_d.qrCode = v.trimmed(); }},
            {"infNFeSupl/urlChave",
             [](Leitura& l, const QString& v) { l.m_d.urlChave = v.trimmed(); }},
            {"infProt/nProt", [](Leitura& l, const QString& v) { l.m_d.protocolo = v.trimmed(); }},
            {"infProt/dhRecbto",
             [](Leitura& l, const QString& v) { l.m_d.autorizacao = dataHora("dhRecbto", v); }},
            {"infProt/cStat", [](Leitura& l, const QString& v) { l.m_situacao = v.trimmed(); }},
            {"infProt/xMotivo", [](Leitura& l, const QString& v) { l.m_motivo = v.trimmed(); }},
        };
        const auto achado = campos.find(chave);
        if (achado != campos.end())
            achado->second(*this, t);
    }

    ItemDoDanfe& item()
    {
        if (m_d.itens.empty())
            invalido(QStringLiteral("um campo de produto fora de um det."));
        return m_d.itens.back();
    }
    PagamentoDoDanfe& pagamento()
    {
        if (m_d.pagamentos.empty())
            invalido(QStringLiteral("um campo de pagamento fora de um detPag."));
        return m_d.pagamentos.back();
    }
    void fechaPagamento()
    {
        PagamentoDoDanfe& p = pagamento();
        p.descricao = p.tipo == u"99" && !m_xPag.trimmed().isEmpty()
                          ? m_xPag.trimmed()
                          : NomeDoMeioDePagamento(p.tipo);
        m_xPag.clear();
    }
    void consumidor(const char* tipo, const QString& documento)
    {
        m_d.consumidorTipo = QString::fromLatin1(tipo);
        m_d.consumidorDocumento = documento.trimmed();
    }

    void confere()
    {
        if (m_modelo != u"65")
            invalido(m_modelo.isEmpty()
                         ? QStringLiteral("não há o grupo ide de uma NF-e.")
                         : QStringLiteral("o modelo é %1, e o DANFE NFC-e é do modelo 65.")
                               .arg(m_modelo));
        if (m_d.chave.size() != 44)
            invalido(
                QStringLiteral("a chave de acesso \"%1\" não tem 44 caracteres.").arg(m_d.chave));
        if (m_d.qrCode.isEmpty() || m_d.urlChave.isEmpty())
            invalido(QStringLiteral("falta o grupo infNFeSupl (QR Code e URL de consulta)."));
        // 100: autorizado; 150: autorizado fora de prazo (a nota de contingência que chegou
        // tarde). Qualquer outra situação não é autorização de uso.
        if (m_temProtocolo && m_situacao != u"100" && m_situacao != u"150")
            invalido(QStringLiteral("o protocolo não autoriza o uso da nota (%1 %2).")
                         .arg(m_situacao, m_motivo));
        if (!m_temProtocolo)
            m_d.protocolo.clear();
    }

    DocumentoDoDanfe& m_d;
    Endereco m_endereco;
    QString m_modelo, m_xPag, m_situacao, m_motivo;
    Currency m_frete, m_seguro, m_outros;
    bool m_temProtocolo = false;
};

} // namespace

DocumentoDoDanfe LeDocumentoDoDanfe(const QString& xml)
{
    DocumentoDoDanfe d;
    Leitura(d).le(xml);
    return d;
}

QString NomeDoMeioDePagamento(const QString& tPag)
{
    static const std::map<QString, QString> nomes = {
        {"01", QStringLiteral("Dinheiro")},
        {"02", QStringLiteral("Cheque")},
        {"03", QStringLiteral("Cartão de Crédito")},
        {"04", QStringLiteral("Cartão de Débito")},
        {"05", QStringLiteral("Cartão da Loja")},
        {"10", QStringLiteral("Vale Alimentação")},
        {"11", QStringLiteral("Vale Refeição")},
        {"12", QStringLiteral("Vale Presente")},
        {"13", QStringLiteral("Vale Combustível")},
        {"15", QStringLiteral("Boleto Bancário")},
        {"16", QStringLiteral("Depósito Bancário")},
        {"17", QStringLiteral("PIX")},
        {"18", QStringLiteral("Transferência bancária")},
        {"19", QStringLiteral("Programa de fidelidade")},
        {"20", QStringLiteral("PIX Estático")},
        {"21", QStringLiteral("Crédito em Loja")},
        {"22", QStringLiteral("Pagamento eletrônico não informado")},
        {"90", QStringLiteral("Sem pagamento")},
        {"99", QStringLiteral("Outros")},
    };
    const auto achado = nomes.find(tPag.trimmed());
    return achado != nomes.end() ? achado->second : QStringLiteral("Outros (%1)").arg(tPag);
}
