#pragma once

// A tela principal pronta para os testes: caixa instalado, operador logado, biblioteca da
// impressora emulada carregada, módulo de dados criado e a ativação feita.
#include "BibliotecaBematech.h"
#include "DriverModal.h"
#include "JanelasDaImpressoraQt.h"
#include "Principal.h"
#include "ProgramaTeste.h"
#include "Query.h"
#include "Tdm.h"
#include "Transaction.h"
#include "UnFecharVenda.h"
#include "UnSplash.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace teste
{

class TelaPrincipalTeste : public ::testing::Test
{
protected:
    explicit TelaPrincipalTeste(ProgramaTeste::Opcao opcao = ProgramaTeste::Completo)
        : p(opcao, &janelas)
    {
    }

    void SetUp() override
    {
        Caixa& c = *p.caixa;
        splash = std::make_unique<TfrmSplash>(p.caminhoExecutavel(), c.conexao, c.sessao,
                                              p.mensagens, p.fim, p.relogio);
        splash->FormShow();
        ASSERT_TRUE(c.conexao.IBD_Teste.connected());
        c.sessao.codusuario = 1; // admin
        c.ligaImpressora(std::make_unique<BibliotecaBematech>(QStringLiteral(PDV_BIBLIOTECA_ECF)),
                         QString(), p.pastaImpressora.path());
        biblioteca = c.biblioteca();
        principal = std::make_unique<TfrmPrincipal>(c.servicos());
        dm = &c.dm;
    }
    void TearDown() override
    {
        // janelas soltas (pesquisa, confirmação) fecham e são apagadas antes da tela principal
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != principal.get() && w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        principal.reset();
        splash.reset();
    }
    // A tela ativada e pronta para registrar itens: natureza 1 (a da última venda, que dá regra
    // às classificações) e kits registrados como um item só.
    void prontaParaVender()
    {
        principal->FormActivate();
        principal->estado.iNaturezaOperacao = 1;
        executa("update tab_parametro set st_converter_produto_composto = 'N'");
    }
    // A impressora emulada com as alíquotas da loja e a tela pronta para vender, sem mensagens.
    void prontaParaVenderNoCupom()
    {
        for (const char* a : {"1800", "1200", "0700", "2500", "0000"})
            biblioteca->ProgramaAliquota(a, 0);
        prontaParaVender();
        p.mensagens.limpa();
    }
    // Um código no campo da tela principal, com Enter: registra o item.
    void digita(const QString& codigo)
    {
        principal->meCodigo->setText(codigo);
        QTest::keyClick(principal->meCodigo, Qt::Key_Return);
    }
    void executa(const QString& sql) { p.executa(sql); }
    QString valor(const QString& sql) { return p.valor(sql); }
    void solta(int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
    {
        QTest::keyRelease(static_cast<QWidget*>(principal->meCodigo), static_cast<Qt::Key>(tecla),
                          modificadores);
    }
    // F11 na venda e F11 em "Fechar Operação" sem mexer em nada: a venda fecha e sai da tela.
    void fechaPeloTeclado(DriverModal& driver)
    {
        driver.depois([](QWidget* janela) {
            ASSERT_NE(qobject_cast<TfrmFecharVenda*>(janela), nullptr)
                << janela->objectName().toStdString();
            QTest::keyClick(janela, Qt::Key_F11);
        });
        solta(Qt::Key_F11);
        ASSERT_EQ(principal->estado.idNFComercio, 0)
            << p.mensagens.textos().join('|').toStdString();
    }

    JanelasDaImpressoraQt janelas; // as telas de erro de verdade, que o DriverModal responde
    ProgramaTeste p;
    std::unique_ptr<TfrmSplash> splash;
    BibliotecaBematech* biblioteca = nullptr; // a do caixa
    std::unique_ptr<TfrmPrincipal> principal;
    Tdm* dm = nullptr; // o do caixa
};

} // namespace teste
