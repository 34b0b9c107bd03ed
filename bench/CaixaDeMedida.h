#pragma once

// O caixa das medidas: uma pasta de programa preparada para o banco de medida e o caixa já
// conectado pela tela de abertura com o administrador. A tela morre antes do caixa.
#include "ArquivoIni.h"
#include "Caixa.h"
#include "Caminhos.h"
#include "FimDaAplicacao.h"
#include "IniLocal.h"
#include "JanelasDaImpressoraQt.h"
#include "Mensagens.h"
#include "Relogio.h"
#include "UnSplash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

namespace medida
{

// Uma pasta de programa de medida: o INI do servidor apontando para o banco de medida (pelo motor
// embutido, servidor vazio, ou por um servidor "host/porta"), o INI local com as configurações
// dadas e a impressora de pedidos num arquivo da pasta. Devolve o caminho do executável nela.
inline QString PreparaPastaDoPrograma(const QString& pasta, const QString& arquivo,
                                      const QString& servidor, const ConfiguracoesCaixa& c)
{
    ArquivoIni ini(QDir(pasta).filePath("tarmeli.ini"));
    ini.writeString("Database", "servidor", servidor);
    ini.writeString("Database", "path", QFileInfo(arquivo).absolutePath() + "/");
    ini.writeString("Database", "name", QFileInfo(arquivo).fileName());
    const QString executavel = QDir(pasta).filePath("tarmelipdv");
    // uma pasta de medida não procura atualização do programa
    QFile marcador(QDir(pasta).filePath("DebugarAmbiente.tmp"));
    marcador.open(QIODevice::WriteOnly);
    IniLocal local(NomeIniLocal(executavel));
    local.gravaNomeArquivoIniServidor(ini.caminho());
    local.gravaConfiguracoes(c);
    local.gravaDispositivoPorta(QStringLiteral("LPT1"), QDir(pasta).filePath("pedido-lpt1.txt"));
    return executavel;
}

struct CaixaDeMedida {
    CaixaDeMedida(const QString& arquivo, const QString& servidor, const ConfiguracoesCaixa& c)
    {
        const QString executavel = PreparaPastaDoPrograma(programa.path(), arquivo, servidor, c);
        caixa = std::make_unique<Caixa>(executavel, mensagens, janelas, fim, relogio);
        splash = std::make_unique<TfrmSplash>(executavel, caixa->conexao, caixa->sessao, mensagens,
                                              fim, relogio);
        splash->FormShow();
        if (!caixa->conexao.IBD_Teste.connected())
            throw std::runtime_error("sem conexão: " + mensagens.textos().join(' ').toStdString());
        caixa->sessao.codusuario = 1;
    }

    QTemporaryDir programa;
    MensagensGravadas mensagens;
    FimDaAplicacao fim;
    RelogioSistema relogio;
    JanelasDaImpressoraQt janelas;
    std::unique_ptr<Caixa> caixa;
    std::unique_ptr<TfrmSplash> splash;
};

} // namespace medida
