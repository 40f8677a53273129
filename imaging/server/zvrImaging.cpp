/*
 * Wraps the imaging server calls: it builds their arguments, splits their "^"-separated replies
 * and caches the answers asked for often. The Import functions all end in addImage, which records
 * the entries it is about to send, so that a save whose reply was lost can be compared with the
 * server's list. PlanImageFiling runs the same path but stops just before the call. The caches,
 * the last filing and the planning flag are shared by the whole process without a lock, and
 * ResetImagingCaches must run when the cached answers may no longer hold.
 */
#include "imaging/server/zvrImaging.h"

#include "common/cipher/zvHash.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"
#include "common/utility/Utility.h"
#include "platform/Error.h"
#include "platform/text/AsciiCase.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <optional>

namespace zvImaging70 {

using zv::Piece;
using zv::TaggedValue;

namespace {

struct Location
{
    // The location's number from piece 1 of its line, or 0 when that is not a number.
    int number = 0;
    // The server's line with piece 6 already decrypted.
    QString line;
};

// An unset optional means not asked yet, while an empty list is a real answer and is not asked for
// again. The asked flag does the same for enabled.
struct Caches
{
    bool asked = false;
    bool enabled = false;
    std::optional<QStringList> keys;
    std::optional<QStringList> categories;
    std::optional<QList<Location>> locations;
};

Caches &caches()
{
    static Caches c;
    return c;
}

int patientNumber(int given = 0)
{
    // A patient given as 0 or less stands for the host's current patient, read at this moment. A
    // command that must stay with one patient has to pass the number itself.
    return given > 0 ? given : zv::zvPatient()->DFN();
}

int numberOf(const QString &text, int fallback = 0)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : fallback;
}

// Text for a "^"-joined value: a "^" or a line break would move the server's pieces.
QString plain(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('^'));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

QStringList call(const QString &name, const zv::TaggedValueList &args)
{
    QStringList lines;
    zv::CallRPCList(name, args, &lines);
    return lines;
}

FilingEntries &lastFiling()
{
    static FilingEntries entries;
    return entries;
}

// A filing planned, not made (PlanImageFiling): its entries are kept and nothing is sent.
bool g_planning = false;
// Thrown by addImage to leave a planned filing. It does not derive from std::exception, so a
// handler for that type inside the filing lets it through to PlanImageFiling.
struct FilingPlanned
{
};

// The common part of every new image record, then the import's own entries.
bool addImage(const QString &proc, const QString &date, const QString &desc, const QString &longDesc,
              const QList<std::pair<QString, QString>> &extra, bool group, QString &reply, int patient)
{
    FilingEntries entries;
    entries.append({QStringLiteral("magDFN"), QStringLiteral("5^") + QString::number(patientNumber(patient))});
    entries.append({QStringLiteral("DATETIME"), QStringLiteral("7^NOW")});
    entries.append({QStringLiteral("DATETIMEPROC"), QStringLiteral("15^") + plain(date)});
    entries.append({QStringLiteral("PROC"), QStringLiteral("6^") + plain(proc)});
    entries.append({QStringLiteral("DESC"), QStringLiteral("10^") + plain(desc)});
    entries.append({QStringLiteral("DUZ"), QStringLiteral("8^") + QString::number(zv::zvUser()->Handle())});
    if (!longDesc.isEmpty()) {
        // "\r\n" comes first in the pattern; otherwise each Windows line end would count as two
        // breaks and add an empty line.
        static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
        const QStringList lines = longDesc.split(breaks);
        // Each line gets its own subscript, padded to three digits: LONGDES000, LONGDES001 and so
        // on. FilingValues finds them by the LONGDES prefix.
        for (int n = 0; n < lines.size(); ++n)
            entries.append({QStringLiteral("LONGDES%1").arg(n, 3, 10, QLatin1Char('0')), QStringLiteral("11^") + plain(lines.at(n))});
    }
    entries += extra;
    zv::TMultList list;
    list.Add(QString(), QStringLiteral(".X"));
    for (const auto &[subscript, value] : std::as_const(entries))
        list.Add(subscript, value);
    // What a read-back after a lost reply compares: the very entries sent.
    lastFiling() = entries;
    // The stop comes after the entries are kept and before the call, so a plan yields exactly what
    // a real filing would send.
    if (g_planning)
        throw FilingPlanned{};
    const QString answer = zv::CallRPCStr(QStringLiteral("MAGGADDIMAGE"), {TaggedValue::object(&std::as_const(list))});
    const QString first = Piece(answer, u'^', 1);
    // An empty or "0" first piece is a refusal, and reply then holds only the reason: pieces 2 and
    // 3 for a group, piece 2 for a single image.
    if (first.isEmpty() || first == QLatin1String("0")) {
        reply = group ? Piece(answer, u'^', 2, 3) : Piece(answer, u'^', 2);
        return false;
    }
    reply = answer;
    QString folder = Piece(answer, u'^', 2);
    // On success the whole answer is handed back with the slashes of piece 2 turned round: "A\B"
    // becomes "A/B".
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    zv::SetPiece(reply, u"^", folder, 2);
    return true;
}

// Builds the entries that single images share. An empty group number adds no GROUP entry, and the
// extension goes without its dot in capitals, so ".tif" is sent as "EXT^TIF".
QList<std::pair<QString, QString>> singleImage(const QString &groupNumber, const QString &fileExt)
{
    QList<std::pair<QString, QString>> entries;
    if (!groupNumber.isEmpty())
        entries.append({QStringLiteral("GROUP"), QStringLiteral("14^") + plain(groupNumber)});
    entries.append({QStringLiteral("OBJTYPE"), QStringLiteral("3^1")});
    QString ext = fileExt;
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    entries.append({QStringLiteral("FileExt"), QStringLiteral("EXT^") + zv::text::asciiUpper(plain(ext))});
    entries.append({QStringLiteral("NETLOCABS"), QStringLiteral("ABS^STUFFONLY")});
    return entries;
}

// Tells the user when an image could not be tied to its procedure, note or lab record. The caller
// gets no result, so the save carries on with the image as the patient's own.
void checkPointers(const QString &reply, const QString &name, const QString &target)
{
    const QString first = Piece(reply, u'^', 1);
    if (!first.isEmpty() && first != QLatin1String("0"))
        return;
    zv::ShowError(QStringLiteral("ERROR adding images to ") + name + QStringLiteral("\r\n\r\n") + Piece(reply, u'^', 2)
                  + QStringLiteral("\r\n\r\nThe image will be saved as a Patient Image, \r\nnot associated with ") + target);
}

// Asks for the locations once. The cache is filled only after every line is read, so a call that
// throws leaves it unset and the next use asks again. The reference holds until
// ResetImagingCaches.
const QList<Location> &locations()
{
    Caches &c = caches();
    if (!c.locations) {
        QList<Location> list;
        for (const QString &line : call(QStringLiteral("QUNTMAG SHARE"), {QStringLiteral("ALL")})) {
            Location l;
            l.number = numberOf(Piece(line, u'^', 1));
            l.line = line;
            zv::SetPiece(l.line, u"^", zv::Decrypt(Piece(line, u'^', 6)), 6);
            list.append(l);
        }
        c.locations = list;
    }
    return *c.locations;
}

} // namespace

