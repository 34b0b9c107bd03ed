#include "AutorizadorTeste.h"

#include "AssinaturaXml.h"
#include "EscritorNFCe.h"
#include "Relogio.h"
#include "ServicosNFe.h"
#include "XmlLido.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
#include <QSslKey>
#include <QSslSocket>
#include <QTimeZone>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

namespace teste
{
namespace
{

const QByteArray Ns = QByteArrayLiteral("xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
const QString VerAplic = QStringLiteral("AUTTESTE-1.0");

// Os textos do manual para os códigos que os testes usam.
QString textoDoCodigo(int codigo)
{
    static const std::map<int, const char*> textos{
        {100, "Autorizado o uso da NF-e"},
        {102, "Inutilização de número homologado"},
        {103, "Lote recebido com sucesso"},
        {104, "Lote processado"},
        {106, "Lote não localizado"},
        {107, "Serviço em Operação"},
        {108, "Serviço Paralisado Momentaneamente (curto prazo)"},
        {128, "Lote de Evento Processado"},
        {135, "Evento registrado e vinculado a NF-e"},
        {206, "Rejeição: NF-e já está inutilizada na Base de dados da SEFAZ"},
        {215, "Rejeição: Falha no schema XML"},
        {217, "Rejeição: NF-e não consta na base de dados da SEFAZ"},
        {222, "Rejeição: Protocolo de Autorização de Uso difere do cadastrado"},
        {225, "Rejeição: Falha no Schema XML do lote de NFe"},
        {241, "Rejeição: Um número da faixa já foi utilizado"},
        {252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento"},
        {256, "Rejeição: Uma NF-e da faixa já está inutilizada na Base de dados da SEFAZ"},
        {297, "Rejeição: Assinatura difere do calculado"},
        {494, "Rejeição: Chave de Acesso inexistente"},
        {573, "Rejeição: Duplicidade de Evento"},
        {703, "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento"},
        {704, "Rejeição: NFC-e com Data-Hora de emissão atrasada"},
        {778, "Rejeição: Informado NCM inexistente"},
    };
    const auto it = textos.find(codigo);
    return it == textos.end() ? QStringLiteral("Rejeição: código %1 do teste").arg(codigo)
                              : QString::fromUtf8(it->second);
}

QByteArray marca(const char* nome, const QString& valor)
{
    return '<' + QByteArray(nome) + '>' + valor.toHtmlEscaped().toUtf8() + "</" + nome + '>';
}

QByteArray cabecalho(int codigo, const QString& motivo = {})
{
    return marca("cStat", QString::number(codigo)) +
           marca("xMotivo", motivo.isEmpty() ? textoDoCodigo(codigo) : motivo);
}

const char* arquivoDoEsquema(ServicoNFe s)
{
    switch (s) {
    case ServicoNFe::StatusServico:
        return "consStatServ_v4.00.xsd";
    case ServicoNFe::Autorizacao:
        return "enviNFe_v4.00.xsd";
    case ServicoNFe::RetAutorizacao:
        return "consReciNFe_v4.00.xsd";
    case ServicoNFe::ConsultaProtocolo:
        return "consSitNFe_v4.00.xsd";
    case ServicoNFe::RecepcaoEvento:
        return "envEventoCancNFe_v1.00.xsd";
    case ServicoNFe::Inutilizacao:
        return "inutNFe_v4.00.xsd";
    }
    return "";
}

const char* raizDoPedido(ServicoNFe s)
{
    switch (s) {
    case ServicoNFe::StatusServico:
        return "consStatServ";
    case ServicoNFe::Autorizacao:
        return "enviNFe";
    case ServicoNFe::RetAutorizacao:
        return "consReciNFe";
    case ServicoNFe::ConsultaProtocolo:
        return "consSitNFe";
    case ServicoNFe::RecepcaoEvento:
        return "envEvento";
    case ServicoNFe::Inutilizacao:
        return "inutNFe";
    }
    return "";
}

// Os esquemas carregam uma vez por processo: o da NF-e leva centenas de milissegundos.
QString erroDoEsquema(const QString& xsd, const QByteArray& xml)
{
    static std::map<QString, xmlSchemaPtr> carregados;
    xmlSchemaPtr& esquema = carregados[xsd];
    if (!esquema) {
        xmlSchemaParserCtxtPtr pc = xmlSchemaNewParserCtxt(xsd.toLocal8Bit().constData());
        esquema = xmlSchemaParse(pc);
        xmlSchemaFreeParserCtxt(pc);
        if (!esquema)
            return QStringLiteral("o esquema %1 não carregou").arg(xsd);
    }
    xmlDocPtr doc = xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), "pedido.xml",
                                  nullptr, XML_PARSE_NONET);
    if (!doc)
        return QStringLiteral("não é XML bem formado");
    QString erros;
    xmlSchemaValidCtxtPtr vc = xmlSchemaNewValidCtxt(esquema);
    xmlSchemaSetValidStructuredErrors(
        vc,
        [](void* dados, xmlErrorPtr e) {
            *static_cast<QString*>(dados) +=
                QString::fromUtf8(e->message ? e->message : "?").trimmed() + QLatin1Char(' ');
        },
        &erros);
    const int r = xmlSchemaValidateDoc(vc, doc);
    xmlSchemaFreeValidCtxt(vc);
    xmlFreeDoc(doc);
    if (r != 0 && erros.isEmpty())
        erros = QStringLiteral("inválido");
    return erros.trimmed();
}

QByteArray envelope(ServicoNFe servico, const QByteArray& mensagem)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                             "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                             "<nfeResultMsg xmlns=\"") +
           NamespaceDoServico(servico).toUtf8() + "\">" + mensagem +
           "</nfeResultMsg></soap:Body></soap:Envelope>";
}

