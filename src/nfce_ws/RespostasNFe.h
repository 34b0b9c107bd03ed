#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// O que cada chamada a um serviço da SEFAZ devolve. O desfecho separa a resposta do autorizador
// (que pode ser uma rejeição, com o seu código) de tudo o que impediu haver resposta: quem
// chama decide a contingência por ele, nunca pelo texto.
enum class Desfecho {
    Respondido,    // o autorizador respondeu; cStat e xMotivo dizem o quê
    SemConexao,    // a conexão nem se abriu (recusada, endereço não achado): nada foi enviado
    SemResposta,   // a conexão caiu depois do envio: o pedido pode ter chegado
    TempoEsgotado, // passou a espera configurada: o pedido pode ter chegado
    FalhaTls,  // o certificado do servidor não é de uma AC confiável, ou o nosso foi recusado
    ErroHttp,  // um status HTTP de erro sem envelope SOAP legível
    FalhaSoap, // o servidor devolveu uma soap:Fault
    RespostaIlegivel, // veio algo que não é a resposta do serviço
    ErroLocal,        // o pedido não pôde ser montado ou assinado aqui
};

// Verdadeiro quando o pedido pode ter chegado ao autorizador sem que a resposta voltasse: antes
// de reenviar uma NFC-e assim, consulta-se a chave.
bool PodeTerChegado(Desfecho desfecho);

// O protNFe: o protocolo de autorização (ou a rejeição) de uma NF-e.
struct ProtocoloNFe {
    QString chave;
    QString protocolo;   // nProt; vazio numa rejeição
    QString recebimento; // dhRecbto
    QString resumo;      // digVal
    int codigo = 0;      // cStat
    QString motivo;      // xMotivo
    QByteArray xml;      // o protNFe inteiro, com o seu namespace, para o nfeProc

    // 100 autorizado, 150 autorizado fora de prazo.
    bool autorizado() const { return codigo == 100 || codigo == 150; }
};

struct RetornoDoServico {
    Desfecho desfecho = Desfecho::ErroLocal;
    QString mensagem;    // em português, para o operador e para o log
    int codigo = 0;      // cStat da resposta
    QString motivo;      // xMotivo da resposta
    QString recebimento; // dhRecbto da resposta, quando vem
    QByteArray pedido;   // a mensagem enviada (sem o envelope)
    QByteArray resposta; // a mensagem recebida (sem o envelope)
    int statusHttp = 0;
    qint64 duracaoMs = 0;

    bool respondido() const { return desfecho == Desfecho::Respondido; }
};

struct RetornoStatus : RetornoDoServico {
    int tempoMedio = 0; // tMed, em segundos
    // 107: em operação.
    bool emOperacao() const { return respondido() && codigo == 107; }
};

struct RetornoAutorizacao : RetornoDoServico {
    QString recibo; // nRec, quando o lote foi recebido para processar depois (103)
    std::optional<ProtocoloNFe> protocolo;

    bool autorizada() const { return respondido() && protocolo && protocolo->autorizado(); }
    bool emProcessamento() const { return respondido() && (codigo == 103 || codigo == 105); }
    // O código do documento quando há protNFe; senão o do lote (225 esquema, 297 assinatura).
    int codigoDoDocumento() const { return protocolo ? protocolo->codigo : codigo; }
    QString motivoDoDocumento() const { return protocolo ? protocolo->motivo : motivo; }
};

struct RetornoConsulta : RetornoDoServico {
    std::optional<ProtocoloNFe> protocolo;
    QList<QByteArray> eventos; // os procEventoNFe que vieram
    // 100 autorizada, 101 cancelada, 217 não consta na base.
    bool naoConsta() const { return respondido() && codigo == 217; }
};

struct RetornoEvento : RetornoDoServico {
    int codigoDoEvento = 0; // cStat do retEvento
    QString motivoDoEvento;
    QString protocoloDoEvento;
    QString registro;     // dhRegEvento
    QByteArray evento;    // o evento assinado que foi enviado
    QByteArray retEvento; // o retEvento, com o seu namespace

    // 135 registrado e vinculado; 155 cancelamento fora de prazo homologado.
    bool registrado() const
    {
        return respondido() && (codigoDoEvento == 135 || codigoDoEvento == 155);
    }
};

struct RetornoInutilizacao : RetornoDoServico {
    QString protocolo;
    QByteArray inutilizacao; // o inutNFe assinado que foi enviado
    bool homologada() const { return respondido() && codigo == 102; }
};

// Lêem a mensagem de retorno do serviço (sem o envelope) e preenchem o retorno; falso quando a
// mensagem não é a resposta esperada (outra raiz, sem cStat).
bool LeRetornoStatus(const QByteArray& mensagem, RetornoStatus& retorno);
bool LeRetornoAutorizacao(const QByteArray& mensagem, RetornoAutorizacao& retorno);
bool LeRetornoRecibo(const QByteArray& mensagem, RetornoAutorizacao& retorno);
bool LeRetornoConsulta(const QByteArray& mensagem, RetornoConsulta& retorno);
bool LeRetornoEvento(const QByteArray& mensagem, RetornoEvento& retorno);
bool LeRetornoInutilizacao(const QByteArray& mensagem, RetornoInutilizacao& retorno);