FilingEntries LastImageFiling()
{
    return lastFiling();
}

void ClearLastImageFiling()
{
    // A filing that throws while its entries are being built leaves the previous ones in place.
    // Clearing before a save keeps them from being read as that save's own.
    lastFiling().clear();
}

// Runs Filing in planning mode and returns the entries its first import would have sent. If Filing
// returns without an import, or throws a std::exception before one, the result is empty. Other
// server calls that Filing makes before that import are really sent.
FilingEntries PlanImageFiling(const std::function<void()> &Filing)
{
    lastFiling().clear();
    g_planning = true;
    // The guard ends planning on every way out, even for an exception not caught here. A flag left
    // on would stop every later save from being sent.
    const auto done = qScopeGuard([] { g_planning = false; });
    try {
        Filing();
    } catch (const FilingPlanned &) {
        return lastFiling();
    } catch (const std::exception &) {
    }
    return {};
}

void ResetImagingCaches()
{
    // References returned earlier by GetDescCats must not be used after this.
    caches() = Caches();
}

bool ImagingEnabled()
{
    Caches &c = caches();
    if (c.asked)
        return c.enabled;
    // Marked before the call, so if the call throws, later questions get false without asking
    // again until the caches are reset.
    c.asked = true;
    c.enabled = zv::CallRPCBool(QStringLiteral("XANQMRPC GETPAR"), {QStringLiteral("QUNTMAG IMAGING ENABLED")});
    return c.enabled;
}

