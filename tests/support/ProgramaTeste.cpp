/*
 * Installs a till in temporary folders for the screen tests. The constructor gives the emulated
 * printer its own folder and sets its clock, writes the server INI beside the database copy, and
 * fills the local INI beside the executable path. It then drops the development marker and builds
 * the Caixa last. The SQL helpers open short transactions on the till's own connection, so they
 * need caixa to exist and be connected; numeroDaTransacao reads through the till's working
 * transaction instead.
 */
#include "ProgramaTeste.h"

#include "ArquivoIni.h"
#include "Caminhos.h"
#include "DadosDemo.h"
#include "Motor.h"
#include "Query.h"
#include "Transaction.h"

#include <QDir>
#include <QFile>

namespace teste
{

ProgramaTeste::ProgramaTeste(Opcao opcao, JanelasDaImpressora* janelas)
{
    // Set before the printer clock is adjusted and before the till is built; the destructor
    // removes it only after the till is gone.
    qputenv("ECF_EMULADOR_DIR", pastaImpressora.path().toUtf8());
    ecf::Motor(pastaImpressora.path()).ajustaRelogio(relogio.agora());
    ArquivoIni servidor(iniServidor());
    servidor.writeString("Database", "servidor", "");
    servidor.writeString("Database", "path", banco.pasta() + "/");
    servidor.writeString("Database", "name", "tarmeli.fdb");
    IniLocal local = iniLocal();
    // SemIniServidor leaves the local INI without the server INI name, and SemConfiguracoes leaves
    // it without the demo settings.
    if (opcao != SemIniServidor)
        local.gravaNomeArquivoIniServidor(iniServidor());
    if (opcao != SemConfiguracoes)
        local.gravaConfiguracoes(ConfiguracoesDemo());
    // a impressora de pedidos (ImprimePedido 1 no demo) escreve num arquivo da pasta do programa
    local.gravaDispositivoPorta(QStringLiteral("LPT1"), portaDePedidos());
    QFile marcador(marcadorDesenvolvimento());
    // Opening for writing creates the empty marker file; the QFile closes when it leaves scope.
    marcador.open(QIODevice::WriteOnly);
    // A null janelas falls back to the recorded windows member.
    m_janelas = janelas ? janelas : &janelasGravadas;
    novoCaixa();
}

ProgramaTeste::~ProgramaTeste()
{
    caixa.reset();
    qunsetenv("ECF_EMULADOR_DIR");
}

void ProgramaTeste::novoCaixa()
{
    // Resetting first releases the old till before the new one is constructed, so the two never
    // hold the database and printer at once.
    caixa.reset();
    caixa = std::make_unique<Caixa>(caminhoExecutavel(), mensagens, *m_janelas, fim, relogio);
}

QString ProgramaTeste::portaDePedidos() const
{
    return QDir(m_pasta.path()).filePath("pedido-lpt1.txt");
}

QString ProgramaTeste::marcadorDesenvolvimento() const
{
    return QDir(m_pasta.path()).filePath("DebugarAmbiente.tmp");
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

void ProgramaTeste::executa(const QString& sql)
{
    fb::Transaction tr(caixa->conexao.IBD_Teste);
    fb::Query q(caixa->conexao.IBD_Teste, tr);
    q.setSql(sql);
    q.execSQL();
    tr.commit();
}

QString ProgramaTeste::valor(const QString& sql)
{
    fb::Transaction tr(caixa->conexao.IBD_Teste);
    fb::Query q(caixa->conexao.IBD_Teste, tr);
    q.setSql(sql);
    q.open();
    // An empty result gives a null QString instead of reading field(0) of no row.
    return q.isEmpty() ? QString() : q.field(0).asString();
}

int ProgramaTeste::numeroDaTransacao()
{
    fb::Query q(caixa->conexao.IBD_Teste, caixa->conexao.IBTransaction1);
    q.setSql("select current_transaction from rdb$database");
    q.open();
    return q.field(0).asInteger();
}

QString ProgramaTeste::bobinaDaImpressora() const
{
    QFile f(QDir(pastaImpressora.path()).filePath("bobina.txt"));
    // If bobina.txt cannot be opened, the result is an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace teste
