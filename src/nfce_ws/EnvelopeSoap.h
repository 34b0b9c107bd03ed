#pragma once

#include "ServicosNFe.h"

#include <QByteArray>
#include <QString>

// O envelope SOAP 1.2 dos serviços 4.00: a mensagem vai dentro de nfeDadosMsg, no namespace do
// WSDL do serviço, sem cabeçalho; a resposta vem dentro de nfeResultMsg.

inline constexpr char NamespaceSoap12[] = "http://www.w3.org/2003/05/soap-envelope";

// A mensagem (consStatServ, enviNFe...) perde a declaração XML e entra no corpo.
QByteArray MontaEnvelope(ServicoNFe servico, const QByteArray& mensagem);

// O Content-Type com a action do serviço, como o SOAP 1.2 pede.
QByteArray TipoDoConteudo(ServicoNFe servico);

// A declaração XML de um documento sai; o resto fica como está (a assinatura depende dele).
QByteArray SemDeclaracaoXml(const QByteArray& xml);

struct CorpoDaResposta {
    enum class Tipo { Mensagem, Falha, Ilegivel };
    Tipo tipo = Tipo::Ilegivel;
    QByteArray mensagem; // o elemento de retorno (retEnviNFe...), com o seu namespace
    QString motivo;      // da Fault ou do que não se pôde ler
};

// Abre o envelope da resposta: a mensagem dentro de nfeResultMsg, uma soap:Fault com o seu
// texto, ou o que não é um envelope SOAP 1.2.
CorpoDaResposta LeEnvelope(const QByteArray& resposta);