QByteArray falhaSoap(const QString& texto)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                             "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                             "<soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value>"
                             "</soap:Code><soap:Reason><soap:Text xml:lang=\"pt-BR\">") +
           texto.toHtmlEscaped().toUtf8() +
           "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
}

} // namespace

AutorizadorTeste::AutorizadorTeste(QString pasta, QString esquemas, ArquivosTls tls,
                                   const Relogio& relogio)
    : m_pasta(std::move(pasta)), m_esquemas(std::move(esquemas)), m_tls(std::move(tls)),
      m_relogio(relogio)
{
    QDir().mkpath(m_pasta + QStringLiteral("/trocas"));
    carrega();
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    QFile cert(m_tls.certificado), chave(m_tls.chave);
    if (cert.open(QIODevice::ReadOnly))
        ssl.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
    if (chave.open(QIODevice::ReadOnly))
        ssl.setPrivateKey(QSslKey(chave.readAll(), QSsl::Rsa, QSsl::Pem));
    ssl.setCaCertificates(QSslCertificate::fromPath(m_tls.ac));
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer); // o certificado do cliente é obrigatório
    m_servidor.setSslConfiguration(ssl);
    connect(&m_servidor, &QSslServer::pendingConnectionAvailable, this, [this] { atende(); });
    connect(&m_servidor, &QSslServer::handshakeInterruptedOnError, this,
            [this](QSslSocket*, const QSslError&) { ++m_recusadas; });
    connect(&m_servidor, &QSslServer::errorOccurred, this,
            [this](QSslSocket*, QAbstractSocket::SocketError) { ++m_recusadas; });
    m_vigia.setInterval(100);
    connect(&m_vigia, &QTimer::timeout, this, [this] { confereModo(); });
}

AutorizadorTeste::~AutorizadorTeste()
{
    // As conexões ainda abertas são filhas do servidor e avisariam este objeto já desmontado.
    for (QSslSocket* s : m_servidor.findChildren<QSslSocket*>()) {
        s->disconnect(this);
        delete s;
    }
}

bool AutorizadorTeste::inicia(quint16 porta)
{
    if (!m_servidor.listen(QHostAddress::LocalHost, porta))
        return false;
    m_porta = m_servidor.serverPort();
    m_vigia.start();
    return true;
}

QString AutorizadorTeste::base() const
{
    return QStringLiteral("https://127.0.0.1:%1/ws/").arg(m_porta);
}

