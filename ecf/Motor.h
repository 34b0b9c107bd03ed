#pragma once

#include "Estado.h"

#include <QString>
#include <functional>
#include <optional>

// A impressora fiscal emulada: um ECF em software, com dia fiscal, cupom, contadores (COO, CRZ,
// CRO), grande total, alíquotas programadas, totalizadores do dia, relógio próprio, horário de
// verão, bytes de estado e a bobina (bobina.txt, 48 colunas). Todo o estado vive numa pasta, sob
// trava, e cada mudança é gravada antes de o comando voltar: a impressora sobrevive ao fim do
// programa, e a biblioteca do fabricante emulada e o componente do modelo 88 imprimem nela ao
// mesmo tempo (PastaDaImpressora guarda o estado em memória entre os comandos).
//
// Cada comando devolve o código do fabricante: 1 feito; 0 ou negativo falha (-2 parâmetro
// inválido, -3 alíquota não programada, -6 impressora desligada, -27 estado diferente de
// 6,0,0: o comando foi recusado pela impressora ou executado com pouco papel, e os bytes de
// estado dizem por quê).
//
// Falhas são injetadas pelo arquivo falhas.txt da pasta (chave=valor, uma por linha):
//   desligada=S            todo comando falha com -6
//   nak=S                  a impressora recusa tudo (ACK 21)
//   papel=pouco|fim        ST1 64 (o comando é feito) ou ST1 128 + ST2 1 (não é feito)
//   falhas=N codigo=C      as próximas N chamadas falham com C (funcao=Nome: só as dessa função)
//   cupom_aberto=S         abre um cupom com um item, como um programa morto no meio da venda
namespace ecf
{

enum Codigo : int {
    Feito = 1,
    ErroComunicacao = 0,
    ErroExecucao = -1,
    ParametroInvalido = -2,
    AliquotaNaoProgramada = -3,
    ImpressoraDesligada = -6,
    EstadoDiferente = -27,
};

// Bits dos bytes de estado.
namespace st1
{
constexpr int FimDePapel = 128, PoucoPapel = 64, ErroRelogio = 32, ImpressoraEmErro = 16,
              ComandoNaoIniciado = 8, ComandoInexistente = 4, CupomAberto = 2,
              NumeroDeParametros = 1;
}
namespace st2
{
constexpr int TipoDeParametro = 128, MemoriaLotada = 64, Cmos = 32, AliquotaNaoProgramada = 16,
              AliquotasLotadas = 8, CancelamentoNaoPermitido = 4, CnpjIeNaoProgramados = 2,
              ComandoNaoExecutado = 1;
}

// As falhas injetadas (o conteúdo de falhas.txt).
struct Falhas {
    bool desligada = false;
    bool nak = false;
    QString papel; // "", "pouco", "fim"
    int chamadas = 0;
    int codigo = 0;
    QString funcao; // vazio: qualquer comando
    bool cupomAberto = false;
    // A chamada que trava até o processo morrer (para os testes de queda): o nome da função, se
    // ela trava antes de ser feita ou depois (com o estado já gravado), e em qual das chamadas
    // dela (1 é a primeira). Ao travar, a pasta ganha "travada.txt" com o nome da função.
    QString trava;
    bool travaDepois = false;
    int travaNaChamada = 1;
    // O papel acaba ao chegar a chamada escolhida (que já não é feita): "papel" passa a "fim".
    QString papelAcabaEm;
    int papelAcabaNaChamada = 1;
};

class Motor
{
public:
    explicit Motor(QString pasta);

    // A pasta de estado: ECF_EMULADOR_DIR quando definida, senão "ecf-estado" ao lado da
    // biblioteca.
    static QString pastaPadrao(const QString& pastaDaBiblioteca);
    const QString& pasta() const { return m_pasta; }

    // ----- funções do fabricante (argumentos como texto, na forma da biblioteca)
    int abrePortaSerial();
    int fechaPortaSerial();
    int abreCupom(const QString& documento);
    int vendeItem(const QString& codigo, const QString& descricao, const QString& aliquota,
                  const QString& tipoQuantidade, const QString& quantidade, int casasDecimais,
                  const QString& valorUnitario, const QString& tipoDesconto,
                  const QString& desconto, const QString& unidade = QString());
    int fechaCupom(const QString& formaPagamento, const QString& acrescimoDesconto,
                   const QString& tipoAcrescimoDesconto, const QString& valorAcrescimoDesconto,
                   const QString& valorPago, const QString& mensagem);
    int cancelaCupom();
    int numeroCupom(QString& coo);
    int numeroLoja(QString& loja);
    int numeroCaixa(QString& caixa);
    int numeroSerie(QString& serie);
    int dataHoraImpressora(QString& data, QString& hora);
    int retornoAliquotas(QString& aliquotas);
    int flagsFiscais(int& flags);
    // O dia do movimento aberto ("ddMMyy"), ou "000000" sem movimento desde a última redução Z.
    int dataMovimento(QString& data);
    int verificaEstadoImpressora(int& ack, int& st1, int& st2);
    int retornoImpressora(int& ack, int& st1, int& st2);
    int leituraX();
    int reducaoZ(const QString& data, const QString& hora);
    int registrosTipo60();
    int geraRegistrosCAT52MFD(const QString& arquivo, const QString& data);
    int programaAliquota(const QString& aliquota, int vinculo);
    int programaHorarioVerao();
    int imprimeConfiguracoesImpressora();

    // ----- o que o componente do modelo 88 usa além das funções acima
    // Desconto (valor negativo) ou acréscimo no subtotal do cupom aberto.
    int subtotalizaCupom(Centavos descontoAcrescimo, const QString& mensagem);
    // Fecha o cupom sem pagamento registrado: o total é dado como pago em dinheiro.
    int fechaCupomSemPagamento(const QString& observacao);
    // Os dados da redução Z que vai ser feita (o dia aberto), no formato INI do componente.
    QString dadosReducaoZ();
    // A alíquota programada com esse valor (centésimos) e tipo; nada quando não há.
    std::optional<std::pair<int, Aliquota>> achaAliquota(int valor, bool iss);
    int mudaHorarioVerao(bool ligado);

    // ----- para operadores, treinamento e testes (não contam como comandos da impressora)
    Estado estado() const;
    QDateTime relogio() const;
    void ajustaRelogio(const QDateTime& momento);
    void zera(); // impressora nova: apaga estado, bobina e documentos
    Falhas falhas() const;
    void defineFalhas(const Falhas& f);
    QString bobina() const;
    QString caminhoRetornoTipo60() const;

    // Detalhe da execução de um comando (hora da impressora, linhas a imprimir, falhas).
    struct Execucao;

private:
    using Corpo = std::function<int(Estado&, Execucao&)>;
    // Roda um comando: trava a pasta, lê o estado e as falhas, executa, grava.
    int executa(const char* funcao, const Corpo& corpo, bool consulta = false);

    QString m_pasta;
};

// Os campos de uma linha do arquivo de registros tipo 60, como o leitor do caixa os espera.
QString RegistroTipo60Mestre(const DadosReducao& r, const Estado& e);
QString RegistroTipo60Analitico(const QDate& dia, const QString& serie, const QString& situacao,
                                Centavos valor);

} // namespace ecf
