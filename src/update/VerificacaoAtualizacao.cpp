/*
 * Runs the startup update check. VerificaAtualizacao stops at the development marker. Otherwise it
 * creates the update folder, handles an Exec-ini install, and makes sure the updater exists,
 * downloading it if needed. It then ensures the database version columns and, in modo 1, compares
 * the running program's date with the published copy's. Every path that cannot continue calls
 * m_fim.pede(). VerificaCopiaDoCliente and IniciaPrograma are separate entry points for handing a
 * newer copy to the client updater and for launching detached processes.
 */
#include "VerificacaoAtualizacao.h"

#include "ArquivoDeLog.h"
#include "ArquivoIni.h"
#include "AtalhoDesktop.h"
#include "BaixaArquivo.h"
#include "Caminhos.h"
#include "DataArquivo.h"
#include "FimDaAplicacao.h"
#include "Mensagens.h"
#include "ProcessoSolto.h"
#include "VersaoDoBanco.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString EnderecoAtualizadorPadrao = QStringLiteral(
    "https://atualizacao.tarmeli.com.br/update/Atualizacao/tarmeli%20Empresa/tarmeliAtualizador");

namespace
{

const QString Marcador = QStringLiteral("DebugarAmbiente.tmp");

bool maisNovo(const QString& copia, const QString& programa)
{
    return MomentoDataArquivo(DataArquivo(copia)) > MomentoDataArquivo(DataArquivo(programa));
}

bool programaDaRetaguarda(const QString& arquivo)
{
    // Matches with or without ".exe", and the match is case-sensitive.
    for (const char* nome : {"tarmeliEmpresa", "tarmeliEmpresa4"})
        if (arquivo == QLatin1String(nome) ||
            arquivo == QLatin1String(nome) + QLatin1String(".exe"))
            return true;
    return false;
}

void apaga(const QString& arquivo)
{
    // A missing file is not an error; only a failed removal is logged.
    if (QFile::exists(arquivo) && !QFile::remove(arquivo))
        qCWarning(lcCaixa).noquote() << "não foi possível apagar" << arquivo;
}

} // namespace

VerificacaoAtualizacao::VerificacaoAtualizacao(PastasAtualizacao pastas,
                                               const QString& enderecoAtualizador,
                                               Mensagens& mensagens, FimDaAplicacao& fim)
    : m_pastas(std::move(pastas)),
      m_enderecoAtualizador(
          QUrl(enderecoAtualizador.isEmpty() ? EnderecoAtualizadorPadrao : enderecoAtualizador)),
      m_mensagens(mensagens), m_fim(fim)
{
}

bool VerificacaoAtualizacao::ambienteDeDesenvolvimento() const
{
    return QFile::exists(m_pastas.pastaPrograma + u'/' + Marcador);
}

void VerificacaoAtualizacao::VerificaAtualizacao(fb::Database& banco, fb::Transaction& transacao,
                                                 int modo)
{
    if (ambienteDeDesenvolvimento()) {
        qCInfo(lcCaixa).noquote() << "ambiente de desenvolvimento (" + Marcador +
                                         "): sem atualização";
        return;
    }
    // A mkdir failure is only logged and the check continues. The later copies and the download
    // into this folder then fail on their own.
    if (!QDir(m_pastas.pastaAtualizacao).exists() && !QDir().mkdir(m_pastas.pastaAtualizacao))
        qCWarning(lcCaixa).noquote()
            << "a pasta de atualização" << m_pastas.pastaAtualizacao << "não foi criada";
    // This runs before the updater check, so a tarmeliAtualizador copied from the master folder
    // counts as present without a download.
    TrataArquivoExec();
    // On false, the operator has already been told and the end already requested.
    if (!atualizadorPresente())
        return;
    // Only FalhaVersaoBanco is caught. Any other exception from the database propagates to the
    // caller.
    try {
        VerificaVersaoBanco(banco, transacao);
    } catch (const FalhaVersaoBanco& f) {
        // o caixa vende sem as colunas; a comparação com a cópia publicada segue
        m_mensagens.erro(f.texto());
    }
    // Any modo other than 1 stops after the database check.
    if (modo != 1)
        return;
    comparaComCopiaPublicada();
}

