#pragma once

#include <QString>

// Onde a atualização do programa procura e deixa as coisas, calculado uma vez por abertura,
// logo depois da conexão: o programa em execução e a pasta "Update" da rede, ao lado da pasta
// do INI do servidor. Os nomes de arquivo seguem os do Windows sem o ".exe" (o executável
// aqui não tem extensão): "tarmeliAtualizador", "AtualizaVersaoCliente".
struct PastasAtualizacao {
    QString arquivoPrograma;  // "tarmelipdv", sem pasta
    QString pastaPrograma;    // a pasta do executável, sem a barra no fim
    QString pastaAtualizacao; // ".../Update"
    // As duas pastas como o atualizador as lê na linha de comando: os espaços viram "§".
    QString pastaAtualizacaoLinha;
    QString pastaProgramaLinha;

    // O nome do programa: o do arquivo sem a extensão do Windows (aqui, o mesmo).
    QString nomePrograma() const;
    QString caminhoPrograma() const { return pastaPrograma + u'/' + arquivoPrograma; }
    QString atualizador() const { return pastaAtualizacao + QStringLiteral("/tarmeliAtualizador"); }
    QString atualizadorBaixando() const
    {
        return pastaAtualizacao + QStringLiteral("/oldtarmeliAtualizador");
    }
    // A cópia publicada deste programa, que a loja põe na pasta de atualização.
    QString copiaPublicada() const { return pastaAtualizacao + u'/' + arquivoPrograma; }
    // Os parâmetros com que o atualizador é chamado.
    QString parametrosAtualizador() const;
};

// A pasta de atualização é a pasta "Update" ao lado da pasta do INI do servidor: para
// /srv/Sistema/Dados/BASE.ini, /srv/Sistema/Update. Sem o INI gravado ainda (primeira abertura),
// "Update" relativa à pasta corrente; um INI sem pasta acima da sua, "Update" na pasta dele.
PastasAtualizacao DefinePastasAtualizacao(const QString& caminhoExecutavel,
                                          const QString& localiniservidor);
