#pragma once

#include "Estado.h"

#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace ecf
{

// A pasta de uma impressora emulada vista por um processo: a trava entre processos, o estado
// guardado em memória entre os comandos e a gravação de estado.json. Os itens do cupom aberto
// ficam num diário ao lado (cupom-itens.jsonl, uma linha por item, acrescentada a cada venda);
// estado.json diz quantas linhas valem.
//
// O estado só é relido do disco quando o arquivo mudou desde a última vez que este processo o
// leu ou gravou (outro processo, o painel ou um teste mexeu nele); só é gravado quando um comando
// o mudou, e sempre antes de o comando voltar, para sobreviver ao programa morto. O fsync fica
// para os limites de documento: dentro de um cupom aberto (itens, subtotal) a gravação vai ao
// sistema de arquivos sem esperar o disco.
class PastaDaImpressora
{
public:
    // Uma por pasta no processo: os comandos de objetos Motor diferentes na mesma pasta dividem
    // o estado em memória e a trava.
    static PastaDaImpressora& de(const QString& pasta);

    // Exclusão entre threads do processo e entre processos (flock, solta quando o processo morre).
    class Trava
    {
    public:
        explicit Trava(PastaDaImpressora& p);
        ~Trava();
        Trava(const Trava&) = delete;
        Trava& operator=(const Trava&) = delete;
        bool travada() const { return m_travada; }
        void solta();

    private:
        PastaDaImpressora& m_pasta;
        std::unique_lock<std::mutex> m_mutex;
        bool m_travada = false;
    };

    // Com a trava: o estado atual (relido só se o arquivo mudou).
    const Estado& estado();
    // Com a trava: o estado atual para um comando mudar, devolvido por grava. Os itens do cupom
    // aberto passam ao comando sem cópia (o guardado em memória fica sem eles até a devolução):
    // copiar e comparar a lista inteira a cada comando faria o trabalho de um item crescer com o
    // cupom.
    Estado empresta();
    // Com a trava: devolve o estado emprestado, gravado antes se difere do que foi emprestado.
    void grava(Estado&& novo);
    // Com a trava: estado.json foi apagado por fora (impressora zerada).
    void esquece();
    // O estado como um processo que abre a pasta agora o leria (estado.json e o diário dos itens).
    static Estado noDisco(const QString& pasta);

    // Quantas vezes estado.json foi lido e gravado por este processo (para as medidas).
    struct Contagem {
        int leituras = 0;
        int gravacoes = 0;
        int duraveis = 0;
    };
    Contagem contagem() const { return m_contagem; }

private:
    explicit PastaDaImpressora(QString pasta);

    // O que identifica uma versão do arquivo no disco: inode, tamanho e horário em nanossegundos.
    struct Identidade {
        quint64 inode = 0;
        qint64 tamanho = -1;
        qint64 segundos = 0;
        qint64 nanossegundos = 0;
        bool operator==(const Identidade&) const = default;
    };
    Identidade identidadeNoDisco() const;
    static Estado le(const QString& caminhoEstado, const QString& caminhoItens,
                     qint64& bytesDoDiario);
    // Os itens novos do cupom no diário (todos, fora do mesmo cupom); falso se não foram.
    bool gravaItens(const Estado& novo, const std::vector<Item>& itens, bool continua,
                    bool duravel);

    QString m_pasta;
    QString m_caminhoEstado;
    QString m_caminhoItens;
    qint64 m_bytesDoDiario = 0; // até onde o diário vale (as linhas que estado.json conta)
    int m_arquivoTrava = -1;
    std::mutex m_mutex;
    std::unique_ptr<Estado> m_estado; // nulo: ainda não lido
    // Emprestado: m_estado está sem os itens do cupom; guarda quantos eram e o último deles.
    bool m_emprestado = false;
    size_t m_itensEmprestados = 0;
    std::optional<Item> m_ultimoItemEmprestado;
    Identidade m_identidade;
    Contagem m_contagem;
};

} // namespace ecf
