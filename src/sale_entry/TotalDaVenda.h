#pragma once

struct EstadoVenda;
class TelaDeVenda;

// Os itens da operação mudaram: o total da venda passa a ser a soma dos totais gravados dos itens
// (`EstadoVenda::itensGravados`) e a tela o mostra. Todo caminho que muda os itens chama esta
// função depois de mudar itensGravados: o registro de um item ou de um kit, o cancelamento de um
// item ou de todos, a abertura e a cópia de uma operação e a limpeza da venda. Somar e subtrair
// aos poucos deixava o total da tela longe do que o banco cobra (o item somado antes de gravado,
// o kit pelo preço dele e não pelos componentes, o cancelado pela quantidade × unitário).
void TotalizaVenda(EstadoVenda& venda, TelaDeVenda& tela);
