/*
 * Links a control to the gets component its value comes from, the filer that takes its changes and
 * the help shown for its field. Entering the control resets the modified flag and shows its help;
 * leaving it clears the help panel and commits the value.
 */
#include "broker/fileman/TFMBoundControl.h"

#include "broker/fileman/FMFunctions.h"
#include "broker/fileman/TFMFieldObj.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFMHelp.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QLabel>

namespace zv {

TFMBoundControl::~TFMBoundControl() = default;

void TFMBoundControl::SetFMGets(TFMGets *gets)
{
    // The old component is left before the new one is joined. FMField is passed both times, so it
    // needs its value before this call and must not change while the control is registered.
    if (m_gets)
        m_gets->RemoveControl(widget(), FMField);
    m_gets = gets;
    if (gets) {
        gets->AddControl(widget(), FMField);
        FMFile = gets->FileNumber;
    }
}

void TFMBoundControl::SetFMFiler(TFMFiler *filer)
{
    if (m_filer)
        m_filer->RemoveControl(widget());
    m_filer = filer;
    if (filer)
        filer->AddControl(widget());
}

void TFMBoundControl::SetFMModified(bool modified)
{
    // Only a change of the flag goes further, so repeated edits notify the filer once until the
    // flag is reset.
    if (modified == m_modified)
        return;
    m_modified = modified;
    if (modified && m_filer)
        m_filer->NotifyModified(widget());
}

void TFMBoundControl::SetRecordIENS(const QString &iens)
{
    RecordIENS = NormalizeIENS(iens);
}

void TFMBoundControl::LoadFieldHelp(const QStringList &reply)
{
    // The search starts at index 1, so a marker on the very first line is not found.
    const int begin = int(reply.indexOf(QStringLiteral("[BEGIN_diHELP]"), 1));
    if (begin < 1)
        return;
    // File 200 and field .01 give the key 200^.01^?, which picks out the header line of this
    // field's entry.
    const QString key = FMFile + QLatin1Char('^') + FMField + QStringLiteral("^?");
    for (int i = begin + 1; i < reply.size() && reply.at(i) != QLatin1String("[END_diHELP]"); ++i) {
        if (reply.at(i).contains(key)) {
            TFMHelpObj entry;
            ReadHelpEntry(reply, i, entry);
            HelpEntry = entry;
            return;
        }
    }
}

void TFMBoundControl::DoEnter()
{
    SetFMModified(false);
    if (HelpEntry && m_help)
        m_help->ShowHelp(*HelpEntry);
}

void TFMBoundControl::DoExit()
{
    if (m_help && m_help->DisplayPanel)
        m_help->DisplayPanel->clear();
    CommitValue();
}

void TFMBoundControl::guardedEnter()
{
    ui::guard([this] { DoEnter(); });
}

void TFMBoundControl::guardedExit()
{
    ui::guard([this] { DoExit(); });
}

void TFMBoundControl::warnRequired(const QString &text)
{
    ui::messageBox(text, QStringLiteral("Warning"), ui::MB_OK | ui::MB_ICONWARNING, widget());
}

const TFMFieldObj *TFMBoundControl::ownFieldValue() const
{
    return m_gets ? m_gets->FieldValue(FMField) : nullptr;
}

QString TFMBoundControl::filerHead() const
{
    return FMFile + QLatin1Char('^') + FMField + QLatin1Char('^') + RecordIENS + QLatin1Char('^');
}

void TFMBoundControl::commitWPText(bool isEmpty, const std::function<void(const TFMFieldObj &loaded)> &restore)
{
    if (m_loading)
        return;
    const TFMFieldObj *loaded = ownFieldValue();
    // Emptying a required field is refused only when text had been loaded for it; one that was
    // empty from the start passes. The flag is reset and the loaded text restored, and nothing
    // reaches the filer.
    if (loaded && !loaded->WPText.isEmpty() && FMRequired && isEmpty) {
        warnRequired(QStringLiteral("Text is Required"));
        SetFMModified(false);
        restore(*loaded);
        return;
    }
    if (isCommitDue())
        m_filer->AddChangedControl(widget());
}

} // namespace zv
