/*
 * Implements the emulated printer's commands over the state kept in its folder. After its own
 * argument checks, each command runs through executa, which does these steps in order: takes the
 * folder lock, computes the printer clock, reads falhas.txt and applies its injected faults, takes
 * the state, runs the command body, saves the state, then appends the roll and document lines to
 * bobina.txt and documentos.txt. Bodies are lambdas that receive the state and an Execucao. They
 * return a result code and report refusals by setting st1/st2 bits through recusa. The fiscal day
 * is opened by novoDocumento and closed by reducaoZ. The tool methods at the end work on the same
 * folder outside that path.
 */
#include "Motor.h"

#include "Impressao.h"
#include "PastaDaImpressora.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>
#include <map>

namespace ecf
{

namespace
{

// File names inside the printer folder; zera deletes exactly these five.
const char* const ArquivoEstado = "estado.json";
const char* const ArquivoFalhas = "falhas.txt";
const char* const ArquivoBobina = "bobina.txt";
const char* const ArquivoDocumentos = "documentos.txt";
const char* const ArquivoTipo60 = "retorno.txt";

// ----------------------------------------------------------------------- falhas injetadas

Falhas leFalhas(const QString& caminho)
{
    // A missing fault file means no faults.
    Falhas f;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return f;
    while (!arquivo.atEnd()) {
        // Reads key=value lines. Lines without '=' or starting with '#' or ';' are skipped, and
        // keys are case-insensitive. A later duplicate key overrides an earlier one.
        const QString linha = QString::fromUtf8(arquivo.readLine()).trimmed();
        const int igual = linha.indexOf(u'=');
        if (igual < 0 || linha.startsWith(u'#') || linha.startsWith(u';'))
            continue;
        const QString chave = linha.left(igual).trimmed().toLower();
        const QString valor = linha.mid(igual + 1).trimmed();
        // A flag is on only for "S" (either case) or "1"; any other value turns it off.
        const bool sim = valor.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0 ||
                         valor == QLatin1String("1");
        if (chave == u"desligada")
            f.desligada = sim;
        else if (chave == u"nak")
            f.nak = sim;
        else if (chave == u"papel")
            f.papel = valor.toLower();
        else if (chave == u"falhas")
            f.chamadas = valor.toInt();
        else if (chave == u"codigo")
            f.codigo = valor.toInt();
        else if (chave == u"funcao")
            f.funcao = valor;
        else if (chave == u"cupom_aberto")
            f.cupomAberto = sim;
        else if (chave == u"trava")
            f.trava = valor;
        else if (chave == u"trava_depois")
            f.travaDepois = sim;
        else if (chave == u"trava_na_chamada")
            f.travaNaChamada = valor.toInt();
        else if (chave == u"papel_acaba_em")
            f.papelAcabaEm = valor;
        else if (chave == u"papel_acaba_na_chamada")
            f.papelAcabaNaChamada = valor.toInt();
    }
    return f;
}

void gravaFalhas(const QString& caminho, const Falhas& f)
{
    // Writes only the faults still active, using the same keys that leFalhas reads, so a consumed
    // fault vanishes from the file.
    QStringList linhas;
    if (f.desligada)
        linhas << "desligada=S";
    if (f.nak)
        linhas << "nak=S";
    if (!f.papel.isEmpty() && f.papel != u"normal")
        linhas << "papel=" + f.papel;
    // The error code and function filter are saved only while failures remain to be counted.
    if (f.chamadas > 0) {
        linhas << QStringLiteral("falhas=%1").arg(f.chamadas)
               << QStringLiteral("codigo=%1").arg(f.codigo);
        if (!f.funcao.isEmpty())
            linhas << "funcao=" + f.funcao;
    }
    if (f.cupomAberto)
        linhas << "cupom_aberto=S";
    if (!f.papelAcabaEm.isEmpty())
        linhas << "papel_acaba_em=" + f.papelAcabaEm
               << QStringLiteral("papel_acaba_na_chamada=%1").arg(f.papelAcabaNaChamada);
    // trava_depois is saved only together with a pending trava, so it is lost once the hang fires.
    if (!f.trava.isEmpty()) {
        linhas << "trava=" + f.trava << QStringLiteral("trava_na_chamada=%1").arg(f.travaNaChamada);
        if (f.travaDepois)
            linhas << "trava_depois=S";
    }
    // With nothing active the file is removed instead of left empty.
    if (linhas.isEmpty()) {
        QFile::remove(caminho);
        return;
    }
    // QSaveFile writes to a temporary file and replaces the target on commit, so a reader never
    // sees a half-written fault file.
    QSaveFile s(caminho);
    if (s.open(QIODevice::WriteOnly)) {
        s.write((linhas.join(u'\n') + u'\n').toUtf8());
        s.commit();
    }
}

// O processo que chamou fica parado aqui até morrer: é a queda no ponto escolhido. A trava da
// pasta é solta antes, para o programa da próxima vez achar a impressora livre.
[[noreturn]] void TravaAteMorrer(PastaDaImpressora::Trava& trava, const QString& pasta,
                                 const char* funcao)
{
    trava.solta();
    // travada.txt records the name of the function at which the process was stopped.
    QSaveFile marca(QDir(pasta).filePath(QStringLiteral("travada.txt")));
    if (marca.open(QIODevice::WriteOnly)) {
        marca.write(funcao);
        marca.commit();
    }
    // The loop never exits, so nothing after the call runs in this process.
    for (;;)
        QThread::sleep(1);
}

// ----------------------------------------------------------------------- conversões

// "1800" ou "18,00" -> 1800; -1 quando inválido.
int aliquotaDeTexto(const QString& texto)
{
    // Four bare digits are taken as they are. The comma or dot form needs exactly two decimals:
    // "7,50" → 750, "180" → -1.
    static const QRegularExpression quatro(QStringLiteral("^\\d{4}$"));
    static const QRegularExpression comVirgula(QStringLiteral("^(\\d{1,2})[,.](\\d{2})$"));
    const QString t = texto.trimmed();
    if (quatro.match(t).hasMatch())
        return t.toInt();
    if (const auto m = comVirgula.match(t); m.hasMatch())
        return m.captured(1).toInt() * 100 + m.captured(2).toInt();
    return -1;
}

// Valor em centavos: dígitos puros são centavos ("1890"); com vírgula ou ponto, reais ("18,90").
std::optional<Centavos> centavos(const QString& texto)
{
    // An empty or blank text is 0, not a failure, so an omitted discount or surcharge means none.
    static const QRegularExpression digitos(QStringLiteral("^\\d{1,14}$"));
    static const QRegularExpression reais(QStringLiteral("^(\\d{1,12})[,.](\\d{1,2})$"));
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return 0;
    if (digitos.match(t).hasMatch())
        return t.toLongLong();
    // A single decimal is padded on the right: "18,9" → 1890. A sign is never accepted and yields
    // nullopt.
    if (const auto m = reais.match(t); m.hasMatch())
        return m.captured(1).toLongLong() * 100 + m.captured(2).leftJustified(2, u'0').toInt();
    return std::nullopt;
}

// Quantidade em milésimos: "I" inteira de 1 a 9999; "F" com até três casas.
std::optional<qint64> quantidadeMil(const QString& tipo, const QString& texto)
{
    // The caller upper-cases the type; any type other than "I" or "F" gives nullopt.
    static const QRegularExpression inteira(QStringLiteral("^\\d{1,4}$"));
    static const QRegularExpression fracionaria(QStringLiteral("^(\\d{1,4})(?:[,.](\\d{1,3}))?$"));
    const QString t = texto.trimmed();
    qint64 r = -1;
    if (tipo == u"I" && inteira.match(t).hasMatch()) {
        r = t.toLongLong() * 1000;
    } else if (tipo == u"F") {
        if (const auto m = fracionaria.match(t); m.hasMatch())
            r = m.captured(1).toLongLong() * 1000 + m.captured(2).leftJustified(3, u'0').toInt();
    }
    // A zero quantity is rejected like a malformed one.
    if (r <= 0)
        return std::nullopt;
    return r;
}

QString totalizadorDe(const Estado& e, int indice)
{
    // The index is zero-based and the name one-based: index 0 of an ICMS rate gives "T01". at()
    // throws for an index past the list.
    const Aliquota& a = e.aliquotas.at(indice);
    return QStringLiteral("%1%2")
        .arg(a.iss ? QChar(u'S') : QChar(u'T'))
        .arg(indice + 1, 2, 10, QLatin1Char('0'));
}

// "II"/"FF"/"NN", índice "01".."16" ou valor "1800" de uma alíquota de ICMS programada.
std::optional<QString> totalizador(const Estado& e, const QString& texto)
{
    const QString t = texto.trimmed().toUpper();
    // The doubled codes are cut to one letter, the form stored in Item::totalizador.
    if (t == u"II" || t == u"FF" || t == u"NN")
        return t.left(1);
    static const QRegularExpression indice(QStringLiteral("^\\d{2}$"));
    // Two digits are a one-based position and may point at ICMS or ISS rates alike. "00" or a
    // position beyond the list is rejected.
    if (indice.match(t).hasMatch()) {
        const int i = t.toInt();
        if (i >= 1 && i <= static_cast<int>(e.aliquotas.size()))
            return totalizadorDe(e, i - 1);
        return std::nullopt;
    }
    // A value matches only ICMS rates, and the first in list order wins. With rates [1800 ICMS,
    // 500 ISS]: "02" → "S02", "18,00" → "T01", "0500" → nullopt.
    const int valor = aliquotaDeTexto(t);
    for (size_t i = 0; i < e.aliquotas.size(); ++i)
        if (!e.aliquotas[i].iss && e.aliquotas[i].valor == valor)
            return totalizadorDe(e, static_cast<int>(i));
    return std::nullopt;
}

Centavos totalDoItem(qint64 quantidadeMil, qint64 unitario, int casas)
{
    // quantidade × unitário, truncado no centavo, como o ECF faz por padrão
    qint64 divisor = 1000;
    for (int i = 2; i < casas; ++i)
        divisor *= 10;
    return quantidadeMil * unitario / divisor;
}

// Parte líquida de cada totalizador num cupom: itens menos seus descontos, menos o desconto do
// subtotal rateado pelo peso de cada totalizador (o resto fica no maior).
std::map<QString, Centavos> rateio(const Cupom& c)
{
    // The map iterates in name order, so the result is deterministic.
    std::map<QString, Centavos> partes;
    Centavos base = 0;
    for (const Item& i : c.itens) {
        partes[i.totalizador] += i.total - i.desconto;
        base += i.total - i.desconto;
    }
    // With no adjustment, or a non-positive base, each totalizer gets just its items net of item
    // discounts.
    if (c.descontoSubtotal == 0 || base <= 0)
        return partes;
    Centavos distribuido = 0;
    QString maior;
    for (auto& [nome, valor] : partes) {
        // Only a strictly greater value replaces the current choice, so a tie goes to the name
        // that sorts first.
        if (maior.isEmpty() || valor > partes[maior])
            maior = nome;
    }
    for (auto& [nome, valor] : partes) {
        // Each share is truncated toward zero, and the sum of truncations is kept to push the
        // remainder onto the largest. Example: T01 2, T02 1 and a discount of 1: both shares are
        // 0, so T01 absorbs it, leaving T01 1 and T02 1. A surcharge (negative) follows the same
        // arithmetic with signs flipped.
        const Centavos parte = c.descontoSubtotal * valor / base;
        distribuido += parte;
        valor -= parte;
    }
    partes[maior] -= c.descontoSubtotal - distribuido;
    return partes;
}

void somaTotalizadores(Estado& e, const std::map<QString, Centavos>& partes, int sinal)
{
    for (const auto& [nome, valor] : partes) {
        if (nome == u"F")
            e.totalF += sinal * valor;
        else if (nome == u"I")
            e.totalI += sinal * valor;
        else if (nome == u"N")
            e.totalN += sinal * valor;
        else
            e.aliquotas.at(nome.mid(1).toInt() - 1).total += sinal * valor;
    }
}

DadosReducao dadosDoDia(const Estado& e, const QDate& hoje, int cooFinal)
{
    // Builds a snapshot of the day without changing the state. crz is the number the next
    // reduction would take.
    DadosReducao r;
    // With no day open the date is today and the range collapses to the single COO given.
    r.dia = e.dia.value_or(hoje);
    r.cooInicial = e.dia ? e.cooInicialDia : cooFinal;
    r.cooFinal = cooFinal;
    r.crz = e.crz + 1;
    r.cro = e.cro;
    r.vendaBruta = e.vendaBrutaDia;
    r.cancelamentos = e.cancelamentosDia;
    r.descontos = e.descontosDia;
    r.grandeTotal = e.grandeTotal;
    r.substituicao = e.totalF;
    r.isencao = e.totalI;
    r.naoTributado = e.totalN;
    r.aliquotas = e.aliquotas;
    return r;
}

QString reais(Centavos c)
{
    // Report files use the same amount format as Impressao::valor, without thousands separators.
    return Impressao::valor(c);
}

} // namespace

// ----------------------------------------------------------------------- execução

struct Motor::Execucao {
    // The printer clock for this call, in whole seconds, including the summer time offset.
    QDateTime agora;
    // Lines collected by the body, written to the roll and document files only after the state is
    // saved.
    QStringList bobina;
    QStringList documentos;
    // Faults read at the start of the call; counters in it are decremented and saved as they are
    // consumed.
    Falhas falhas;

