#include "manager/TfrObjectRegistry.h"

#include "broker/fileman/TFMCheckBox.h"
#include "broker/fileman/TFMEdit.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMMemo.h"
#include "common/session/LostReply.h"
#include "common/update/FileUpdate.h"
#include "common/update/FileVersion.h"
#include "common/update/UpdateText.h"
#include "common/update/UpdateTrust.h"
#include "common/utility/Utility.h"
#include "manager/TdmodShared.h"
#include "manager/TfrObjectRegistry_p.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageFlags.h"
#include "platform/ui/Prompts.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>

#include <optional>

namespace zvManager {

// This machine's registration of the object: copying it into the entries, unregistering it,
// retrieving its files from the repository, and the versions of its required files.

namespace {

// A file name the repository holds: no folder and no way out of the target folder.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'\\') && !name.contains(u'/') && !name.contains(QLatin1String(".."));
}

} // namespace

void TfrObjectRegistry::CopyClicked()
{
    if (!edtLocalVersion->text().isEmpty())
        setEditValue(edtVersion, edtLocalVersion->text());
    if (edtSource->text().isEmpty() && !edtLocalSource->text().isEmpty())
        setEditValue(edtSource, fileNamePart(edtLocalSource->text()));
    // Without a local class identifier a stored one is kept.
    if (!m_currentCLSID.isEmpty())
        setEditValue(edtCLSID, m_currentCLSID);
}

void TfrObjectRegistry::UnregisterClicked()
{
    const QString file = edtLocalSource->text();
    if (file.isEmpty())
        return;
    if (!zv::RegisterCOMObject(file, true))
        zv::ShowError(QStringLiteral("Unable to remove the registration of ") + file + u'.');
    LoadObjects();
}

QList<TfrObjectRegistry::RetrievedFile> TfrObjectRegistry::filesToRetrieve() const
{
    // The libraries first: a new version of the object's file that needs a new library can
    // only be registered once that library lies beside it.
    QList<RetrievedFile> files;
    for (const QString &line : memRequired->Lines()) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype dash = line.indexOf(QLatin1String(" -"));
        const QString head = dash < 0 ? line : line.left(dash);
        files.append({head.section(u';', 0, 0).trimmed(), dash < 0 ? QString() : line.mid(dash + 2).trimmed(),
                      head.section(u';', 1, 1).trimmed(), true});
    }
    files.append({edtSource->text().trimmed(), QStringLiteral("r"), edtVersion->text().trimmed(), false});
    return files;
}

namespace {

QString retrievedName(const QString &name, bool required)
{
    return required ? QStringLiteral("the required file ") + name : name;
}

} // namespace

bool TfrObjectRegistry::retrieveFile(const RetrievedFile &file, QStringList &versionNotes, QString &stopped)
{
    const QString shown = retrievedName(file.name, file.required);
    try {
        const QString source = m_context.shared.DefaultSourcePath();
        if (!zv::UpdateFile(file.name, source, file.flags)) {
            // The file is in place; registering or running it did not succeed.
            stopped = QStringLiteral("Retrieve stopped at ")
                + (zv::updateText::hasFlag(file.flags, u'e') && !zv::updateText::hasFlag(file.flags, u'r') ? QStringLiteral("running ")
                                                                                                          : QStringLiteral("registering "))
                + shown + QStringLiteral(": unable to retrieve ") + file.name + u'.';
            return false;
        }
        zv::GetCOMVersion(SelectedProgID(), chkSideBySide->isChecked());
        // A file that carries a version other than the one the registry lists is worth a line.
        const QString listed = file.version;
        const std::optional<zv::TVersion> stamped = stampedVersion(zv::PlanUpdateFile(file.name, source, file.flags).destination);
        if (!listed.isEmpty() && stamped && zv::CompareVersions(*stamped, zv::StrToVersion(listed)) != 0)
            versionNotes << QStringLiteral("%1 is version %2; the registry lists %3.")
                                .arg(file.name, zv::VersionToStr(*stamped), listed);
        return true;
    } catch (const zv::UpdateError &e) {
        const QString step = e.step() == zv::UpdateStep::Fetching ? QStringLiteral("fetching ")
            : e.step() == zv::UpdateStep::Placing                 ? QStringLiteral("putting in place ")
                                                                  : QStringLiteral("registering ");
        stopped = QStringLiteral("Retrieve stopped at ") + step + shown + QStringLiteral(".\r\n\r\n") + e.message();
    } catch (...) {
        stopped = QStringLiteral("Retrieve stopped at ") + shown + QStringLiteral(".\r\n\r\n") + zv::ui::currentExceptionText();
    }
    return false;
}

