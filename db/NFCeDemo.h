#pragma once

#include <QString>

// O que a NFC-e de demonstração pede, feito pelo `openssl` numa pasta: uma AC de teste
// (ac-demo.pem), o A1 da loja emitido por ela (loja-demo.pfx, com o CNPJ no nome como nos A1 de
// verdade), o arquivo da senha (modo 600, só o dono lê), e um CSC sorteado. As chaves [NFCe] do
// INI local apontam para eles, em homologação (tpAmb 2), com o DANFE em PDF (o demo não tem
// impressora de recibos). Uma pasta que já tem o A1 o guarda: refazer o INI não troca o
// certificado nem o CSC das notas já emitidas.
struct NFCeDemo {
    QString pasta;
    QString razaoSocial;
    QString cnpj;
    int codigoMunicipio = 3550308; // São Paulo, a cidade do caixa de demonstração
};

// Lança std::runtime_error com a saída do openssl quando ele falha.
void PreparaNFCeDemo(const NFCeDemo& demo, const QString& caminhoIniLocal);
