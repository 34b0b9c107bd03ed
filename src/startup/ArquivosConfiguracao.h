#pragma once

#include "Currency.h"

#include <QDate>
#include <QString>
#include <optional>

// Os outros arquivos INI que o PDV lê ou escreve, cada um no formato que a ferramenta do
// outro lado espera.

// INI do servidor, ao lado do banco: [Database] servidor, path, name.
struct IniServidor {
    QString servidor;
    QString path;
    QString name;

    static IniServidor le(const QString& caminho);
    // "servidor:" + path + name, ou só path + name quando o servidor está vazio.
    QString nomeBanco() const;
};

// "IBUtil.INI" da ferramenta de cópia de segurança, na pasta do executável.
struct IBUtilIni {
    bool mensagemAlerta = false;
    int diasMensagem = 0;
    QString ultimoBackup;

    static QString nomeArquivo(const QString& pastaExecutavel);
    // Nada quando o arquivo não existe.
    static std::optional<IBUtilIni> le(const QString& pastaExecutavel);
    // Os 10 primeiros caracteres de UltimoBackup como dd/mm/yyyy; nada se não for data.
    std::optional<QDate> dataUltimoBackup() const;
};

// "AtualizaVersaoCliente.ini", para o atualizador do cliente: o arquivo é esvaziado e então
// recebe [Parametros] Path (pasta do executável, com a barra final) e Programa.
void GravaAtualizaVersaoCliente(const QString& pastaIniServidor, const QString& pastaExecutavel,
                                const QString& nomeExecutavel);

// "Exec-<programa>.ini": marca de que este posto copia os programas de uma pasta mestra.
// Vazio quando o arquivo ou a chave [configuracao] pastamestre não existem.
QString LePastaMestre(const QString& nomeIniExec);

// "RetornoReducaZ.ini": os dados da redução Z devolvidos pelo componente fiscal, guardados sem
// alteração e lidos de volta com as datas e números no formato brasileiro.
struct RetornoReducaoZ {
    QDate dataECF;
    QString numSerie;
    int numECF = 0;
    int numCOOInicial = 0;
    int numCOO = 0;
    int numCRZ = 0;
    int numCRO = 0;
    Currency vendaBruta;
    Currency vendaLiquida;
    Currency totalSubstituicaoTributaria;
    Currency totalNaoTributado;
    Currency totalIsencao;

    static QString nomeArquivo(const QString& pastaExecutavel);
    // Substitui o arquivo anterior pelo texto, como veio.
    static void grava(const QString& pastaExecutavel, const QString& texto);
    // Arquivo ausente ou valor que não converte: lança std::runtime_error com a mensagem.
    static RetornoReducaoZ le(const QString& pastaExecutavel);
};
