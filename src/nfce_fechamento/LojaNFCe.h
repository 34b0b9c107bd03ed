#pragma once

#include "Database.h"
#include "Transaction.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// Onde está cada NFC-e deste caixa. Cada estado é gravado antes do passo que ele anuncia:
// "Imprimindo" antes de o DANFE ir para a porta, de modo que uma queda nunca leva a imprimir duas
// vezes.
enum class EstadoDaNFCe {
    Reservado,  // o número é desta operação; nada assinado ainda
    Assinado,   // o XML assinado está guardado e na fila; o DANFE ainda não saiu
    Imprimindo, // o DANFE foi mandado (pode ter saído ou não)
    Impresso,   // o DANFE saiu; falta concluir a venda no banco da loja
    Concluido,
    Inutilizar,  // número reservado que nenhum documento usou: vai para a inutilização
    Enviando,    // o XML assinado (emissão normal) foi guardado e vai para o autorizador
    Inutilizado, // a faixa do número foi inutilizada na SEFAZ
};

// O que a SEFAZ sabe de cada documento, à parte do diário da impressão.
enum class SituacaoNaSefaz {
    NaoAutorizado, // não enviado, na fila, ou sem resposta ainda
    Autorizado,
    Rejeitado, // rejeitado depois de impresso em contingência: a gerência resolve (F9)
    Cancelado,
};

QString TextoDoEstado(EstadoDaNFCe estado);

struct DocumentoGuardado {
    int serie = 0;
    int numero = 0;
    int operacao = 0;
    EstadoDaNFCe estado = EstadoDaNFCe::Reservado;
    QString chave;
    QByteArray xml; // vazio até a assinatura
    QDate diaDosTributos;
    QDateTime criado, alterado;
    QString motivo;      // por que o número vai para a inutilização
    int tipoEmissao = 0; // tpEmis: 1 normal, 9 contingência off-line
    SituacaoNaSefaz situacao = SituacaoNaSefaz::NaoAutorizado;
    QString protocolo, recebimento;
    int codigoSefaz = 0; // o cStat da última resposta ao documento
    QString motivoSefaz;
    QByteArray proc; // o nfeProc, depois da autorização
    // A emissão normal que ficou sem resposta antes desta contingência (mesmo número): a
    // transmissão consulta essa chave antes de mandar a da contingência.
    QString chaveTentativa;
    QByteArray xmlTentativa;
    QString protocoloCancelamento;
    QDateTime momentoCancelamento;
};

// Uma faixa de números inutilizada na SEFAZ.
struct FaixaInutilizada {
    int serie = 0, inicial = 0, final = 0;
    QString justificativa, protocolo;
    QDateTime momento;
    QByteArray proc; // o ProcInutNFe
};

struct NaFila {
    QString chave;
    int serie = 0, numero = 0;
    QDateTime entrada;
};

// O banco próprio das NFC-e do caixa: um Firebird embutido ao lado do executável ("nfce.fdb"),
// criado no primeiro uso, com a numeração por série, os documentos (o XML assinado inteiro) e a
// fila da contingência para a transmissão. O banco da loja não muda de esquema por ele.
//
// Cada método é uma transação inteira, confirmada antes de voltar (o Firebird grava em disco com
// as escritas forçadas, o padrão): o que um método devolveu sobrevive a uma queda.
//
// Vida útil: a conexão é deste objeto e fecha no destrutor.
class LojaNFCe
{
public:
    explicit LojaNFCe(const QString& arquivo);
    static QString arquivoAoLadoDe(const QString& caminhoExecutavel);

    // O número desta operação na série: o que ela já reservou (um fechamento que parou antes da
    // assinatura e volta), ou o próximo da numeração, gravado como reservado na mesma transação
    // que anda o contador. Nenhum número sai duas vezes.
    int reservaNumero(int serie, int operacao, const QDateTime& agora, const QDate& diaDosTributos);
    // O XML assinado guardado e posto na fila, numa transação só.
    // A contingência (tpEmis 9); `tentativa` é a emissão normal do mesmo número que ficou sem
    // resposta, quando houve uma.
    void guardaAssinado(int serie, int numero, const QString& chave, const QByteArray& xml,
                        const QDateTime& agora, const QString& chaveTentativa = QString(),
                        const QByteArray& xmlTentativa = QByteArray());
    // A emissão normal (tpEmis 1), guardada como "enviando" antes de o pedido sair: uma queda
    // durante o envio deixa a chave para a consulta na abertura seguinte.
    void guardaParaEnviar(int serie, int numero, const QString& chave, const QByteArray& xml,
                          const QDateTime& agora);
    // O protocolo guardado com o nfeProc, e o documento fora da fila. A chave passa a ser a do
    // documento autorizado (a da tentativa normal, quando foi ela que a SEFAZ autorizou).
    void registraAutorizacao(int serie, int numero, const QString& chave, const QString& protocolo,
                             const QString& recebimento, const QByteArray& proc,
                             const QDateTime& agora);
    // A rejeição de um documento já impresso em contingência: sai da fila e fica na lista da
    // gerência com o código e o texto.
    void registraRejeicao(int serie, int numero, int codigo, const QString& motivo,
                          const QDateTime& agora);
    // A rejeição no fechamento: o documento é desfeito e o número volta a ser só da operação,
    // para a nova tentativa (ou para a inutilização, se a venda for abandonada).
    void devolveNumero(int serie, int numero, int codigo, const QString& motivo,
                       const QDateTime& agora);
    void registraCancelamento(int serie, int numero, const QString& protocolo,
                              const QDateTime& momento, const QByteArray& proc);
    // A faixa gravada e os seus documentos marcados como inutilizados, numa transação só.
    void registraInutilizacao(const FaixaInutilizada& faixa);
    void marca(int serie, int numero, EstadoDaNFCe estado, const QDateTime& agora,
               const QString& motivo = QString());

    std::optional<DocumentoGuardado> documento(int serie, int numero);
    // Os que não estão nem concluídos nem marcados para a inutilização.
    std::vector<DocumentoGuardado> pendentes();
    // O último documento assinado (para a reimpressão do DANFE).
    std::optional<DocumentoGuardado> ultimoAssinado();
    std::vector<NaFila> fila();
    std::vector<DocumentoGuardado> paraInutilizar();
    // Os que ficaram "enviando" (a queda entre o envio e a resposta).
    std::vector<DocumentoGuardado> enviando();
    // A última NFC-e assinada de verdade (não devolvida), autorizada ou não.
    std::optional<DocumentoGuardado> ultimaEmitida();
    // Os concluídos que a fila autorizou ou que foram cancelados e que a operação no banco da
    // loja ainda não confirmou desde essa mudança.
    std::vector<DocumentoGuardado> paraConferirNaOperacao();
    // A operação diz o mesmo que o documento: a conferência da abertura não volta a ele.
    void marcaOperacaoEmDia(int serie, int numero);
    // Os rejeitados depois de impressos em contingência, para a gerência.
    std::vector<DocumentoGuardado> rejeitados();
    std::vector<FaixaInutilizada> faixasInutilizadas();

private:
    void criaTabelas();
    void acrescentaColunas();
    std::vector<DocumentoGuardado> documentos(const QString& condicao);

    fb::Database m_banco;
    fb::Transaction m_transacao;
};
