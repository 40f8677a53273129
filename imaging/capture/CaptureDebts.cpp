#include "imaging/capture/CaptureDebts.h"

#include "common/host/ILYS_Session.h"
#include "common/host/ILYS_Site.h"
#include "common/host/ILYS_User.h"
#include "common/session/zvInit.h"
#include "platform/settings/AtomicFile.h"
#include "platform/text/AsciiCase.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QCoreApplication>
#include <QRegularExpression>

#include <map>
#include <memory>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace zvImaging70 {

namespace {

const QString formatName = QStringLiteral("zvImaging capture debts");
constexpr int formatVersion = 1;
// Far more than any number of debts: a larger file is not ours.
constexpr qint64 largestFile = 4 * 1024 * 1024;

// The debts of the host session they arose in, and whose they are: record numbers name
// records of one server, and a save is its user's.
struct Debts
{
    std::weak_ptr<zv::ILYS_Session> session;
    QString server; // the site's domain; empty: nothing is written or read
    int user = 0;
    std::map<int, PatientDebts> patients;
    // Patients whose debts changed since the state file last took them (its folder could not
    // be written): written again at the next chance, and before the program ends.
    std::set<int> unwritten;
    QStringList problems;
};

Debts &debts()
{
    static Debts all;
    return all;
}

void tellProblem(const QString &Text)
{
    qWarning().noquote() << "imaging:" << Text;
    if (!debts().problems.contains(Text))
        debts().problems << Text;
}

// Whose debts this session's are: the site's domain and the user's number.
void takeOwner(Debts &All)
{
    All.server.clear();
    All.user = 0;
    try {
        All.server = zv::text::asciiUpper(zv::zvSite()->DomainName().trimmed());
        All.user = zv::zvUser()->Handle();
    } catch (const std::exception &) {
        All.server.clear();
    }
    if (All.user <= 0)
        All.server.clear();
}

QJsonArray textArray(const QStringList &Texts)
{
    QJsonArray out;
    for (const QString &text : Texts)
        out.append(text);
    return out;
}

QStringList texts(const QJsonValue &Value)
{
    QStringList out;
    for (const QJsonValue &item : Value.toArray()) {
        if (item.isString())
            out << item.toString();
    }
    return out;
}

QJsonArray fieldArray(const FieldValues &Fields)
{
    QJsonArray out;
    for (const auto &[name, value] : Fields)
        out.append(QJsonArray{name, value});
    return out;
}

FieldValues fieldValues(const QJsonValue &Value)
{
    FieldValues out;
    for (const QJsonValue &item : Value.toArray()) {
        const QJsonArray pair = item.toArray();
        if (pair.size() == 2 && pair.at(0).isString() && pair.at(1).isString())
            out.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    return out;
}

bool isRecordNumber(const QString &Text)
{
    static const QRegularExpression number(QStringLiteral("^[1-9][0-9]{0,17}$"));
    return number.match(Text).hasMatch();
}

QJsonObject toJson(const PatientDebts &Debts)
{
    QJsonArray left;
    for (const LeftRecord &record : Debts.left)
        left.append(QJsonObject{{QStringLiteral("ien"), record.ien},
                                {QStringLiteral("reason"), record.reason},
                                {QStringLiteral("group"), record.group},
                                {QStringLiteral("files"), textArray(record.files)},
                                {QStringLiteral("fields"), fieldArray(record.fields)}});
    QJsonArray unsettled;
    for (const UnsettledFiling &filing : Debts.unsettled)
        unsettled.append(QJsonObject{{QStringLiteral("description"), filing.description},
                                     {QStringLiteral("groupRecord"), filing.group},
                                     {QStringLiteral("inGroup"), filing.inGroup},
                                     {QStringLiteral("since"), filing.since},
                                     {QStringLiteral("fields"), fieldArray(filing.fields)},
                                     {QStringLiteral("replacing"), filing.replacing},
                                     {QStringLiteral("steps"), textArray(filing.steps)}});
    QJsonArray owed;
    for (const OwedDelete &photo : Debts.owedPhotos)
        owed.append(QJsonObject{{QStringLiteral("ien"), photo.ien},
                                {QStringLiteral("reason"), photo.reason},
                                {QStringLiteral("record"), photo.record}});
    return {{QStringLiteral("left"), left}, {QStringLiteral("unsettled"), unsettled}, {QStringLiteral("owedPhotos"), owed}};
}

// A debt whose record number is no number, or whose group is none, is no debt of ours: it is
// left out rather than acted on.
PatientDebts fromJson(const QJsonObject &Entry)
{
    PatientDebts out;
    for (const QJsonValue &value : Entry.value(QStringLiteral("left")).toArray()) {
        const QJsonObject item = value.toObject();
        LeftRecord record{item.value(QStringLiteral("ien")).toString(), item.value(QStringLiteral("reason")).toString(),
                          item.value(QStringLiteral("group")).toString(), texts(item.value(QStringLiteral("files"))),
                          fieldValues(item.value(QStringLiteral("fields")))};
        if (isRecordNumber(record.ien) && (record.group.isEmpty() || isRecordNumber(record.group)))
            out.left.push_back(std::move(record));
    }
    for (const QJsonValue &value : Entry.value(QStringLiteral("unsettled")).toArray()) {
        const QJsonObject item = value.toObject();
        UnsettledFiling filing;
        filing.description = item.value(QStringLiteral("description")).toString();
        filing.group = item.value(QStringLiteral("groupRecord")).toBool();
        filing.inGroup = item.value(QStringLiteral("inGroup")).toString();
        filing.since = item.value(QStringLiteral("since")).toDouble();
        filing.fields = fieldValues(item.value(QStringLiteral("fields")));
        filing.replacing = item.value(QStringLiteral("replacing")).toString();
        filing.steps = texts(item.value(QStringLiteral("steps")));
        if (!filing.description.isEmpty() && (filing.inGroup.isEmpty() || isRecordNumber(filing.inGroup))
            && (filing.replacing.isEmpty() || isRecordNumber(filing.replacing)))
            out.unsettled.push_back(std::move(filing));
    }
    for (const QJsonValue &value : Entry.value(QStringLiteral("owedPhotos")).toArray()) {
        const QJsonObject item = value.toObject();
        OwedDelete photo{item.value(QStringLiteral("ien")).toString(), item.value(QStringLiteral("reason")).toString(),
                         item.value(QStringLiteral("record")).toString()};
        if (isRecordNumber(photo.ien))
            out.owedPhotos.push_back(std::move(photo));
    }
    return out;
}

bool sameOwner(const QJsonObject &Entry, const QString &Server, int User, int Patient)
{
    return Entry.value(QStringLiteral("server")).toString() == Server && Entry.value(QStringLiteral("user")).toInt() == User
        && Entry.value(QStringLiteral("patient")).toInt() == Patient;
}

// The file set aside so that the next write does not take its place unseen.
void setAside(const QString &File, const QString &Why)
{
    const QString aside = File + QStringLiteral(".unread");
    QFile::remove(aside);
    if (QFile::rename(File, aside))
        tellProblem(Why + QStringLiteral(" It was ignored and set aside as ") + aside + QLatin1Char('.'));
    else
        tellProblem(Why + QStringLiteral(" It was ignored."));
}

// The entries of the state file; a file that is not the user's own, or cannot be read as
// ours, is set aside with a message and counts as none.
QJsonArray readEntries()
{
    const QString file = CaptureDebtsFile();
    const QFileInfo info(file);
    if (!info.exists())
        return {};
    const QString head = QStringLiteral("The record of what earlier image saves left to settle (") + file + QStringLiteral(") ");
    struct stat st{};
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        // Its record numbers would be deleted on the server: only a file of the user's own,
        // written by no one else, is read.
        setAside(file, head + QStringLiteral("is not a file of this user's own."));
        return {};
    }
    if (st.st_size > largestFile) {
        setAside(file, head + QStringLiteral("is too large to be one."));
        return {};
    }
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        tellProblem(head + QStringLiteral("cannot be read: ") + in.errorString() + QLatin1Char('.'));
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(in.readAll(), &error);
    in.close();
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        setAside(file, head + QStringLiteral("cannot be read (") + (error.error != QJsonParseError::NoError
                                                                       ? error.errorString()
                                                                       : QStringLiteral("no record"))
                           + QStringLiteral(")."));
        return {};
    }
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != formatName
        || root.value(QStringLiteral("version")).toInt() != formatVersion || !root.value(QStringLiteral("entries")).isArray()) {
        setAside(file, head + QStringLiteral("is not one this program writes."));
        return {};
    }
    return root.value(QStringLiteral("entries")).toArray();
}

