/*
 * Implements the TACBrECF component on top of ecf::Motor. It turns the component's calls into
 * motor calls and the motor's return codes into ErroACBrECF through confere. The operations, apart
 * from SemPapel, require the component to be active, which Ativar sets after opening the serial
 * port. Values are converted to the motor's forms: money in cents, quantities in thousandths,
 * aliquots in hundredths and dates from ddMMyy. Callers pick the model and activate the component
 * through SelecionaModeloImpressoraACBr.
 */
#include "ACBrECF.h"

#include "BytesEstado.h"
#include "Motor.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>

ErroACBrECF::ErroACBrECF(const QString& mensagem) : std::runtime_error(mensagem.toStdString()) {}

namespace
{

// Rounds rather than truncates, so 0.29, whose product with 100 is just under 29 in floating
// point, still gives 29.
qint64 centavos(double valor)
{
    return std::llround(valor * 100.0);
}

QString centavosTexto(double valor)
{
    return QString::number(centavos(valor));
}

} // namespace

TACBrECF::TACBrECF(const QString& pastaImpressora)
    : m_motor(std::make_unique<ecf::Motor>(pastaImpressora)), m_driver(*this)
{
}

TACBrECF::~TACBrECF() = default;

void TACBrECF::exigeAtivo() const
{
    if (!m_ativo)
        throw ErroACBrECF(QStringLiteral("Componente ACBrECF não está Ativo"));
}

// Traduz o retorno do motor para a exceção do componente; pouco papel não é erro.
void TACBrECF::confere(int codigo)
{
    if (codigo == ecf::Feito)
        return;
    // For EstadoDiferente, the printer's status bytes decide. An ack of 21 throws, while status
    // bytes with no error text and st1 below 128 are accepted.
    if (codigo == ecf::EstadoDiferente) {
        int ack = 0, st1 = 0, st2 = 0;
        m_motor->retornoImpressora(ack, st1, st2);
        if (ack == 21)
            throw ErroACBrECF(QStringLiteral("A impressora fiscal recusou o comando (NAK)"));
        const LeituraBytes leitura = AnalisaBytes(st1, st2);
        if (leitura.erros.isEmpty() && st1 < 128)
            return;
        QString texto = leitura.erros.trimmed();
        texto.replace(u'\r', u'\n');
        // The error lines are joined with newlines; with none, the panel text is used instead.
        throw ErroACBrECF(texto.isEmpty() ? leitura.painel : texto);
    }
    // Any other code uses MensagemRetorno's text, or a generic message with the number when that
    // text is empty.
    const QString mensagem = MensagemRetorno(codigo);
    throw ErroACBrECF(
        mensagem.isEmpty() ? QStringLiteral("Erro %1 na impressora fiscal").arg(codigo) : mensagem);
}

void TACBrECF::Ativar()
{
    // An unset model is refused before the port is opened, and m_ativo is set only if opening
    // succeeds.
    if (Modelo == ModeloECF::ecfNenhum)
        throw ErroACBrECF(QStringLiteral("Modelo de impressora fiscal não definido"));
    confere(m_motor->abrePortaSerial());
    m_ativo = true;
}

void TACBrECF::AbreCupom(const QString& cpfCnpj, const QString&, const QString&, bool)
{
    exigeAtivo();
    confere(m_motor->abreCupom(cpfCnpj));
}

