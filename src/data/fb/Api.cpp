#include "Api.h"

#include <ibase.h>
#include <iberror.h>

namespace fb::api
{

Firebird::IMaster* master()
{
    static Firebird::IMaster* m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil* util()
{
    static Firebird::IUtil* u = master()->getUtilInterface();
    return u;
}

Firebird::IProvider* provider()
{
    // O despachante escolhe o servidor remoto (nome "host:caminho") ou o motor embutido
    // (caminho puro), conforme os provedores do firebird.conf.
    static Firebird::IProvider* p = master()->getDispatcher();
    return p;
}

Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}

Status::~Status()
{
    m_status->dispose();
}

bool Status::failed() const
{
    return (m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

Error Status::error() const
{
    char texto[4096];
    util()->formatStatus(texto, sizeof texto,
                         const_cast<Firebird::CheckStatusWrapper*>(&m_wrapper));
    const ISC_STATUS* vetor = m_wrapper.getErrors();
    const long gds = vetor[0] == isc_arg_gds ? vetor[1] : 0;
    QString mensagem = QString::fromUtf8(texto);
    Error::Kind tipo = Error::Kind::Other;
    for (const ISC_STATUS* p = vetor; *p != isc_arg_end; p += 2) {
        if (p[0] == isc_arg_gds && tipo == Error::Kind::Other)
            tipo = Error::kindOf(p[1]);
        if (p[0] == isc_arg_gds && p[1] == isc_transliteration_failed) {
            // O banco é WIN1252: um caractere fora dessa página não tem como ser gravado.
            mensagem = QStringLiteral("O texto contém um caractere que o banco de dados não "
                                      "aceita (fora da página de código WIN1252).\n") +
                       mensagem;
            break;
        }
        if (p[0] == isc_arg_cstring)
            p += 1; // argumento de três posições
    }
    return Error(mensagem, isc_sqlcode(vetor), gds, tipo);
}

void Status::check()
{
    if (failed()) {
        Error e = error();
        m_wrapper.init();
        throw e;
    }
}

Xpb::Xpb(unsigned kind) : m_builder(util()->getXpbBuilder(&m_status, kind, nullptr, 0))
{
    m_status.check();
}

Xpb::~Xpb()
{
    m_builder->dispose();
}

void Xpb::tag(unsigned char t)
{
    m_builder->insertTag(&m_status, t);
    m_status.check();
}

void Xpb::integer(unsigned char t, int v)
{
    m_builder->insertInt(&m_status, t, v);
    m_status.check();
}

void Xpb::string(unsigned char t, const QByteArray& v)
{
    m_builder->insertString(&m_status, t, v.constData());
    m_status.check();
}

unsigned Xpb::length()
{
    const unsigned n = m_builder->getBufferLength(&m_status);
    m_status.check();
    return n;
}

const unsigned char* Xpb::buffer()
{
    const unsigned char* b = m_builder->getBuffer(&m_status);
    m_status.check();
    return b;
}

} // namespace fb::api