bool writeEntries(const QJsonArray &Entries)
{
    const QString folder = CaptureStateFolder();
    if (!QDir().mkpath(folder)) {
        tellProblem(QStringLiteral("What the capture window still owes could not be kept: the folder ") + folder
                    + QStringLiteral(" cannot be made. It is kept until this program ends."));
        return false;
    }
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    const QJsonObject root{{QStringLiteral("format"), formatName},
                           {QStringLiteral("version"), formatVersion},
                           {QStringLiteral("entries"), Entries}};
    try {
        zv::settings::writeFileAtomically(CaptureDebtsFile(), QJsonDocument(root).toJson(QJsonDocument::Indented),
                                          zv::settings::FileProtection::Credentials);
    } catch (const std::exception &e) {
        tellProblem(QStringLiteral("What the capture window still owes could not be kept in ") + CaptureDebtsFile()
                    + QStringLiteral(": ") + QString::fromLocal8Bit(e.what())
                    + QStringLiteral(". It is kept until this program ends."));
        return false;
    }
    return true;
}

// Writes the patient's entry of All's owner to the state file, the other entries as it holds them.
void keep(Debts &All, int Patient)
{
    if (All.server.isEmpty() || Patient <= 0)
        return;
    const auto found = All.patients.find(Patient);
    const PatientDebts none;
    const PatientDebts &patient = found != All.patients.end() ? found->second : none;
    QJsonArray entries;
    for (const QJsonValue &entry : readEntries()) {
        if (!sameOwner(entry.toObject(), All.server, All.user, Patient))
            entries.append(entry);
    }
    if (!patient.empty()) {
        QJsonObject entry = toJson(patient);
        entry.insert(QStringLiteral("server"), All.server);
        entry.insert(QStringLiteral("user"), All.user);
        entry.insert(QStringLiteral("patient"), Patient);
        entries.append(entry);
    }
    if (entries.isEmpty() && !QFileInfo::exists(CaptureDebtsFile())) {
        All.unwritten.erase(Patient);
        return;
    }
    if (writeEntries(entries))
        All.unwritten.erase(Patient);
    else
        All.unwritten.insert(Patient);
}

