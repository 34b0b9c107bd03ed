#include "ClienteDoCaixa.h"

#include "ArquivoIni.h"

#include <QDir>
#include <QFileInfo>

std::unique_ptr<ClienteNFCe> ClienteDoCaixa(const ConfiguracaoNFCe& c,
                                            const QString& caminhoExecutavel,
                                            const QString& caminhoIniLocal, const QString& uf,
                                            const CertificadoA1& a1, const Relogio& relogio,
                                            QString& motivo)
{
    ConfiguracaoDoCliente cfg;
    cfg.uf = uf;
    cfg.ambiente = c.ambiente;
    cfg.a1 = a1;
    cfg.acsConfiaveis = c.acsConfiaveis;
    cfg.esperaMs = c.esperaMs;
    try {
        const ArquivoIni dados(QFileInfo(caminhoExecutavel)
                                   .absoluteDir()
                                   .filePath(QStringLiteral("servicos-nfce.ini")));
        const ArquivoIni local(caminhoIniLocal);
        cfg.enderecos = LeEnderecosDosServicos(dados, uf, c.ambiente, &local);
    } catch (const ErroDeConfiguracao& e) {
        motivo = QString::fromUtf8(e.what());
        return nullptr;
    }
    return std::make_unique<ClienteNFCe>(std::move(cfg), relogio);
}
