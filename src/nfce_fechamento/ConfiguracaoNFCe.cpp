#include "ConfiguracaoNFCe.h"

#include "ArquivoIni.h"
#include "IniLocal.h"
#include "Texto.h"

#include <QDir>
#include <QFileInfo>

namespace
{

const QString Secao = QStringLiteral("NFCe");

bool Sim(const QString& texto)
{
    const QString t = texto.trimmed().toUpper();
    return t == u"S" || t == u"SIM" || t == u"1";
}

} // namespace

ConfiguracaoNFCe LeConfiguracaoNFCe(const QString& caminhoIniLocal)
{
    const ArquivoIni ini(caminhoIniLocal);
    ConfiguracaoNFCe c;
    c.serie = ini.readInteger(Secao, QStringLiteral("Serie"), 1);
    c.ambiente = ini.readInteger(Secao, QStringLiteral("Ambiente"), 2) == 1 ? 1 : 2;
    c.certificado = ini.readString(Secao, QStringLiteral("Certificado"));
    c.arquivoSenha = ini.readString(Secao, QStringLiteral("SenhaCertificado"));
    c.idCsc = ini.readString(Secao, QStringLiteral("IdCSC"));
    c.csc = ini.readString(Secao, QStringLiteral("CSC"));
    c.codigoMunicipio = ini.readInteger(Secao, QStringLiteral("CodigoMunicipio"));
    c.pastaExportacao = ini.readString(Secao, QStringLiteral("Exportacao"));
    c.danfeEmPdf = ini.readString(Secao, QStringLiteral("Danfe"))
                       .trimmed()
                       .compare(u"pdf", Qt::CaseInsensitive) == 0;
    c.porta = ini.readString(Secao, QStringLiteral("Porta"), QStringLiteral("LPT1"));
    c.pastaPdf = ini.readString(Secao, QStringLiteral("PastaPdf"));
    if (c.pastaPdf.isEmpty())
        c.pastaPdf = QFileInfo(caminhoIniLocal).absoluteDir().filePath(QStringLiteral("DANFE"));
    c.viaDoEstabelecimento = Sim(ini.readString(Secao, QStringLiteral("ViaDoEstabelecimento")));
    c.justificativa = ini.readString(
        Secao, QStringLiteral("Justificativa"),
        QStringLiteral("Emissao em contingencia off-line: o autorizador da SEFAZ nao respondeu "
                       "no tempo de espera do caixa"));
    c.esperaMs = qMax(1, ini.readInteger(Secao, QStringLiteral("EsperaAutorizacao"), 5)) * 1000;
    c.prazoCancelamentoMinutos =
        qMax(0, ini.readInteger(Secao, QStringLiteral("PrazoCancelamento"), 30));
    c.acsConfiaveis = ini.readString(Secao, QStringLiteral("AcsConfiaveis"));
    c.intervaloFilaMs = qMax(1, ini.readInteger(Secao, QStringLiteral("IntervaloFila"), 60)) * 1000;
    ResponsavelTecnico& r = c.responsavelTecnico;
    // Um CNPJ sem dígito algum fica como veio, para a nota recusar dizendo qual é.
    const QString cnpj = ini.readString(Secao, QStringLiteral("RespTecCNPJ")).trimmed();
    r.cnpj = SoDigitos(cnpj).isEmpty() ? cnpj : SoDigitos(cnpj);
    r.contato = ini.readString(Secao, QStringLiteral("RespTecContato")).trimmed();
    r.email = ini.readString(Secao, QStringLiteral("RespTecEmail")).trimmed();
    r.telefone = SoDigitos(ini.readString(Secao, QStringLiteral("RespTecFone")));
    r.idCsrt = ini.readString(Secao, QStringLiteral("RespTecIdCSRT")).trimmed();
    r.csrt = ini.readString(Secao, QStringLiteral("RespTecCSRT")).trimmed();
    for (const QString& chave : ini.chaves(QStringLiteral("NFCeFormasPagamento"))) {
        bool numero = false;
        const int forma = chave.trimmed().toInt(&numero);
        const QString tipo = ini.readString(QStringLiteral("NFCeFormasPagamento"), chave).trimmed();
        if (numero && tipo.size() == 2)
            c.tiposDePagamento[forma] = tipo;
    }
    return c;
}

QString PastaDeExportacao(const ConfiguracaoNFCe& c, const QString& caminhoIniLocal, int ano,
                          int mes)
{
    QString base = c.pastaExportacao;
    if (base.isEmpty()) {
        const QString iniServidor = IniLocal(caminhoIniLocal).nomeArquivoIniServidor();
        const QString pasta = iniServidor.isEmpty() ? QFileInfo(caminhoIniLocal).absolutePath()
                                                    : QFileInfo(iniServidor).absolutePath();
        base = QDir(pasta).filePath(QStringLiteral("NFCe"));
    }
    return QDir(base).filePath(
        QStringLiteral("%1%2").arg(ano, 4, 10, QLatin1Char('0')).arg(mes, 2, 10, QLatin1Char('0')));
}