// What could not be written when it changed, tried again for the owner it arose for.
void flush(Debts &All)
{
    const std::set<int> patients = All.unwritten;
    for (const int patient : patients)
        keep(All, patient);
}

void flushAtExit()
{
    flush(debts());
}

} // namespace

QString CaptureStateFolder()
{
    const QString configured = QFile::decodeName(qgetenv("XDG_STATE_HOME"));
    const QString base = !configured.isEmpty() && QDir::isAbsolutePath(configured)
        ? QDir::cleanPath(configured)
        : QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/zvState");
}

QString CaptureDebtsFile()
{
    return CaptureStateFolder() + QStringLiteral("/CaptureDebts.json");
}

PatientDebts &CaptureDebtsOf(int Patient)
{
    Debts &all = debts();
    std::shared_ptr<zv::ILYS_Session> session;
    try {
        session = zv::zvSession();
    } catch (const std::exception &) {
    }
    // Another session (signed on anew, perhaps to another server or as another user) starts
    // from the state file, read for its own server and user.
    if (session != all.session.lock()) {
        // What the last session could not write yet is its owner's: written before it goes.
        flush(all);
        all.patients.clear();
        all.unwritten.clear();
        all.session = session;
        takeOwner(all);
    }
    const auto found = all.patients.find(Patient);
    if (found != all.patients.end())
        return found->second;
    PatientDebts &patient = all.patients[Patient];
    if (all.server.isEmpty() || Patient <= 0)
        return patient;
    for (const QJsonValue &entry : readEntries()) {
        if (sameOwner(entry.toObject(), all.server, all.user, Patient)) {
            patient = fromJson(entry.toObject());
            patient.earlier = !patient.empty();
            break;
        }
    }
    return patient;
}

void KeepCaptureDebts(int Patient)
{
    CaptureDebtsOf(Patient);
    static bool atExit = false;
    if (!atExit && QCoreApplication::instance()) {
        // Whatever is owed when the program ends is in the file before it does.
        qAddPostRoutine(&flushAtExit);
        atExit = true;
    }
    keep(debts(), Patient);
}

void FlushCaptureDebts()
{
    flush(debts());
}

QString TakeCaptureDebtsProblem()
{
    const QString text = debts().problems.join(QStringLiteral("\r\n\r\n"));
    debts().problems.clear();
    return text;
}

void ForgetCaptureDebts()
{
    debts() = Debts();
}

void ResetCaptureDebts()
{
    ForgetCaptureDebts();
    QFile::remove(CaptureDebtsFile());
    QFile::remove(CaptureDebtsFile() + QStringLiteral(".unread"));
}

} // namespace zvImaging70
