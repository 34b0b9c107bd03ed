#include "EnderecosDosServicos.h"

#include "ArquivoIni.h"

namespace
{

// Uma seção pode dar o endereço de cada serviço ou só a base comum; o endereço próprio vence.
QString enderecoNaSecao(const ArquivoIni& ini, const QString& secao, ServicoNFe servico)
{
    const QString proprio = ini.readString(secao, NomeDoServico(servico));
    if (!proprio.isEmpty())
        return proprio;
    QString base = ini.readString(secao, QStringLiteral("Base"));
    if (base.isEmpty())
        return {};
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + NomeDoServico(servico) + QStringLiteral(".asmx");
}

} // namespace

EnderecosDosServicos LeEnderecosDosServicos(const ArquivoIni& dados, const QString& uf,
                                            int ambiente, const ArquivoIni* iniLocal)
{
    const QString secao = QStringLiteral("%1-%2").arg(uf.toUpper()).arg(ambiente);
    EnderecosDosServicos enderecos;
    for (ServicoNFe servico : TodosOsServicos) {
        QString texto;
        QString origem;
        if (iniLocal) {
            texto = enderecoNaSecao(*iniLocal, QStringLiteral("ServicosNFCe"), servico);
            origem = iniLocal->caminho() + QStringLiteral(" [ServicosNFCe]");
        }
        if (texto.isEmpty()) {
            texto = enderecoNaSecao(dados, secao, servico);
            origem = dados.caminho() + QStringLiteral(" [%1]").arg(secao);
        }
        const QUrl url(texto, QUrl::StrictMode);
        if (texto.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https") ||
            url.host().isEmpty())
            throw ErroDeConfiguracao(
                QStringLiteral("NFC-e: o serviço %1 da UF %2 no ambiente %3 está sem endereço "
                               "https válido (%4); preencha-o em %5")
                    .arg(NomeDoServico(servico), uf)
                    .arg(ambiente)
                    .arg(texto.isEmpty() ? QStringLiteral("vazio") : texto, origem)
                    .toStdString());
        enderecos[servico] = url;
    }
    return enderecos;
}
