/*
 * Plays an imaging server on a visit fixture: handlers installed by the constructor answer from
 * public members and log what was filed, linked, deleted or asked. Members are read at call time,
 * so a test can change them between calls. With keepsRecords on, filing an image adds a record to
 * the same lists that the image queries read, and deleting takes it out again, so a later query
 * shows the result. The handlers capture this, so the object must stay in place while the visit
 * uses them.
 */
#include "testkit/host/ImagingAnswers.h"

#include "common/dates/DateFunctions.h"
#include "platform/com/SafeArray.h"
#include "testkit/EncipheredPiece.h"

namespace zv::testkit {

namespace {

QString header(int count)
{
    return QString::number(count) + QStringLiteral("^Images");
}

QStringList withHeader(const QStringList &lines)
{
    // The count is that of the lines without the header, so an empty list still answers one line,
    // "0^Images".
    return QStringList{header(int(lines.size()))} + lines;
}

} // namespace

ImagingAnswers::ImagingAnswers(VisitFixture &visit)
    : m_visit(visit)
{
    const auto argument = [](const FakeCall &call) { return VisitFixture::argumentText(call.params); };

    // Fetched before the new handler is installed under the same name, so that parameters other
    // than the imaging one can still reach the earlier answer.
    const VisitFixture::Handler parameters = m_visit.handler(QStringLiteral("XANQMRPC GETPAR"));
    m_visit.on(QStringLiteral("XANQMRPC GETPAR"), [this, argument, parameters](const FakeCall &call) {
        if (argument(call) == QLatin1String("QUNTMAG IMAGING ENABLED"))
            return FakeReply::text(enabled ? QStringLiteral("1") : QStringLiteral("0"));
        if (parameters)
            return parameters(call);
        return FakeReply::failure(QStringLiteral("The visit fixture has no answer for XANQMRPC GETPAR"));
    });
    m_visit.on(QStringLiteral("MAGGUSERKEYS"), [this](const FakeCall &) { return FakeReply::list(userKeys); });
    m_visit.on(QStringLiteral("QUNTMAG SHARE"), [this](const FakeCall &) {
        QStringList lines;
        for (const QString &line : shares) {
            QStringList pieces = line.split(QLatin1Char('^'));
            // Short lines are padded so that index 5 exists: "a^b" grows to six pieces before the
            // sixth is enciphered. Pieces after the sixth pass through as they are. The member
            // shares itself keeps the plain text.
            while (pieces.size() < 6)
                pieces << QString();
            pieces[5] = encipheredPiece(pieces.at(5));
            lines << pieces.join(QLatin1Char('^'));
        }
        return FakeReply::list(lines);
    });
    m_visit.on(QStringLiteral("QUNTMAG PAT PHOTOS"), [this](const FakeCall &) {
        // The local photo hides the member, hence this->photo; a bare name here would refer to the
        // variable being initialised.
        const QString photo = keepsRecords ? keptPhoto() : this->photo;
        if (photo.isEmpty())
            return FakeReply::list({QStringLiteral("0^No photo")});
        return FakeReply::list({QStringLiteral("1^Photo"), photo});
    });
    m_visit.on(QStringLiteral("QUNTMAG PAT IMAGES"), [this](const FakeCall &) { return FakeReply::list(withHeader(patientImages)); });
    m_visit.on(QStringLiteral("QUNTMAG GROUP IMAGES"), [this, argument](const FakeCall &call) {
        // A group without an entry yields an empty list and so just the header "0^Images"; value()
        // adds no entry for it.
        return FakeReply::list(withHeader(groupImages.value(argument(call))));
    });
    m_visit.on(QStringLiteral("MAGGDESCCAT"), [this](const FakeCall &) {
        return FakeReply::list(QStringList{QStringLiteral("Categories")} + categories);
    });
    m_visit.on(QStringLiteral("MAGGADDIMAGE"), [this](const FakeCall &call) {
        // One argument: the subscripted list, as an array of its lines.
        QStringList lines;
        // Parameters of another shape leave lines empty, yet the call is still logged as one entry
        // in addedImages.
        if (call.params.isArray()) {
            const auto outer = call.params.array();
            const com::Variant &list = outer->at(outer->lowerBound());
            if (list.isArray())
                lines = list.array()->toStringList();
        }
        addedImages << lines;
        // Queued replies go first, one per call: with two queued, the third call gets
        // addImageReply. The reply is chosen before the record is kept because the record takes
        // its number and file from it.
        const QString reply = addImageReplies.isEmpty() ? addImageReply : addImageReplies.takeFirst();
        if (keepsRecords)
            keepRecord(lines, reply);
        return FakeReply::text(reply);
    });
    m_visit.on(QStringLiteral("MAG4 POST PROCESSING"), [this, argument](const FakeCall &call) {
        postProcessed << argument(call);
        return FakeReply::text(QStringLiteral("1"));
    });
    for (const char *name : {"MAGGPROCIMAGE", "MAG3 TIU IMAGE", "MAGGLAB FILE"}) {
        const QString rpc = QString::fromLatin1(name);
        m_visit.on(rpc, [this, rpc](const FakeCall &call) {
            QStringList parts;
            if (call.params.isArray()) {
                const auto outer = call.params.array();
                for (int i = outer->lowerBound(); i <= outer->upperBound(); ++i) {
                    const com::Variant &part = outer->at(i);
                    // An array parameter becomes a single piece with its lines joined by ";". For
                    // MAGGPROCIMAGE with "5001" and an array of "a" and "b", the log line is
                    // "MAGGPROCIMAGE|5001^a;b".
                    parts << (part.isArray() ? part.array()->toStringList().join(QLatin1Char(';')) : part.toString());
                }
            } else {
                parts << VisitFixture::argumentText(call.params);
            }
            links << rpc + QLatin1Char('|') + parts.join(QLatin1Char('^'));
            return FakeReply::text(linkReply);
        });
    }
    m_visit.on(QStringLiteral("MAGGLAB MICRO"), [this](const FakeCall &) { return FakeReply::list(objectives); });
    m_visit.on(QStringLiteral("MAGGLAB STAIN"), [this](const FakeCall &) { return FakeReply::list(stains); });
    m_visit.on(QStringLiteral("XANQMRPC STRTODAT"), [this](const FakeCall &call) {
        const QString text = call.params.isArray() ? call.params.array()->at(0).toString() : call.params.toString();
        return FakeReply::text(typedDates.value(text, QStringLiteral("-1")));
    });
    m_visit.on(QStringLiteral("MAGG IMAGE DELETE"), [this, argument](const FakeCall &call) {
        const QString image = argument(call);
        deletedImages << image;
        // dropRecord comes last in the condition because it changes the lists: with any other
        // deleteReply the record stays. The image is logged above in either case.
        if (keepsRecords && deleteReply == QLatin1String("1") && !dropRecord(image))
            return FakeReply::text(QStringLiteral("0^Image ") + image + QStringLiteral(" does not exist."));
        return FakeReply::text(deleteReply);
    });
    m_visit.on(QStringLiteral("MAG3 LOGACTION"), [this, argument](const FakeCall &call) {
        viewLog << argument(call);
        return FakeReply::text(QStringLiteral("1"));
    });
    m_visit.on(QStringLiteral("QUNTMAG GET URL"),
               [this, argument](const FakeCall &call) { return FakeReply::text(urls.value(argument(call))); });
    m_visit.on(QStringLiteral("QUNTMAG CHART TIU NOTE"), [this, argument](const FakeCall &call) {
        return FakeReply::list(documentImages.value(argument(call)));
    });
    m_visit.on(QStringLiteral("MAGGRPT"),
               [this, argument](const FakeCall &call) { return FakeReply::list(reports.value(argument(call))); });
    m_visit.on(QStringLiteral("MAGGLISTPROC"), [this](const FakeCall &) { return FakeReply::list(procedureTypes); });
    m_visit.on(QStringLiteral("MAGGPATPROC"), [this, argument](const FakeCall &call) {
        const QString code = argument(call).section(QLatin1Char('^'), 0, 0);
        return FakeReply::list(QStringList{QStringLiteral("Procedures")} + procedures.value(code));
    });
    m_visit.on(QStringLiteral("MAGG MED NEW"), [this, argument](const FakeCall &call) {
        stubs << argument(call);
        return FakeReply::text(stubReply);
    });
    m_visit.on(QStringLiteral("MAGG DTTM"), [this, argument](const FakeCall &call) {
        // The lookup uses upper case, so keys of dateTimes have to be stored that way: "t-1" finds
        // "T-1".
        const QString text = argument(call).toUpper();
        if (dateTimes.contains(text))
            return FakeReply::text(QStringLiteral("1^") + dateTimes.value(text));
        return FakeReply::text(QStringLiteral("0^") + dateTimeError);
    });
    m_visit.on(QStringLiteral("TIU DOCUMENTS BY CONTEXT"), [this, argument](const FakeCall &call) {
        const QString asked = argument(call);
        noteQueries << asked;
        // Indexes count from 0: "3^4^^^^12^2" asks for context 4, author 12 and at most 2 notes. A
        // missing or non-numeric limit converts to 0 and returns no notes.
        const QStringList pieces = asked.split(QLatin1Char('^'));
        const QString context = pieces.value(1);
        const QString author = pieces.value(5);
        const qsizetype limit = pieces.value(6).toLongLong();
        QStringList lines;
        for (const QString &line : notes) {
            // The limit counts notes kept, not notes looked at, so those skipped for their author
            // don't use it up.
            if (lines.size() >= limit)
                break;
            // The author is the part before ";" in the fifth piece, so "12;NAME" matches author
            // 12. Other contexts take notes of every author.
            if (context == QLatin1String("4") && line.section(QLatin1Char('^'), 4, 4).section(QLatin1Char(';'), 0, 0) != author)
                continue;
            lines << line;
        }
        return FakeReply::list(lines);
    });
    m_visit.on(QStringLiteral("TIU GET RECORD TEXT"),
               [this, argument](const FakeCall &call) { return FakeReply::list(noteTexts.value(argument(call))); });
    m_visit.on(QStringLiteral("MAG3 LOOKUP ANY"), [this, argument](const FakeCall &call) {
        const QString asked = argument(call);
        // An entry stored with an empty list is returned as such; only an absent one gives the
        // miss line.
        if (lookups.contains(asked))
            return FakeReply::list(lookups.value(asked));
        return FakeReply::list({QStringLiteral("0^") + lookupMiss});
    });
}

void ImagingAnswers::keepRecord(const QStringList &lines, const QString &reply)
{
    const QString ien = reply.section(QLatin1Char('^'), 0, 0);
    // A reply without a number, or with number 0, means nothing was filed, so no record is made.
    if (ien.isEmpty() || ien == QLatin1String("0"))
        return;
    // Each line is the quoted subscript, character 1, then "field^value".
    QHash<QString, QString> values;
    for (const QString &line : lines) {
        // A line without character 1 has no subscript to file its value under and is skipped.
        const qsizetype soh = line.indexOf(QChar(1));
        if (soh < 0)
            continue;
        QString subscript = line.left(soh);
        subscript.remove(QLatin1Char('"'));
        // Values are keyed by subscript; the field number before the first "^" is dropped.
        // Subscript "DESC" with "10^Left^hand" stores "Left^hand", as section() from 1 on keeps
        // later "^" signs. A repeated subscript keeps its last value.
        values.insert(subscript, line.mid(soh + 1).section(QLatin1Char('^'), 1));
    }
    QString folder = reply.section(QLatin1Char('^'), 1, 1);
    // Folder and file are joined below without a separator, so the reply's folder has to end in a
    // slash of either kind.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString file = reply.section(QLatin1Char('^'), 2, 2);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const bool group = values.value(QStringLiteral("OBJTYPE")) == QLatin1String("11");
    // Keys are piece numbers counted from 1, as record() expects, while section() counts from 0.
    // Piece 2, the image number, is what dropRecord matches on.
    QHash<int, QString> pieces{{2, ien},
                               {5, values.value(QStringLiteral("DESC"))},
                               {6, values.value(QStringLiteral("DATETIMEPROC"))},
                               {7, values.value(QStringLiteral("OBJTYPE"))},
                               {8, values.value(QStringLiteral("PROC"))},
                               {24, zv::DateToFMDateStr(zv::TDateTime(m_visit.session().ServerNow()))},
                               {26, QStringLiteral("1")},
                               {27, QStringLiteral("1")}};
    // The default reply gives piece 3 "/images/2024/QUN5001.JPG" and piece 4
    // "/images/2024/QUN5001.ABS". A file name without a dot just gets ".ABS" added. Object type 11
    // is a group and gets no file paths.
    if (!group) {
        pieces.insert(3, folder + file);
        pieces.insert(4, folder + (dot < 0 ? file : file.left(dot)) + QStringLiteral(".ABS"));
    } else {
        pieces.insert(15, QStringLiteral("0"));
    }
    // The viewer's text after the class: an administrative document's category by name.
    const QString category = values.value(QStringLiteral("DESCCAT"));
    for (const QString &line : std::as_const(categories)) {
        // With category "7", the line "CONSENT^7" puts "CONSENT" in piece 9. If several lines
        // carry the same number the last one wins, since insert() replaces.
        if (!category.isEmpty() && line.section(QLatin1Char('^'), 1, 1) == category)
            pieces.insert(9, line.section(QLatin1Char('^'), 0, 0));
    }
    const QString inGroup = values.value(QStringLiteral("GROUP"));
    if (inGroup.isEmpty())
        patientImages << record(pieces);
    else
        groupImages[inGroup] << record(pieces);
}

bool ImagingAnswers::dropRecord(const QString &ien)
{
    const auto numbered = [&ien](const QString &line) { return line.section(QLatin1Char('^'), 1, 1) == ien; };
    // Top-level records are tried first. If the one removed is a group, its images are stored
    // under its number and go with it, so they can't be listed afterwards.
    if (const qsizetype n = patientImages.removeIf(numbered); n > 0) {
        groupImages.remove(ien);
        return true;
    }
    for (auto it = groupImages.begin(); it != groupImages.end(); ++it) {
        // Removing from the list leaves the hash itself unchanged, so the iterator stays valid. A
        // group that loses its last image keeps an empty entry.
        if (it->removeIf(numbered) > 0)
            return true;
    }
    return false;
}

QString ImagingAnswers::keptPhoto() const
{
    // Searched from the end because keepRecord appends, so the newest photo wins. Index 7 is piece
    // 8, filled from "PROC". Images inside groups aren't searched, and no match gives an empty
    // string, which the photo call answers with "0^No photo".
    for (qsizetype i = patientImages.size() - 1; i >= 0; --i) {
        if (patientImages.at(i).section(QLatin1Char('^'), 7, 7) == QLatin1String("PHOTO ID"))
            return patientImages.at(i);
    }
    return {};
}

QString ImagingAnswers::record(const QHash<int, QString> &pieces)
{
    // Thirty empty pieces, so those not given still hold their place and the result has 29 "^"
    // signs. Keys must lie between 1 and 30, as each is used as an index after subtracting 1: key
    // 2 fills out[1].
    QStringList out(30);
    for (auto it = pieces.cbegin(); it != pieces.cend(); ++it)
        out[it.key() - 1] = it.value();
    return out.join(QLatin1Char('^'));
}

} // namespace zv::testkit
