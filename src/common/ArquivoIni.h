#pragma once

#include <QString>
#include <QStringList>

// Arquivo INI no formato de perfil do Windows ([seção] e linhas chave=valor), lido e escrito
// como as funções de perfil do Windows fazem, para que as ferramentas da retaguarda leiam o
// que o PDV escreve e vice-versa:
// - seção e chave sem distinção de maiúsculas; o valor perde os brancos das pontas e um par
//   de aspas que o envolva; linhas começadas por ";" são comentários;
// - arquivo ou chave ausente lê o padrão;
// - cada escrita grava o arquivo na hora, criando arquivo, seção e chave quando faltam, e
//   preserva as outras linhas, a codificação (UTF-8, ou Windows-1252 quando o arquivo não é
//   UTF-8 válido) e o fim de linha do arquivo (CRLF em arquivo novo).
// Nada de escape nem de aspas na escrita: o valor vai como está.
class ArquivoIni
{
public:
    explicit ArquivoIni(QString caminho);

    const QString& caminho() const { return m_caminho; }

    QString readString(const QString& secao, const QString& chave,
                       const QString& padrao = QString()) const;
    // Um valor que não é inteiro lê o padrão, como GetPrivateProfileInt.
    int readInteger(const QString& secao, const QString& chave, int padrao = 0) const;
    bool valueExists(const QString& secao, const QString& chave) const;
    // As chaves de uma seção, na ordem do arquivo (vazio sem a seção).
    QStringList chaves(const QString& secao) const;

    // Lança std::runtime_error quando o arquivo não pode ser gravado.
    void writeString(const QString& secao, const QString& chave, const QString& valor);
    void writeInteger(const QString& secao, const QString& chave, int valor);

    // Texto de um arquivo INI de qualquer origem, sem gravá-lo (leitura de texto em memória).
    static ArquivoIni deTexto(const QString& texto);

private:
    struct Linhas {
        QStringList linhas;
        QString fimDeLinha = QStringLiteral("\r\n");
        bool windows1252 = false;
    };
    Linhas carrega() const;
    void grava(const Linhas& l) const;
    static int procuraSecao(const QStringList& linhas, const QString& secao);
    static int procuraChave(const QStringList& linhas, int inicioSecao, const QString& chave,
                            QString* valor);

    QString m_caminho;
    QString m_textoEmMemoria; // usado só por deTexto
    bool m_emMemoria = false;
};
