#pragma once

#include "ArquivoIni.h"

#include <QString>

// As configurações do caixa guardadas no INI local (seção "Configuracoes"), com os padrões de
// quando o arquivo ou a chave faltam.
struct ConfiguracoesCaixa {
    int impressora = 0;    // modelo da impressora fiscal: 38/39 biblioteca, 88 componente, 0 nenhuma
    int imprimePedido = 0; // impressora de pedidos: 0 nenhuma, 1 e 2 as portas paralelas
    int operacao = 0;      // natureza de operação padrão
    int empresa = 0;
    int cidade = 0;
    QString estado;
    int cliente = 0; // consumidor final
    QString serie;
    QString historico;
    int centroCusto = 0;
    int planoPagamento = 0;
    int formaPagamento = 0;
    int vendedor = 0; // 0: sem vendedor padrão
    int motivoFinanc = 0;
    QString stReceberFechamento = QStringLiteral("N");

    bool operator==(const ConfiguracoesCaixa&) const = default;
};

// O INI local do caixa, ao lado do executável (NomeIniLocal): onde está o INI do servidor,
// as configurações do caixa e, nesta plataforma, os dispositivos das portas paralelas.
class IniLocal {
public:
    explicit IniLocal(const QString& caminho) : m_ini(caminho) {}

    const QString& caminho() const { return m_ini.caminho(); }

    // [IniServidor] nomearquivo: o INI do servidor; vazio quando ainda não foi escolhido.
    QString nomeArquivoIniServidor() const;
    void gravaNomeArquivoIniServidor(const QString& nome);

    ConfiguracoesCaixa leConfiguracoes() const;
    void gravaConfiguracoes(const ConfiguracoesCaixa& c);

    // [ECF] biblioteca: a biblioteca da impressora fiscal (vazio: o padrão de quem chama).
    QString bibliotecaImpressora() const;
    // [ECF] pastaSaida: onde a biblioteca escreve seus arquivos (vazio: o padrão de quem chama).
    QString pastaSaidaImpressora() const;

    // [Portas] LPT1/LPT2: o dispositivo de cada porta paralela (padrão /dev/lp0 e /dev/lp1).
    QString dispositivoPorta(const QString& porta) const;

private:
    ArquivoIni m_ini;
};
