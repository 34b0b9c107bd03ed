/*
 * Loads the printer library at run time and wraps its functions. The constructor resolves each
 * entry point once by its prefixed name. Each wrapper then converts its QString arguments to
 * Windows-1252 bytes, calls through the stored pointer and returns the library's code unchanged.
 * Output functions go through saida, which gives the library a space-filled buffer and reads back
 * the decoded, trimmed text. DataMovimento is the only entry point allowed to be absent; any other
 * missing one stops construction.
 */
#include "BibliotecaBematech.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <vector>

namespace
{

// Falls back to Latin-1 when this Qt build has no Windows-1252 codec, so characters outside
// Latin-1 become '?' rather than the call failing.
QByteArray cp1252(const QString& s)
{
    QStringEncoder codificador("windows-1252");
    if (codificador.isValid())
        return codificador.encode(s);
    return s.toLatin1();
}

// Decodes only up to the first zero byte, so only the text the library left before the terminator
// is read; like cp1252, it falls back to Latin-1 without the codec.
QString deCp1252(const char* s)
{
    QStringDecoder decodificador("windows-1252");
    if (decodificador.isValid())
        return decodificador.decode(QByteArrayView(s, static_cast<qsizetype>(strlen(s))));
    return QString::fromLatin1(s);
}

// Buffer de saída: a largura em espaços e o zero final.
std::vector<char> buffer(int largura)
{
    // For example, buffer(6) holds seven bytes: six spaces and the terminator. The library can
    // write up to six characters, and anything it leaves unwritten stays as spaces that the caller
    // trims.
    std::vector<char> b(static_cast<size_t>(largura) + 1, ' ');
    b.back() = '\0';
    return b;
}

} // namespace

template <typename F> F BibliotecaBematech::resolve(const char* nome)
{
    // Every entry point carries the same prefix: "AbreCupom" is looked up as
    // "Bematech_FI_AbreCupom".
    const QString completo = QStringLiteral("Bematech_FI_") + QString::fromLatin1(nome);
    auto f = reinterpret_cast<F>(m_biblioteca.resolve(completo.toLatin1().constData()));
    // A missing symbol throws at once, so a constructed object never holds a null pointer for a
    // required function.
    if (!f)
        throw ErroCarga(QStringLiteral("A biblioteca da impressora fiscal %1 não tem a função %2")
                            .arg(m_caminho, completo)
                            .toStdString());
    return f;
}

BibliotecaBematech::BibliotecaBematech(const QString& caminho)
    : m_caminho(caminho), m_biblioteca(caminho)
{
    // A load failure is reported with QLibrary's own reason, before any function is looked up.
    if (!m_biblioteca.load())
        throw ErroCarga(QStringLiteral("Não foi possível carregar a biblioteca da impressora "
                                       "fiscal %1: %2")
                            .arg(caminho, m_biblioteca.errorString())
                            .toStdString());
    m_abrePorta = resolve<Sem>("AbrePortaSerial");
    m_fechaPorta = resolve<Sem>("FechaPortaSerial");
    m_abreCupom = resolve<Texto>("AbreCupom");
    m_vendeItem = resolve<Venda>("VendeItem");
    m_fechaCupom = resolve<Fecha>("FechaCupom");
    m_cancelaCupom = resolve<Sem>("CancelaCupom");
    m_numeroCupom = resolve<Saida>("NumeroCupom");
    m_numeroLoja = resolve<Saida>("NumeroLoja");
    m_numeroCaixa = resolve<Saida>("NumeroCaixa");
    m_numeroSerie = resolve<Saida>("NumeroSerie");
    m_dataHora = resolve<DuasSaidas>("DataHoraImpressora");
    m_aliquotas = resolve<Saida>("RetornoAliquotas");
    m_flags = resolve<Inteiro>("FlagsFiscais");
    // Resolved without the throwing helper, so a library without this function still loads.
    // m_dataMovimento then stays null and DataMovimento returns 0 with empty text.
    m_dataMovimento = reinterpret_cast<Saida>(m_biblioteca.resolve("Bematech_FI_DataMovimento"));
    m_verificaEstado = resolve<Bytes>("VerificaEstadoImpressora");
    m_retorno = resolve<Bytes>("RetornoImpressora");
    m_leituraX = resolve<Sem>("LeituraX");
    m_reducaoZ = resolve<DoisTextos>("ReducaoZ");
    m_tipo60 = resolve<Sem>("RegistrosTipo60");
    m_cat52 = resolve<DoisTextos>("GeraRegistrosCAT52MFD");
    m_programaAliquota = resolve<Aliquota>("ProgramaAliquota");
    m_horarioVerao = resolve<Sem>("ProgramaHorarioVerao");
    m_configuracoes = resolve<Sem>("ImprimeConfiguracoesImpressora");
}

int BibliotecaBematech::saida(Saida f, int largura, QString& valor)
{
    // The library writes into the buffer and returns its status. The text is taken whatever the
    // status, and the leftover padding is trimmed away.
    std::vector<char> b = buffer(largura);
    const int r = f(b.data());
    valor = deCp1252(b.data()).trimmed();
    return r;
}

