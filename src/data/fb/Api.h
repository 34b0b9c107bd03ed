#pragma once

// Acesso interno à API orientada a objetos do Firebird 3. Só os arquivos desta pasta incluem.

#include "Error.h"

#include <firebird/Interface.h>

namespace fb::api
{

Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// Um IStatus com seu invólucro de verificação, liberado no destrutor.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;

    Firebird::CheckStatusWrapper* operator&() { return &m_wrapper; }
    bool failed() const;
    // Lança fb::Error com a mensagem formatada quando a última chamada falhou.
    void check();
    Error error() const;

private:
    Firebird::IStatus* m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

// Constrói DPB/TPB/BPB e devolve o buffer; libera o construtor no destrutor.
class Xpb
{
public:
    explicit Xpb(unsigned kind);
    ~Xpb();
    Xpb(const Xpb&) = delete;
    Xpb& operator=(const Xpb&) = delete;

    void tag(unsigned char t);
    void integer(unsigned char t, int v);
    void string(unsigned char t, const QByteArray& v);
    unsigned length();
    const unsigned char* buffer();

private:
    Status m_status;
    Firebird::IXpbBuilder* m_builder;
};

} // namespace fb::api
