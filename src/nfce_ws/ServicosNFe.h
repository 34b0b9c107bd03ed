#pragma once

#include <QString>
#include <array>
#include <optional>

// Os serviços do leiaute 4.00 que a NFC-e usa, com os nomes dos WSDL do Manual de Orientação do
// Contribuinte: o nome do serviço (que dá o namespace de nfeDadosMsg e o endereço) e a operação
// (que vai na action do Content-Type do SOAP 1.2).
enum class ServicoNFe {
    StatusServico,
    Autorizacao,
    RetAutorizacao,
    ConsultaProtocolo,
    RecepcaoEvento,
    Inutilizacao,
};

inline constexpr std::array<ServicoNFe, 6> TodosOsServicos{
    ServicoNFe::StatusServico,     ServicoNFe::Autorizacao,    ServicoNFe::RetAutorizacao,
    ServicoNFe::ConsultaProtocolo, ServicoNFe::RecepcaoEvento, ServicoNFe::Inutilizacao};

// "NFeAutorizacao4"
QString NomeDoServico(ServicoNFe servico);
// "nfeAutorizacaoLote"
QString OperacaoDoServico(ServicoNFe servico);
// "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4"
QString NamespaceDoServico(ServicoNFe servico);
// O namespace mais "/" mais a operação.
QString AcaoDoServico(ServicoNFe servico);
// O serviço pelo nome (sem distinção de maiúsculas); vazio para um nome desconhecido.
std::optional<ServicoNFe> ServicoPeloNome(const QString& nome);
