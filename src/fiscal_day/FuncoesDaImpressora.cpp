/*
 * Carries out the fiscal printer's maintenance functions. Model 88 uses the component for the
 * aliquot and daylight-saving functions. The other calls go through ProtocoloImpressora and the
 * manufacturer's library, by chama or, for the CAT52 file, with the return code checked by hand.
 * Results meant for the user are shown through the mensagens service, and a bad date stops with a
 * warning and ParadaSilenciosa.
 */
#include "FuncoesDaImpressora.h"

#include "ACBrECF.h"
#include "BibliotecaBematech.h"
#include "ConversaoBr.h"
#include "FormatFloat.h"
#include "IniLocal.h"
#include "Mensagens.h"
#include "ParadaSilenciosa.h"
#include "ProtocoloImpressora.h"

#include <QDir>

FuncoesDaImpressora::FuncoesDaImpressora(const ServicosCaixa& caixa) : m_caixa(caixa) {}

int FuncoesDaImpressora::modelo() const
{
    return m_caixa.configuracoes.iModeloImpressora;
}

// Example: function 2 on model 88 gives true, function 4 on model 88 gives false, and function 4
// on model 39 gives true. Any model outside 38, 39 and 88, and any function outside 1 to 6, gives
// false.
bool FuncoesDaImpressora::serveAoModelo(int funcao, int modelo)
{
    const bool biblioteca = modelo == 38 || modelo == 39;
    if (funcao == 1 || funcao == 2)
        return biblioteca || modelo == 88;
    return biblioteca && funcao >= 3 && funcao <= 6;
}

void FuncoesDaImpressora::programaAliquota(const QString& aliquota, bool iss)
{
    if (modelo() == 88) {
        SelecionaModeloImpressoraACBr(m_caixa.componente, modelo());
        // The component takes the aliquot as a number and the kind as 'S' or 'T'; the library
        // takes the typed text and 1 or 0.
        m_caixa.componente.ProgramaAliquota(TextoParaDouble(aliquota), iss ? 'S' : 'T');
    } else {
        ProtocoloImpressora& p = m_caixa.protocolo;
        p.chama([&] { return p.biblioteca().ProgramaAliquota(aliquota, iss ? 1 : 0); });
    }
}

void FuncoesDaImpressora::horarioDeVerao()
{
    if (!m_caixa.mensagens.pergunta(QStringLiteral("Programar Horário de Verão ?")))
        return;
    if (modelo() == 88) {
        SelecionaModeloImpressoraACBr(m_caixa.componente, modelo());
        // The component flips the current state: it reads whether daylight saving is on and sets
        // the opposite.
        m_caixa.componente.MudaHorarioVerao(!m_caixa.componente.HorarioVerao());
    } else {
        ProtocoloImpressora& p = m_caixa.protocolo;
        p.chama([&] { return p.biblioteca().ProgramaHorarioVerao(); });
    }
}

void FuncoesDaImpressora::estadoDaImpressora()
{
    int ack = 0, st1 = 0, st2 = 0;
    ProtocoloImpressora& p = m_caixa.protocolo;
    p.chama([&] { return p.biblioteca().VerificaEstadoImpressora(ack, st1, st2); });
    m_caixa.mensagens.simples(QStringLiteral("Retorno da Impressora:\rACK = %1\rST1 = %2\rST2 = %3")
                                  .arg(ack)
                                  .arg(st1)
                                  .arg(st2));
}

QString FuncoesDaImpressora::TextoDasAliquotas(const QString& retorno)
{
    QString linhas;
    int n = 0;
    // Each pass reads the first four characters as hundredths and then skips five, so
    // "1800,1200,0700" gives 18.00 %, 12.00 % and 7.00 %. An all-space buffer trims to empty and
    // yields no lines, and an unreadable group converts to 0.
    for (QString resto = retorno.trimmed(); !resto.isEmpty(); resto = resto.mid(5)) {
        ++n;
        linhas += QStringLiteral("Alíquota ") + FormatFloat(QStringLiteral("00"), n) +
                  QStringLiteral(":          ") +
                  FormatFloat(QStringLiteral("#0.00 %"), resto.left(4).toInt() / 100.0) + u'\r';
    }
    return QStringLiteral("Alíquotas Programadas:\r\r") + linhas;
}

void FuncoesDaImpressora::aliquotasProgramadas()
{
    // The 79-space buffer is what the library fills with the programmed aliquots.
    QString retorno(79, u' ');
    ProtocoloImpressora& p = m_caixa.protocolo;
    p.chama([&] { return p.biblioteca().RetornoAliquotas(retorno); });
    m_caixa.mensagens.simples(TextoDasAliquotas(retorno));
}

void FuncoesDaImpressora::imprimeConfiguracao()
{
    ProtocoloImpressora& p = m_caixa.protocolo;
    p.chama([&] { return p.biblioteca().ImprimeConfiguracoesImpressora(); });
}

QString FuncoesDaImpressora::arquivoCat52Do(const QString& data) const
{
    QString semBarras = data;
    // Slashes and single quotes are removed, so "25/03/2013" gives BEB25032013.rfd in the printer
    // folder.
    semBarras.remove(u'/').remove(u'\'');
    return QDir(m_caixa.pastaImpressora)
        .filePath(QStringLiteral("BEB") + semBarras + QStringLiteral(".rfd"));
}

void FuncoesDaImpressora::arquivoCat52()
{
    ProtocoloImpressora& p = m_caixa.protocolo;
    for (;;) {
        // A cancelled input box becomes an empty string through value_or, which then fails the
        // date check.
        const QString data = m_caixa.mensagens
                                 .entrada(QStringLiteral("Aviso do Sistema"),
                                          QStringLiteral("Informe a data - dd/mm/yyyy"), QString())
                                 .value_or(QString());
        bool valida = false;
        try {
            valida = TextoParaData(data).isValid();
        } catch (const ErroConversao&) {
            // a caixa cancelada também chega aqui, vazia
        }
        if (!valida) {
            m_caixa.mensagens.aviso(QStringLiteral("Data inválida !"));
            throw ParadaSilenciosa();
        }
        // a espera fecha também quando a impressora recusa, antes de a data ser pedida de novo
        const JanelaDeEspera espera(p, ProtocoloImpressora::AguardandoImpressora);
        // The call and its check are done by hand, not through chama. When iRetorno stays at or
        // below zero after AnalisaRetorno, the loop asks for the date again.
        p.iRetorno = p.biblioteca().GeraRegistrosCAT52MFD(arquivoCat52Do(data), data);
        p.AnalisaRetorno();
        if (p.iRetorno > 0) {
            // Only a positive return leads to the status check and ends the function.
            p.VerificaStatusImpressora();
            return;
        }
        // "Repetir" na tela de erro pergunta a data de novo
    }
}
