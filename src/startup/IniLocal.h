#pragma once

#include "ArquivoIni.h"

#include <QString>

// As configurações do caixa guardadas no INI local (seção "Configuracoes"), com os padrões de
// quando o arquivo ou a chave faltam.
struct ConfiguracoesCaixa {
    int iModeloImpressora = 0; // impressora fiscal: 38/39 biblioteca, 88 componente, 0 nenhuma
    int iImpressoraPedidoOrcamento = 0; // pedidos: 0 nenhuma, 1 e 2 as portas paralelas
    int iTipoOPeracao = 0;              // natureza de operação padrão
    int iNossaEmpresa = 0;
    int iCidade = 0;
    QString sEstado;
    int iCliente = 0; // consumidor final
    QString sSerieCupom;
    QString sHistoricoFinanceiro;
    int iCentroCusto = 0;
    int iPlanoPagamento = 0;
    int iFormaPagto = 0;
    int iVendedorPadrao = 0; // 0: sem vendedor padrão
    int iMotivoFinanc = 0;
    QString sReceberFechamento = QStringLiteral("N");

    bool operator==(const ConfiguracoesCaixa&) const = default;
};

// O INI local do caixa, ao lado do executável (NomeIniLocal): onde está o INI do servidor,
// as configurações do caixa e, nesta plataforma, os dispositivos das portas paralelas.
class IniLocal
{
public:
    explicit IniLocal(const QString& caminho) : m_ini(caminho) {}

    const QString& caminho() const { return m_ini.caminho(); }

    // [IniServidor] nomearquivo: o INI do servidor; vazio quando ainda não foi escolhido.
    QString nomeArquivoIniServidor() const;
    void gravaNomeArquivoIniServidor(const QString& nome);

    ConfiguracoesCaixa leConfiguracoes() const;
    void gravaConfiguracoes(const ConfiguracoesCaixa& c);
    // [Configuracoes] QuantidadeMaxima: a maior quantidade de um item que o caixa aceita (padrão
    // 9 999; 0 ou menos volta ao padrão; nunca acima do que a coluna da quantidade guarda).
    int quantidadeMaxima() const;
    static constexpr int QuantidadeMaximaPadrao = 9999;
    static constexpr int QuantidadeMaximaDaColuna = 999999; // qt_produto numeric(9,3)

    // [ECF] biblioteca: a biblioteca da impressora fiscal (vazio: o padrão de quem chama).
    QString bibliotecaImpressora() const;
    // [ECF] pastaSaida: onde a biblioteca escreve seus arquivos (vazio: o padrão de quem chama).
    QString pastaSaidaImpressora() const;

    // [Banco] EsperaBloqueio: quantos segundos uma gravação espera por um registro que outro
    // caixa prendeu antes de avisar o operador (padrão 10; 0 ou menos volta ao padrão).
    int esperaBloqueio() const;
    static constexpr int EsperaBloqueioPadrao = 10;

    // [Portas] LPT1/LPT2: o dispositivo de cada porta paralela (padrão /dev/lp0 e /dev/lp1).
    QString dispositivoPorta(const QString& porta) const;
    void gravaDispositivoPorta(const QString& porta, const QString& dispositivo);
    // [Portas] PaginaDeCodigo: a página de código do texto enviado às portas (padrão
    // windows-1252).
    QString paginaDeCodigoPortas() const;
    // [Portas] PrazoSegundos: quanto o fechamento espera a impressora de pedidos aceitar o pedido
    // antes de avisar o operador (padrão 10; no mínimo 1).
    int prazoPortasSegundos() const;

    // [Atualizacao] EnderecoAtualizador: de onde baixar o atualizador da tarmeli quando ele falta
    // na pasta de atualização (vazio: o endereço padrão, por https).
    QString enderecoAtualizador() const;

private:
    ArquivoIni m_ini;
};
