#pragma once

#include "ServicosNFe.h"

#include <QString>
#include <QUrl>
#include <map>
#include <stdexcept>

class ArquivoIni;

// Os endereços dos serviços de uma UF num ambiente. Vêm do arquivo de dados que acompanha o
// executável (servicos-nfce.ini, seção "UF-ambiente", uma chave por serviço com o nome do WSDL,
// ou "Base" com o começo comum a que se junta "<serviço>.asmx"), e o INI local da loja pode
// trocar qualquer um na seção [ServicosNFCe], com as mesmas chaves.
using EnderecosDosServicos = std::map<ServicoNFe, QUrl>;

class ErroDeConfiguracao : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Lança ErroDeConfiguracao, com o que falta e onde preencher, quando um serviço fica sem
// endereço https válido (a produção que a loja ainda não preencheu, uma UF fora do arquivo).
EnderecosDosServicos LeEnderecosDosServicos(const ArquivoIni& dados, const QString& uf,
                                            int ambiente, const ArquivoIni* iniLocal = nullptr);
