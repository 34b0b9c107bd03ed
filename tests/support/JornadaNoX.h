#pragma once

// A base das jornadas do executável de verdade: o programa copiado para a pasta dele com a
// biblioteca da impressora emulada, a impressora com o relógio do sistema e as alíquotas da
// loja, um servidor X próprio, e as leituras do banco e do log que as jornadas conferem.
#include "BancoTeste.h"
#include "Motor.h"
#include "ProgramaNoX.h"
#include "ProgramaTeste.h"
#include "Query.h"
#include "Transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace teste
{

class JornadaNoX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        p.caixa.reset(); // o banco é do programa de verdade
        ASSERT_TRUE(QFile::copy(QStringLiteral(PDV_TARMELIPDV), p.caminhoExecutavel()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PDV_BIBLIOTECA_ECF),
                                QDir(p.pastaPrograma()).filePath("libecfemulador.so")));
        // o programa de verdade usa o relógio do sistema: a impressora também
        ecf::Motor impressora(p.pastaImpressora.path());
        impressora.ajustaRelogio(QDateTime::currentDateTime());
        for (const char* a : {"18,00", "12,00", "07,00", "25,00", "00,00"})
            impressora.programaAliquota(QString::fromLatin1(a), 0);
        ambiente = {QStringLiteral("ECF_EMULADOR_DIR=") + p.pastaImpressora.path()};
    }
    // Uma jornada que falhou deixa o log do programa na saída do teste: a falha que só aparece
    // com a máquina ocupada nem sempre se repete para ser vista depois.
    void TearDown() override
    {
        if (!HasFailure())
            return;
        const QStringList linhas = log().split(QLatin1Char('\n'));
        constexpr qsizetype Ultimas = 120;
        std::fprintf(stderr, "---- o log do programa (as últimas %lld de %lld linhas) ----\n",
                     static_cast<long long>(std::min(Ultimas, linhas.size())),
                     static_cast<long long>(linhas.size()));
        for (qsizetype i = std::max<qsizetype>(0, linhas.size() - Ultimas); i < linhas.size(); ++i)
            std::fprintf(stderr, "%s\n", linhas[i].toUtf8().constData());
        std::fprintf(stderr, "---- fim do log do programa ----\n");
    }
    bool espera(const std::function<bool()>& condicao, int prazoMs = 30000)
    {
        QElapsedTimer relogio;
        relogio.start();
        while (!condicao()) {
            if (relogio.elapsed() > prazoMs)
                return false;
            QThread::msleep(100);
        }
        return true;
    }
    // Enter na janela com esse título até ela fechar (uma tecla antes do foco se perde); falso
    // quando ela não aparece ou não fecha.
    bool confirma(const QString& titulo)
    {
        const QString janela = x.esperaJanela(titulo);
        if (janela.isEmpty())
            return false;
        return teclaAteSumir(janela, "Return");
    }
    // A mensagem com esse trecho, confirmada com Enter. Durante o fechamento, a janela de espera
    // tem o mesmo título ("Aviso do Sistema"): o log diz quando a mensagem de fato foi mostrada.
    bool confirmaMensagem(const QString& trecho)
    {
        if (!espera([&] { return log().contains(trecho); }))
            return false;
        return confirma(QStringLiteral("^Aviso do Sistema$"));
    }
    // A tecla na janela até ela sumir. Com a máquina ocupada a janela demora a sumir: uma tecla
    // repetida cedo demais cairia na janela seguinte.
    bool teclaAteSumir(const QString& janela, const char* tecla)
    {
        for (int tentativa = 0; tentativa < 4; ++tentativa) {
            x.foca(janela);
            x.tecla(QString::fromLatin1(tecla));
            if (x.esperaSumir(janela, 10000))
                return true;
        }
        return false;
    }
    // Os códigos com Enter na tela de venda (esperando `intervaloMs` depois de cada um), F11 nela
    // e F11 em "Fechar Operação"; devolve a janela do fechamento, vazia quando ela não abriu.
    QString registraEFecha(const QString& venda, const QStringList& codigos, int intervaloMs)
    {
        x.foca(venda);
        for (const QString& c : codigos) {
            x.digita(c);
            x.tecla("Return");
            QThread::msleep(static_cast<unsigned long>(intervaloMs));
        }
        x.tecla("F11");
        const QString fechamento = x.esperaJanela("^Fechar Operação$");
        if (!fechamento.isEmpty()) {
            x.foca(fechamento);
            x.tecla("F11");
        }
        return fechamento;
    }
    // Enter em cada aviso que a abertura mostrar (o que a conferência resolveu), até não vir
    // mais nenhum. Quantos foram, o log diz: cada mensagem ao operador fica nele.
    void confirmaAvisos(const QString& venda)
    {
        x.foca(venda);
        const QString titulos =
            QStringLiteral("^(Aviso do Sistema|Mensagem para cancelamento do Cupom)$");
        QStringList atendidas;
        for (QString aviso;
             !(aviso = x.esperaJanela(titulos, atendidas.isEmpty() ? 8000 : 2000)).isEmpty();) {
            if (atendidas.contains(aviso)) { // a que já foi atendida, ainda sumindo
                x.esperaSumir(aviso);
                continue;
            }
            atendidas << aviso;
            // Enter até a caixa fechar: uma tecla que chega antes do foco se perde
            for (int tentativa = 0; tentativa < 5; ++tentativa) {
                x.foca(aviso);
                x.tecla("Return");
                if (x.esperaSumir(aviso))
                    break;
            }
        }
    }
    // O log do programa (cada mensagem mostrada ao operador fica nele).
    QString log() const
    {
        QFile f(QDir(p.pastaPrograma()).filePath("tarmelipdv.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // O primeiro campo da primeira linha, por uma conexão própria ao banco do programa (com o
    // motor embutido, só abre se o programa não o estiver segurando).
    QString valor(const QString& sql)
    {
        fb::Database banco;
        banco.connect(p.banco.caminho(), Usuario, Senha);
        fb::Transaction tr(banco);
        fb::Query q(banco, tr);
        q.setSql(sql);
        q.open();
        return q.isEmpty() ? QString() : q.field(0).asString();
    }

    ProgramaTeste p;
    ServidorX x;
    QStringList ambiente;
};

} // namespace teste
