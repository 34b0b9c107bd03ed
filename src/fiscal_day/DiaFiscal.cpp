/*
 * Runs the printer's X reading and Z reduction and records the day's summary in the database.
 * Model 88 uses the component; the other models go through the protocol and the manufacturer's
 * library. ReducaoZ reduces and then calls GravaReducaoZ, which reads the day's data back from a
 * file. For model 88 that is the INI text saved before the reduction; for the others, the type 60
 * records the library writes into the printer folder.
 */
#include "DiaFiscal.h"

#include "ACBrECF.h"
#include "ArquivoDeLog.h"
#include "BibliotecaBematech.h"
#include "IniLocal.h"
#include "ProtocoloImpressora.h"
#include "RegistroDoDia.h"
#include "Relogio.h"
#include "SessaoCaixa.h"
#include "Tdm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace
{

// Throws std::runtime_error naming the path when the file cannot be opened; otherwise it returns
// the whole content.
QByteArray LeArquivo(const QString& caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Arquivo não encontrado: %1").arg(caminho).toStdString());
    return arquivo.readAll();
}

} // namespace

DiaFiscal::DiaFiscal(const ServicosCaixa& caixa) : m_caixa(caixa) {}

int DiaFiscal::modelo() const
{
    return m_caixa.configuracoes.iModeloImpressora;
}

QString DiaFiscal::arquivoTipo60() const
{
    return QDir(m_caixa.pastaImpressora).filePath(QStringLiteral("retorno.txt"));
}

QString DiaFiscal::arquivoDadosReducao() const
{
    return QDir(QFileInfo(m_caixa.caminhoExecutavel).absolutePath())
        .filePath(QStringLiteral("RetornoReducaZ.ini"));
}

void DiaFiscal::LeituraX()
{
    if (modelo() == 88) {
        SelecionaModeloImpressoraACBr(m_caixa.componente, modelo());
        m_caixa.componente.LeituraX();
        return;
    }
    ProtocoloImpressora& protocolo = m_caixa.protocolo;
    protocolo.chamaUmaVez([&] { return protocolo.biblioteca().LeituraX(); });
}

void DiaFiscal::ReducaoZ()
{
    if (modelo() == 88) {
        SelecionaModeloImpressoraACBr(m_caixa.componente, modelo());
        // Os dados do dia vêm antes da redução: depois dela, os totais da impressora são zero.
        const QString dados = m_caixa.componente.DadosReducaoZ();
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves any earlier file in place. Any failure throws before the reduction is
        // issued.
        QSaveFile arquivo(arquivoDadosReducao());
        if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(dados.toUtf8()) < 0 ||
            !arquivo.commit())
            throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1")
                                         .arg(arquivoDadosReducao())
                                         .toStdString());
        m_caixa.componente.ReducaoZ();
    } else {
        ProtocoloImpressora& protocolo = m_caixa.protocolo;
        protocolo.chamaUmaVez(
            [&] { return protocolo.biblioteca().ReducaoZ(QString(), QString()); });
    }
    // Runs for both branches, after the printer has reduced, so the database is written only once
    // the reduction went through.
    GravaReducaoZ();
}

void DiaFiscal::GravaReducaoZ()
{
    DadosDoDia dados;
    if (modelo() == 88) {
        dados = DoIniDoComponente(QString::fromUtf8(LeArquivo(arquivoDadosReducao())));
    } else {
        ProtocoloImpressora& protocolo = m_caixa.protocolo;
        // The library is asked to write the type 60 file first, so the read below sees this
        // reduction's records.
        protocolo.chama([&] { return protocolo.biblioteca().RegistrosTipo60(); });
        // The library's file is decoded as Latin-1, while the component's file is written and read
        // as UTF-8.
        dados = DoTipo60(LeRegistrosTipo60(QString::fromLatin1(LeArquivo(arquivoTipo60()))));
    }
    Tdm& dm = m_caixa.dm;
    // The rows carry the session's user code and the clock's current time.
    GravaDadosDoDia(dm.banco(), dm.transacao(), dados, m_caixa.sessao.codusuario,
                    m_caixa.relogio.agora());
    qCInfo(lcCaixa) << "redução Z registrada:" << dados.resumos.size() << "resumo(s),"
                    << dados.tributos.size() << "tributo(s)";
}