void TACBrECF::VendeItem(const QString& codigo, const QString& descricao,
                         const QString& aliquotaECF, double quantidade, double valorUnitario,
                         double valorDescontoAcrescimo, const QString& unidade,
                         const QString& tipoDescontoAcrescimo, const QString& descontoAcrescimo,
                         int)
{
    exigeAtivo();
    // A alíquota vira o código da biblioteca: "II"/"FF"/"NN", o índice de "T01" ou a
    // programada com o valor dado ("18", "7.5", "18,00").
    QString aliquota = aliquotaECF.trimmed().toUpper();
    static const QRegularExpression indice(QStringLiteral("^[TS]\\d{2}$"));
    if (indice.match(aliquota).hasMatch()) {
        aliquota = aliquota.mid(1);
    } else if (aliquota != u"II" && aliquota != u"FF" && aliquota != u"NN") {
        bool ok = false;
        const double valor = QString(aliquota).replace(u',', u'.').toDouble(&ok);
        const auto achada = ok ? AchaICMSAliquota(valor, 'T') : std::nullopt;
        if (!achada)
            throw ErroACBrECF(QStringLiteral("Alíquota não encontrada: %1").arg(aliquotaECF));
        aliquota = achada->Indice;
    }
    if (descontoAcrescimo != u"D" && valorDescontoAcrescimo != 0)
        throw ErroACBrECF(QStringLiteral("Acréscimo em item não suportado"));
    // Quantity in thousandths: 2.0 gives "2" with kind "I", and 1.5 gives 1500, sent as "1,500"
    // with kind "F".
    const qint64 milesimos = std::llround(quantidade * 1000.0);
    const bool inteira = milesimos % 1000 == 0;
    const QString qt = inteira ? QString::number(milesimos / 1000)
                               : QStringLiteral("%1,%2")
                                     .arg(milesimos / 1000)
                                     .arg(milesimos % 1000, 3, 10, QLatin1Char('0'));
    // A percentage discount is sent in hundredths of a percent, so 10 % gives 1000; any other type
    // is sent in cents.
    const QString desconto = tipoDescontoAcrescimo == u"%"
                                 ? QString::number(std::llround(valorDescontoAcrescimo * 100))
                                 : centavosTexto(valorDescontoAcrescimo);
    // O unitário com três casas quando ele as tem (o componente pede as casas do preço à
    // impressora como o valor vem); com duas, em centavos.
    const qint64 milesimosPreco = std::llround(valorUnitario * 1000.0);
    // Example: 2.999 gives 2999 with three decimals. 2.99 gives 2990, which ends in zero, so 299
    // is sent with two.
    const bool tresCasas = milesimosPreco % 10 != 0;
    const QString preco = QString::number(tresCasas ? milesimosPreco : milesimosPreco / 10);
    confere(m_motor->vendeItem(codigo, descricao, aliquota, inteira ? "I" : "F", qt,
                               tresCasas ? 3 : 2, preco, tipoDescontoAcrescimo, desconto, unidade));
}

void TACBrECF::SubtotalizaCupom(double descontoAcrescimo, const QString& mensagemRodape)
{
    exigeAtivo();
    confere(m_motor->subtotalizaCupom(centavos(descontoAcrescimo), mensagemRodape));
}

void DriverECF::FechaCupom(const QByteArray& observacao, int)
{
    m_componente.exigeAtivo();
    // The observation bytes are decoded as Windows-1252 when that codec is available, else as
    // Latin-1.
    QStringDecoder cp1252("windows-1252");
    QString texto =
        cp1252.isValid() ? QString(cp1252.decode(observacao)) : QString::fromLatin1(observacao);
    const ImpostoRodapeECF& imposto = m_componente.InfoRodapeCupom.Imposto;
    // With an approximate tax value, a line with the value and its source is appended; the value
    // gets two places and a comma, so 12.5 becomes "12,50".
    if (imposto.ValorAproximado > 0)
        texto += QStringLiteral("\nVal Aprox Tributos R$ %1 Fonte: %2")
                     .arg(QString::number(imposto.ValorAproximado, 'f', 2).replace(u'.', u','),
                          imposto.Fonte);
    m_componente.confere(m_componente.m_motor->fechaCupomSemPagamento(texto));
    // The footer info is reset only after a successful close, so it is not reused on the next
    // receipt; if confere throws, it stays.
    m_componente.InfoRodapeCupom = InfoRodapeCupomECF{};
}

void TACBrECF::CancelaCupom(int)
{
    exigeAtivo();
    confere(m_motor->cancelaCupom());
}

void TACBrECF::LeituraX()
{
    exigeAtivo();
    confere(m_motor->leituraX());
}

void TACBrECF::ReducaoZ(const QDateTime&)
{
    exigeAtivo();
    confere(m_motor->reducaoZ(QString(), QString()));
}

