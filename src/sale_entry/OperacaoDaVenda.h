#pragma once

namespace fb
{
class Query;
}

class ComandosEmBloco;

#include <QString>
#include <functional>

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

// O evento da operação incluído na transação de trabalho, sem confirmar: para um caminho que o
// grava junto com o resto, numa unidade só.
void IncluiLog(const ServicosCaixa& caixa, int iEventoLog, int idOperacao);
// O mesmo evento posto num bloco de comandos de quem grava (vai ao banco com os outros comandos
// do bloco, numa ida e volta só).
void IncluiLog(const ServicosCaixa& caixa, int iEventoLog, int idOperacao, ComandosEmBloco& bloco);

// Como uma operação é cancelada.
struct ComoCancelar {
    int motivo = 0; // ID_MOTIVO_CANCEL_NFE; 0: o que a operação já tinha
    // O número do cupom reservado no fechamento não chegou ao papel: a operação o devolve.
    bool liberaNumeroReservado = false;
    // Conferência feita dentro da mesma unidade, antes de tudo (a linha travada e ainda deste
    // caixa); lança para não cancelar.
    std::function<void()> confere;
};

// O único cancelamento de uma operação, para quem pedir (F7, o cancelamento do cupom, "Sair do
// Sistema", a recuperação de um fechamento, o cupom interrompido): os itens apagados, os valores
// zerados, a situação 4, as contas a receber não baixadas apagadas e o evento 5 no log, numa
// unidade de trabalho só (tudo ou nada), com o commit de verdade no fim. Não toca a impressora
// nem a tela.
void CancelaOperacao(const ServicosCaixa& caixa, int id, const ComoCancelar& como = {});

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
// Os itens incluídos (pendentes) na consulta (um item, ou os componentes de um kit) vão ao banco
// com a mesma conferência, no mesmo comando que trava a operação, e são confirmados: uma ida e
// volta pelo item inteiro. Uma operação nova ainda não gravada (OperacaoCorrente::nova) vai no
// mesmo comando, com o evento 1 da abertura. Recusada, nada fica gravado e segue como
// ExigeOperacaoAberta; numa falha, as linhas continuam pendentes para quem chamou desfazer.
void IncluiItensNaOperacaoAberta(const ServicosCaixa& caixa, TelaDeVenda& tela, fb::Query& item);
// A única forma de esvaziar a tela de venda: nenhuma operação, nenhum item, total zero, bobina e
// foto limpas, a janela de espera fechada; a edição não gravada da operação é descartada.
void LimpaVendaDaTela(const ServicosCaixa& caixa, TelaDeVenda& tela);
