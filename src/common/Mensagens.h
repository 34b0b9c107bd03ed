#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

// Todas as caixas de mensagem do programa passam por aqui: a produção mostra diálogos Qt
// (MensagensQt), os testes instalam MensagensGravadas, que guarda cada mensagem e responde às
// perguntas de um roteiro. O título é "Aviso do Sistema" quando quem chama não dá outro.
//
// Toda mensagem e toda pergunta, com a resposta do operador, vão para o log antes e depois de
// aparecer, qualquer que seja a implementação: quem mantém o caixa lê ali o que o operador leu.
class Mensagens
{
public:
    enum class Icone { Nenhum, Informacao, Aviso, Erro, Pergunta };

    static inline const QString TituloPadrao = QStringLiteral("Aviso do Sistema");

    virtual ~Mensagens() = default;

    void mostra(Icone icone, const QString& texto, const QString& titulo);
    // Pergunta com "Sim" e "Não"; verdadeiro para "Sim".
    bool pergunta(const QString& texto, const QString& titulo);
    // Diálogo de abrir arquivo; filtro no formato "Descrição|*.ext|Outra|*"; vazio se cancelado.
    virtual QString abreArquivo(const QString& titulo, const QString& pasta,
                                const QString& filtro) = 0;
    // Caixa de entrada de texto; nada quando o operador cancela.
    virtual std::optional<QString> entrada(const QString& titulo, const QString& rotulo,
                                           const QString& padrao) = 0;
    // Uma das opções de uma lista (a primeira vem marcada); o índice dela, nada quando o
    // operador cancela.
    virtual std::optional<int> escolha(const QString& titulo, const QString& rotulo,
                                       const QStringList& opcoes) = 0;

    void informacao(const QString& texto, const QString& titulo = TituloPadrao)
    {
        mostra(Icone::Informacao, texto, titulo);
    }
    void aviso(const QString& texto, const QString& titulo = TituloPadrao)
    {
        mostra(Icone::Aviso, texto, titulo);
    }
    void erro(const QString& texto, const QString& titulo = TituloPadrao)
    {
        mostra(Icone::Erro, texto, titulo);
    }
    void simples(const QString& texto, const QString& titulo = TituloPadrao)
    {
        mostra(Icone::Nenhum, texto, titulo);
    }
    bool pergunta(const QString& texto) { return pergunta(texto, TituloPadrao); }

    // Uma linha de log para um texto de mensagem: as quebras do Windows ("\r", "\r\n") viram
    // espaços.
    static QString TextoDeUmaLinha(const QString& texto);

protected:
    // O que cada implementação faz para mostrar e perguntar; o registro no log já foi feito.
    virtual void exibe(Icone icone, const QString& texto, const QString& titulo) = 0;
    virtual bool perguntaAoOperador(const QString& texto, const QString& titulo) = 0;
};

// Implementação dos testes: grava tudo e responde de um roteiro. Uma pergunta, um arquivo ou
// uma entrada sem resposta no roteiro é falha do teste: lança std::logic_error em vez de
// inventar uma resposta.
class MensagensGravadas : public Mensagens
{
public:
    struct Registro {
        Icone icone;
        QString texto;
        QString titulo;
    };

    QString abreArquivo(const QString& titulo, const QString& pasta,
                        const QString& filtro) override;
    std::optional<QString> entrada(const QString& titulo, const QString& rotulo,
                                   const QString& padrao) override;
    std::optional<int> escolha(const QString& titulo, const QString& rotulo,
                               const QStringList& opcoes) override;

    void respondeEscolha(std::optional<int> indice) { m_escolhas.push_back(indice); }
    void respondePergunta(bool sim) { m_respostas.push_back(sim); }
    void respondeArquivo(const QString& nome) { m_arquivos.push_back(nome); }
    void respondeEntrada(std::optional<QString> texto) { m_entradas.push_back(std::move(texto)); }

    const std::vector<Registro>& registros() const { return m_registros; }
    QStringList textos() const;
    void limpa() { m_registros.clear(); }

protected:
    void exibe(Icone icone, const QString& texto, const QString& titulo) override;
    bool perguntaAoOperador(const QString& texto, const QString& titulo) override;

private:
    std::vector<Registro> m_registros;
    std::deque<bool> m_respostas;
    std::deque<QString> m_arquivos;
    std::deque<std::optional<QString>> m_entradas;
    std::deque<std::optional<int>> m_escolhas;
};
