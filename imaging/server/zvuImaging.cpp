/*
 * Keeps a process-wide list of "name=key" lines, each with an optional frame factory, and answers
 * capture permission from it. Functions that read or add lines first seed the standard ones, so
 * those precede later registrations. Permission checks take the key from a line and ask the server
 * side through UserHasKey. The rest maps class names for display, reads the photo's path and fires
 * session events.
 */
#include "imaging/server/zvuImaging.h"

#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"
#include "imaging/server/zvrImaging.h"
#include "platform/text/AsciiCase.h"

namespace zvImaging70 {

namespace {

struct Specialty
{
    QString line; // name=key
    TSpecialtyFrameFactory factory;
};

struct Register
{
    bool started = false;
    QList<Specialty> lines;
};

Register &theRegister()
{
    static Register r;
    return r;
}

// The capture specialties in the order their frames register; the frames themselves are
// added by the capture window's library.
void startSpecialties()
{
    Register &r = theRegister();
    if (r.started)
        return;
    r.started = true;
    const QList<std::pair<const char *, const char *>> standard{
        {"MED", "MAGCAP MED"}, {"PHOTOID", "MAGCAP PHOTOID"}, {"TIU", "MAGCAP TIU"},
        {"LAB", "MAGCAP LAB"}, {"ADMINDOC", "MAGCAP ADMIN"},
    };
    for (const auto &[name, key] : standard)
        r.lines.append({QString::fromLatin1(name) + QLatin1Char('=') + QString::fromLatin1(key), {}});
}

// The first match wins, so a later line with the same name is listed but not found here. The
// pointer goes into the list, so use it before anything is appended or reset.
const Specialty *find(const QString &name)
{
    startSpecialties();
    for (const Specialty &s : theRegister().lines) {
        if (zv::text::asciiEqualsNoCase(s.line.section(QLatin1Char('='), 0, 0), name))
            return &s;
    }
    return nullptr;
}

} // namespace

void RegisterMAGSpecialty(const QString &Name, const QString &Key, TSpecialtyFrameFactory Factory)
{
    startSpecialties();
    const QString line = Name + QLatin1Char('=') + Key;
    // A standard line stands for its frame until the frame registers: the frame fills it in.
    for (Specialty &s : theRegister().lines) {
        // The whole line must match, case included: "MED=OTHER" is appended after "MED=MAGCAP MED"
        // and leaves that one without a frame.
        if (!s.factory && Factory && s.line == line) {
            s.factory = std::move(Factory);
            return;
        }
    }
    theRegister().lines.append({line, std::move(Factory)});
}

QStringList RegisteredSpecialties()
{
    startSpecialties();
    QStringList out;
    for (const Specialty &s : theRegister().lines)
        out << s.line;
    return out;
}

TSpecialtyFrameFactory SpecialtyFrame(const QString &Name)
{
    const Specialty *s = find(Name);
    return s ? s->factory : TSpecialtyFrameFactory();
}

void ResetSpecialties()
{
    theRegister() = Register();
}

// While imaging is disabled UserHasKey is False for every key, so this is False too, the override
// key included. "ANY" is matched with case and needs just one registered key.
bool UserCanCapture(const QString &Specialty)
{
    if (UserHasKey(QStringLiteral("CAPTURE KEYS OFF")))
        return true;
    if (Specialty != QLatin1String("ANY")) {
        const zvImaging70::Specialty *s = find(Specialty);
        if (!s)
            return false;
        // Takes everything after the first "=", so a key may itself contain one.
        return UserHasKey(s->line.section(QLatin1Char('='), 1));
    }
    for (const QString &line : RegisteredSpecialties()) {
        if (UserHasKey(line.section(QLatin1Char('='), 1)))
            return true;
    }
    return false;
}

QString GroupDisplayName(const QString &Class)
{
    if (zv::text::asciiEqualsNoCase(Class, u"ADMIN"))
        return QStringLiteral("General");
    if (zv::text::asciiEqualsNoCase(Class, u"NOTE"))
        return QStringLiteral("Progress Note");
    if (zv::text::asciiEqualsNoCase(Class, u"PHOTO ID"))
        return QStringLiteral("Patient Photo");
    return Class;
}

QString GetPatientPhotoAbstract(int Patient)
{
    // An empty record gives an empty path.
    QString path = zv::Piece(GetPatientPhotoDetails(Patient), u'^', 4);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

void SelectDocument(const QString &Document)
{
    zv::zvSession()->FireEvent(QStringLiteral("EXTNOTE"), QStringLiteral("0^-") + Document);
}

void ImagesChanged(const QString &Class)
{
    // "PHOTO ID" fires "QUNTMAG.CHANGED.PHOTOID".
    QString name = Class;
    name.remove(QLatin1Char(' '));
    zv::zvSession()->FireEvent(QStringLiteral("QUNTMAG.CHANGED.") + name, QString());
}

} // namespace zvImaging70
