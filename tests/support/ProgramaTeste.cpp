#include "ProgramaTeste.h"

#include "ArquivoIni.h"
#include "Caminhos.h"
#include "DadosDemo.h"
#include "Motor.h"

#include <QDir>

namespace teste {

ProgramaTeste::ProgramaTeste(Opcao opcao, JanelasDaImpressora* janelas)
{
    qputenv("ECF_EMULADOR_DIR", pastaImpressora.path().toUtf8());
    ecf::Motor(pastaImpressora.path()).ajustaRelogio(relogio.agora());
    ArquivoIni servidor(iniServidor());
    servidor.writeString("Database", "servidor", "");
    servidor.writeString("Database", "path", banco.pasta() + "/");
    servidor.writeString("Database", "name", "tarmeli.fdb");
    IniLocal local = iniLocal();
    if (opcao != SemIniServidor)
        local.gravaNomeArquivoIniServidor(iniServidor());
    if (opcao != SemConfiguracoes)
        local.gravaConfiguracoes(ConfiguracoesDemo());
    caixa = std::make_unique<Caixa>(caminhoExecutavel(), mensagens,
                                    janelas ? *janelas : janelasGravadas, fim, relogio);
}

ProgramaTeste::~ProgramaTeste()
{
    caixa.reset();
    qunsetenv("ECF_EMULADOR_DIR");
}

QString ProgramaTeste::caminhoExecutavel() const
{
    return QDir(m_pasta.path()).filePath("tarmelipdv");
}

QString ProgramaTeste::iniServidor() const
{
    return QDir(banco.pasta()).filePath("tarmeli.ini");
}

IniLocal ProgramaTeste::iniLocal() const
{
    return IniLocal(NomeIniLocal(caminhoExecutavel()));
}

} // namespace teste
