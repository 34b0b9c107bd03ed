#pragma once

// O caixa das medidas: uma pasta de programa com o INI do servidor apontando para o banco de
// medida (pelo motor embutido ou por um servidor) e o INI local com as configurações dadas, e o
// caixa já conectado pela tela de abertura com o administrador. A tela morre antes do caixa.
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

struct CaixaDeMedida {
    CaixaDeMedida(const QString& arquivo, const QString& servidor, const ConfiguracoesCaixa& c)
    {
        ArquivoIni ini(QDir(programa.path()).filePath("tarmeli.ini"));
        ini.writeString("Database", "servidor", servidor);
        ini.writeString("Database", "path", QFileInfo(arquivo).absolutePath() + "/");
        ini.writeString("Database", "name", QFileInfo(arquivo).fileName());
        const QString executavel = QDir(programa.path()).filePath("tarmelipdv");
        // uma pasta de medida não procura atualização do programa
        QFile marcador(QDir(programa.path()).filePath("DebugarAmbiente.tmp"));
        marcador.open(QIODevice::WriteOnly);
        IniLocal local(NomeIniLocal(executavel));
        local.gravaNomeArquivoIniServidor(ini.caminho());
        local.gravaConfiguracoes(c);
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
