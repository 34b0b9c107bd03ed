#pragma once

#include <QLoggingCategory>
#include <QString>
#include <source_location>

// O que aconteceu e onde, para quem mantém o caixa: as mensagens mostradas ao operador, as
// paradas silenciosas e toda falha que um caminho engole sem avisar vão para a categoria
// "tarmelipdv", que o programa grava em tarmelipdv.log ao lado do executável.
Q_DECLARE_LOGGING_CATEGORY(lcCaixa)

// Grava as mensagens do Qt (qDebug, qCWarning...) num arquivo, uma por linha, com data, nível,
// categoria e de onde vieram. O arquivo tem tamanho limitado: passando do limite, vira ".1"
// (o anterior a ele se perde) e um novo começa, de modo que um caixa ligado por meses não enche
// o disco.
//
// Vida útil: um por programa; instala o tratador de mensagens ao nascer e devolve o anterior ao
// morrer.
class ArquivoDeLog
{
public:
    static constexpr qint64 LimitePadrao = 2 * 1024 * 1024;

    explicit ArquivoDeLog(QString caminho, qint64 limiteBytes = LimitePadrao);
    ~ArquivoDeLog();
    ArquivoDeLog(const ArquivoDeLog&) = delete;
    ArquivoDeLog& operator=(const ArquivoDeLog&) = delete;

    const QString& caminho() const { return m_caminho; }
    // Escreve uma linha já montada (o tratador de mensagens chama isto).
    void escreve(const QString& linha);

    // O nome do log de um executável: o caminho dele com ".log".
    static QString doExecutavel(const QString& caminhoExecutavel);

private:
    QString m_caminho;
    qint64 m_limite;
    QtMessageHandler m_anterior = nullptr;
};

// Dentro de um catch que segue sem avisar o operador: escreve no log o erro em curso e onde ele
// foi engolido.
void RegistraFalhaEngolida(const char* oQueSeguiu,
                           std::source_location onde = std::source_location::current());
// O texto do erro em curso (dentro de um catch).
QString TextoDoErroEmCurso();
// "arquivo.cpp:123" de um lugar do código, para as linhas do log.
QString Lugar(const std::source_location& onde);