void VerificacaoAtualizacao::TrataArquivoExec()
{
    const QString iniExec = NomeIniExec(m_pastas.caminhoPrograma());
    const QString copiaExec =
        m_pastas.pastaPrograma + QStringLiteral("/Exec-") + m_pastas.arquivoPrograma;
    // Steps run in this order: launcher, removal of the Exec- copy, master programs, and the INI
    // last. If the process stops midway, the next start repeats the work; the launcher is
    // rewritten and existing copies are skipped.
    if (QFile::exists(iniExec)) {
        const QString atalho =
            CriaAtalhoDesktop(m_pastas.nomePrograma(), m_pastas.caminhoPrograma());
        qCInfo(lcCaixa).noquote() << "instalação anunciada por" << iniExec << "- atalho:" << atalho;
        apaga(copiaExec);
        if (programaDaRetaguarda(m_pastas.arquivoPrograma))
            CopiaProgramasMestre(iniExec);
        apaga(iniExec);
    }
    apaga(copiaExec);
}

void VerificacaoAtualizacao::CopiaProgramasMestre(const QString& iniExec)
{
    const QString mestre = ArquivoIni(iniExec).readString(QStringLiteral("configuracao"),
                                                          QStringLiteral("pastamestre"));
    if (mestre.isEmpty())
        return;
    // os "*.exe" do Windows: aqui, os arquivos executáveis da pasta
    const QFileInfoList programas =
        QDir(mestre).entryInfoList(QDir::Files | QDir::Executable | QDir::Hidden | QDir::System);
    for (const QFileInfo& programa : programas) {
        const QString destino = m_pastas.pastaAtualizacao + u'/' + programa.fileName();
        // An existing destination is never overwritten, so a file already in the update folder
        // wins over the master one.
        if (!QFile::exists(destino) && !QFile::copy(programa.absoluteFilePath(), destino))
            qCWarning(lcCaixa).noquote()
                << "não foi possível copiar" << programa.absoluteFilePath();
    }
}

bool VerificacaoAtualizacao::atualizadorPresente()
{
    const QString atualizador = m_pastas.atualizador();
    if (QFile::exists(atualizador))
        return true;
    const QString baixando = m_pastas.atualizadorBaixando();
    QString motivo;
    qCInfo(lcCaixa).noquote() << "baixando o atualizador de"
                              << m_enderecoAtualizador.toString(QUrl::FullyEncoded);
    // The download goes to a temporary name and is renamed only on success, so a partial file
    // never sits under the updater's name. The old updater is deleted first because rename fails
    // when the target exists.
    if (BaixaArquivo(m_enderecoAtualizador, baixando, &motivo)) {
        QFile::setPermissions(baixando, QFile::permissions(baixando) | QFile::ExeOwner |
                                            QFile::ExeGroup | QFile::ExeOther);
        apaga(atualizador);
        if (QFile::rename(baixando, atualizador)) {
            apaga(baixando);
            return true;
        }
        // A rename failure is turned into the reason text and falls through to the same failure
        // path as a failed download.
        motivo = QStringLiteral("não foi possível renomear %1 para %2").arg(baixando, atualizador);
    }
    qCWarning(lcCaixa).noquote() << "o atualizador não foi baixado de"
                                 << m_enderecoAtualizador.toString(QUrl::FullyEncoded) << ":"
                                 << motivo;
    m_mensagens.simples(QStringLiteral(
        "Não foi possível baixar o aplicativo para atualização inicial do seu sistema. Tente "
        "novamente mais tarde ou entre em contato com o suporte técnico da tarmeli."));
    // Removes whatever partial download is left under the temporary name.
    apaga(baixando);
    m_fim.pede();
    return false;
}

