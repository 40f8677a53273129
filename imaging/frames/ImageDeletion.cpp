/*
 * Deletes one image record and turns the outcome into a message for the user and a Deletion value
 * for the caller. A gone session is dealt with before anything is sent. After that, a reply that
 * arrived settles the matter at once, while a lost one is explained from the state
 * DeleteImageRecord reports, with one more look at the patient's images after a new sign-on.
 */
#include "imaging/frames/ImageDeletion.h"

#include "common/session/LostReply.h"
#include "common/session/SignOnOffer.h"
#include "common/mstrings/MFunctions.h"
#include "common/utility/Utility.h"
#include "imaging/server/ImageReadBack.h"
#include "imaging/server/KeptPatient.h"

namespace zvImaging70 {

Deletion DeleteChosenImage(const QString &Record, int Patient, const QString &Group, const KeptPatient &Kept)
{
    const QString what = QStringLiteral("the image \"") + zv::Piece(Record, u'^', 5) + QLatin1Char('"');
    // Going on takes three things in turn: the box is answered with a sign-on, the session is
    // really back, and Kept agrees to go on. When one fails, Kept is returned with nothing sent.
    if (SessionGone()) {
        // Signed on from the box, the delete asked for goes on.
        if (!zv::TellGone(QStringLiteral("The connection to the server is gone: ") + what
                              + QStringLiteral(" was not deleted. Sign on again")
                              + (SignOnAgainWay().isEmpty() ? QString() : QStringLiteral(" (") + SignOnAgainWay() + QLatin1Char(')'))
                              + QStringLiteral(", then delete it."),
                          QString(), true)
            || SessionGone() || !Kept.goOn(QStringLiteral("the sign-on was open"), QStringLiteral("nothing was deleted")))
            return Deletion::Kept;
    }
    const DeleteResult result = DeleteImageRecord(zv::Piece(Record, u'^', 2), Patient, Group);
    if (!result.lost()) {
        if (!result.deleted())
            zv::ShowError(QStringLiteral("An error occurred while attempting to delete the image: \r\n\r\n") + result.error);
        return result.state;
    }
    QString text;
    switch (result.state) {
    case Deletion::Deleted: text = zv::LostReplyDeleted(what); break;
    case Deletion::Kept: text = zv::LostReplyNotDeleted(what); break;
    case Deletion::Unknown:
        if (SessionGone()) {
            text = zv::LostReplyUnclearWhileGone(what, QStringLiteral("was deleted"), QStringLiteral("the list"),
                                                 QStringLiteral("delete"), SignOnAgainWay());
            // Signed on from the box, the list says now whether the delete took.
            if (!zv::TellGone(Kept.standingIn(text, what), QString(), true) || SessionGone())
                return result.state;
            // This look is possible only now: the session was still gone when the delete came back
            // as Unknown.
            switch (ImageOnFile(Patient, Group, zv::Piece(Record, u'^', 2))) {
            case zv::ReadBack::Found:
                zv::TellLost(Kept.standingIn(zv::LostReplyNotDeleted(what), what), false);
                return Deletion::Kept;
            case zv::ReadBack::Missing:
                zv::TellLost(Kept.standingIn(zv::LostReplyDeleted(what), what), true);
                return Deletion::Deleted;
            // Leaves only the inner switch, so the text already shown is replaced below by the
            // unclear wording and Unknown is returned.
            case zv::ReadBack::Unreadable:
                break;
            }
        }
        text = zv::LostReplyDeleteUnclear(what);
        break;
    }
    zv::TellLost(Kept.standingIn(text, what), result.state == Deletion::Deleted);
    return result.state;
}

} // namespace zvImaging70
