#pragma once

#include "Currency.h"
#include "RegraICMSVigente.h"
#include "Value.h"

#include <QDate>
#include <QString>
#include <array>
#include <map>
#include <memory>
#include <vector>

class ComandosEmBloco;
class Mensagens;
namespace fb
{
class Transaction;
}
class Tdm;

// O ICMS da substituição: o devido pela alíquota do destino sobre a base da substituição, menos
// o ICMS próprio dos itens substituídos (o dos outros itens não entra); nunca negativo.
Currency ICMSSubstituicao(Currency aliquotaDestino, Currency baseSubstituicao,
                          Currency icmsProprioSubstituidos);

// O ICMS de uma operação fechada, refeito dos itens gravados e das regras do banco: alíquota,
// redução, valor, CST e letra do NCM de cada item; bases e valores de ICMS e de ICMS-ST da
// operação; custo real dos itens. Os campos de trabalho sobrevivem entre operações, como na tela
// principal que é dona deste objeto: a lista de NCMs só cresce, e os valores da última regra
// ficam para a substituição tributária.
class CalculoICMS
{
public:
    // O que a tela principal sabe da operação que está sendo fechada.
    struct Operacao {
        int idNFComercio = 0;
        int iNossaEmpresa = 0;
        int iTipoOPeracao = 0;
        QString sEstado;
        QDate DataAberturaCupom;
    };

    CalculoICMS(Tdm& dm, Mensagens& mensagens);
    ~CalculoICMS();

    // Torna corrente a operação dada no módulo de dados e a deixa em edição com as bases, os
    // valores do ICMS e VL_LIQUIDO; os itens já vão escritos na transação, e quem calcula grava
    // a operação e confirma tudo junto. Lança se o banco não a tem. As regras são as da natureza
    // gravada na operação (a do caixa só quando ela não tem) no dia DataAberturaCupom dado; sem
    // dia, no da emissão gravada. Nada vem do que ficou de um cálculo anterior: o mesmo resultado
    // em qualquer processo.
    void Calcular(const Operacao& operacao);
    // O mesmo, com as escritas dos itens postas no bloco de quem calcula, que as manda junto
    // com as suas.
    void Calcular(const Operacao& operacao, ComandosEmBloco& escritas);

    // Antes do cupom: o aviso que a substituição tributária daria depois dele, quando a empresa
    // e a natureza tributam o ICMS, algum item tem regra de CST 10 e não há regra geral (seletor
    // sem grupo) para a natureza, o estado e o dia dados; vazio quando nada falta.
    QString FaltaRegraGeral(const Operacao& operacao);

    QString RegraICMS(int idProduto, int idNatOperacao, const QString& sEstadoDestinatario,
                      const QDate& DataEmissao);
    void CarregaParametros(int idEmpresa, int idNatOperacao);
    void ZerarIPIICMS();
    void CalculaICMS();
    void CalculaICMSSubst();
    void CustoReal(Currency TotalVenda, Currency TotalProdutos);
    void GravaNF();
    double AliquotaEstado(int idPessoa);
    QString procuraMsgFisco(const QString& Msg) const;
    void AdicionaCodigoFiscal(const QString& CodigoFiscal);
    QString procuraCodigoFiscal(const QString& CodigoFiscal) const;

    int iGrupoICMS = 0;
    int iRegraICMS = 0;
    Currency nAliquotaICMS;
    Currency nRedutorICMS;
    Currency nMVA;
    int iTributICMS = 0;
    QString sTipoTributacao;
    QString sTXTRegraIcms;
    QString sCodigoRegra;
    QString sRetorno;
    Currency nVl_ICMS, nBase_ICMS, nBase_ICMS_Reduzida;
    bool bSubstTributaria = false;
    Currency nBase_ICMSCalc, nPercentual, nFreteSubst, nDepesasSubst, nValorAgreg, nVl_Base_Sub,
        nVl_ICMS_Sub;
    QString sEmpresaTributaICMS = QStringLiteral("S");
    QString sOperacaoTributaICMS = QStringLiteral("S");
    QString sCodigo;
    std::array<QString, 20> sCodigoFiscal;
    std::array<QString, 20> sTXTMsgFisco;
    // As regras lidas para o fechamento em curso (FechaOperacao as começa e as esquece).
    RegrasDoFechamento regras;

private:
    // A transação das escritas dos itens, iniciada se preciso.
    fb::Transaction& transacaoDosItens();
    // Os itens da operação, lidos uma vez por cálculo; o cálculo escreve neles o que grava no
    // banco (a substituição e o custo real partem do ICMS de cada item já calculado).
    struct ItemCalculado {
        int id = 0, produto = 0, tributacao = 0;
        double quantidade = 0, unitario = 0;
        Currency ipi, icms;
        QString codigoIpi, origem;
    };
    void leItens();
    std::vector<ItemCalculado> m_itens;
    // As escritas dos itens de um cálculo, mandadas juntas no fim dele.
    ComandosEmBloco* m_escritas = nullptr;
    // As alíquotas dos estados da empresa e do destinatário, lidas juntas pela substituição.
    void leAliquotasDosEstados(int empresa, int destinatario);
    std::map<int, double> m_aliquotasDosEstados;
    bool m_aliquotasLidas = false;

    Tdm& m_dm;
    Mensagens& m_mensagens;
    Operacao m_op;
    struct ParametrosLidos {
        unsigned long long fechamento = 0; // 0: fora de um fechamento
        int empresa = 0, natureza = 0;
        bool operator==(const ParametrosLidos&) const = default;
    };
    ParametrosLidos m_parametrosLidos;
};
