#pragma once

#include "NotaConsumidor.h"

#include <QString>
#include <map>

// O que o caixa precisa para emitir a NFC-e, da seção [NFCe] do INI local:
//   Serie=1              série das NFC-e deste caixa (cada caixa a sua; 1 quando falta)
//   Ambiente=2           tpAmb: 1 produção, 2 homologação
//   Certificado=...      o arquivo PKCS#12 do A1
//   SenhaCertificado=... o arquivo com a senha, que só o usuário do caixa lê
//   IdCSC=1, CSC=...     o Código de Segurança do Contribuinte e o seu identificador
//   CodigoMunicipio=...  o código IBGE do município da loja (7 dígitos)
//   Exportacao=...       a pasta que a retaguarda lê (padrão: NFCe/ ao lado do INI do servidor)
//   Danfe=porta|pdf      o DANFE na impressora de recibos ([Portas]) ou em PDF
//   Porta=LPT1           a porta da impressora de recibos, como [Portas] a nomeia
//   PastaPdf=...         onde ficam os DANFE em PDF (padrão: DANFE/ ao lado do executável)
//   ViaDoEstabelecimento=N   a segunda via da contingência, para as UFs que a pedem
//   Justificativa=...    o xJust da contingência
//   EsperaAutorizacao=5  segundos que o caixa espera a autorização antes da contingência
//   PrazoCancelamento=30 minutos depois da emissão em que o cancelamento ainda é aceito
//   AcsConfiaveis=...    o PEM com as ACs do servidor da SEFAZ (vazio: as do sistema)
//   IntervaloFila=60     segundos entre as tentativas de transmitir a fila da contingência
//   RespTecCNPJ=...      o responsável técnico pelo programa (infRespTec): sem ele, a nota não
//   RespTecContato=...   leva o grupo; com ele, contato, e-mail e telefone (só dígitos) são
//   RespTecEmail=...     obrigatórios
//   RespTecFone=...
//   RespTecIdCSRT=01     o CSRT que a SEFAZ deu ao desenvolvedor e o seu identificador, nas UFs
//   RespTecCSRT=...      que o pedem (a nota leva só o hash dele com a chave)
// e da seção [NFCeFormasPagamento], uma linha por forma de pagamento da retaguarda
// (ID_TP_PAGTO=tPag), para a loja que quer outro código que o do nome da forma.
struct ConfiguracaoNFCe {
    int serie = 1;
    int ambiente = 2;
    QString certificado;
    QString arquivoSenha;
    QString idCsc;
    QString csc;
    int codigoMunicipio = 0;
    QString pastaExportacao; // vazia: NFCe/ ao lado do INI do servidor
    bool danfeEmPdf = false;
    QString porta = QStringLiteral("LPT1");
    QString pastaPdf;
    bool viaDoEstabelecimento = false;
    QString justificativa;
    int esperaMs = 5000;
    int prazoCancelamentoMinutos = 30;
    QString acsConfiaveis;
    int intervaloFilaMs = 60000;
    std::map<int, QString> tiposDePagamento; // ID_TP_PAGTO → tPag
    ResponsavelTecnico responsavelTecnico;
};

ConfiguracaoNFCe LeConfiguracaoNFCe(const QString& caminhoIniLocal);

// A pasta da exportação de um mês: a do INI ou NFCe/ ao lado do INI do servidor, mais AAAAMM.
QString PastaDeExportacao(const ConfiguracaoNFCe& c, const QString& caminhoIniLocal, int ano,
                          int mes);