bool UserHasKey(const QString &Key)
{
    Caches &c = caches();
    if (!c.keys) {
        // The empty list is set first: with imaging disabled the user holds no keys and the server
        // is not asked. It also stays when the call throws, so keys are then refused until the
        // caches are reset.
        c.keys = QStringList();
        if (ImagingEnabled())
            c.keys = call(QStringLiteral("MAGGUSERKEYS"), {});
    }
    for (const QString &held : *c.keys) {
        if (zv::text::asciiEqualsNoCase(held.trimmed(), Key.trimmed()))
            return true;
    }
    return false;
}

bool UserHasKeyOrRefused(const QString &Key)
{
    // For callers that cannot handle an exception: a question that fails counts as a key not held.
    try {
        return UserHasKey(Key);
    } catch (const std::exception &) {
        return false;
    }
}

const QStringList &GetDescCats()
{
    Caches &c = caches();
    if (!c.categories) {
        QStringList lines = call(QStringLiteral("MAGGDESCCAT"), {});
        // The first line of the reply is a header, not a category. The rest is cached only once
        // the call succeeds, so a failure is asked again next time.
        if (!lines.isEmpty())
            lines.removeFirst();
        c.categories = lines;
    }
    return *c.categories;
}

void GetCategoriesByClass(const QString &Class, QStringList &List)
{
    QStringList out;
    for (const QString &line : GetDescCats()) {
        // The class must match exactly, including case. The line is turned round for the caller:
        // "Consent^12^ADMIN" becomes "12^Consent".
        if (Piece(line, u'^', 3) == Class)
            out << Piece(line, u'^', 2) + QLatin1Char('^') + Piece(line, u'^', 1);
    }
    List = out;
}

void GetNetworkLocations(QStringList &List)
{
    // Asks the server each time and returns the lines as sent, with piece 6 still encrypted,
    // unlike locations().
    List = call(QStringLiteral("QUNTMAG SHARE"), {QStringLiteral("ALL")});
}

QString GetUserPass(const QString &Location)
{
    const QList<zvImaging70::Location> &list = locations();
    if (list.isEmpty())
        return {};
    const int wanted = numberOf(Location);
    const zvImaging70::Location *chosen = nullptr;
    // An empty Location or "0" takes the first location in the server's order.
    if (wanted == 0) {
        chosen = &list.first();
    } else {
        for (const auto &l : list) {
            if (l.number == wanted) {
                chosen = &l;
                break;
            }
        }
    }
    // Another location's credentials would go to another share.
    if (!chosen)
        return {};
    return Piece(chosen->line, u'^', 5, 6);
}

QString GetPatientPhotoDetails(int Patient)
{
    const QStringList lines = call(QStringLiteral("QUNTMAG PAT PHOTOS"), {Patient});
    if (lines.size() < 2 || Piece(lines.first(), u'^', 1) == QLatin1String("0"))
        return {};
    return lines.at(1);
}

void GetPatientImages(QStringList &List, int Patient)
{
    // The header line stays in List, here and in GetGroupImages; ReadImageRecords takes it off.
    List = call(QStringLiteral("QUNTMAG PAT IMAGES"), {patientNumber(Patient)});
}

void GetGroupImages(QStringList &List, const QString &Group)
{
    List = call(QStringLiteral("QUNTMAG GROUP IMAGES"), {Group});
}

bool ImportMedImage(const QString &Group, const QString &FileExt, const QString &ProcDate, const QString &Proc,
                    const QString &Desc, const QString &LongDesc, QString &Reply, int Patient)
{
    return addImage(Proc, ProcDate, Desc, LongDesc, singleImage(Group, FileExt), false, Reply, Patient);
}

bool ImportNoteImage(const QString &Group, const QString &FileExt, const QString &Date, const QString &Desc,
                     const QString &LongDesc, QString &Reply, int Patient)
{
    return ImportMedImage(Group, FileExt, Date, QStringLiteral("NOTE"), Desc, LongDesc, Reply, Patient);
}

