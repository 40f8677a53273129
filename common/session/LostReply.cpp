/*
 * Turns the outcome of a read-back into the words and the icon the user sees after a step whose
 * reply was lost. A ReadBack value goes into LostStoreText or LostDeleteText, which pick the
 * matching sentence builder; TellLostStore and TellLostDelete do the same and show the result
 * through TellLost. The same value means opposite things for the two kinds of step: Found is
 * success for a store and failure for a delete. Nothing here keeps state between calls.
 */
#include "common/session/LostReply.h"

#include "platform/ui/MessageFlags.h"
#include "platform/ui/Prompts.h"

namespace zv {

ReadBack FindRecord(bool Read, const QStringList &Lines, const std::function<bool(const QString &Record)> &Matches,
                    QString *Record)
{
    // A failed read is settled before the lines are looked at: with Read false even lines that
    // came along are ignored, while Read true with no lines gives Missing.
    if (!Read)
        return ReadBack::Unreadable;
    for (const QString &line : Lines) {
        if (Matches(line)) {
            // Record is written on a match alone, so after Missing or Unreadable it still holds
            // what the caller put there.
            if (Record)
                *Record = line;
            return ReadBack::Found;
        }
    }
    return ReadBack::Missing;
}

QString LostReplyStored(const QString &What)
{
    return QStringLiteral("The server did not answer, but ") + What + QStringLiteral(" is on file.");
}

QString LostReplyNotStored(const QString &What)
{
    return QStringLiteral("The server did not answer, and ") + What
        + QStringLiteral(" is not on file: nothing was stored. You can save it again.");
}

QString LostReplyDeleted(const QString &What)
{
    return QStringLiteral("The server did not answer, but ") + What + QStringLiteral(" was deleted.");
}

QString LostReplyNotDeleted(const QString &What)
{
    return QStringLiteral("The server did not answer, and ") + What
        + QStringLiteral(" is still on file: it was not deleted. You can delete it again.");
}

QString LostReplyUnclear(const QString &What, const QString &Shown, const QString &Verb)
{
    // Shown opens a sentence here and so comes capitalized ("The list"); in
    // LostReplyUnclearWhileGone it stands inside one and is lower case.
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + What
        + QStringLiteral(" was stored. ") + Shown + QStringLiteral(" is read again: check it before you ") + Verb
        + QStringLiteral(" anything again.");
}

QString LostReplyDeleteUnclear(const QString &What, const QString &Shown)
{
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + What
        + QStringLiteral(" was deleted. ") + Shown + QStringLiteral(" is read again: check it before you delete anything again.");
}

QString LostReplyUnclearWhileGone(const QString &What, const QString &Done, const QString &Shown, const QString &Verb,
                                  const QString &SignOn)
{
    // The hint brings its own leading space and brackets, so an empty SignOn leaves no gap: "After
    // you sign on again, the list will show it".
    const QString signOn = SignOn.isEmpty() ? QString() : QStringLiteral(" (") + SignOn + QLatin1Char(')');
    return QStringLiteral("The server did not answer, and the connection to it is gone, so it cannot be told now whether ")
        + What + QLatin1Char(' ') + Done + QStringLiteral(". After you sign on again") + signOn + QStringLiteral(", ") + Shown
        + QStringLiteral(" will show it: check it before you ") + Verb + QStringLiteral(" anything again.");
}

QString JoinNames(const QStringList &Names)
{
    QString text;
    for (qsizetype i = 0; i < Names.size(); ++i) {
        // The separator goes in front of a name: for a, b, c, i = 1 adds a comma, and i = 2, where
        // i + 1 equals the size 3, adds " and ".
        if (i > 0)
            text += i + 1 == Names.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        text += Names.at(i);
    }
    return text;
}

QString SentenceStart(QString Text)
{
    // An empty string has no character 0 to read or write, so it is returned as it came.
    if (!Text.isEmpty())
        Text[0] = Text.at(0).toUpper();
    return Text;
}

QString StepsNotSentText(const QStringList &Steps)
{
    if (Steps.isEmpty())
        return {};
    return QStringLiteral("Not sent until that is known: ") + JoinNames(Steps) + QLatin1Char('.');
}

QString SignOnAgainKey()
{
    return QStringLiteral("zvSession.SignOnAgain");
}

QString LostSendText(const QString &What)
{
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + What
        + QStringLiteral(" went out; it may well have. It was not sent again.");
}

QString LostStoreText(ReadBack Found, const QString &What, const QString &Shown, const QString &Verb)
{
    // Unreadable leaves the switch and shares the last return, so a text comes back whatever the
    // value.
    switch (Found) {
    case ReadBack::Found: return LostReplyStored(What);
    case ReadBack::Missing: return LostReplyNotStored(What);
    case ReadBack::Unreadable: break;
    }
    return LostReplyUnclear(What, Shown, Verb);
}

QString LostDeleteText(ReadBack Found, const QString &What, const QString &Shown)
{
    switch (Found) {
    case ReadBack::Found: return LostReplyNotDeleted(What);
    case ReadBack::Missing: return LostReplyDeleted(What);
    case ReadBack::Unreadable: break;
    }
    return LostReplyDeleteUnclear(What, Shown);
}

QString LostReplyTitle()
{
    return QStringLiteral("No Reply from the Server");
}

void TellLost(const QString &Text, bool Took, QWidget *Parent)
{
    // Took picks the icon and nothing else; the box has just an OK button, so it offers no retry.
    ui::messageBox(Text, LostReplyTitle(), ui::MB_OK | (Took ? ui::MB_ICONINFORMATION : ui::MB_ICONWARNING), Parent);
}

void TellLostStore(ReadBack Found, const QString &What, QWidget *Parent)
{
    // The text uses the default "The list" and "add"; a caller that needs other words builds them
    // with LostStoreText and calls TellLost itself.
    TellLost(LostStoreText(Found, What), Found == ReadBack::Found, Parent);
}

void TellLostDelete(ReadBack Found, const QString &What, QWidget *Parent)
{
    // Missing is what a delete aims for, so it alone gets the information icon; Found and
    // Unreadable both warn.
    TellLost(LostDeleteText(Found, What), Found == ReadBack::Missing, Parent);
}

} // namespace zv
