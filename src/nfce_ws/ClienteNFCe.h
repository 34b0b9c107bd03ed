#pragma once

#include "CertificadoA1.h"
#include "EnderecosDosServicos.h"
#include "PedidosNFe.h"
#include "RespostasNFe.h"

#include <QSslConfiguration>
#include <QString>
#include <QTimeZone>

class Relogio;

struct ConfiguracaoDoCliente {
    QString uf;
    int ambiente = 2;
    EnderecosDosServicos enderecos;
    CertificadoA1 a1;
    // O arquivo PEM com as ACs em que a loja confia para o certificado do servidor; vazio: as
    // do sistema.
    QString acsConfiaveis;
    int esperaMs = 5000; // a espera de cada chamada, do envio ao fim da resposta
    QTimeZone fuso = QTimeZone(QByteArrayLiteral("America/Sao_Paulo")); // o da UF, nos eventos
};

// O cliente dos serviços da NFC-e: cada chamada monta a mensagem, assina o que o leiaute manda
// assinar, faz o POST SOAP 1.2 sobre HTTPS (o A1 como certificado do cliente, o do servidor
// conferido com as ACs confiáveis) e espera a resposta no máximo `esperaMs`, rodando um laço de
// eventos local que não aceita teclas nem cliques. Nada lança: todo desfecho volta no retorno,
// com a mensagem em português, e vai para o log.
// Cada chamada usa o seu próprio gerente de rede, por isso o cliente pode ser criado numa
// linha de execução e usado noutra, uma chamada de cada vez. O relógio tem de durar mais que
// o cliente.
class ClienteNFCe
{
public:
    ClienteNFCe(ConfiguracaoDoCliente configuracao, const Relogio& relogio);

    const ConfiguracaoDoCliente& configuracao() const { return m_cfg; }

    RetornoStatus StatusServico();
    // Uma NFC-e assinada (NFe com infNFeSupl e Signature) num lote síncrono.
    RetornoAutorizacao Autoriza(const QByteArray& nfeAssinada, qint64 idLote);
    // O resultado de um lote recebido para processar depois (cStat 103).
    RetornoAutorizacao ConsultaRecibo(const QString& recibo);
    RetornoConsulta ConsultaProtocolo(const QString& chave);
    // O ambiente e o momento do evento vêm do cliente (o relógio no fuso da UF).
    RetornoEvento Cancela(PedidoDeCancelamento pedido, qint64 idLote);
    // O ambiente vem do cliente; a UF e o ano também, quando o pedido não os traz.
    RetornoInutilizacao Inutiliza(PedidoDeInutilizacao pedido);

private:
    void troca(ServicoNFe servico, RetornoDoServico& retorno) const;
    void concluiLeitura(ServicoNFe servico, bool lido, RetornoDoServico& retorno) const;

    ConfiguracaoDoCliente m_cfg;
    const Relogio& m_relogio;
    QSslConfiguration m_ssl;
    QString m_erroDeConfiguracao;
};
