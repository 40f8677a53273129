/*
 * Reads patient education events from a reply and puts an event into the form a save sends.
 * fromLine keeps the server's texts as they are; heldFields does the translating, turning level,
 * training and status from listed names into codes. A text with no known code leaves its field
 * unset, which is not the same as holding it empty.
 */
#include "Objects/shared/records/VPedRecord.h"

#include "Objects/shared/forms/entry/EducationChoices.h"
#include "Objects/shared/records/RecordReply.h"
#include "Objects/shared/records/VPedSaveArgs.h"
#include "platform/text/AsciiCase.h"

namespace modShared {

zv::HeldFields VPedRecord::heldFields() const
{
    using namespace vpedField;
    zv::HeldFields held;
    held.set(Topic, topicIen)
        .set(Visit, visitIen)
        .set(Provider, educatorIen)
        .set(Minutes, minutes)
        .set(Comment, comment)
        .set(Objective, objectives)
        .set(EventDate, visitDate)
        .set(Location, locationIen)
        .set(LocationText, location);
    // An empty level is held as empty, so it can be compared with a level sent empty.
    const QString level = comprehension.trimmed();
    if (level.isEmpty())
        held.set(Comprehension, QString());
    for (const auto &[name, code] : ComprehensionLevels()) {
        if (zv::text::asciiEqualsNoCase(level, name))
            held.set(Comprehension, QString::number(code));
    }
    // The first letter decides, in either case: "GROUP" and "g" both give "G". Unlike the level
    // and the status, an empty training is left unset.
    const QString type = trainingType.trimmed();
    if (type.startsWith(QLatin1Char('G'), Qt::CaseInsensitive))
        held.set(TrainingType, QStringLiteral("G"));
    else if (type.startsWith(QLatin1Char('I'), Qt::CaseInsensitive))
        held.set(TrainingType, QStringLiteral("I"));
    // Whole texts are matched apart from case, so "GOAL NOT MET" becomes "GNM" and any other
    // wording sets nothing.
    const QString outcome = status.trimmed();
    if (outcome.isEmpty())
        held.set(Outcome, QString());
    else if (zv::text::asciiEqualsNoCase(outcome, QStringLiteral("GOAL SET")))
        held.set(Outcome, QStringLiteral("GS"));
    else if (zv::text::asciiEqualsNoCase(outcome, QStringLiteral("GOAL MET")))
        held.set(Outcome, QStringLiteral("GM"));
    else if (zv::text::asciiEqualsNoCase(outcome, QStringLiteral("GOAL NOT MET")))
        held.set(Outcome, QStringLiteral("GNM"));
    return held;
}

VPedRecord VPedRecord::fromLine(QStringView Line)
{
    const RecordPieces p(Line);
    VPedRecord r;
    r.topic = p[1];
    r.visitDate = p[2];
    r.comprehension = p[3];
    r.educator = p[4];
    r.trainingType = p[5];
    r.minutes = p[6];
    r.procedure = p[7];
    r.comment = p[8];
    // Piece 9 has no field, hence the step from 8 to 10.
    r.status = p[10];
    r.objectives = p[11];
    r.visitLocked = p[12];
    r.location = p[13];
    r.vpedIen = p[14];
    r.visitIen = p[15];
    // heldFields uses this entry, not the topic's name in piece 1, because a save sends the entry.
    r.topicIen = p[16];
    r.locationIen = p[17];
    r.educatorIen = p[18];
    r.visitCategory = p[19];
    r.icdName = p[20];
    r.goal = p[21];
    r.icdIen = p[22];
    r.cptIen = p[23];
    return r;
}

QList<VPedRecord> VPedRecord::fromReply(const QString &Reply)
{
    return ReadReplyRecords<VPedRecord>(Reply);
}

} // namespace modShared
