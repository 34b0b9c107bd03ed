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
    Inutilizar, // número reservado que nenhum documento usou: vai para a inutilização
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
    QString motivo; // por que o número vai para a inutilização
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
    void guardaAssinado(int serie, int numero, const QString& chave, const QByteArray& xml,
                        const QDateTime& agora);
    void marca(int serie, int numero, EstadoDaNFCe estado, const QDateTime& agora,
               const QString& motivo = QString());

    std::optional<DocumentoGuardado> documento(int serie, int numero);
    // Os que não estão nem concluídos nem marcados para a inutilização.
    std::vector<DocumentoGuardado> pendentes();
    // O último documento assinado (para a reimpressão do DANFE).
    std::optional<DocumentoGuardado> ultimoAssinado();
    std::vector<NaFila> fila();
    std::vector<DocumentoGuardado> paraInutilizar();

private:
    void criaTabelas();
    std::vector<DocumentoGuardado> documentos(const QString& condicao);

    fb::Database m_banco;
    fb::Transaction m_transacao;
};
