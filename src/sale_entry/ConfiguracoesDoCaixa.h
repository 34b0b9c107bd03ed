#pragma once

struct ConfiguracoesCaixa;
struct ServicosCaixa;

// Lê as configurações do caixa do INI local e, da natureza configurada, o nome de impressão e as
// regras de estoque que o registro usa (na venda do caixa).
void LeConfiguracoes(const ServicosCaixa& caixa);
// As máscaras de quantidade e de valor da retaguarda, com que a bobina mostra os itens.
void LeMascarasDaVenda(const ServicosCaixa& caixa);
// Falta alguma configuração sem a qual o caixa não vende.
bool FaltaConfiguracao(const ConfiguracoesCaixa& c);
