#pragma once

#include <QString>

// What zvManager says when a sign-on cannot go through: the connection lost under it, or the
// server refusing every sign-on because logins are disabled.
namespace zvManager {

// A change of the Shutdown page that makes the server refuse sign-ons.
enum class LoginChange { None, DisabledLogins, StartedShutdown };

// The connection was lost while zvManager was Doing ("signing on", "checking the server's
// version"): said with the Retry and Cancel the box offers.
QString SignOnLostText(const QString &server, int port, const QString &doing);
// What stands when the server refused a sign-on with its login message: logins are disabled
// (Change, when this session made it, is named as having taken), zvManager cannot sign on, and
// how logins are allowed again.
QString LoginsRefusedText(LoginChange change, const QString &message);
// How logins are allowed again when zvManager can no longer sign on to do it.
QString LoginsUndoText();

} // namespace zvManager