void AutorizadorTeste::defineModo(const QString& modo)
{
    {
        QFile f(m_pasta + QStringLiteral("/modo"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(modo.toUtf8() + '\n');
    }
    confereModo();
}

QString AutorizadorTeste::modo() const
{
    QFile f(m_pasta + QStringLiteral("/modo"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("autoriza");
    const QString m = QString::fromUtf8(f.readAll()).trimmed();
    return m.isEmpty() ? QStringLiteral("autoriza") : m;
}

void AutorizadorTeste::confereModo()
{
    const bool fora = modo() == QLatin1String("fora");
    if (fora && m_servidor.isListening())
        m_servidor.close();
    else if (!fora && !m_servidor.isListening() && m_porta)
        m_servidor.listen(QHostAddress::LocalHost, m_porta);
}

void AutorizadorTeste::atende()
{
    while (auto* s = static_cast<QSslSocket*>(m_servidor.nextPendingConnection())) {
        connect(s, &QSslSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QSslSocket::disconnected, this, [this, s] { m_entradas.remove(s); });
        connect(s, &QSslSocket::readyRead, this, [this, s] { recebe(s); });
        if (s->bytesAvailable())
            recebe(s);
    }
}

void AutorizadorTeste::recebe(QSslSocket* s)
{
    QByteArray& entrada = m_entradas[s];
    entrada += s->readAll();
    const qsizetype fimCabecalho = entrada.indexOf("\r\n\r\n");
    if (fimCabecalho < 0)
        return;
    const QByteArray cabecalho = entrada.left(fimCabecalho);
    static const QRegularExpression tamanho(QStringLiteral("(?i)\\r\\ncontent-length:\\s*(\\d+)"));
    const auto m = tamanho.match(QString::fromLatin1(cabecalho));
    const qsizetype esperado = m.hasMatch() ? m.captured(1).toLongLong() : 0;
    if (entrada.size() - fimCabecalho - 4 < esperado)
        return;
    const QByteArray corpo = entrada.mid(fimCabecalho + 4, esperado);
    m_entradas.remove(s);
    ++m_pedidos;

    const QString modoAgora = modo();
    if (modoAgora == QLatin1String("cai")) {
        m_trocas << Troca{QStringLiteral("?"), corpo, {}};
        s->disconnectFromHost();
        return;
    }
    QString servico;
    const Resposta r = trata(cabecalho, corpo, servico);
    if (r.derruba) {
        s->disconnectFromHost();
        return;
    }
    const QByteArray http =
        QStringLiteral("HTTP/1.1 %1 %2\r\nContent-Type: application/soap+xml; "
                       "charset=utf-8\r\nContent-Length: %3\r\n"
                       "Connection: close\r\n\r\n")
            .arg(r.status)
            .arg(r.status == 200 ? QStringLiteral("OK") : QStringLiteral("Erro"))
            .arg(r.corpo.size())
            .toLatin1() +
        r.corpo;
    QPointer<QSslSocket> socket(s);
    auto envia = [socket, http] {
        if (!socket)
            return;
        socket->write(http);
        socket->disconnectFromHost();
    };
    if (modoAgora.startsWith(QLatin1String("lento"))) {
        const int ms = modoAgora.section(QLatin1Char(':'), 1).toInt();
        QTimer::singleShot(ms > 0 ? ms : 10000, this, envia);
    } else {
        envia();
    }
}

AutorizadorTeste::Resposta AutorizadorTeste::trata(const QByteArray& cabecalho,
                                                   const QByteArray& corpo, QString& nome)
{
    const QList<QByteArray> linha = cabecalho.split('\n').value(0).trimmed().split(' ');
    const QString caminho = QString::fromLatin1(linha.value(1));
    nome = caminho.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
    const std::optional<ServicoNFe> servico = ServicoPeloNome(nome);
    auto recusa = [&](int status, const QString& motivo) {
        invalido(QStringLiteral("%1: %2").arg(caminho, motivo));
        m_trocas << Troca{nome, corpo, falhaSoap(motivo)};
        return Resposta{status, falhaSoap(motivo), false};
    };
    if (linha.value(0) != "POST" || !servico)
        return recusa(404, QStringLiteral("serviço inexistente"));
    const QString acao = QStringLiteral("action=\"%1\"").arg(AcaoDoServico(*servico));
    if (!cabecalho.toLower().contains("content-type: application/soap+xml") ||
        !QString::fromLatin1(cabecalho).contains(acao))
        return recusa(415, QStringLiteral("Content-Type sem application/soap+xml e %1").arg(acao));

    const XmlLido xml(corpo);
    auto* raiz = xml.raiz();
    if (!xml.valido() || XmlLido::nomeLocal(raiz) != QLatin1String("Envelope") ||
        XmlLido::namespaceDe(raiz) != QLatin1String("http://www.w3.org/2003/05/soap-envelope"))
        return recusa(400, QStringLiteral("não é um envelope SOAP 1.2"));
    auto* corpoSoap = XmlLido::primeiroFilho(raiz);
    if (XmlLido::nomeLocal(corpoSoap) != QLatin1String("Body"))
        return recusa(400, QStringLiteral("o envelope não começa pelo Body"));
    auto* dados = XmlLido::primeiroFilho(corpoSoap);
    if (XmlLido::nomeLocal(dados) != QLatin1String("nfeDadosMsg") ||
        XmlLido::namespaceDe(dados) != NamespaceDoServico(*servico))
        return recusa(
            400,
            QStringLiteral("o Body não traz nfeDadosMsg de %1").arg(NamespaceDoServico(*servico)));
    const QByteArray mensagem = XmlLido::fragmento(XmlLido::primeiroFilho(dados));
    bool derruba = false;
    const QByteArray resposta = processa(static_cast<int>(*servico), mensagem, derruba);
    m_trocas << Troca{nome, mensagem, derruba ? QByteArray() : resposta};
    const int n = static_cast<int>(m_trocas.size());
    for (const auto& [sufixo, conteudo] : {std::pair{QStringLiteral("pedido"), mensagem},
                                           std::pair{QStringLiteral("resposta"), resposta}}) {
        QFile f(QStringLiteral("%1/trocas/%2-%3-%4.xml")
                    .arg(m_pasta)
                    .arg(n, 4, 10, QLatin1Char('0'))
                    .arg(nome, sufixo));
        if (f.open(QIODevice::WriteOnly))
            f.write(conteudo);
    }
    return Resposta{200, envelope(*servico, resposta), derruba};
}

QString AutorizadorTeste::validaPeloEsquema(int servico, const QByteArray& mensagem)
{
    const auto s = static_cast<ServicoNFe>(servico);
    const XmlLido xml(mensagem);
    if (XmlLido::nomeLocal(xml.raiz()) != QLatin1String(raizDoPedido(s)))
        return QStringLiteral("a mensagem de %1 não é um %2")
            .arg(NomeDoServico(s), QString::fromLatin1(raizDoPedido(s)));
    return erroDoEsquema(m_esquemas + QLatin1Char('/') + QString::fromLatin1(arquivoDoEsquema(s)),
                         mensagem);
}

void AutorizadorTeste::invalido(const QString& motivo)
{
    m_invalidos << motivo;
    QFile f(m_pasta + QStringLiteral("/invalidos.txt"));
    if (f.open(QIODevice::Append))
        f.write(motivo.toUtf8() + '\n');
}

QByteArray AutorizadorTeste::processa(int servico, const QByteArray& mensagem, bool& derruba)
{
    const auto s = static_cast<ServicoNFe>(servico);
    const QString erro = validaPeloEsquema(servico, mensagem);
    const char* assinado = s == ServicoNFe::Autorizacao      ? "infNFe"
                           : s == ServicoNFe::RecepcaoEvento ? "infEvento"
                           : s == ServicoNFe::Inutilizacao   ? "infInut"
                                                             : nullptr;
    QString erroDaAssinatura;
    if (erro.isEmpty() && assinado) {
        const ResultadoDaVerificacao v =
            VerificaAssinatura(mensagem, QString::fromLatin1(assinado), m_tls.ac);
        if (!v.valida)
            erroDaAssinatura = v.motivo;
    }
    if (!erro.isEmpty() || !erroDaAssinatura.isEmpty()) {
        invalido(QStringLiteral("%1: %2").arg(NomeDoServico(s),
                                              erro.isEmpty() ? erroDaAssinatura : erro));
        const int codigo = !erro.isEmpty() ? (s == ServicoNFe::Autorizacao ? 225 : 215) : 297;
        const QByteArray c = cabecalho(codigo);
        switch (s) {
        case ServicoNFe::Autorizacao:
            return "<retEnviNFe " + Ns + " versao=\"4.00\">" + marca("tpAmb", QStringLiteral("2")) +
                   marca("verAplic", VerAplic) + c + marca("cUF", QStringLiteral("35")) +
                   marca("dhRecbto", agora()) + "</retEnviNFe>";
        case ServicoNFe::RecepcaoEvento:
            return "<retEnvEvento " + Ns + " versao=\"1.00\">" +
                   marca("idLote", QStringLiteral("0")) + marca("tpAmb", QStringLiteral("2")) +
                   marca("verAplic", VerAplic) + marca("cOrgao", QStringLiteral("35")) + c +
                   "</retEnvEvento>";
        case ServicoNFe::Inutilizacao:
            return "<retInutNFe " + Ns + " versao=\"4.00\"><infInut>" +
                   marca("tpAmb", QStringLiteral("2")) + marca("verAplic", VerAplic) + c +
                   marca("cUF", QStringLiteral("35")) + marca("dhRecbto", agora()) +
                   "</infInut></retInutNFe>";
        default:
            return "<retConsStatServ " + Ns + " versao=\"4.00\">" +
                   marca("tpAmb", QStringLiteral("2")) + marca("verAplic", VerAplic) + c +
                   marca("cUF", QStringLiteral("35")) + marca("dhRecbto", agora()) +
                   "</retConsStatServ>";
        }
    }
    switch (s) {
    case ServicoNFe::StatusServico:
        return status();
    case ServicoNFe::Autorizacao:
        return autoriza(mensagem, derruba);
    case ServicoNFe::RetAutorizacao:
        return recibo(mensagem);
    case ServicoNFe::ConsultaProtocolo:
        return consulta(mensagem);
    case ServicoNFe::RecepcaoEvento:
        return evento(mensagem);
    case ServicoNFe::Inutilizacao:
        return inutiliza(mensagem);
    }
    return {};
}

QString AutorizadorTeste::agora() const
{
    return DataHoraUtc(
        m_relogio.agora().toTimeZone(QTimeZone(QByteArrayLiteral("America/Sao_Paulo"))));
}

QString AutorizadorTeste::novoProtocolo()
{
    const int n = m_estado.value(QStringLiteral("contador")).toInt() + 1;
    m_estado[QStringLiteral("contador")] = n;
    return QStringLiteral("135%1%2")
        .arg(m_relogio.agora().date().year() % 100, 2, 10, QLatin1Char('0'))
        .arg(n, 10, 10, QLatin1Char('0'));
}

QByteArray AutorizadorTeste::status()
{
    const int codigo = modo() == QLatin1String("paralisado") ? 108 : 107;
    return "<retConsStatServ " + Ns + " versao=\"4.00\">" + marca("tpAmb", QStringLiteral("2")) +
           marca("verAplic", VerAplic) + cabecalho(codigo) + marca("cUF", QStringLiteral("35")) +
           marca("dhRecbto", agora()) + marca("tMed", QStringLiteral("1")) + "</retConsStatServ>";
}

namespace
{

QByteArray protNFe(const QString& chave, const QString& dh, const QString& nProt,
                   const QString& digVal, int codigo, const QString& motivo)
{
    return "<protNFe " + Ns + " versao=\"4.00\"><infProt>" + marca("tpAmb", QStringLiteral("2")) +
           marca("verAplic", VerAplic) + marca("chNFe", chave) + marca("dhRecbto", dh) +
           (nProt.isEmpty() ? QByteArray() : marca("nProt", nProt)) +
           (digVal.isEmpty() ? QByteArray() : marca("digVal", digVal)) + cabecalho(codigo, motivo) +
           "</infProt></protNFe>";
}

QString texto(const QJsonObject& o, const char* campo)
{
    return o.value(QLatin1String(campo)).toString();
}

} // namespace

QByteArray AutorizadorTeste::autoriza(const QByteArray& mensagem, bool& derruba)
{
    const XmlLido xml(mensagem);
    auto* ide = xml.elemento("ide");
    const QString chave = XmlLido::atributo(xml.elemento("infNFe"), "Id").mid(3);
    const QString cnpj = xml.texto("CNPJ", xml.elemento("emit"));
    const int serie = xml.texto("serie", ide).toInt();
    const int numero = xml.texto("nNF", ide).toInt();
    const QDateTime emissao = QDateTime::fromString(xml.texto("dhEmi", ide), Qt::ISODate);
    const QString dh = agora();
    const QString modoAgora = modo();
    QJsonObject notas = m_estado.value(QStringLiteral("notas")).toObject();

    int codigo = 100;
    QString motivo;
    const QJsonObject mesmaChave = notas.value(chave).toObject();
    QJsonObject mesmoNumero;
    for (auto it = notas.begin(); it != notas.end(); ++it) {
        const QJsonObject n = it.value().toObject();
        if (texto(n, "cnpj") == cnpj && n.value(QStringLiteral("serie")).toInt() == serie &&
            n.value(QStringLiteral("numero")).toInt() == numero)
            mesmoNumero = n;
    }
    bool inutilizado = false;
    for (const QJsonValue v : m_estado.value(QStringLiteral("inutilizadas")).toArray()) {
        const QJsonObject f = v.toObject();
        inutilizado |= texto(f, "cnpj") == cnpj &&
                       f.value(QStringLiteral("serie")).toInt() == serie &&
                       numero >= f.value(QStringLiteral("inicio")).toInt() &&
                       numero <= f.value(QStringLiteral("fim")).toInt();
    }
    const qint64 atraso = emissao.secsTo(m_relogio.agora());
    if (xml.texto("tpAmb", ide) != QLatin1String("2")) {
        codigo = 252;
    } else if (modoAgora.startsWith(QLatin1String("rejeita:"))) {
        codigo = modoAgora.section(QLatin1Char(':'), 1).toInt();
    } else if (!mesmaChave.isEmpty()) {
        codigo = 204;
        motivo = QStringLiteral("Rejeição: Duplicidade de NF-e [nProt:%1][dhAut: %2]")
                     .arg(texto(mesmaChave, "nProt"), texto(mesmaChave, "dhRecbto"));
    } else if (!mesmoNumero.isEmpty()) {
        codigo = 539;
        motivo = QStringLiteral("Rejeição: Duplicidade de NF-e, com diferença na Chave de "
                                "Acesso [chNFe:%1][nProt:%2][dhAut: %3]")
                     .arg(texto(mesmoNumero, "chave"), texto(mesmoNumero, "nProt"),
                          texto(mesmoNumero, "dhRecbto"));
    } else if (inutilizado) {
        codigo = 206;
    } else if (xml.texto("tpEmis", ide) == QLatin1String("1") && atraso > 300) {
        codigo = 704;
    } else if (atraso < -300) {
        codigo = 703;
    }

    QString nProt;
    if (codigo == 100) {
        nProt = novoProtocolo();
        const QByteArray prot =
            protNFe(chave, dh, nProt, ResumoDaAssinatura(mensagem), codigo, motivo);
        notas[chave] = QJsonObject{{QStringLiteral("chave"), chave},
                                   {QStringLiteral("cnpj"), cnpj},
                                   {QStringLiteral("serie"), serie},
                                   {QStringLiteral("numero"), numero},
                                   {QStringLiteral("nProt"), nProt},
                                   {QStringLiteral("dhRecbto"), dh},
                                   {QStringLiteral("prot"), QString::fromUtf8(prot)}};
        m_estado[QStringLiteral("notas")] = notas;
        grava();
        derruba = modoAgora == QLatin1String("ja-autorizada");
    }
    const QByteArray prot = protNFe(chave, dh, nProt, ResumoDaAssinatura(mensagem), codigo, motivo);
    const QByteArray comeco = "<retEnviNFe " + Ns + " versao=\"4.00\">" +
                              marca("tpAmb", QStringLiteral("2")) + marca("verAplic", VerAplic);
    const QByteArray uf = marca("cUF", chave.left(2)) + marca("dhRecbto", dh);
    if (modoAgora == QLatin1String("assincrono")) {
        const QString nRec = QStringLiteral("35%1").arg(m_pedidos, 13, 10, QLatin1Char('0'));
        QJsonObject recibos = m_estado.value(QStringLiteral("recibos")).toObject();
        recibos[nRec] = QString::fromUtf8(prot);
        m_estado[QStringLiteral("recibos")] = recibos;
        grava();
        return comeco + cabecalho(103) + uf + "<infRec>" + marca("nRec", nRec) +
               marca("tMed", QStringLiteral("1")) + "</infRec></retEnviNFe>";
    }
    return comeco + cabecalho(104) + uf + prot + "</retEnviNFe>";
}

QByteArray AutorizadorTeste::recibo(const QByteArray& mensagem)
{
    const QString nRec = XmlLido(mensagem).texto("nRec");
    const QString prot =
        m_estado.value(QStringLiteral("recibos")).toObject().value(nRec).toString();
    return "<retConsReciNFe " + Ns + " versao=\"4.00\">" + marca("tpAmb", QStringLiteral("2")) +
           marca("verAplic", VerAplic) + marca("nRec", nRec) +
           cabecalho(prot.isEmpty() ? 106 : 104) + marca("cUF", QStringLiteral("35")) +
           marca("dhRecbto", agora()) + prot.toUtf8() + "</retConsReciNFe>";
}

QByteArray AutorizadorTeste::consulta(const QByteArray& mensagem)
{
    const QString chave = XmlLido(mensagem).texto("chNFe");
    const QJsonObject nota =
        m_estado.value(QStringLiteral("notas")).toObject().value(chave).toObject();
    const bool cancelada = nota.value(QStringLiteral("cancelada")).toBool();
    const int codigo = nota.isEmpty() ? 217 : cancelada ? 101 : 100;
    const QString motivo =
        codigo == 101 ? QStringLiteral("Cancelamento de NF-e homologado") : QString();
    return "<retConsSitNFe " + Ns + " versao=\"4.00\">" + marca("tpAmb", QStringLiteral("2")) +
           marca("verAplic", VerAplic) + cabecalho(codigo, motivo) + marca("cUF", chave.left(2)) +
           marca("dhRecbto", agora()) + marca("chNFe", chave) + texto(nota, "prot").toUtf8() +
           texto(nota, "procEvento").toUtf8() + "</retConsSitNFe>";
}

QByteArray AutorizadorTeste::evento(const QByteArray& mensagem)
{
    const XmlLido xml(mensagem);
    auto* inf = xml.elemento("infEvento");
    const QString chave = xml.texto("chNFe", inf);
    QJsonObject notas = m_estado.value(QStringLiteral("notas")).toObject();
    QJsonObject nota = notas.value(chave).toObject();
    int codigo = 135;
    if (nota.isEmpty())
        codigo = 494;
    else if (nota.value(QStringLiteral("cancelada")).toBool())
        codigo = 573;
    else if (xml.texto("nProt", inf) != texto(nota, "nProt"))
        codigo = 222;
    const QString dh = agora();
    const QString nProt = codigo == 135 ? novoProtocolo() : QString();
    const QByteArray retEvento =
        "<retEvento " + Ns + " versao=\"1.00\"><infEvento>" + marca("tpAmb", QStringLiteral("2")) +
        marca("verAplic", VerAplic) + marca("cOrgao", chave.left(2)) + cabecalho(codigo) +
        marca("chNFe", chave) + marca("tpEvento", xml.texto("tpEvento", inf)) +
        (codigo == 135 ? marca("xEvento", QStringLiteral("Cancelamento registrado"))
                       : QByteArray()) +
        marca("nSeqEvento", xml.texto("nSeqEvento", inf)) + marca("dhRegEvento", dh) +
        (nProt.isEmpty() ? QByteArray() : marca("nProt", nProt)) + "</infEvento></retEvento>";
    if (codigo == 135) {
        nota[QStringLiteral("cancelada")] = true;
        nota[QStringLiteral("procEvento")] = QString::fromUtf8(
            "<procEventoNFe " + Ns + " versao=\"1.00\">" +
            XmlLido::fragmento(xml.elemento("evento")) + retEvento + "</procEventoNFe>");
        notas[chave] = nota;
        m_estado[QStringLiteral("notas")] = notas;
        grava();
    }
    return "<retEnvEvento " + Ns + " versao=\"1.00\">" + marca("idLote", xml.texto("idLote")) +
           marca("tpAmb", QStringLiteral("2")) + marca("verAplic", VerAplic) +
           marca("cOrgao", chave.left(2)) + cabecalho(128) + retEvento + "</retEnvEvento>";
}

QByteArray AutorizadorTeste::inutiliza(const QByteArray& mensagem)
{
    const XmlLido xml(mensagem);
    auto* inf = xml.elemento("infInut");
    const QString cnpj = xml.texto("CNPJ", inf);
    const int serie = xml.texto("serie", inf).toInt();
    const int inicio = xml.texto("nNFIni", inf).toInt();
    const int fim = xml.texto("nNFFin", inf).toInt();
    int codigo = 102;
    for (const QJsonValue v : m_estado.value(QStringLiteral("notas")).toObject()) {
        const QJsonObject n = v.toObject();
        const int numero = n.value(QStringLiteral("numero")).toInt();
        if (texto(n, "cnpj") == cnpj && n.value(QStringLiteral("serie")).toInt() == serie &&
            numero >= inicio && numero <= fim)
            codigo = 241;
    }
    QJsonArray faixas = m_estado.value(QStringLiteral("inutilizadas")).toArray();
    for (const QJsonValue v : faixas) {
        const QJsonObject f = v.toObject();
        if (codigo == 102 && texto(f, "cnpj") == cnpj &&
            f.value(QStringLiteral("serie")).toInt() == serie &&
            inicio <= f.value(QStringLiteral("fim")).toInt() &&
            fim >= f.value(QStringLiteral("inicio")).toInt())
            codigo = 256;
    }
    const QString nProt = codigo == 102 ? novoProtocolo() : QString();
    if (codigo == 102) {
        faixas.append(QJsonObject{{QStringLiteral("cnpj"), cnpj},
                                  {QStringLiteral("serie"), serie},
                                  {QStringLiteral("inicio"), inicio},
                                  {QStringLiteral("fim"), fim},
                                  {QStringLiteral("nProt"), nProt}});
        m_estado[QStringLiteral("inutilizadas")] = faixas;
        grava();
    }
    return "<retInutNFe " + Ns + " versao=\"4.00\"><infInut>" +
           marca("tpAmb", QStringLiteral("2")) + marca("verAplic", VerAplic) + cabecalho(codigo) +
           marca("cUF", xml.texto("cUF", inf)) + marca("ano", xml.texto("ano", inf)) +
           marca("CNPJ", cnpj) + marca("mod", xml.texto("mod", inf)) +
           marca("serie", QString::number(serie)) + marca("nNFIni", QString::number(inicio)) +
           marca("nNFFin", QString::number(fim)) + marca("dhRecbto", agora()) +
           (nProt.isEmpty() ? QByteArray() : marca("nProt", nProt)) + "</infInut></retInutNFe>";
}

void AutorizadorTeste::carrega()
{
    QFile f(m_pasta + QStringLiteral("/estado.json"));
    if (f.open(QIODevice::ReadOnly))
        m_estado = QJsonDocument::fromJson(f.readAll()).object();
}

void AutorizadorTeste::grava() const
{
    QFile f(m_pasta + QStringLiteral("/estado.json"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QJsonDocument(m_estado).toJson());
}

} // namespace teste
