#include "IniLocal.h"

namespace {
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
    auto inteiro = [&](const char* chave) {
        return m_ini.readInteger(SecaoConfig, QString::fromLatin1(chave), 0);
    };
    auto texto = [&](const char* chave, const QString& padrao = QString()) {
        return m_ini.readString(SecaoConfig, QString::fromLatin1(chave), padrao);
    };
    ConfiguracoesCaixa c;
    c.impressora = inteiro("impressora");
    c.imprimePedido = inteiro("ImprimePedido");
    c.operacao = inteiro("operacao");
    c.empresa = inteiro("empresa");
    c.cidade = inteiro("cidade");
    c.estado = texto("estado");
    c.cliente = inteiro("cliente");
    c.serie = texto("serie");
    c.historico = texto("historico");
    c.centroCusto = inteiro("centrocusto");
    c.planoPagamento = inteiro("planopagamento");
    c.formaPagamento = inteiro("formapagamento");
    c.vendedor = inteiro("vendedor");
    c.motivoFinanc = inteiro("motivofinanc");
    c.stReceberFechamento = texto("st_receber_fechamento", QStringLiteral("N"));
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
    inteiro("impressora", c.impressora);
    inteiro("ImprimePedido", c.imprimePedido);
    inteiro("operacao", c.operacao);
    inteiro("empresa", c.empresa);
    inteiro("cidade", c.cidade);
    texto("estado", c.estado);
    inteiro("cliente", c.cliente);
    texto("serie", c.serie);
    texto("historico", c.historico);
    inteiro("planopagamento", c.planoPagamento);
    inteiro("formapagamento", c.formaPagamento);
    texto("st_receber_fechamento", c.stReceberFechamento);
    inteiro("vendedor", c.vendedor);
    inteiro("centrocusto", c.centroCusto);
    inteiro("motivofinanc", c.motivoFinanc);
}

QString IniLocal::bibliotecaImpressora() const
{
    return m_ini.readString(QStringLiteral("ECF"), QStringLiteral("biblioteca"));
}

QString IniLocal::pastaSaidaImpressora() const
{
    return m_ini.readString(QStringLiteral("ECF"), QStringLiteral("pastaSaida"));
}

QString IniLocal::dispositivoPorta(const QString& porta) const
{
    const QString padrao = porta.compare(QLatin1String("LPT2"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("/dev/lp1")
                               : QStringLiteral("/dev/lp0");
    return m_ini.readString(SecaoPortas, porta.toUpper(), padrao);
}
