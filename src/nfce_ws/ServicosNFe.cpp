#include "ServicosNFe.h"

namespace
{

struct Nomes {
    const char* servico;
    const char* operacao;
};

Nomes nomes(ServicoNFe servico)
{
    switch (servico) {
    case ServicoNFe::StatusServico:
        return {"NFeStatusServico4", "nfeStatusServicoNF"};
    case ServicoNFe::Autorizacao:
        return {"NFeAutorizacao4", "nfeAutorizacaoLote"};
    case ServicoNFe::RetAutorizacao:
        return {"NFeRetAutorizacao4", "nfeRetAutorizacaoLote"};
    case ServicoNFe::ConsultaProtocolo:
        return {"NFeConsultaProtocolo4", "nfeConsultaNF"};
    case ServicoNFe::RecepcaoEvento:
        return {"NFeRecepcaoEvento4", "nfeRecepcaoEvento"};
    case ServicoNFe::Inutilizacao:
        return {"NFeInutilizacao4", "nfeInutilizacaoNF"};
    }
    return {"", ""};
}

} // namespace

QString NomeDoServico(ServicoNFe servico)
{
    return QString::fromLatin1(nomes(servico).servico);
}

QString OperacaoDoServico(ServicoNFe servico)
{
    return QString::fromLatin1(nomes(servico).operacao);
}

QString NamespaceDoServico(ServicoNFe servico)
{
    return QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/") + NomeDoServico(servico);
}

QString AcaoDoServico(ServicoNFe servico)
{
    return NamespaceDoServico(servico) + QLatin1Char('/') + OperacaoDoServico(servico);
}

std::optional<ServicoNFe> ServicoPeloNome(const QString& nome)
{
    for (ServicoNFe s : TodosOsServicos)
        if (NomeDoServico(s).compare(nome, Qt::CaseInsensitive) == 0)
            return s;
    return std::nullopt;
}
