#pragma once

// O caixa sem telas, para os testes dos caminhos da venda: instalado e conectado ao banco de
// teste, operador 1 (admin), configurações de demonstração lidas do INI local, impressora emulada
// ligada, janelas do protocolo e mensagens gravadas, e uma tela de venda que grava o que recebe.
#include "BibliotecaBematech.h"
#include "ConfiguracoesDoCaixa.h"
#include "ProgramaTeste.h"
#include "Query.h"
#include "TelaGravada.h"
#include "Transaction.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace teste
{

class CaixaTeste : public ::testing::Test
{
protected:
    void SetUp() override { montaCaixa(); }

    // Conecta o caixa do programa de teste e o deixa pronto para vender (também depois de o
    // teste montar um caixa novo, como numa nova abertura do programa). Sem nome, o banco é a
    // cópia do modelo, pelo motor embutido.
    void montaCaixa(const QString& banco = QString(), const QString& usuario = Usuario,
                    const QString& senha = Senha)
    {
        Caixa& c = *p.caixa;
        c.conexao.IBD_Teste.connect(banco.isEmpty() ? p.banco.caminho() : banco, usuario, senha);
        c.sessao.codusuario = 1; // admin
        c.sessao.loginusuario = QStringLiteral("ADMIN");
        c.ligaImpressora(std::make_unique<BibliotecaBematech>(QStringLiteral(PDV_BIBLIOTECA_ECF)),
                         QString(), p.pastaImpressora.path());
        LeConfiguracoes(c.servicos());
        ASSERT_FALSE(FaltaConfiguracao(c.configuracoes));
        LeMascarasDaVenda(c.servicos());
        // natureza 1 (a da última venda, que dá regra às classificações) e kits como um item
        c.venda.iNaturezaOperacao = 1;
        executa("update tab_parametro set st_converter_produto_composto = 'N'");
    }

    Caixa& caixa() { return *p.caixa; }
    ServicosCaixa servicos() { return p.caixa->servicos(); }

    void executa(const QString& sql) { p.executa(sql); }
    QString valor(const QString& sql) { return p.valor(sql); }

    ProgramaTeste p;
    TelaGravada tela;
};

} // namespace teste