// Returns the motor's text directly, with no return code to check.
QString TACBrECF::DadosReducaoZ()
{
    exigeAtivo();
    return m_motor->dadosReducaoZ();
}

std::optional<AliquotaECF> TACBrECF::AchaICMSAliquota(double aliquota, char tipo)
{
    exigeAtivo();
    // The aliquot goes in hundredths, so 18.0 becomes 1800. The motor answers with the index and
    // the stored value and total in hundredths, which are converted back here.
    const int valor = static_cast<int>(std::llround(aliquota * 100));
    const auto achada = m_motor->achaAliquota(valor, tipo == 'S');
    if (!achada)
        return std::nullopt;
    AliquotaECF a;
    a.Indice = QStringLiteral("%1").arg(achada->first, 2, 10, QLatin1Char('0'));
    a.Aliquota = achada->second.valor / 100.0;
    a.Tipo = achada->second.iss ? 'S' : 'T';
    a.Total = achada->second.total / 100.0;
    return a;
}

void TACBrECF::ProgramaAliquota(double aliquota, char tipo, const QString&)
{
    exigeAtivo();
    const int valor = static_cast<int>(std::llround(aliquota * 100));
    // Programmed as four digits in hundredths, so 7.5 gives "0750"; 'S' maps to 1 and anything
    // else to 0.
    confere(m_motor->programaAliquota(QStringLiteral("%1").arg(valor, 4, 10, QLatin1Char('0')),
                                      tipo == 'S' ? 1 : 0));
}

bool TACBrECF::HorarioVerao()
{
    exigeAtivo();
    int flags = 0;
    confere(m_motor->flagsFiscais(flags));
    // Bit 8 of the fiscal flags is read as daylight saving.
    return flags & 8;
}

void TACBrECF::MudaHorarioVerao(bool ligado)
{
    exigeAtivo();
    confere(m_motor->mudaHorarioVerao(ligado));
}

QString TACBrECF::NumCupom()
{
    exigeAtivo();
    QString coo;
    confere(m_motor->numeroCupom(coo));
    return coo;
}

EstadoECF TACBrECF::Estado()
{
    exigeAtivo();
    int flags = 0;
    confere(m_motor->flagsFiscais(flags));
    // The checks run in order: flag bit 1 gives estVenda, then a movement date before the
    // printer's date gives estRequerZ, then flag bit 32 gives estBloqueada; otherwise the result
    // is estLivre.
    if (flags & 1)
        return EstadoECF::estVenda;
    const QDate movimento = DataMovimento();
    QString data, hora;
    confere(m_motor->dataHoraImpressora(data, hora));
    // Qt reads two-digit years into the 1900s, so 100 years are added, as in DataMovimento.
    const QDate hoje = QDate::fromString(data, QStringLiteral("ddMMyy")).addYears(100);
    if (movimento.isValid() && movimento < hoje)
        return EstadoECF::estRequerZ;
    if (flags & 32)
        return EstadoECF::estBloqueada;
    return EstadoECF::estLivre;
}

QDate TACBrECF::DataMovimento()
{
    exigeAtivo();
    QString data;
    confere(m_motor->dataMovimento(data));
    const QDate dia = QDate::fromString(data, QStringLiteral("ddMMyy"));
    // An unreadable date gives an invalid QDate, which Estado treats as no pending Z.
    return dia.isValid() ? dia.addYears(100) : QDate();
}

// Does not require activation. Only a motor return of 1 with bit 128 of st1 set counts as out of
// paper; any other return gives false.
bool TACBrECF::SemPapel()
{
    int ack = 0, st1 = 0, st2 = 0;
    return m_motor->verificaEstadoImpressora(ack, st1, st2) == 1 && (st1 & 128);
}

QString TACBrECF::NumSerie()
{
    exigeAtivo();
    QString serie;
    confere(m_motor->numeroSerie(serie));
    return serie;
}

void SelecionaModeloImpressoraACBr(TACBrECF& componente, int idModelo)
{
    // Any other model leaves the component untouched, and activation happens only while the
    // component is inactive.
    if (idModelo != 88)
        return;
    componente.Modelo = ModeloECF::ecfBematech;
    if (!componente.Ativo())
        componente.Ativar();
}
