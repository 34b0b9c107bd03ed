#pragma once

#include <QString>

class CalculoICMS;
class FalhasDoBanco;
class FimDaAplicacao;
class Mensagens;
class ProtocoloImpressora;
class Relogio;
class TACBrECF;
class Tdm;
struct ConfiguracoesCaixa;
struct EstadoVenda;
struct SessaoCaixa;

// O que as telas e os caminhos do caixa usam dele, entregue no lugar da tela principal: as
// mensagens, o relógio, o módulo de dados, a sessão do operador, a impressora (protocolo da
// biblioteca e componente do modelo 88), o pedido de fim, a venda em curso e as configurações
// do caixa, com os campos de trabalho do ICMS que passam de uma operação para a outra, e o
// tratamento das falhas do banco que têm volta.
//
// Vida útil: são referências às partes do Caixa, que vive mais que qualquer janela; copiar a
// estrutura copia só as referências.
struct ServicosCaixa {
    Mensagens& mensagens;
    Relogio& relogio;
    Tdm& dm;
    SessaoCaixa& sessao;
    ProtocoloImpressora& protocolo;
    TACBrECF& componente;
    FimDaAplicacao& fim;
    EstadoVenda& venda;
    ConfiguracoesCaixa& configuracoes;
    CalculoICMS& calculoICMS;
    FalhasDoBanco& falhas;
    QString caminhoExecutavel;
    // Onde a impressora fiscal escreve os seus arquivos (registros tipo 60, CAT52).
    QString pastaImpressora;
};