bool ImportLabImage(const QString &Group, const QString &FileExt, const QString &Date, const QString &LabRecord,
                    const QString &Stain, const QString &Objective, const QString &Desc, const QString &LongDesc,
                    QString &Reply, int Patient)
{
    // The first three values are cut from LabRecord at its "^" marks and so cannot contain one.
    // The stain and objective are free text and go through plain().
    QList<std::pair<QString, QString>> entries{
        {QStringLiteral("PATHACCNO"), QStringLiteral("50^") + Piece(LabRecord, u'^', 4)},
        {QStringLiteral("PATHSPECDSC"), QStringLiteral("51^") + Piece(LabRecord, u'^', 6)},
        {QStringLiteral("PATHSPECNO"), QStringLiteral("52^") + Piece(LabRecord, u'^', 11)},
        {QStringLiteral("PATHSTAIN"), QStringLiteral("53^") + plain(Stain)},
        {QStringLiteral("PATHMICRO"), QStringLiteral("54^") + plain(Objective)},
    };
    entries += singleImage(Group, FileExt);
    return addImage(QStringLiteral("LAB"), Date, Desc, LongDesc, entries, false, Reply, Patient);
}

bool ImportPatientPhotoID(const QString &FileExt, const QString &Date, const QString &Desc, const QString &LongDesc,
                          QString &Reply, int Patient)
{
    return addImage(QStringLiteral("PHOTO ID"), Date, Desc, LongDesc, singleImage(QString(), FileExt), false, Reply,
                    Patient);
}

bool ImportAdminDoc(const QString &Group, const QString &FileExt, const QString &Date, const QString &Category,
                    const QString &Desc, const QString &LongDesc, QString &Reply, int Patient)
{
    QList<std::pair<QString, QString>> entries;
    // An empty category sends no entry at all, rather than an empty value.
    if (!Category.isEmpty())
        entries.append({QStringLiteral("DESCCAT"), QStringLiteral("100^") + plain(Category)});
    entries += singleImage(Group, FileExt);
    return addImage(QStringLiteral("ADMIN"), Date, Desc, LongDesc, entries, false, Reply, Patient);
}

bool ImportImageGroup(const QString &Date, const QString &Proc, const QString &Desc, const QString &LongDesc,
                      const QString &Category, QString &Reply, int Patient)
{
    QList<std::pair<QString, QString>> entries;
    if (!Category.isEmpty())
        entries.append({QStringLiteral("DESCCAT"), QStringLiteral("100^") + plain(Category)});
    // The description goes out twice, as DESC from addImage and as GROUPDESC here. FilingValues
    // reads only DESC.
    entries.append({QStringLiteral("GROUPDESC"), QStringLiteral("10^") + plain(Desc)});
    entries.append({QStringLiteral("CHILDOFGROUP"), QStringLiteral("2005.04^0")});
    entries.append({QStringLiteral("OBJTYPE"), QStringLiteral("3^11")});
    return addImage(Proc, Date, Desc, LongDesc, entries, true, Reply, Patient);
}

void PostProcessing(const QString &Image)
{
    // A failure here is dropped and the caller does not learn of it.
    try {
        zv::CallRPC(QStringLiteral("MAG4 POST PROCESSING"), {Image});
    } catch (...) {
    }
}

bool DeleteImage(const QString &Image, QString &Error, zv::CallOutcome *Outcome)
{
    Error.clear();
    // Refused is the starting point: only a reply whose first piece is "1" makes it Done, and an
    // exception is classed by CallOutcomeOf, which lets a lost reply be told from a refusal.
    zv::CallOutcome outcome = zv::CallOutcome::Refused;
    try {
        const QString reply = zv::CallRPCStr(QStringLiteral("MAGG IMAGE DELETE"), {Image});
        if (Piece(reply, u'^', 1) == QLatin1String("1"))
            outcome = zv::CallOutcome::Done;
        else
            Error = Piece(reply, u'^', 2);
    } catch (const std::exception &e) {
        // The suite's own errors carry their text as a QString; other exceptions offer only
        // what(), which is read in the local encoding.
        const auto *error = dynamic_cast<const zv::Error *>(&e);
        Error = error ? error->message() : QString::fromLocal8Bit(e.what());
        outcome = zv::CallOutcomeOf(e);
    }
    if (Outcome)
        *Outcome = outcome;
    return outcome == zv::CallOutcome::Done;
}

