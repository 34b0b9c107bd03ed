#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ecf
{
class Motor;
}

// O componente de impressora fiscal do modelo 88 (ACBrECF1, do caixa): as operações que
// o caixa usa, sobre o mesmo motor da impressora emulada que a biblioteca do fabricante usa, de
// modo que os dois caminhos imprimem na mesma impressora. Erros são exceções ErroACBrECF com a
// mensagem para o operador, como o componente original faz.
//
// Vida útil: um por tela principal; guarda só a pasta da impressora e o estado do componente.
class ErroACBrECF : public std::runtime_error
{
public:
    explicit ErroACBrECF(const QString& mensagem);
    QString mensagem() const { return QString::fromUtf8(what()); }
};

enum class ModeloECF { ecfNenhum, ecfBematech };
// O estado da impressora como o componente o informa (os que o caixa distingue).
enum class EstadoECF { estLivre, estVenda, estRequerZ, estBloqueada };

struct AliquotaECF {
    QString Indice; // "01".."16"
    double Aliquota = 0;
    char Tipo = 'T'; // 'T' ICMS, 'S' ISS
    double Total = 0;
};

struct ImpostoRodapeECF {
    double ValorAproximado = 0;
    QString Fonte;
};

struct InfoRodapeCupomECF {
    ImpostoRodapeECF Imposto;
};

class TACBrECF;

// O driver da impressora, exposto pela propriedade ECF do componente.
class DriverECF
{
public:
    explicit DriverECF(TACBrECF& componente) : m_componente(componente) {}
    // Fecha o cupom com a observação (texto de 8 bits, Windows-1252) no rodapé.
    void FechaCupom(const QByteArray& observacao, int indiceBMP = 0);

private:
    TACBrECF& m_componente;
};

class TACBrECF
{
public:
    explicit TACBrECF(const QString& pastaImpressora);
    ~TACBrECF();

    ModeloECF Modelo = ModeloECF::ecfNenhum;
    QString Porta = QStringLiteral("COM1");
    InfoRodapeCupomECF InfoRodapeCupom;

    bool Ativo() const { return m_ativo; }
    void Ativar();
    void Desativar() { m_ativo = false; }

    void AbreCupom(const QString& cpfCnpj, const QString& nome = QString(),
                   const QString& endereco = QString(), bool modoPreVenda = false);
    // AliquotaECF: "FF", "II", "NN", índice "T01"/"01", ou o valor ("18", "7.5", "18,00").
    void VendeItem(const QString& codigo, const QString& descricao, const QString& aliquotaECF,
                   double quantidade, double valorUnitario, double valorDescontoAcrescimo = 0,
                   const QString& unidade = QStringLiteral("UN"),
                   const QString& tipoDescontoAcrescimo = QStringLiteral("%"),
                   const QString& descontoAcrescimo = QStringLiteral("D"),
                   int codDepartamento = -1);
    // Valor negativo é desconto; positivo, acréscimo.
    void SubtotalizaCupom(double descontoAcrescimo = 0, const QString& mensagemRodape = QString());
    DriverECF& ECF() { return m_driver; }
    void CancelaCupom(int numCOOCancelar = 0);
    void LeituraX();
    void ReducaoZ(const QDateTime& dataHora = QDateTime());
    QString DadosReducaoZ();
    std::optional<AliquotaECF> AchaICMSAliquota(double aliquota, char tipo = ' ');
    void ProgramaAliquota(double aliquota, char tipo = 'T', const QString& posicao = QString());
    bool HorarioVerao();
    void MudaHorarioVerao(bool ligado);
    QString NumCupom();
    QString NumSerie();
    // estVenda com um cupom aberto; estRequerZ com o movimento de um dia anterior ainda sem
    // redução Z; estBloqueada depois da redução Z de hoje; estLivre nos outros casos.
    EstadoECF Estado();
    // O dia do movimento aberto (inválido sem movimento).
    QDate DataMovimento();
    // O último comando não foi feito por falta de papel.
    bool SemPapel();

private:
    friend class DriverECF;
    void exigeAtivo() const;
    void confere(int codigo);

    std::unique_ptr<ecf::Motor> m_motor;
    DriverECF m_driver;
    bool m_ativo = false;
};

// Antes de cada uso do componente: modelo Bematech e, se ainda não está ativo, Ativar.
void SelecionaModeloImpressoraACBr(TACBrECF& componente, int idModelo);
