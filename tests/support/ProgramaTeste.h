#pragma once

// Um caixa instalado numa pasta temporária, para os testes das telas: o "executável" (só o
// caminho importa: o INI local fica ao lado dele), uma cópia do banco modelo com o INI do
// servidor ao lado, o INI local com as configurações de demonstração, uma impressora emulada
// nova com o relógio no momento dos testes e os serviços de teste (mensagens gravadas, relógio
// parado, pedido de fim, janelas do protocolo gravadas, a não ser que o teste dê as suas).
#include "BancoTeste.h"
#include "Caixa.h"
#include "FimDaAplicacao.h"
#include "IniLocal.h"
#include "JanelasGravadas.h"
#include "Mensagens.h"
#include "MomentoTeste.h"
#include "Relogio.h"

#include <QTemporaryDir>
#include <memory>

namespace teste
{

class ProgramaTeste
{
public:
    enum Opcao { Completo, SemIniServidor, SemConfiguracoes };
    // janelas: as do protocolo da impressora (as telas Qt nos testes das telas); sem elas, as
    // gravadas abaixo.
    explicit ProgramaTeste(Opcao opcao = Completo, JanelasDaImpressora* janelas = nullptr);
    ~ProgramaTeste();

    // Um caixa novo, desconectado, no lugar do atual (que solta o banco e a impressora): a
    // próxima abertura do programa.
    void novoCaixa();
    QString caminhoExecutavel() const;
    // O arquivo que faz as vezes da impressora de pedidos (LPT1 do INI local).
    QString portaDePedidos() const;
    QString pastaPrograma() const { return m_pasta.path(); }
    // O marcador de ambiente de desenvolvimento ao lado do executável, que os testes põem (a
    // abertura não procura atualização); quem testa a atualização o apaga.
    QString marcadorDesenvolvimento() const;
    QString iniServidor() const;
    IniLocal iniLocal() const;

    // Um comando numa transação própria, confirmada: o que outro caixa ou a retaguarda faria.
    void executa(const QString& sql);
    // O primeiro campo da primeira linha, lido numa transação própria ("" sem linha).
    QString valor(const QString& sql);
    // O número da transação de trabalho do caixa (IBTransaction1): muda só num commit de verdade.
    int numeroDaTransacao();
    // O papel impresso pela impressora emulada até agora.
    QString bobinaDaImpressora() const;

    BancoTemporario banco;
    MensagensGravadas mensagens;
    FimDaAplicacao fim;
    RelogioFixo relogio{Agora()};
    JanelasGravadas janelasGravadas;
    QTemporaryDir pastaImpressora;

private:
    QTemporaryDir m_pasta;
    JanelasDaImpressora* m_janelas = nullptr;

public:
    // O caixa (conexão, sessão, módulo de dados) com os serviços de teste acima; criado por
    // último e destruído primeiro.
    std::unique_ptr<Caixa> caixa;
};

} // namespace teste
