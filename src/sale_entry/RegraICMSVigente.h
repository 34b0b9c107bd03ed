#pragma once

#include "Currency.h"

#include <QDate>
#include <QString>
#include <map>

namespace fb
{
class Query;
}
class Tdm;

// A regra de ICMS que vale para um produto numa natureza de operação, num estado e num dia: a
// mesma para o código do item no registro, para o código do cupom e para o ICMS da operação
// fechada. Quem pergunta escolhe a natureza e o dia; nada vem de campos da tela.
struct RegraICMSVigente {
    enum class Falta { Nenhuma, Grupo, Regra };

    // O "produto" da regra geral da substituição: só os seletores sem grupo valem para ele.
    static constexpr int Geral = -1;

    Falta falta = Falta::Regra;
    QString cdProduto; // vazio na regra geral ou para um produto que não existe
    int grupo = 0;     // ID_GRUPO_ICMS do produto; Geral na regra geral
    int regra = 0;     // ID_REGRA_ICMS; 0 sem regra
    QString csosn;
    bool temTributacao = false; // a regra tem CST
    int tributacao = 0;         // ID_TRIBUT_ICMS (CST)
    QString tipoTributacao;     // os dois dígitos do CST pelo texto de FIX_TRIBUT_ICMS
    Currency aliquota, reducao, mva;
    QString mensagemFisco;    // TX_MSG_FISCO
    QString codigoImpressora; // "18,00", "II", "SS", "FF"; vazio sem regra ou CST fora da tabela

    bool achada() const { return falta == Falta::Nenhuma; }
    // O aviso do cálculo para a regra que faltou (vazio quando achada).
    QString aviso() const;
};

// Uma consulta só: o grupo do produto e, pelos seletores de TAB_REGRA_GRUPO que casam com ele (ou
// sem grupo), com o estado, com o consumidor, com a natureza e com o dia (datas inclusivas), o
// de menor prioridade; prioridades iguais desempatam pelo id da regra.
RegraICMSVigente ResolveRegraICMS(Tdm& dm, int produto, int natureza, const QString& estado,
                                  const QDate& dia);

// As peças do mesmo seletor para quem o lê junto com outra coisa (o item lê o produto, a regra
// e o preço num comando só): o comando para os produtos de `origem` (uma tabela derivada com a
// coluna "id"), os parâmetros natureza, estado e dia, e a regra de uma linha lida.
QString ComandoDaRegraICMS(const QString& origem);
void DefineSeletorDaRegra(fb::Query& q, int natureza, const QString& estado, const QDate& dia);
RegraICMSVigente RegraDaLinha(fb::Query& q);

// O mesmo seletor para todos os produtos de uma operação e para a regra geral (chave
// RegraICMSVigente::Geral), numa consulta só.
std::map<int, RegraICMSVigente> ResolveRegrasICMSDaOperacao(Tdm& dm, int operacao, int natureza,
                                                            const QString& estado,
                                                            const QDate& dia);

// As regras de um fechamento: lidas do banco uma vez por fechamento, para todos os produtos da
// operação juntos, na primeira pergunta; a classificação antes do cupom, a conferência da
// substituição e o cálculo depois dele usam a mesma leitura. Fora de um fechamento (ou para um
// produto que não é da operação) cada pergunta vai ao banco, como ResolveRegraICMS. Nada passa
// de um fechamento para o outro.
class RegrasDoFechamento
{
public:
    // As perguntas seguintes são sobre a operação dada, até esquece().
    void comeca(int operacao);
    void esquece() noexcept;
    int operacao() const { return m_operacao; }
    // Muda a cada fechamento começado: o que foi lido num não vale no outro.
    unsigned long long fechamento() const { return m_fechamento; }
    // A referência vale até a próxima pergunta.
    const RegraICMSVigente& regra(Tdm& dm, int produto, int natureza, const QString& estado,
                                  const QDate& dia);
    // As regras de todos os produtos da operação e a geral; a operação passa a ser a do
    // fechamento.
    const std::map<int, RegraICMSVigente>& daOperacao(Tdm& dm, int operacao, int natureza,
                                                      const QString& estado, const QDate& dia);

private:
    int m_operacao = 0;
    unsigned long long m_fechamento = 0;
    int m_natureza = 0;
    QString m_estado;
    QDate m_dia;
    bool m_lidas = false;
    std::map<int, RegraICMSVigente> m_regras;
    RegraICMSVigente m_avulsa;
};

// O código da impressora para um CST e a alíquota da regra.
QString CodigoImpressora(int cst, double aliquota);