void VerificacaoAtualizacao::comparaComCopiaPublicada()
{
    const QString publicada = m_pastas.copiaPublicada();
    const QString fimDoTexto = QStringLiteral(".\rO Sistema será finalizado.");
    if (!QFile::exists(publicada))
        return fim(
            QStringLiteral("Falha na atualização do aplicativo. Não foi encontrado o arquivo ") +
            m_pastas.arquivoPrograma + QStringLiteral(" na pasta ") + m_pastas.pastaAtualizacao +
            fimDoTexto);
    // Any difference, older or newer, triggers the update. Only equal two-second moments count as
    // up to date.
    if (MomentoDataArquivo(DataArquivo(publicada)) ==
        MomentoDataArquivo(DataArquivo(m_pastas.caminhoPrograma())))
        return;
    const QString atualizador = m_pastas.atualizador();
    if (!QFile::exists(atualizador))
        return fim(
            QStringLiteral("Falha na atualização do aplicativo. Não foi encontrado o arquivo "
                           "tarmeliAtualizador na pasta ") +
            m_pastas.pastaAtualizacao + fimDoTexto);
    m_mensagens.aviso(QStringLiteral("Este aplicativo será atualizado automaticamente com uma nova "
                                     "versão que existe no servidor."));
    // The end is requested whether or not the updater started, because the return value is not
    // checked.
    IniciaPrograma(atualizador, m_pastas.parametrosAtualizador(), m_mensagens);
    m_fim.pede();
}

// Logs the text, shows it to the operator, then requests the end, in that order.
void VerificacaoAtualizacao::fim(const QString& aviso)
{
    qCWarning(lcCaixa).noquote() << aviso;
    m_mensagens.aviso(aviso);
    m_fim.pede();
}

bool VerificaCopiaDoCliente(const QString& caminhoExecutavel, const QString& localiniservidor,
                            Mensagens& mensagens)
{
    const QString pastaIni =
        localiniservidor.isEmpty() ? QString() : PastaComBarra(localiniservidor);
    const QFileInfo executavel(caminhoExecutavel);
    const QString copia = pastaIni + executavel.fileName();
    // The copy must exist and be strictly newer. An equal or older copy leaves startup going on.
    if (!QFile::exists(copia) || !maisNovo(copia, caminhoExecutavel))
        return false;
    qCInfo(lcCaixa).noquote() << "cópia mais nova do programa em" << copia
                              << ": entregue ao atualizador do cliente";
    const QString entrega = pastaIni + QStringLiteral("AtualizaVersaoCliente.ini");
    {
        // Opening with Truncate and closing at the end of the block leaves an empty file, so
        // ArquivoIni writes only these two keys. An open failure throws std::runtime_error, which
        // is not caught here.
        QFile vazio(entrega); // um arquivo que já existia é esvaziado
        if (!vazio.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(
                QStringLiteral("%1: %2").arg(entrega, vazio.errorString()).toStdString());
    }
    ArquivoIni ini(entrega);
    ini.writeString(QStringLiteral("Parametros"), QStringLiteral("Path"),
                    PastaComBarra(caminhoExecutavel));
    ini.writeString(QStringLiteral("Parametros"), QStringLiteral("Programa"),
                    executavel.fileName());
    // The launch result is ignored, and true is returned so startup ends either way.
    IniciaPrograma(pastaIni + QStringLiteral("AtualizaVersaoCliente"), QString(), mensagens);
    return true;
}

bool IniciaPrograma(const QString& programa, const QString& parametros, Mensagens& mensagens)
{
    // SkipEmptyParts drops empty pieces from repeated spaces. A space inside a path still splits
    // it, which is why PastasAtualizacao uses "§".
    const QStringList argumentos = parametros.split(u' ', Qt::SkipEmptyParts);
    qCInfo(lcCaixa).noquote() << "iniciando" << programa << parametros;
    // Success means IniciaProcessoSolto returned a positive value. Anything else is logged and
    // shown as an error.
    if (IniciaProcessoSolto(programa, argumentos) > 0)
        return true;
    qCWarning(lcCaixa).noquote() << "o programa" << programa << "não pôde ser iniciado";
    mensagens.erro(QStringLiteral("Não foi possível iniciar o programa %1. Confira se ele existe e "
                                  "pode ser executado.")
                       .arg(programa));
    return false;
}
