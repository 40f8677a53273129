#pragma once

#include <QString>

#include <exception>

// An error reply that carries no text reaches the box as the broker's bare "Remote Procedure
// Call Error: ", which names nothing. The command that made the call names what the server
// refused instead, and the procedure that carried it.
namespace zvManager {

// Inside a catch block: the failure being handled, or, when it is a refusal without a word, an
// error of the same outcome that says what was refused: Refused is a phrase after "refused to"
// ("store the new value of Site name"), Procedure the remote procedure ("XANQMRPC SETPAR").
std::exception_ptr NamedRefusal(const QString &Refused, const QString &Procedure);
// Rethrows NamedRefusal.
[[noreturn]] void RethrowNamed(const QString &Refused, const QString &Procedure);
// The text NamedRefusal's failure shows.
QString RefusalText(const QString &Refused, const QString &Procedure);
// The reason a sentence gives in brackets: the server's own words of a refusal, or
// RefusalText's on one line when it gave none.
QString RefusalReason(const QString &Refused, const QString &Procedure);

} // namespace zvManager
