#pragma once

#include <QString>

struct ServicosCaixa;
class Tdm;
class TelaDeVenda;

// Rotinas da operação da venda que os caminhos do caixa compartilham.

// Grava em MOV_LOG_CONTROLE o evento da operação em curso (1 abertura, 3 e 4 fechamento...).
void GravaLog(const ServicosCaixa& caixa, int iEventoLog);
// O mesmo para uma operação dada (a recuperação conclui operações que não são a da tela).
void GravaLog(const ServicosCaixa& caixa, int iEventoLog, int idOperacao);

// O código curto da operação ("NC" e os três últimos dígitos do id), que o caixa procura entre as
// operações do dia (F5, F8, F12) e que a operação guarda em DS_PEDIDO_CLIENTE.
QString CodigoCurtoDaOperacao(int id);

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

// Por que este caixa não pode mais mexer numa operação gravada.
enum class RecusaDaOperacao { Nenhuma, NaoExiste, Fechada, Cancelada, EmFechamentoNoutroCaixa };

// Trava a linha da operação na transação de trabalho (até a próxima confirmação dela) e diz se
// este caixa ainda pode alterá-la: aberta (situação 1) e sem o fechamento de outra impressora em
// curso (o fechamento grava o número do cupom e a série da impressora antes do papel). Dois
// caixas na mesma operação: o segundo a travar espera o primeiro confirmar e recebe o registro
// preso; ao repetir, lê o que o primeiro deixou.
RecusaDaOperacao TravaOperacaoAberta(Tdm& dm, int id, const QString& serieImpressora);
// A mesma conferência sobre a situação, o número do documento e a série da impressora lidos.
RecusaDaOperacao RecusaPelaSituacao(int situacao, int numeroDocumento,
                                    const QString& serieDoDocumento,
                                    const QString& serieImpressora);
// A recusa como o operador a lê; vazio para Nenhuma.
QString TextoDaRecusa(RecusaDaOperacao recusa);
// A operação da tela ainda é deste caixa, ou: o aviso, a venda retirada da tela (sem gravar
// nada nela) e ParadaSilenciosa.
void ExigeOperacaoAberta(const ServicosCaixa& caixa, TelaDeVenda& tela);
// A tela de venda vazia: nenhuma operação, nenhum item, total zero, bobina limpa; a edição não
// gravada da operação é descartada.
void LimpaVendaDaTela(const ServicosCaixa& caixa, TelaDeVenda& tela);
