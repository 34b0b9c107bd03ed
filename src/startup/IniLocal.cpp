/*
 * Maps the keys of the cash register's local INI to typed values, reading and writing through one
 * ArquivoIni member. Readers supply a default when a key is missing, and quantidadeMaxima,
 * esperaBloqueio and prazoPortasSegundos also replace out-of-range values, so those callers get a
 * usable number. leConfiguracoes and gravaConfiguracoes use the same key name for each of the
 * fifteen ConfiguracoesCaixa fields, so a save and a later read address matching entries.
 */
#include "IniLocal.h"

#include <algorithm>

namespace
{
// Section names used by more than one method, kept in one place so readers and writers address the
// same section.
const QString SecaoServidor = QStringLiteral("IniServidor");
const QString SecaoConfig = QStringLiteral("Configuracoes");
const QString SecaoPortas = QStringLiteral("Portas");
} // namespace

QString IniLocal::nomeArquivoIniServidor() const
{
    return m_ini.readString(SecaoServidor, QStringLiteral("nomearquivo"));
}

void IniLocal::gravaNomeArquivoIniServidor(const QString& nome)
{
    m_ini.writeString(SecaoServidor, QStringLiteral("nomearquivo"), nome);
}

ConfiguracoesCaixa IniLocal::leConfiguracoes() const
{
    // A missing integer key comes back as 0, the same value the ConfiguracoesCaixa field defaults
    // use.
    auto inteiro = [&](const char* chave) {
        return m_ini.readInteger(SecaoConfig, QString::fromLatin1(chave), 0);
    };
    auto texto = [&](const char* chave, const QString& padrao = QString()) {
        return m_ini.readString(SecaoConfig, QString::fromLatin1(chave), padrao);
    };
    ConfiguracoesCaixa c;
    c.iModeloImpressora = inteiro("impressora");
    c.iImpressoraPedidoOrcamento = inteiro("ImprimePedido");
    c.iTipoOPeracao = inteiro("operacao");
    c.iNossaEmpresa = inteiro("empresa");
    c.iCidade = inteiro("cidade");
    c.sEstado = texto("estado");
    c.iCliente = inteiro("cliente");
    c.sSerieCupom = texto("serie");
    c.sHistoricoFinanceiro = texto("historico");
    c.iCentroCusto = inteiro("centrocusto");
    c.iPlanoPagamento = inteiro("planopagamento");
    c.iFormaPagto = inteiro("formapagamento");
    c.iVendedorPadrao = inteiro("vendedor");
    c.iMotivoFinanc = inteiro("motivofinanc");
    // This is the only key with a non-empty default: a missing st_receber_fechamento reads as "N",
    // matching the struct's own default.
    c.sReceberFechamento = texto("st_receber_fechamento", QStringLiteral("N"));
    return c;
}

void IniLocal::gravaConfiguracoes(const ConfiguracoesCaixa& c)
{
    auto inteiro = [&](const char* chave, int v) {
        m_ini.writeInteger(SecaoConfig, QString::fromLatin1(chave), v);
    };
    auto texto = [&](const char* chave, const QString& v) {
        m_ini.writeString(SecaoConfig, QString::fromLatin1(chave), v);
    };
    // a ordem em que as configurações gerais sempre gravaram
    inteiro("impressora", c.iModeloImpressora);
    inteiro("ImprimePedido", c.iImpressoraPedidoOrcamento);
    inteiro("operacao", c.iTipoOPeracao);
    inteiro("empresa", c.iNossaEmpresa);
    inteiro("cidade", c.iCidade);
    texto("estado", c.sEstado);
    inteiro("cliente", c.iCliente);
    texto("serie", c.sSerieCupom);
    texto("historico", c.sHistoricoFinanceiro);
    inteiro("planopagamento", c.iPlanoPagamento);
    inteiro("formapagamento", c.iFormaPagto);
    texto("st_receber_fechamento", c.sReceberFechamento);
    inteiro("vendedor", c.iVendedorPadrao);
    inteiro("centrocusto", c.iCentroCusto);
    inteiro("motivofinanc", c.iMotivoFinanc);
}

QString IniLocal::bibliotecaImpressora() const
{
    return m_ini.readString(QStringLiteral("ECF"), QStringLiteral("biblioteca"));
}

QString IniLocal::pastaSaidaImpressora() const
{
    return m_ini.readString(QStringLiteral("ECF"), QStringLiteral("pastaSaida"));
}

int IniLocal::quantidadeMaxima() const
{
    // Worked cases: a missing key gives 9999, 0 or -5 also give 9999, 500 stays 500, and 2000000
    // is cut to 999999 so the quantity fits the column.
    const int maxima =
        m_ini.readInteger(SecaoConfig, QStringLiteral("QuantidadeMaxima"), QuantidadeMaximaPadrao);
    if (maxima <= 0)
        return QuantidadeMaximaPadrao;
    return std::min(maxima, QuantidadeMaximaDaColuna);
}

int IniLocal::esperaBloqueio() const
{
    const int segundos = m_ini.readInteger(QStringLiteral("Banco"),
                                           QStringLiteral("EsperaBloqueio"), EsperaBloqueioPadrao);
    // A missing key, 0 or a negative value all give 10 seconds.
    return segundos > 0 ? segundos : EsperaBloqueioPadrao;
}

QString IniLocal::dispositivoPorta(const QString& porta) const
{
    // Only LPT2, in any letter case, defaults to /dev/lp1; LPT1 and any other port name default to
    // /dev/lp0.
    const QString padrao = porta.compare(QLatin1String("LPT2"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("/dev/lp1")
                               : QStringLiteral("/dev/lp0");
    // The key is the uppercased port name, as in gravaDispositivoPorta, so "lpt1" and "LPT1" read
    // and write the same entry.
    return m_ini.readString(SecaoPortas, porta.toUpper(), padrao);
}

void IniLocal::gravaDispositivoPorta(const QString& porta, const QString& dispositivo)
{
    m_ini.writeString(SecaoPortas, porta.toUpper(), dispositivo);
}

QString IniLocal::paginaDeCodigoPortas() const
{
    // Returned as a name only and not checked here, so an unknown code page reaches the caller
    // unchanged.
    return m_ini.readString(SecaoPortas, QStringLiteral("PaginaDeCodigo"),
                            QStringLiteral("windows-1252"));
}

int IniLocal::prazoPortasSegundos() const
{
    // Unlike the other readers, a value of 0 or less is raised to 1 rather than reset to the
    // default: 0 gives 1, while a missing key gives 10.
    return std::max(1, m_ini.readInteger(SecaoPortas, QStringLiteral("PrazoSegundos"), 10));
}

QString IniLocal::enderecoAtualizador() const
{
    return m_ini.readString(QStringLiteral("Atualizacao"), QStringLiteral("EnderecoAtualizador"));
}
