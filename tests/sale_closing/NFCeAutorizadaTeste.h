#pragma once

// O caixa do modelo 65 diante do autorizador de teste em 127.0.0.1 (TLS com a AC de teste): o
// INI local com o certificado, o CSC e a base dos serviços; a venda fechada pelo caminho de
// sempre; a fila transmitida em segundo plano; o que o autorizador recebeu.
#include "AcDeTeste.h"
#include "ArquivoIni.h"
#include "AutorizadorTeste.h"
#include "CaixaTeste.h"
#include "CaminhoNFCe.h"
#include "Caminhos.h"
#include "DadosDemo.h"
#include "DocumentoLido.h"
#include "FechamentoDaVenda.h"
#include "FechamentoSimples.h"
#include "LojaNFCe.h"
#include "ParadaSilenciosa.h"
#include "RegistroDeItem.h"
#include "TransmissorDaFila.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

namespace teste
{

// O relógio do caixa é a hora da loja; o autorizador vê o mesmo instante no fuso de SP.
class RelogioDaUf : public Relogio
{
public:
    explicit RelogioDaUf(const Relogio& caixa) : m_caixa(caixa) {}
    QDateTime agora() const override
    {
        const QDateTime a = m_caixa.agora();
        return QDateTime(a.date(), a.time(), QTimeZone(-3 * 3600));
    }

private:
    const Relogio& m_caixa;
};

class NFCeAutorizada : public CaixaTeste
{
protected:
    static void SetUpTestSuite()
    {
        // A rede do Qt e o autorizador de teste precisam de um laço de eventos no programa.
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char nome[] = "tst_nfce_fechamento";
            static char* argv[] = {nome, nullptr};
            static QCoreApplication aplicacao(argc, argv);
        }
        s_ac = new AcDeTeste;
        s_ac->emiteServidores();
    }
    static void TearDownTestSuite() { delete s_ac; }

    void SetUp() override
    {
        CaixaTeste::SetUp();
        m_pastaAutorizador.setAutoRemove(!qEnvironmentVariableIsSet("PDV_GUARDA_TROCAS"));
        autorizador = std::make_unique<teste::AutorizadorTeste>(
            m_pastaAutorizador.path(), QStringLiteral(PDV_ESQUEMAS_NFE),
            teste::ArquivosTls{s_ac->caminho("ca.pem"), s_ac->caminho("servidor.pem"),
                               s_ac->caminho("servidor.key")},
            m_relogioDaUf);
        ASSERT_TRUE(autorizador->inicia());
        caixa().configuracoes.iModeloImpressora = 65;
        ArquivoIni ini(NomeIniLocal(p.caminhoExecutavel()));
        ini.writeString("NFCe", "Certificado", s_ac->caminho("loja.pfx"));
        ini.writeString("NFCe", "SenhaCertificado", s_ac->caminho("senha.txt"));
        ini.writeString("NFCe", "IdCSC", "000001");
        ini.writeString("NFCe", "CSC", "CSC-DE-TESTE-0123456789");
        ini.writeString("NFCe", "CodigoMunicipio", "3550308");
        ini.writeString("NFCe", "Exportacao", exportacao.path());
        ini.writeString("NFCe", "AcsConfiaveis", s_ac->caminho("ca.pem"));
        ini.writeString("NFCe", "EsperaAutorizacao", "3");
        porta = exportacao.filePath(QStringLiteral("recibos.prn"));
        ini.writeString("NFCe", "Porta", "LPT2");
        ini.writeString("Portas", "LPT2", porta);
        ini.writeString("ServicosNFCe", "Base", autorizador->base());
    }
    void TearDown() override
    {
        EXPECT_TRUE(autorizador->invalidos().isEmpty())
            << autorizador->invalidos().join('\n').toStdString();
        autorizador.reset();
        CaixaTeste::TearDown();
    }
    void vende(int produto, double preco)
    {
        RegistroDeItem registro(servicos(), tela);
        registro.RegistraItem(CodigoDeBarrasDemo(produto));
        id = caixa().venda.idNFComercio;
        ASSERT_GT(id, 0);
        p.mensagens.limpa();
        QFile::remove(porta);
        fechou = fecha(teste::FechamentoSimples(servicos(), Currency::fromDouble(preco)));
    }
    bool fecha(const DadosDoFechamento& d)
    {
        FechamentoDaVenda f(servicos(), tela, [](const QString&) { return QStringLiteral("N"); });
        try {
            f.FechaOperacao(d);
        } catch (const ParadaSilenciosa&) {
            return false;
        }
        return true;
    }
    QString daOperacao(const char* coluna)
    {
        return valor(QStringLiteral("select %1 from mov_nf_comercio where id_nf_comercio = %2")
                         .arg(QLatin1String(coluna))
                         .arg(id))
            .trimmed();
    }
    QString arquivoExportado(const QString& chave)
    {
        const QDate dia = p.relogio.hoje();
        return QDir(exportacao.path())
            .filePath(QStringLiteral("%1%2/%3-nfe.xml")
                          .arg(dia.year())
                          .arg(dia.month(), 2, 10, QLatin1Char('0'))
                          .arg(chave));
    }
    QByteArray exportado(const QString& chave)
    {
        QFile f(arquivoExportado(chave));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void confereNfeProc(const QByteArray& xml, const QString& chave)
    {
        DocumentoLido doc(xml);
        ASSERT_TRUE(doc.valido());
        EXPECT_EQ(doc.erroDoEsquema(QStringLiteral(PDV_ESQUEMAS_NFE "/procNFe_v4.00.xsd")),
                  QString());
        EXPECT_EQ(doc.um("//n:protNFe/n:infProt/n:chNFe"), chave);
        EXPECT_EQ(doc.um("//n:protNFe/n:infProt/n:cStat"), "100");
    }
    int pedidos(const char* servico) const
    {
        int n = 0;
        for (const teste::Troca& t : autorizador->trocas())
            n += t.servico == QLatin1String(servico);
        return n;
    }
    LojaNFCe loja() { return LojaNFCe(LojaNFCe::arquivoAoLadoDe(p.caminhoExecutavel())); }
    QByteArray lePorta()
    {
        QFile f(porta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A volta da fila em segundo plano, com o laço de eventos servindo o autorizador.
    void transmiteFila()
    {
        TransmissorDaFila transmissor(p.caminhoExecutavel(), NomeIniLocal(p.caminhoExecutavel()),
                                      QStringLiteral("SP"), p.relogio);
        bool terminou = false;
        transmissor.aoTerminar = [&](const VoltaDaFila&) { terminou = true; };
        ASSERT_TRUE(transmissor.transmiteAgora());
        const QDeadlineTimer prazo(60000);
        while (!terminou && !prazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(terminou);
        volta = transmissor.ultimaVolta();
    }

    static inline AcDeTeste* s_ac = nullptr;
    RelogioDaUf m_relogioDaUf{p.relogio};
    QTemporaryDir m_pastaAutorizador;
    std::unique_ptr<teste::AutorizadorTeste> autorizador;
    QTemporaryDir exportacao;
    QString porta;
    int id = 0;
    bool fechou = false;
    VoltaDaFila volta;
};

} // namespace teste
