#pragma once

#include "AcDeTeste.h"
#include "AutorizadorTeste.h"
#include "ClienteNFCe.h"
#include "DocumentoLido.h"
#include "Relogio.h"

#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

// A AC de teste (uma por programa), um autorizador de teste novo por teste numa pasta própria e
// um cliente apontado para ele, com o relógio congelado que os dois seguem. Ao fim de cada
// teste, toda resposta do autorizador tem de passar pelo esquema oficial do seu retorno e o
// autorizador não pode ter visto pedido inválido além dos que o teste declarou.
class AutorizadorNoTeste : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_ac = new AcDeTeste;
        s_ac->emiteServidores();
    }
    static void TearDownTestSuite()
    {
        delete s_a1;
        s_a1 = nullptr;
        delete s_ac;
        s_ac = nullptr;
    }
    static QString ac(const char* nome) { return s_ac->caminho(QString::fromLatin1(nome)); }
    static QString esquema(const char* nome)
    {
        return QStringLiteral(PDV_ESQUEMAS_NFE "/") + QString::fromLatin1(nome);
    }

    void SetUp() override
    {
        // PDV_GUARDA_TROCAS=1 deixa a pasta do autorizador (trocas/, estado.json) para ler depois.
        m_pasta.setAutoRemove(!qEnvironmentVariableIsSet("PDV_GUARDA_TROCAS"));
        m_autorizador = std::make_unique<teste::AutorizadorTeste>(
            m_pasta.path(), QStringLiteral(PDV_ESQUEMAS_NFE),
            teste::ArquivosTls{ac("ca.pem"), ac("servidor.pem"), ac("servidor.key")}, m_relogio);
        ASSERT_TRUE(m_autorizador->inicia());
    }

    void TearDown() override
    {
        EXPECT_EQ(m_autorizador->invalidos().size(), m_invalidosEsperados)
            << m_autorizador->invalidos().join(QLatin1Char('\n')).toStdString();
        for (const teste::Troca& t : m_autorizador->trocas()) {
            const char* xsd = esquemaDoRetorno(t.servico);
            if (t.resposta.isEmpty() || !xsd)
                continue;
            EXPECT_EQ(DocumentoLido(t.resposta).erroDoEsquema(esquema(xsd)), QString())
                << t.servico.toStdString() << ": " << t.resposta.toStdString();
        }
    }

    static const char* esquemaDoRetorno(const QString& servico)
    {
        const std::optional<ServicoNFe> s = ServicoPeloNome(servico);
        if (!s)
            return nullptr;
        switch (*s) {
        case ServicoNFe::StatusServico:
            return "retConsStatServ_v4.00.xsd";
        case ServicoNFe::Autorizacao:
            return "retEnviNFe_v4.00.xsd";
        case ServicoNFe::RetAutorizacao:
            return "retConsReciNFe_v4.00.xsd";
        case ServicoNFe::ConsultaProtocolo:
            return "retConsSitNFe_v4.00.xsd";
        case ServicoNFe::RecepcaoEvento:
            return "retEnvEventoCancNFe_v1.00.xsd";
        case ServicoNFe::Inutilizacao:
            return "retInutNFe_v4.00.xsd";
        }
        return nullptr;
    }

    // O A1 é da AC desta suíte: outra suíte faz outra AC.
    static const CertificadoA1& a1()
    {
        if (!s_a1)
            s_a1 = new CertificadoA1(
                CertificadoA1::doArquivo(ac("loja.pfx"), LeSenhaDoCertificado(ac("senha.txt"))));
        return *s_a1;
    }

    ConfiguracaoDoCliente configuracao(int esperaMs = 3000) const
    {
        ConfiguracaoDoCliente c;
        c.uf = QStringLiteral("SP");
        c.ambiente = 2;
        for (ServicoNFe s : TodosOsServicos)
            c.enderecos[s] =
                QUrl(m_autorizador->base() + NomeDoServico(s) + QStringLiteral(".asmx"));
        c.a1 = a1();
        c.acsConfiaveis = ac("ca.pem");
        c.esperaMs = esperaMs;
        return c;
    }

    ClienteNFCe cliente(int esperaMs = 3000) const
    {
        return ClienteNFCe(configuracao(esperaMs), m_relogio);
    }

    // O relógio do caixa e do autorizador: um momento qualquer em São Paulo.
    RelogioFixo m_relogio{QDateTime(QDate(2025, 3, 7), QTime(14, 5, 40), QTimeZone(-3 * 3600))};
    QTemporaryDir m_pasta;
    std::unique_ptr<teste::AutorizadorTeste> m_autorizador;
    qsizetype m_invalidosEsperados = 0;

    static inline AcDeTeste* s_ac = nullptr;
    static inline CertificadoA1* s_a1 = nullptr;
};
