/*
 * Builds the texts shown when a sign-on fails, either through a lost connection or through the
 * server's login refusal. The functions put strings together and keep no state; LoginsRefusedText
 * ends with LoginsUndoText, so the advice on allowing logins is worded in one place.
 */
#include "manager/SignOnWords.h"

namespace zvManager {

QString SignOnLostText(const QString &server, int port, const QString &doing)
{
    // The text names Retry and Cancel, so the box that shows it has to offer those two buttons.
    return QStringLiteral("The connection to %1, port %2, was lost while zvManager was %3, before the server "
                          "answered. Signing on changes nothing on the server, so it can be tried again.\r\n\r\n"
                          "Retry signs on again from the start; Cancel closes zvManager.")
        .arg(server)
        .arg(port)
        .arg(doing);
}

QString LoginsRefusedText(LoginChange change, const QString &message)
{
    QString text;
    // Each opening ends in a colon because the server's message follows it. There is no default
    // branch, so a new LoginChange value needs its own case or the text starts without an opening.
    switch (change) {
    case LoginChange::DisabledLogins:
        text = QStringLiteral("Logins are now disabled: the Disable Logins set on the Shutdown page has taken, and the "
                              "server refused the sign-on with its login message:");
        break;
    case LoginChange::StartedShutdown:
        text = QStringLiteral("The shutdown is under way: the server refused the sign-on with the shutdown's message, "
                              "so logins are blocked until it is called off:");
        break;
    case LoginChange::None:
        text = QStringLiteral("Logins are disabled on this server: it refused the sign-on with its login message:");
        break;
    }
    // The message is joined with + and not through arg(), so a percent sign in it stays as the
    // server sent it.
    return text + QStringLiteral("\r\n\r\n    ") + message
        + QStringLiteral("\r\n\r\nzvManager cannot sign on to this server until logins are allowed again, and does not "
                         "ask for a sign-on the server would refuse.\r\n\r\n")
        + LoginsUndoText();
}

QString LoginsUndoText()
{
    return QStringLiteral("To allow logins again: a zvManager still signed on to this server clears Disable Logins on "
                          "its Shutdown page (a shutdown: Startup there calls it off). With no one signed on, the "
                          "server's administrator empties the login message on the server itself; the demo server "
                          "(zvDemoServer) keeps it only while it runs, so stopping it and starting it again allows "
                          "logins.");
}

} // namespace zvManager
