#pragma once

#include "ConfiguracaoNFCe.h"
#include "LojaNFCe.h"

#include <QDateTime>

// A cópia da NFC-e para a retaguarda: <chave>-nfe.xml na pasta do mês da emissão, o nfeProc
// quando há protocolo (ele substitui, com o mesmo nome, o documento da contingência), senão o
// documento assinado. `chaveAnterior`, quando diferente, é a cópia que deixa de valer (a
// contingência trocada pela emissão normal que a SEFAZ autorizou). Lança std::runtime_error.
void ExportaNFCe(const ConfiguracaoNFCe& c, const QString& caminhoIniLocal,
                 const DocumentoGuardado& documento, const QString& chaveAnterior = QString());

// O dhRecbto da SEFAZ (com o deslocamento da UF) como a hora da loja, para DH_RECEBTO_NFE.
QDateTime MomentoDaSefaz(const QString& dhRecbto);
