#pragma once

#include <QByteArray>

// Os documentos que se guardam depois da resposta: o documento assinado junto da resposta do
// autorizador, cada um no seu leiaute (nfeProc 4.00, procEventoNFe 1.00, ProcInutNFe 4.00). O
// documento assinado entra como foi assinado, byte a byte. Lançam std::invalid_argument quando
// a resposta não é a do documento (outra chave, outro Id, falta o elemento).

QByteArray MontaNfeProc(const QByteArray& nfeAssinada, const QByteArray& protNFe);
QByteArray MontaProcEventoNFe(const QByteArray& eventoAssinado, const QByteArray& retEvento);
QByteArray MontaProcInutNFe(const QByteArray& inutNFeAssinado, const QByteArray& retInutNFe);
