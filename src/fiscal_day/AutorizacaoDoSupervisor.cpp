/*
 * Checks a user name and password against sis_usuario and returns the outcome as an Autorizacao
 * value. A blank password matches only a user whose stored password is null, and both typed values
 * are bound as parameters.
 */
#include "AutorizacaoDoSupervisor.h"

#include "Query.h"
#include "Tdm.h"

Autorizacao AutorizaSupervisor(Tdm& dm, const QString& usuario, const QString& senha)
{
    if (usuario.trimmed().isEmpty())
        return Autorizacao::UsuarioVazio;
    fb::Query login(dm.banco(), dm.transacao());
    login.setSql(senha.isEmpty()
                     ? QStringLiteral(
                           " select id_gr_usuario, id_usuario  from sis_usuario  where nm_acesso = "
                           ":usuario and ds_senha is null ")
                     : QStringLiteral(
                           " select id_gr_usuario, id_usuario  from sis_usuario  where nm_acesso = "
                           ":usuario and ds_senha = :senha"));
    login.paramByName(QStringLiteral("usuario")).setAsString(usuario);
    if (!senha.isEmpty())
        login.paramByName(QStringLiteral("senha")).setAsString(senha);
    login.open();
    if (!login.isEmpty())
        return Autorizacao::Autorizado;
    // A miss with a blank password is reported apart from a wrong password, so the caller can tell
    // the two cases apart.
    return senha.isEmpty() ? Autorizacao::SenhaVazia : Autorizacao::Recusado;
}
