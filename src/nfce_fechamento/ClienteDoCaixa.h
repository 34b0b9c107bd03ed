#pragma once

#include "ClienteNFCe.h"
#include "ConfiguracaoNFCe.h"

#include <memory>

// O cliente dos serviços da SEFAZ para a UF e o ambiente do caixa: os endereços de
// servicos-nfce.ini ao lado do executável (ou de [ServicosNFCe] do INI local), o A1 da loja, as
// ACs confiáveis e a espera do INI. Sem endereço configurado não há cliente: `motivo` diz o que
// falta e o caixa emite em contingência.
std::unique_ptr<ClienteNFCe> ClienteDoCaixa(const ConfiguracaoNFCe& c,
                                            const QString& caminhoExecutavel,
                                            const QString& caminhoIniLocal, const QString& uf,
                                            const CertificadoA1& a1, const Relogio& relogio,
                                            QString& motivo);