std::optional<zv::TVersion> TfrObjectRegistry::stampedVersion(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return zv::FindVersionStamp(file.readAll());
}

void TfrObjectRegistry::RetrieveClicked()
{
    if (!m_context.shared.GetTargetFolder(false))
        return;
    const QString source = m_context.shared.DefaultSourcePath();
    const QList<RetrievedFile> files = filesToRetrieve();
    QList<zv::PlannedUpdate> updates;
    QString listing;
    for (const RetrievedFile &file : files) {
        // The files land in the target folder under their own names, nowhere else.
        if (!isPlainFileName(file.name)) {
            zv::ShowError(QStringLiteral("The file name \"") + file.name
                          + QStringLiteral("\" cannot be retrieved: a file name may not hold a folder or \"..\"."));
            return;
        }
        updates << zv::PlanUpdateFile(file.name, source, file.flags);
        listing += QStringLiteral("\r\n    ") + file.name
                   + (file.flags.isEmpty() ? QString() : QStringLiteral("    (flags: ") + file.flags + u')');
    }
    // One question for the whole retrieve. Files to be registered or run from a source that
    // is not trusted are refused here, before anything is asked or copied; the approved ones
    // are not asked about again while they are fetched.
    zv::UpdateApproval approval;
    if (!approval.ask(updates,
                      QStringLiteral("Retrieve from ") + (source.isEmpty() ? QStringLiteral("<no source path>") : zv::DisplaySource(source))
                          + QStringLiteral(" into ") + QDir::toNativeSeparators(QDir::currentPath()) + u':' + listing
                          + QStringLiteral("\r\n\r\nFiles flagged r are registered and files flagged e are run on this "
                                           "machine.\r\n\r\nDo you wish to continue"),
                      QStringLiteral("Retrieve")))
        return;
    const InFlight inFlight(m_inFlight);
    struct Finish
    {
        TfrObjectRegistry &frame;
        ~Finish()
        {
            zv::ui::guard([this] { frame.ObjectChosen(false); });
            frame.lboxObjects->setFocus();
        }
    } finish{*this};
    QStringList versionNotes;
    QString stopped;
    QStringList retrieved;
    QStringList notRetrieved;
    {
        const zv::ui::BusyCursor busy;
        for (const RetrievedFile &file : files) {
            if (!stopped.isEmpty())
                notRetrieved << file.name;
            else if (retrieveFile(file, versionNotes, stopped))
                retrieved << file.name;
        }
    }
    if (!stopped.isEmpty()) {
        // What the stop leaves: the files retrieved before it stay, the later ones were not
        // fetched and their installed files stand as they were.
        if (!retrieved.isEmpty())
            stopped += QStringLiteral("\r\n\r\nRetrieved before the stop: ") + zv::JoinNames(retrieved) + u'.';
        if (!notRetrieved.isEmpty())
            stopped += QStringLiteral("\r\n\r\nNot retrieved: ") + zv::JoinNames(notRetrieved)
                + QStringLiteral("; what is installed of them stands as it was.");
        zv::ShowError(stopped);
    }
    if (!versionNotes.isEmpty())
        zv::ui::messageBox(QStringLiteral("Retrieved into ") + QDir::toNativeSeparators(QDir::currentPath())
                               + QStringLiteral(", with a version other than the registry's:\r\n    ")
                               + versionNotes.join(QStringLiteral("\r\n    ")),
                           QStringLiteral("Retrieve"), zv::ui::MB_OK | zv::ui::MB_ICONINFORMATION, this);
}

void TfrObjectRegistry::UpdateVersionNumbers()
{
    QString source = m_context.shared.DefaultSourcePath();
    if (!source.isEmpty() && !source.endsWith(u'/') && !source.endsWith(u'\\'))
        source += u'/';
    QStringList lines = memRequired->Lines();
    bool changed = false;
    for (QString &line : lines) {
        const qsizetype dash = line.indexOf(QLatin1String(" -"));
        const QString file = (dash < 0 ? line : line.left(dash)).section(u';', 0, 0).trimmed();
        if (file.isEmpty())
            continue;
        const QString version = zv::VersionToStr(zv::GetFileVersion(source + file), zv::vpBuild);
        if (version.isEmpty())
            continue;
        const QString flags = dash < 0 ? QString() : line.mid(dash + 2);
        const QString updated = file + u';' + version + (flags.isEmpty() ? QString() : QStringLiteral(" -") + flags);
        changed = changed || updated != line;
        line = updated;
    }
    if (!changed)
        return;
    memRequired->setPlainText(lines.join(u'\n'));
    FMFiler->AddChangedControl(memRequired);
    FMFilerModified();
}

} // namespace zvManager