    int recusa(Estado& e, int bits1, int bits2)
    {
        // Bits are ORed onto the bytes that executa cleared just before the body, so several
        // refusals in one call accumulate.
        e.st1 |= bits1;
        e.st2 |= bits2;
        return EstadoDiferente;
    }
};

Motor::Motor(QString pasta) : m_pasta(std::move(pasta))
{
    // Creates the folder and its parents; a failure here is not reported.
    QDir().mkpath(m_pasta);
}

QString Motor::pastaPadrao(const QString& pastaDaBiblioteca)
{
    // The environment variable overrides the default folder next to the library.
    const QString ambiente = qEnvironmentVariable("ECF_EMULADOR_DIR");
    if (!ambiente.isEmpty())
        return ambiente;
    return QDir(pastaDaBiblioteca).filePath(QStringLiteral("ecf-estado"));
}

namespace
{

void acrescenta(const QString& caminho, const QStringList& linhas)
{
    // Nothing is written for an empty list. Otherwise each line, including the last, ends with
    // '\n' and is encoded as UTF-8.
    if (linhas.isEmpty())
        return;
    QFile f(caminho);
    if (f.open(QIODevice::Append))
        f.write((linhas.join(u'\n') + u'\n').toUtf8());
}

} // namespace

int Motor::executa(const char* funcao, const Corpo& corpo, bool consulta)
{
    PastaDaImpressora& pasta = PastaDaImpressora::de(m_pasta);
    PastaDaImpressora::Trava trava(pasta);
    // Without the folder lock the call fails as a communication error and nothing is touched.
    if (!trava.travada())
        return ErroComunicacao;
    Execucao x;
    // o relógio de uma impressora anda em segundos: é também o que o estado gravado guarda
    x.agora = QDateTime::currentDateTime().addSecs(pasta.estado().deslocamentoRelogio);
    x.agora.setTime(QTime(x.agora.time().hour(), x.agora.time().minute(), x.agora.time().second()));
    const QString caminhoFalhas = QDir(m_pasta).filePath(ArquivoFalhas);
    x.falhas = leFalhas(caminhoFalhas);

    // Being switched off is checked before any fault counter is consumed, so repeated calls leave
    // falhas.txt unchanged.
    if (x.falhas.desligada)
        return ImpressoraDesligada;
    // Each call of the named function decrements the countdown. At zero the trigger is cleared and
    // papel becomes "fim", so this call and later ones see the paper out. Example:
    // papel_acaba_na_chamada=2 on VendeItem: the first call saves 1, and the second switches the
    // paper to "fim" and fails.
    if (!x.falhas.papelAcabaEm.isEmpty() &&
        x.falhas.papelAcabaEm.compare(QLatin1String(funcao), Qt::CaseInsensitive) == 0 &&
        --x.falhas.papelAcabaNaChamada <= 0) {
        x.falhas.papelAcabaEm.clear();
        x.falhas.papel = QStringLiteral("fim");
        gravaFalhas(caminhoFalhas, x.falhas);
    } else if (!x.falhas.papelAcabaEm.isEmpty() &&
               x.falhas.papelAcabaEm.compare(QLatin1String(funcao), Qt::CaseInsensitive) == 0) {
        gravaFalhas(caminhoFalhas, x.falhas);
    }
    // Same countdown for the hang. The trigger is cleared and saved before hanging so the next run
    // does not hang again. With trava_depois the hang waits until after the state and files are
    // written, so this command's effects are kept. Otherwise the process stops before the command
    // runs.
    bool travaDepois = false;
    if (!x.falhas.trava.isEmpty() &&
        x.falhas.trava.compare(QLatin1String(funcao), Qt::CaseInsensitive) == 0) {
        if (--x.falhas.travaNaChamada <= 0) {
            const QString funcaoTravada = x.falhas.trava;
            travaDepois = x.falhas.travaDepois;
            x.falhas.trava.clear(); // a próxima execução do programa não trava de novo
            gravaFalhas(caminhoFalhas, x.falhas);
            if (!travaDepois)
                TravaAteMorrer(trava, m_pasta, funcao);
        } else {
            gravaFalhas(caminhoFalhas, x.falhas);
        }
    }
    // Query calls are never hit by counted failures. Each other call that matches the optional
    // function filter uses up one failure and returns the configured code without reading or
    // changing the state.
    if (!consulta && x.falhas.chamadas > 0 &&
        (x.falhas.funcao.isEmpty() ||
         x.falhas.funcao.compare(QLatin1String(funcao), Qt::CaseInsensitive) == 0)) {
        --x.falhas.chamadas;
        gravaFalhas(caminhoFalhas, x.falhas);
        return x.falhas.codigo;
    }
    // The state taken here is handed back through pasta.grava below.
    Estado e = pasta.empresta();
    // Simulates a program that died mid-sale. It opens a coupon with a new COO and one F item of 1
    // × 1,00 (100 centavos), counted in the day's gross and the grand total. It applies only when
    // no coupon is open, and the flag is saved off so it fires once.
    if (x.falhas.cupomAberto && !e.cupom) {
        // o programa morreu com um cupom aberto: a impressora ainda tem o cupom e um item
        Cupom c;
        c.coo = ++e.coo;
        c.abertura = x.agora;
        if (!e.dia) {
            e.dia = x.agora.date();
            e.cooInicialDia = c.coo;
        }
        c.itens.push_back(
            {"0000000000000", "ITEM DE CUPOM INTERROMPIDO", "F", 1000, 100, 2, 0, 100, "UN"});
        e.vendaBrutaDia += 100;
        e.grandeTotal += 100;
        x.bobina << Impressao::cabecalhoCupom(e, c) << Impressao::item(c.itens.back(), 1);
        e.cupom = c;
        x.falhas.cupomAberto = false;
        gravaFalhas(caminhoFalhas, x.falhas);
    }

    int codigo = Feito;
    // Queries run their body whatever the paper or NAK state and keep the previous command's
    // status bytes. Other commands under NAK or out of paper are not run at all. Otherwise the
    // status is reset to 6,0,0 before the body runs.
    if (consulta) {
        codigo = corpo(e, x);
    } else if (x.falhas.nak) {
        e.ack = 21;
        e.st1 = e.st2 = 0;
        codigo = EstadoDiferente;
    } else if (x.falhas.papel == u"fim") {
        e.ack = 6;
        e.st1 = st1::FimDePapel;
        e.st2 = st2::ComandoNaoExecutado;
        codigo = EstadoDiferente;
    } else {
        e.ack = 6;
        e.st1 = e.st2 = 0;
        codigo = corpo(e, x);
        if (x.falhas.papel == u"pouco") {
            e.st1 |= st1::PoucoPapel;
            if (codigo == Feito)
                codigo = EstadoDiferente; // feito, mas o estado não é 6,0,0
        }
    }
    // The state is saved even after refusals, so the status bits set by recusa are what
    // RetornoImpressora reports later.
    pasta.grava(std::move(e));
    acrescenta(QDir(m_pasta).filePath(ArquivoBobina), x.bobina);
    acrescenta(QDir(m_pasta).filePath(ArquivoDocumentos), x.documentos);
    if (travaDepois)
        TravaAteMorrer(trava, m_pasta, funcao);
    return codigo;
}

namespace
{

// Dia fiscal aberto de uma data anterior: só a redução Z é aceita.
bool reducaoPendente(const Estado& e, const QDateTime& agora)
{
    // A day opened on an earlier date than the printer clock's date.
    return e.dia && agora.date() > *e.dia;
}

bool reduzidoHoje(const Estado& e, const QDateTime& agora)
{
    // A reduction already done today with no document since. This blocks new documents until the
    // date changes. Example: after a Z on the 10th, nothing but queries works until the 11th.
    return e.diaUltimaReducao && *e.diaUltimaReducao == agora.date() && !e.dia;
}

// Um novo documento: número (COO) e, sendo o primeiro do dia, a abertura do dia fiscal.
int novoDocumento(Estado& e, const QDateTime& agora)
{
    // The first document of a day opens it and becomes its initial COO.
    const int coo = ++e.coo;
    if (!e.dia) {
        e.dia = agora.date();
        e.cooInicialDia = coo;
    }
    return coo;
}

QString linhaDocumento(const QDateTime& momento, int coo, const char* tipo, Centavos total,
                       const QString& documento)
{
    // One line per document: "dd/MM/yyyy;HH:mm:ss;COO;type;total;customer". The total is in raw
    // centavos. geraRegistrosCAT52MFD selects lines by the leading date followed by ';'.
    return QStringLiteral("%1;%2;%3;%4;%5")
        .arg(momento.toString(QStringLiteral("dd/MM/yyyy;HH:mm:ss")))
        .arg(coo, 6, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(tipo))
        .arg(total)
        .arg(documento);
}

} // namespace

// ----------------------------------------------------------------------- cupom

int Motor::abrePortaSerial()
{
    // Port open and close are queries. They return Feito unless the lock fails, the printer is
    // marked off, or a hang fault stops them.
    return executa(
        "AbrePortaSerial", [](Estado&, Execucao&) { return int(Feito); }, true);
}

int Motor::fechaPortaSerial()
{
    return executa(
        "FechaPortaSerial", [](Estado&, Execucao&) { return int(Feito); }, true);
}

namespace
{

int abreCupomEm(Estado& e, Motor::Execucao& x, const QString& documento)
{
    // An already open coupon is refused with the CupomAberto bit; a pending or finished reduction
    // with "not executed".
    if (e.cupom)
        return x.recusa(e, st1::CupomAberto, 0);
    if (reducaoPendente(e, x.agora) || reduzidoHoje(e, x.agora))
        return x.recusa(e, 0, st2::ComandoNaoExecutado);
    Cupom c;
    c.coo = novoDocumento(e, x.agora);
    c.documento = documento.trimmed();
    c.abertura = x.agora;
    x.bobina << Impressao::cabecalhoCupom(e, c);
    e.cupom = c;
    // Opening a new coupon ends the cancel window of the previous one.
    e.ultimoCupom.reset(); // depois de outro documento o anterior não se cancela mais
    return Feito;
}

} // namespace

int Motor::abreCupom(const QString& documento)
{
    // Checked before executa, so an overlong document fails without touching the folder or
    // consuming faults.
    if (documento.trimmed().size() > 29)
        return ParametroInvalido;
    return executa("AbreCupom",
                   [&](Estado& e, Execucao& x) { return abreCupomEm(e, x, documento); });
}

int Motor::vendeItem(const QString& codigo, const QString& descricao, const QString& aliquota,
                     const QString& tipoQuantidade, const QString& quantidade, int casasDecimais,
                     const QString& valorUnitario, const QString& tipoDesconto,
                     const QString& desconto, const QString& unidade)
{
    return executa("VendeItem", [&](Estado& e, Execucao& x) -> int {
        const QString cod = codigo.trimmed();
        const QString desc = descricao.trimmed();
        const auto qt = quantidadeMil(tipoQuantidade.trimmed().toUpper(), quantidade);
        static const QRegularExpression soDigitos(QStringLiteral("^\\d{1,9}$"));
        // Code 1–14 characters, description 1–200, price 1–9 digits read with casasDecimais
        // decimals, and only "$" or "%" for the discount type. Any other input yields
        // ParametroInvalido.
        if (cod.isEmpty() || cod.size() > 14 || desc.isEmpty() || desc.size() > 200 || !qt ||
            (casasDecimais != 2 && casasDecimais != 3) ||
            !soDigitos.match(valorUnitario.trimmed()).hasMatch() ||
            valorUnitario.trimmed().toLongLong() <= 0 ||
            (tipoDesconto != u"$" && tipoDesconto != u"%"))
            return ParametroInvalido;
        // An unknown totalizer is reported apart from the other argument errors.
        const auto tot = totalizador(e, aliquota);
        if (!tot)
            return AliquotaNaoProgramada;
        Item item;
        item.codigo = cod;
        item.descricao = desc;
        item.totalizador = *tot;
        item.quantidadeMil = *qt;
        item.unitario = valorUnitario.trimmed().toLongLong();
        item.casasUnitario = casasDecimais;
        item.unidade = unidade.trimmed().left(3);
        item.total = totalDoItem(item.quantidadeMil, item.unitario, casasDecimais);
        const auto d = centavos(desconto);
        if (!d || *d < 0)
            return ParametroInvalido;
        // A "%" discount is in hundredths of a percent of the item gross, so "10,00" and "1000"
        // both mean 10 %. Example: total 2835 with "10,00" gives 283. A "$" discount is taken as
        // centavos.
        item.desconto = tipoDesconto == u"%" ? item.total * *d / 10000 : *d;
        // The discount must leave something, and a total that truncates to zero is rejected.
        if (item.total <= 0 || item.desconto >= item.total)
            return ParametroInvalido;
        // Every argument is checked before the implicit opening, so a bad item never opens a
        // coupon.
        if (!e.cupom) { // vender sem abrir abre o cupom, como a impressora faz
            const int r = abreCupomEm(e, x, QString());
            if (r != Feito)
                return r;
        }
        // After SubtotalizaCupom no more items are accepted.
        if (e.cupom->subtotalizado)
            return x.recusa(e, 0, st2::ComandoNaoExecutado);
        e.cupom->itens.push_back(item);
        // Gross, discounts and grand total grow at once. The per-rate totals only change when the
        // coupon closes, through rateio.
        e.vendaBrutaDia += item.total;
        e.descontosDia += item.desconto;
        e.grandeTotal += item.total;
        x.bobina << Impressao::item(item, static_cast<int>(e.cupom->itens.size()));
        return Feito;
    });
}

namespace
{

int fechaCupomEm(Estado& e, Motor::Execucao& x, const QString& forma, Centavos desconto,
                 std::optional<Centavos> pago, const QString& mensagem)
{
    // Closing needs an open coupon with at least one item.
    if (!e.cupom || e.cupom->itens.empty())
        return x.recusa(e, 0, st2::ComandoNaoExecutado);
    // Works on a copy, so a rejected payment or total leaves the open coupon as it was.
    Cupom c = *e.cupom;
    // A coupon already subtotalized keeps its own adjustment, and the one passed in is ignored.
    if (!c.subtotalizado)
        c.descontoSubtotal = desconto;
    const Centavos liquido = c.liquido();
    if (liquido <= 0)
        return ParametroInvalido;
    // Without a payment amount the customer pays exactly the net total.
    const Centavos valorPago = pago.value_or(liquido);
    if (valorPago < liquido)
        return x.recusa(e, 0, st2::ComandoNaoExecutado);
    // Rate shares go into the day totals. The subtotal adjustment joins the day's discounts, and a
    // surcharge, being negative, lowers them.
    somaTotalizadores(e, rateio(c), +1);
    e.descontosDia += c.descontoSubtotal;
    x.bobina << Impressao::fechamento(c, forma, valorPago, mensagem, e, x.agora);
    x.documentos << linhaDocumento(x.agora, c.coo, "CF", liquido, c.documento);
    // The closed coupon can be cancelled until another document is issued.
    e.ultimoCupom = c;
    e.cupom.reset();
    return Feito;
}

} // namespace

int Motor::fechaCupom(const QString& formaPagamento, const QString& acrescimoDesconto,
                      const QString& tipoAcrescimoDesconto, const QString& valorAcrescimoDesconto,
                      const QString& valorPago, const QString& mensagem)
{
    return executa("FechaCupom", [&](Estado& e, Execucao& x) -> int {
        const QString forma = formaPagamento.trimmed();
        const auto valor = centavos(valorAcrescimoDesconto);
        const auto pago = centavos(valorPago);
        // Payment form 1–16 characters, "D" or "A" for discount or surcharge, and "$" or "%" for
        // its type. An empty adjustment reads as zero.
        if (forma.isEmpty() || forma.size() > 16 || !valor || !pago ||
            (acrescimoDesconto != u"D" && acrescimoDesconto != u"A") ||
            (tipoAcrescimoDesconto != u"$" && tipoAcrescimoDesconto != u"%"))
            return ParametroInvalido;
        // Arguments are checked before the coupon, so bad arguments give ParametroInvalido even
        // with no coupon open.
        if (!e.cupom)
            return x.recusa(e, 0, st2::ComandoNaoExecutado);
        Centavos ajuste = *valor;
        // A percentage is in hundredths of a percent of the gross: gross 2390 with "10,00" gives
        // 239.
        if (tipoAcrescimoDesconto == u"%")
            ajuste = e.cupom->bruto() * *valor / 10000;
        if (acrescimoDesconto == u"A")
            ajuste = -ajuste;
        return fechaCupomEm(e, x, forma, ajuste, *pago, mensagem);
    });
}

int Motor::subtotalizaCupom(Centavos descontoAcrescimo, const QString&)
{
    return executa("SubtotalizaCupom", [&](Estado& e, Execucao& x) -> int {
        if (!e.cupom || e.cupom->itens.empty())
            return x.recusa(e, 0, st2::ComandoNaoExecutado);
        // The sign is the reverse of descontoSubtotal: a negative argument is a discount, so -300
        // removes 3,00, and a positive one is a surcharge. The text argument is ignored.
        e.cupom->descontoSubtotal = -descontoAcrescimo;
        // An adjustment that would make the net zero or negative is undone and rejected.
        if (e.cupom->liquido() <= 0) {
            e.cupom->descontoSubtotal = 0;
            return ParametroInvalido;
        }
        e.cupom->subtotalizado = true;
        x.bobina << Impressao::subtotal(*e.cupom);
        return Feito;
    });
}

int Motor::fechaCupomSemPagamento(const QString& observacao)
{
    return executa("FechaCupom", [&](Estado& e, Execucao& x) {
        // Keeps whatever adjustment the coupon already holds. The function name "FechaCupom" is
        // shared with fechaCupom, so fault filters on it hit both.
        const Centavos desconto = e.cupom ? e.cupom->descontoSubtotal : 0;
        return fechaCupomEm(e, x, QStringLiteral("Dinheiro"), desconto, std::nullopt, observacao);
    });
}

int Motor::cancelaCupom()
{
    return executa("CancelaCupom", [&](Estado& e, Execucao& x) -> int {
        // An open coupon is cancelled for the sum of its items net of their own discounts, without
        // the subtotal adjustment. No new COO is used, and the rate totals are untouched because
        // they were never added.
        if (e.cupom) {
            const Cupom& c = *e.cupom;
            Centavos itens = 0;
            for (const Item& i : c.itens)
                itens += i.total - i.desconto;
            e.cancelamentosDia += itens;
            x.bobina << Impressao::cancelamento(e, c, c.coo, x.agora, itens);
            x.documentos << linhaDocumento(x.agora, c.coo, "CC", itens, c.documento);
            e.cupom.reset();
            return Feito;
        }
        // The last closed coupon can be cancelled only while it is still the latest document (its
        // COO is the current one), its day is open, and that day is not an earlier date.
        if (!e.ultimoCupom || e.ultimoCupom->coo != e.coo || !e.dia || reducaoPendente(e, x.agora))
            return x.recusa(e, 0, st2::CancelamentoNaoPermitido);
        const Cupom c = *e.ultimoCupom;
        // Its rate shares are taken back out. The cancellation is a new document with its own COO.
        somaTotalizadores(e, rateio(c), -1);
        e.cancelamentosDia += c.liquido();
        const int coo = novoDocumento(e, x.agora);
        x.bobina << Impressao::cancelamento(e, c, coo, x.agora, c.liquido());
        x.documentos << linhaDocumento(x.agora, coo, "CANC", c.liquido(), c.documento);
        e.ultimoCupom.reset();
        return Feito;
    });
}

// ----------------------------------------------------------------------- leituras

int Motor::numeroCupom(QString& coo)
{
    // The number readings pad to fixed widths (COO 6, store 4, register 4). They are not queries,
    // so they reset the status bytes and are subject to every fault.
    return executa("NumeroCupom", [&](Estado& e, Execucao&) {
        coo = QStringLiteral("%1").arg(e.coo, 6, 10, QLatin1Char('0'));
        return int(Feito);
    });
}

int Motor::numeroLoja(QString& loja)
{
    return executa("NumeroLoja", [&](Estado& e, Execucao&) {
        loja = QStringLiteral("%1").arg(e.loja, 4, 10, QLatin1Char('0'));
        return int(Feito);
    });
}

int Motor::numeroCaixa(QString& caixa)
{
    return executa("NumeroCaixa", [&](Estado& e, Execucao&) {
        caixa = QStringLiteral("%1").arg(e.caixa, 4, 10, QLatin1Char('0'));
        return int(Feito);
    });
}

int Motor::numeroSerie(QString& serie)
{
    return executa("NumeroSerie", [&](Estado& e, Execucao&) {
        serie = e.numeroSerie;
        return int(Feito);
    });
}

int Motor::dataHoraImpressora(QString& data, QString& hora)
{
    return executa("DataHoraImpressora", [&](Estado&, Execucao& x) {
        // Date and time are six characters each, with a two-digit year.
        data = x.agora.toString(QStringLiteral("ddMMyy"));
        hora = x.agora.toString(QStringLiteral("HHmmss"));
        return int(Feito);
    });
}

int Motor::retornoAliquotas(QString& aliquotas)
{
    return executa("RetornoAliquotas", [&](Estado& e, Execucao&) {
        QStringList lista;
        // Four digits per rate, comma-separated, in position order with no ICMS/ISS mark. Sixteen
        // rates fill 79 characters.
        for (const Aliquota& a : e.aliquotas)
            lista << QStringLiteral("%1").arg(a.valor, 4, 10, QLatin1Char('0'));
        aliquotas = lista.join(u',');
        return int(Feito);
    });
}

int Motor::flagsFiscais(int& flags)
{
    return executa("FlagsFiscais", [&](Estado& e, Execucao& x) {
        // Bit 1: coupon open; bit 8: summer time; bit 32: a reduction done on today's date.
        flags = (e.cupom ? 1 : 0) | (e.horarioVerao ? 8 : 0) |
                (e.diaUltimaReducao == x.agora.date() ? 32 : 0);
        return int(Feito);
    });
}

int Motor::dataMovimento(QString& data)
{
    return executa("DataMovimento", [&](Estado& e, Execucao&) {
        // "000000" when no fiscal day is open.
        data = e.dia ? e.dia->toString(QStringLiteral("ddMMyy")) : QStringLiteral("000000");
        return int(Feito);
    });
}

int Motor::verificaEstadoImpressora(int& ack, int& st1, int& st2)
{
    // The outputs are zeroed first, so a failure before the body (no lock, printer off) leaves
    // zeros.
    ack = st1 = st2 = 0;
    return executa(
        "VerificaEstadoImpressora",
        [&](Estado& e, Execucao& x) {
            int papel = 0;
            // Paper state comes from the current fault file, not the stored bits: stored paper
            // bits are cleared and replaced. A NAK fault reports 21.
            if (x.falhas.papel == u"pouco")
                papel = st1::PoucoPapel;
            else if (x.falhas.papel == u"fim")
                papel = st1::FimDePapel;
            ack = x.falhas.nak ? 21 : e.ack;
            st1 = (e.st1 & ~(st1::PoucoPapel | st1::FimDePapel)) | papel;
            st2 = e.st2;
            return int(Feito);
        },
        true);
}

int Motor::retornoImpressora(int& ack, int& st1, int& st2)
{
    ack = st1 = st2 = 0;
    return executa(
        "RetornoImpressora",
        [&](Estado& e, Execucao&) {
            // The stored bytes of the last non-query command, returned as they are.
            ack = e.ack;
            st1 = e.st1;
            st2 = e.st2;
            return int(Feito);
        },
        true);
}

// ----------------------------------------------------------------------- leitura X e redução Z

int Motor::leituraX()
{
    return executa("LeituraX", [&](Estado& e, Execucao& x) -> int {
        if (e.cupom)
            return x.recusa(e, st1::CupomAberto, 0);
        if (reducaoPendente(e, x.agora) || reduzidoHoje(e, x.agora))
            return x.recusa(e, 0, st2::ComandoNaoExecutado);
        // The reading takes its own COO, and that COO closes the reported range. It also ends the
        // cancel window of the last coupon.
        const int coo = novoDocumento(e, x.agora);
        e.ultimoCupom.reset();
        x.bobina << Impressao::leituraX(e, dadosDoDia(e, x.agora.date(), coo), coo, x.agora);
        x.documentos << linhaDocumento(x.agora, coo, "LX", 0, QString());
        return Feito;
    });
}

int Motor::reducaoZ(const QString&, const QString&)
{
    return executa("ReducaoZ", [&](Estado& e, Execucao& x) -> int {
        if (e.cupom)
            return x.recusa(e, st1::CupomAberto, 0);
        // A pending reduction from an earlier day is allowed; only one done today, or an open
        // coupon, is refused.
        if (reduzidoHoje(e, x.agora))
            return x.recusa(e, 0, st2::ComandoNaoExecutado);
        const bool diaAberto = e.dia.has_value();
        // The COO is raised directly, not through novoDocumento, so the reduction never opens a
        // new day.
        const int coo = ++e.coo;
        DadosReducao r = dadosDoDia(e, x.agora.date(), coo);
        if (!diaAberto)
            r.cooInicial = coo;
        x.bobina << Impressao::reducaoZ(e, r, coo, x.agora);
        x.documentos << linhaDocumento(x.agora, coo, "RZ", r.vendaBruta, QString());
        e.crz = r.crz;
        e.ultimaReducao = r;
        // The reduction is filed under the day it closes. Example: a pending day from the 9th
        // reduced on the 10th stores the 9th, so reduzidoHoje stays false and sales can go on on
        // the 10th.
        e.diaUltimaReducao = r.dia;
        // The day's accumulators and rate totals return to zero. The grand total, the COO, the CRO
        // and the rates themselves are kept.
        e.dia.reset();
        e.cooInicialDia = 0;
        e.vendaBrutaDia = e.cancelamentosDia = e.descontosDia = 0;
        e.totalF = e.totalI = e.totalN = 0;
        for (Aliquota& a : e.aliquotas)
            a.total = 0;
        e.ultimoCupom.reset();
        return Feito;
    });
}

QString RegistroTipo60Mestre(const DadosReducao& r, const Estado& e)
{
    // Fixed-width master record: "60M", date yyyyMMdd, serial left-justified to 20, ECF 3 digits,
    // "2D", initial and final COO 6 each, CRZ 6, CRO 3, then gross and grand total as 16-digit
    // centavos.
    return QStringLiteral("60M%1%2%3%4%5%6%7%8%9%10")
        .arg(r.dia.toString(QStringLiteral("yyyyMMdd")))
        .arg(e.numeroSerie.left(20), -20)
        .arg(e.ordemEcf, 3, 10, QLatin1Char('0'))
        .arg(QStringLiteral("2D"))
        .arg(r.cooInicial, 6, 10, QLatin1Char('0'))
        .arg(r.cooFinal, 6, 10, QLatin1Char('0'))
        .arg(r.crz, 6, 10, QLatin1Char('0'))
        .arg(r.cro, 3, 10, QLatin1Char('0'))
        .arg(r.vendaBruta, 16, 10, QLatin1Char('0'))
        .arg(r.grandeTotal, 16, 10, QLatin1Char('0'));
}

QString RegistroTipo60Analitico(const QDate& dia, const QString& serie, const QString& situacao,
                                Centavos valor)
{
    // Analytic record: "60A", date, serial 20, situation left-justified to 4, value as 12-digit
    // centavos.
    return QStringLiteral("60A%1%2%3%4")
        .arg(dia.toString(QStringLiteral("yyyyMMdd")))
        .arg(serie.left(20), -20)
        .arg(situacao.left(4), -4)
        .arg(valor, 12, 10, QLatin1Char('0'));
}

int Motor::registrosTipo60()
{
    return executa("RegistrosTipo60", [&](Estado& e, Execucao&) -> int {
        QStringList linhas;
        // Built from the last stored reduction. With none, the file is still written and left
        // empty.
        if (e.ultimaReducao) {
            const DadosReducao& r = *e.ultimaReducao;
            linhas << RegistroTipo60Mestre(r, e);
            Centavos iss = 0;
            // Each ICMS rate with a positive total gets its own line labelled with its four-digit
            // value. All ISS totals are summed into one "ISS" line.
            for (const Aliquota& a : r.aliquotas) {
                if (a.iss)
                    iss += a.total;
                else if (a.total > 0)
                    linhas << RegistroTipo60Analitico(
                        r.dia, e.numeroSerie,
                        QStringLiteral("%1").arg(a.valor, 4, 10, QLatin1Char('0')), a.total);
            }
            const std::pair<const char*, Centavos> outras[] = {
                {"F", r.substituicao},     {"I", r.isencao},      {"N", r.naoTributado},
                {"CANC", r.cancelamentos}, {"DESC", r.descontos}, {"ISS", iss}};
            // Zero or negative totals are left out.
            for (const auto& [situacao, valor] : outras)
                if (valor > 0)
                    linhas << RegistroTipo60Analitico(r.dia, e.numeroSerie,
                                                      QString::fromLatin1(situacao), valor);
        }
        QSaveFile f(caminhoRetornoTipo60());
        if (!f.open(QIODevice::WriteOnly))
            return -8;
        // Lines end in CRLF and are encoded in Latin-1; the file is replaced on each call.
        f.write(linhas.isEmpty() ? QByteArray()
                                 : (linhas.join(QStringLiteral("\r\n")) + "\r\n").toLatin1());
        return f.commit() ? int(Feito) : -8;
    });
}

QString Motor::caminhoRetornoTipo60() const
{
    return QDir(m_pasta).filePath(ArquivoTipo60);
}

int Motor::geraRegistrosCAT52MFD(const QString& arquivo, const QString& data)
{
    // The date must be dd/MM/yyyy.
    const QDate dia = QDate::fromString(data.trimmed(), QStringLiteral("dd/MM/yyyy"));
    QString nome = arquivo.trimmed();
    // Any directory or drive prefix is stripped, so "C:\dir\arq.txt" becomes "arq.txt", and the
    // file is written in the printer folder.
    nome = nome.mid(qMax(nome.lastIndexOf(u'\\'), nome.lastIndexOf(u'/')) + 1);
    if (nome.contains(u':'))
        nome = nome.mid(nome.lastIndexOf(u':') + 1);
    if (!dia.isValid() || nome.isEmpty())
        return ParametroInvalido;
    return executa("GeraRegistrosCAT52MFD", [&](Estado& e, Execucao&) -> int {
        QStringList linhas;
        // E01 header: serial 20 characters, the requested date, company name 40 characters.
        linhas << QStringLiteral("E01%1%2%3")
                      .arg(e.numeroSerie.left(20), -20)
                      .arg(dia.toString(QStringLiteral("yyyyMMdd")))
                      .arg(e.razaoSocial.left(40), -40);
        QFile docs(QDir(m_pasta).filePath(ArquivoDocumentos));
        if (docs.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QString prefixo = dia.toString(QStringLiteral("dd/MM/yyyy")) + u';';
            while (!docs.atEnd()) {
                const QString linha = QString::fromUtf8(docs.readLine()).trimmed();
                // Each stored document line of that date becomes an E14 record. With no document
                // file only the header is written.
                if (linha.startsWith(prefixo))
                    linhas << QStringLiteral("E14") + linha;
            }
        }
        QSaveFile f(QDir(m_pasta).filePath(nome));
        if (!f.open(QIODevice::WriteOnly))
            return -8;
        f.write((linhas.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
        return f.commit() ? int(Feito) : -8;
    });
}

QString Motor::dadosReducaoZ()
{
    QString texto;
    executa(
        "DadosReducaoZ",
        [&](Estado& e, Execucao& x) {
            // A query that previews what a reduction would report now, using the next COO as the
            // final one, without changing any counter.
            const DadosReducao r = dadosDoDia(e, x.agora.date(), e.coo + 1);
            QStringList l;
            l << "[ECF]"
              << "DataECF=" + r.dia.toString(QStringLiteral("dd/MM/yyyy"))
              << "NumSerie=" + e.numeroSerie
              << QStringLiteral("NumECF=%1").arg(e.ordemEcf, 3, 10, QLatin1Char('0'))
              << QStringLiteral("NumLoja=%1").arg(e.loja, 3, 10, QLatin1Char('0'))
              << QStringLiteral("NumCOOInicial=%1").arg(r.cooInicial, 6, 10, QLatin1Char('0'))
              << QStringLiteral("NumCOO=%1").arg(r.cooFinal, 6, 10, QLatin1Char('0'))
              << QStringLiteral("NumCRZ=%1").arg(r.crz, 6, 10, QLatin1Char('0'))
              << QStringLiteral("NumCRO=%1").arg(r.cro, 3, 10, QLatin1Char('0')) << ""
              << "[Totalizadores]"
              << "VendaBruta=" + reais(r.vendaBruta) << "VendaLiquida=" + reais(r.vendaLiquida())
              << "TotalDescontos=" + reais(r.descontos)
              << "TotalCancelamentos=" + reais(r.cancelamentos)
              << "GrandeTotal=" + reais(r.grandeTotal) << ""
              << "[OutrasICMS]"
              << "TotalSubstituicaoTributaria=" + reais(r.substituicao)
              << "TotalNaoTributado=" + reais(r.naoTributado) << "TotalIsencao=" + reais(r.isencao)
              << ""
              << "[Aliquotas]";
            for (size_t i = 0; i < r.aliquotas.size(); ++i)
                l << QStringLiteral("%1=%2|%3")
                         .arg(totalizadorDe(e, static_cast<int>(i)),
                              Impressao::valor(r.aliquotas[i].valor), reais(r.aliquotas[i].total));
            // Sections in INI form with CRLF endings. The result stays empty if executa fails
            // before the body runs.
            texto = l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
            return int(Feito);
        },
        true);
    return texto;
}

// ----------------------------------------------------------------------- programação

int Motor::programaAliquota(const QString& aliquota, int vinculo)
{
    const int valor = aliquotaDeTexto(aliquota);
    // Checked before executa. vinculo 1 programs an ISS rate and 0 an ICMS rate.
    if (valor < 0 || (vinculo != 0 && vinculo != 1))
        return ParametroInvalido;
    return executa("ProgramaAliquota", [&](Estado& e, Execucao& x) -> int {
        if (e.cupom)
            return x.recusa(e, st1::CupomAberto, 0);
        // The same value is refused only for the same kind; 1800 may exist once as ICMS and once
        // as ISS.
        for (const Aliquota& a : e.aliquotas)
            if (a.valor == valor && a.iss == (vinculo == 1))
                return x.recusa(e, 0, st2::ComandoNaoExecutado);
        if (e.aliquotas.size() >= 16)
            return x.recusa(e, 0, st2::AliquotasLotadas);
        // Rates are only appended, never reordered, so the positions held by totalizer names stay
        // valid.
        e.aliquotas.push_back({valor, vinculo == 1, 0});
        x.bobina << Impressao::programacaoAliquota(e, x.agora);
        return Feito;
    });
}

std::optional<std::pair<int, Aliquota>> Motor::achaAliquota(int valor, bool iss)
{
    // Returns the one-based position and a copy of the rate. nullopt when it is not found or the
    // body never ran.
    std::optional<std::pair<int, Aliquota>> r;
    executa(
        "AchaAliquota",
        [&](Estado& e, Execucao&) {
            for (size_t i = 0; i < e.aliquotas.size(); ++i)
                if (e.aliquotas[i].valor == valor && e.aliquotas[i].iss == iss) {
                    r = std::make_pair(static_cast<int>(i) + 1, e.aliquotas[i]);
                    break;
                }
            return int(Feito);
        },
        true);
    return r;
}

int Motor::programaHorarioVerao()
{
    return executa("ProgramaHorarioVerao", [&](Estado& e, Execucao& x) -> int {
        if (e.cupom)
            return x.recusa(e, st1::CupomAberto, 0);
        // Toggling shifts the clock offset by an hour each way and issues no document.
        e.horarioVerao = !e.horarioVerao;
        e.deslocamentoRelogio += e.horarioVerao ? 3600 : -3600;
        x.bobina << Impressao::linhaCentrada(e.horarioVerao ? "HORARIO DE VERAO ATIVADO"
                                                            : "HORARIO DE VERAO DESATIVADO");
        return Feito;
    });
}

int Motor::mudaHorarioVerao(bool ligado)
{
    // Reads the state under one lock and toggles under another, only when the wanted setting
    // differs.
    if (estado().horarioVerao == ligado)
        return Feito;
    return programaHorarioVerao();
}

int Motor::imprimeConfiguracoesImpressora()
{
    return executa("ImprimeConfiguracoesImpressora", [&](Estado& e, Execucao& x) {
        // Not a query, so faults apply and the status bytes are reset.
        x.bobina << Impressao::configuracao(e, x.agora);
        return int(Feito);
    });
}

// ----------------------------------------------------------------------- ferramentas

Estado Motor::estado() const
{
    // A copy under the folder lock, outside executa, so no fault applies.
    PastaDaImpressora& pasta = PastaDaImpressora::de(m_pasta);
    PastaDaImpressora::Trava trava(pasta);
    return pasta.estado();
}

QDateTime Motor::relogio() const
{
    // Unlike executa, this keeps the milliseconds of the system clock.
    return QDateTime::currentDateTime().addSecs(estado().deslocamentoRelogio);
}

void Motor::ajustaRelogio(const QDateTime& momento)
{
    PastaDaImpressora& pasta = PastaDaImpressora::de(m_pasta);
    PastaDaImpressora::Trava trava(pasta);
    // Goes straight to the folder under its lock, so faults never block a clock adjustment.
    Estado e = pasta.empresta();
    // em segundos inteiros dos dois lados: o relógio acertado nunca lê um segundo antes do momento
    // dado, seja ele no passado ou no futuro do relógio do sistema
    e.deslocamentoRelogio = momento.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch();
    pasta.grava(std::move(e));
}

void Motor::zera()
{
    PastaDaImpressora& pasta = PastaDaImpressora::de(m_pasta);
    PastaDaImpressora::Trava trava(pasta);
    // Under the lock, the folder object forgets its state and the five files are deleted;
    // travada.txt and CAT52 outputs stay.
    pasta.esquece();
    for (const char* nome :
         {ArquivoEstado, ArquivoFalhas, ArquivoBobina, ArquivoDocumentos, ArquivoTipo60})
        QFile::remove(QDir(m_pasta).filePath(QString::fromLatin1(nome)));
}

Falhas Motor::falhas() const
{
    // Read and write the fault file directly, without the folder lock.
    return leFalhas(QDir(m_pasta).filePath(ArquivoFalhas));
}

void Motor::defineFalhas(const Falhas& f)
{
    gravaFalhas(QDir(m_pasta).filePath(ArquivoFalhas), f);
}

QString Motor::bobina() const
{
    QFile f(QDir(m_pasta).filePath(ArquivoBobina));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // The whole roll as UTF-8, or an empty string when none has been printed yet.
    return QString::fromUtf8(f.readAll());
}

} // namespace ecf