void FileMedPointers(const QString &Image, const QString &Specialty, const QString &Target)
{
    zv::TMultList list;
    list.Add(QString(), QStringLiteral(".X"));
    list.Add(Image, QStringLiteral("1"));
    const QString reply = zv::CallRPCStr(QStringLiteral("MAGGPROCIMAGE"), {Specialty, TaggedValue::object(&std::as_const(list))});
    checkPointers(reply, QStringLiteral("Medicine"), Target);
}

void FileTIUPointers(const QString &Image, const QString &NoteRecord, const QString &Target)
{
    const QString reply = zv::CallRPCStr(QStringLiteral("MAG3 TIU IMAGE"), {Image, Piece(NoteRecord, u'^', 1)});
    checkPointers(reply, QStringLiteral("TIU"), Target);
}

void FileLabPointers(const QString &Image, const QString &LabRecord, const QString &Target)
{
    // The two leading "^" move the lab record along by two pieces, so its piece 4 arrives as piece
    // 6.
    const QString reply = zv::CallRPCStr(QStringLiteral("MAGGLAB FILE"), {Image, QStringLiteral("^^") + LabRecord});
    checkPointers(reply, QStringLiteral("LAB"), Target);
}

void GetLabObjectives(QStringList &List)
{
    List = call(QStringLiteral("MAGGLAB MICRO"), {});
}

void GetLabStains(QStringList &List)
{
    List = call(QStringLiteral("MAGGLAB STAIN"), {});
}

void ListProcedureTypes(QStringList &List)
{
    List = call(QStringLiteral("MAGGLISTPROC"), {'x'});
}

void ListProcedures(QStringList &List, const QString &ProcType, int Patient)
{
    // The type and the patient travel as one argument, so a "^" left in the type would push the
    // patient out of place. The header line is removed from the reply.
    List = call(QStringLiteral("MAGGPATPROC"), {plain(ProcType) + QLatin1Char('^') + QString::number(patientNumber(Patient))});
    if (!List.isEmpty())
        List.removeFirst();
}

void MakeProcedureStub(const QString &DateTime, const QString &ProcType, QString &Reply, int Patient)
{
    Reply = zv::CallRPCStr(QStringLiteral("MAGG MED NEW"),
                           {plain(DateTime) + QLatin1Char('^') + plain(ProcType) + QLatin1Char('^')
                            + QString::number(patientNumber(Patient)) + QLatin1Char('^')});
}

bool ValidateDateTime(const QString &Text, QString &Out)
{
    const QString reply = zv::CallRPCStr(QStringLiteral("MAGG DTTM"), {Text});
    // Out gets piece 2 whatever the verdict, so it is also filled when the result is false. A
    // first piece that is 0 or not a number means the text was not accepted.
    Out = Piece(reply, u'^', 2);
    bool ok = false;
    const double n = Piece(reply, u'^', 1).toDouble(&ok);
    return ok && n != 0;
}

void FileLookup(QStringList &List, const QString &FileRef, const QString &Text)
{
    List = call(QStringLiteral("MAG3 LOOKUP ANY"),
                {FileRef + QStringLiteral("^50^") + zv::text::asciiUpper(plain(Text))});
}

void ListDocuments(QStringList &List, int Class, int Context, int Author, int Limit)
{
    // Always lists the documents of the host's current patient, since no patient can be passed in.
    List = call(QStringLiteral("TIU DOCUMENTS BY CONTEXT"),
                {Class, Context, patientNumber(), QString(), QString(), Author, Limit});
}

void GetDocumentText(QStringList &List, qint64 Document)
{
    List = call(QStringLiteral("TIU GET RECORD TEXT"), {QString::number(Document)});
}

void GetDocumentImages(QStringList &List, qint64 Document)
{
    List = call(QStringLiteral("QUNTMAG CHART TIU NOTE"), {QString::number(Document)});
}

void LogViewImage(const QString &Image)
{
    zv::CallRPC(QStringLiteral("MAG3 LOGACTION"),
                {QStringLiteral("IMG^") + QString::number(patientNumber()) + QLatin1Char('^') + Image});
}

QString GetImageURL(const QString &Image)
{
    return zv::CallRPCStr(QStringLiteral("QUNTMAG GET URL"), {Image});
}

void GetReport(const QString &Argument, QStringList &List)
{
    List = call(QStringLiteral("MAGGRPT"), {Argument});
}

} // namespace zvImaging70
