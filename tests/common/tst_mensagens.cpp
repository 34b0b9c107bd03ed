/*
 * Tests the recording message sink and the Qt file-filter conversion. Each call keeps a title, an
 * icon and a text, with a default title for warnings, and questions are answered from responses
 * queued in advance.
 */
#include "Mensagens.h"
#include "MensagensQt.h"

#include <gtest/gtest.h>

TEST(Mensagens, GravadasGuardamTituloIconeETexto)
{
    MensagensGravadas m;
    m.aviso("Banco de Dados não informado !");
    m.erro("Falhou", "Erro");
    ASSERT_EQ(m.registros().size(), 2u);
    EXPECT_EQ(m.registros().at(0).titulo, "Aviso do Sistema");
    EXPECT_EQ(m.registros().at(0).icone, Mensagens::Icone::Aviso);
    EXPECT_EQ(m.registros().at(1).titulo, "Erro");
    EXPECT_EQ(m.textos(), QStringList({"Banco de Dados não informado !", "Falhou"}));
}

TEST(Mensagens, PerguntasRespondidasPeloRoteiro)
{
    MensagensGravadas m;
    // Answers are used in the order they were queued: true for the first question, false for the
    // second.
    m.respondePergunta(true);
    m.respondePergunta(false);
    EXPECT_TRUE(m.pergunta("Sair do Sistema ?"));
    EXPECT_FALSE(m.pergunta("Sair do Sistema ?"));
    // pergunta fora do roteiro é erro do teste, nunca um "Não" inventado
    EXPECT_THROW(m.pergunta("Mais uma ?"), std::logic_error);
}

TEST(Mensagens, FiltroDoDialogoDeArquivo)
{
    // Each description|pattern pair becomes "description (pattern)", and the pairs are joined with
    // ;;.
    EXPECT_EQ(MensagensQt::filtroQt("Banco de Dados ( *.fdb )|*.fdb|Todos os Arquivos|*"),
              "Banco de Dados ( *.fdb ) (*.fdb);;Todos os Arquivos (*)");
}
