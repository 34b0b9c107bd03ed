#pragma once

#include "Currency.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>

class ProtocoloImpressora;
class TACBrECF;
class Tdm;

// Um item como o cupom o recebe (ItemParaCupom o monta do item gravado).
struct ItemDoCupom {
    QString codigo;
    QString descricao;
    QString aliquota; // o código de tributação da classificação ("18,00", "II", "FF", "0000"...)
    QString unidade;
    Currency quantidade;                          // até três casas
    QString tipoQuantidade = QStringLiteral("I"); // "I" inteira, "F" com fração
    Currency unitario;                            // com as casas abaixo, nem uma a mais
    int casas = 2;                                // decimais do preço unitário: 2 ou 3
    QString tipoDesconto = QStringLiteral("$");   // desconto do item em valor
    Currency desconto;
};

// O fechamento do cupom: forma, desconto e líquido, e os tributos aproximados do rodapé.
struct FechamentoDoCupom {
    QString forma;
    Currency desconto;
    Currency liquido;
    Currency tributosFederais;
    Currency tributosEstaduais;
    QString chaveIBPT; // a versão da tabela do IBPT (TAB_PARAMETRO), lida com os totais
};

// O que a abertura do cupom deixa para a venda.
struct CupomAberto {
    std::optional<QString> numeroSerie; // quando a impressora o informa na abertura
    bool substituiCupomInterno = false; // o cupom da impressora toma o lugar do interno
};

// O dia fiscal da impressora diante de um cupom novo.
struct DiaDaImpressora {
    enum class Situacao { Livre, ReducaoPendente, ReduzidaHoje };
    Situacao situacao = Situacao::Livre;
    QDate dia; // o dia do movimento que espera a redução Z
};

// A impressora do caminho de fechamento: o caminho é escrito uma vez e fala só com esta
// interface. Há três: a biblioteca do fabricante sob o protocolo (modelos 38 e 39), o componente
// (modelo 88) e nenhuma (os outros modelos: o documento é numerado pela tabela e nada se imprime).
class ImpressoraDoFechamento
{
public:
    virtual ~ImpressoraDoFechamento() = default;

    // Falso sem impressora fiscal: o caminho numera o documento e não chama o resto.
    virtual bool fiscal() const { return true; }
    // A identificação da impressora na primeira venda do caixa (loja, caixa, série e a
    // recuperação de um cupom deixado aberto) vale para esta impressora?
    virtual bool identificaNaPrimeiraVenda() const { return false; }
    // Os itens vão com a janela de espera na frente (em toda impressora fiscal).
    virtual bool mostraEsperaNosItens() const { return true; }

    // Abre o cupom; com o cliente informado, o documento dele (ou zeros) vai no cupom.
    virtual CupomAberto abreCupom(const QString& documento, bool clienteInformado) = 0;
    // A data do relógio da impressora; inválida quando esta impressora não a confere.
    virtual QDate dataDaImpressora() { return QDate(); }
    // As alíquotas programadas, como a biblioteca as devolve ("1800,1200,..."), ou brancos.
    virtual QString aliquotasProgramadas() { return QString(79, u' '); }
    virtual void vendeItem(const ItemDoCupom& item) = 0;
    // O número do cupom: o do aberto, ou o do último quando não há cupom aberto.
    virtual QString numeroDoCupom() = 0;
    // O número de série da impressora (vazio quando não há impressora fiscal): o fechamento o
    // grava na operação antes do cupom, e a conferência acha por ele o que ficou no meio.
    virtual QString numeroDeSerie() { return QString(); }
    // Fecha o cupom e devolve o texto de rodapé impresso (vazio quando não há).
    virtual QString fechaCupom(const FechamentoDoCupom& fechamento) = 0;
    // O dia fiscal diante de um cupom novo hoje: a redução Z de um dia anterior ainda por fazer,
    // ou a de hoje já feita, recusariam o cupom.
    virtual DiaDaImpressora diaFiscal(const QDate& hoje)
    {
        Q_UNUSED(hoje);
        return {};
    }
    // Depois de uma falha: foi por falta de papel?
    virtual bool semPapel() { return false; }
    // Para a conferência com o banco: há um cupom aberto? E cancelá-lo.
    virtual bool cupomAberto() { return false; }
    virtual void cancelaCupom() {}
};

// A impressora do modelo configurado no caixa. O protocolo, o componente e o módulo de dados
// devem viver mais que ela. As máscaras de quantidade e valor da loja não valem para os itens do
// cupom (o item vai exato, como ItemParaCupom o monta); ficam na assinatura de quem a pede.
std::unique_ptr<ImpressoraDoFechamento>
ImpressoraDoModelo(int modelo, ProtocoloImpressora& protocolo, TACBrECF& componente, Tdm& dm,
                   const QString& mascaraQuantidade, const QString& mascaraValor);