int BibliotecaBematech::AbrePortaSerial()
{
    return m_abrePorta();
}
int BibliotecaBematech::FechaPortaSerial()
{
    return m_fechaPorta();
}
int BibliotecaBematech::AbreCupom(const QString& cpfCnpj)
{
    // Each cp1252 result is a temporary that lives until the end of the full expression, so its
    // pointer stays valid for the whole library call.
    return m_abreCupom(cp1252(cpfCnpj).constData());
}

int BibliotecaBematech::VendeItem(const QString& codigo, const QString& descricao,
                                  const QString& aliquota, const QString& tipoQuantidade,
                                  const QString& quantidade, int casasDecimais,
                                  const QString& valorUnitario, const QString& tipoDesconto,
                                  const QString& desconto)
{
    return m_vendeItem(cp1252(codigo).constData(), cp1252(descricao).constData(),
                       cp1252(aliquota).constData(), cp1252(tipoQuantidade).constData(),
                       cp1252(quantidade).constData(), casasDecimais,
                       cp1252(valorUnitario).constData(), cp1252(tipoDesconto).constData(),
                       cp1252(desconto).constData());
}

int BibliotecaBematech::FechaCupom(const QString& formaPagamento, const QString& acrescimoDesconto,
                                   const QString& tipoAcrescimoDesconto,
                                   const QString& valorAcrescimoDesconto, const QString& valorPago,
                                   const QString& mensagem)
{
    return m_fechaCupom(cp1252(formaPagamento).constData(), cp1252(acrescimoDesconto).constData(),
                        cp1252(tipoAcrescimoDesconto).constData(),
                        cp1252(valorAcrescimoDesconto).constData(), cp1252(valorPago).constData(),
                        cp1252(mensagem).constData());
}

int BibliotecaBematech::CancelaCupom()
{
    return m_cancelaCupom();
}
int BibliotecaBematech::NumeroCupom(QString& cupom)
{
    return saida(m_numeroCupom, 6, cupom);
}
int BibliotecaBematech::NumeroLoja(QString& loja)
{
    return saida(m_numeroLoja, 4, loja);
}
int BibliotecaBematech::NumeroCaixa(QString& caixa)
{
    return saida(m_numeroCaixa, 4, caixa);
}
int BibliotecaBematech::NumeroSerie(QString& serie)
{
    return saida(m_numeroSerie, 19, serie);
}

int BibliotecaBematech::DataHoraImpressora(QString& data, QString& hora)
{
    // Date and time each get their own six-character buffer, filled and trimmed the same way as in
    // saida.
    std::vector<char> d = buffer(6), h = buffer(6);
    const int r = m_dataHora(d.data(), h.data());
    data = deCp1252(d.data()).trimmed();
    hora = deCp1252(h.data()).trimmed();
    return r;
}

int BibliotecaBematech::RetornoAliquotas(QString& aliquotas)
{
    return saida(m_aliquotas, 79, aliquotas);
}

int BibliotecaBematech::FlagsFiscais(int& flags)
{
    // Zeroed first, so the caller never sees a stale value if the library leaves the output
    // untouched.
    flags = 0;
    return m_flags(&flags);
}

int BibliotecaBematech::DataMovimento(QString& data)
{
    data.clear();
    // Without the optional function nothing is called: 0 is returned and the text stays empty from
    // the clear above.
    return m_dataMovimento ? saida(m_dataMovimento, 6, data) : 0;
}

int BibliotecaBematech::VerificaEstadoImpressora(int& ack, int& st1, int& st2)
{
    // Same reset as in FlagsFiscais, for all three outputs.
    ack = st1 = st2 = 0;
    return m_verificaEstado(&ack, &st1, &st2);
}

int BibliotecaBematech::RetornoImpressora(int& ack, int& st1, int& st2)
{
    ack = st1 = st2 = 0;
    return m_retorno(&ack, &st1, &st2);
}

int BibliotecaBematech::LeituraX()
{
    return m_leituraX();
}

int BibliotecaBematech::ReducaoZ(const QString& data, const QString& hora)
{
    return m_reducaoZ(cp1252(data).constData(), cp1252(hora).constData());
}

int BibliotecaBematech::RegistrosTipo60()
{
    return m_tipo60();
}

int BibliotecaBematech::GeraRegistrosCAT52MFD(const QString& arquivo, const QString& data)
{
    return m_cat52(cp1252(arquivo).constData(), cp1252(data).constData());
}

int BibliotecaBematech::ProgramaAliquota(const QString& aliquota, int vinculo)
{
    return m_programaAliquota(cp1252(aliquota).constData(), vinculo);
}

int BibliotecaBematech::ProgramaHorarioVerao()
{
    return m_horarioVerao();
}
int BibliotecaBematech::ImprimeConfiguracoesImpressora()
{
    return m_configuracoes();
}
