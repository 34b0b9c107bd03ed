#pragma once

#include <QString>

struct ServicosCaixa;
class Tdm;

// Rotinas da operação da venda que os caminhos do caixa compartilham.

// Grava em MOV_LOG_CONTROLE o evento da operação em curso (1 abertura, 3 e 4 fechamento...).
void GravaLog(const ServicosCaixa& caixa, int iEventoLog);
// O mesmo para uma operação dada (a recuperação conclui operações que não são a da tela).
void GravaLog(const ServicosCaixa& caixa, int iEventoLog, int idOperacao);

// Cancela no banco a operação em curso (itens e contas a receber apagados, situação 4) e fecha
// as transações de vez; a janela de espera do protocolo mostra cada passo. A venda do caixa não
// muda: quem chama limpa a tela.
void CancelaOperacaoNoBanco(const ServicosCaixa& caixa);

// Cancela no banco uma operação que não é a da tela (itens e contas a receber apagados,
// situação 4), numa unidade: os três passos ou nenhum.
void CancelaOperacaoGravada(Tdm& dm, int id);

// O código de tributação da impressora para o produto, pela natureza e pelo estado do caixa no
// dia do relógio; guarda a regra e o CSOSN achados na venda (iRegraICMS, sCodigoCSOSN).
QString ClassificaICMS(const ServicosCaixa& caixa, int produto);

// A foto do produto (Produtos/<código>.JPG na pasta do INI do servidor), ou vazio quando não há;
// marca na venda se há foto a exibir (bExibeImage).
QString FotoDoProduto(const ServicosCaixa& caixa, const QString& codigo);
