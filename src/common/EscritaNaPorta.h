#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

// A escrita na porta numa linha própria: uma impressora desligada ou fora de linha prende a
// abertura ou a escrita do dispositivo por tempo indeterminado, e o caixa não pode parar com ela.
// A linha fica com a sua cópia dos bytes e do resultado; se o prazo vence, ela segue presa
// sozinha até a porta responder (ou o programa terminar), sem tocar em nada do caixa. Devolve o
// motivo da falha, ou vazio quando tudo foi aceito; nada quando o prazo venceu.
std::optional<QString> EscreveNaPorta(const QString& dispositivo, const QByteArray& bytes,
                                      std::chrono::milliseconds prazo);
