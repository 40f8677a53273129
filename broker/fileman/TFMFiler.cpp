/*
 * Gathers bound controls with pending changes and files them all in one server call. Controls
 * attach to one list and enter a second when a change is committed; filing first commits the
 * focused control, asks each changed control for its line, then reads the reply. Success empties
 * the pending list, while an error leaves it for another attempt. CheckRequired is a separate step
 * that FileData does not run, so a caller who wants required fields enforced calls it first.
 */
#include "broker/fileman/TFMFiler.h"

#include "broker/TzvRPCB.h"
#include "broker/fileman/IFMControl.h"
#include "broker/fileman/TfrmDataProblemList.h"
#include "common/mstrings/MFunctions.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Prompts.h"

namespace zv {

TFMFiler::TFMFiler(QObject *owner)
    : TFMAccess(owner)
{
}

TFMFiler::~TFMFiler()
{
    // A window without a widget owner is ours to release.
    if (m_problemWindow && !m_problemWindow->parent())
        delete m_problemWindow.data();
}

void TFMFiler::AddControl(QWidget *control)
{
    if (control && !FilerControls.contains(control))
        FilerControls << control;
}

void TFMFiler::RemoveControl(QWidget *control)
{
    FilerControls.removeAll(control);
    // A pending change of the control is dropped too and will not be filed.
    ChangedControls.removeAll(control);
}

void TFMFiler::AddChangedControl(QWidget *control)
{
    if (!control || ChangedControls.contains(control))
        return;
    ChangedControls << control;
    // A control already listed has returned above, so the callback runs here only when the list
    // grows.
    if (OnChangedList)
        OnChangedList(this);
}

void TFMFiler::NotifyModified(QWidget *control)
{
    if (OnModified)
        OnModified(control);
}

void TFMFiler::ClearChanges()
{
    ChangedControls.clear();
    Problems.clear();
    if (OnChangedList)
        OnChangedList(this);
}

bool TFMFiler::CheckRequired()
{
    FilerControls.removeAll(QPointer<QWidget>()); // controls destroyed since they attached
    Problems.clear();
    const auto consider = [this](const QPointer<QWidget> &w) {
        if (!w)
            return;
        for (const auto &p : Problems) {
            if (p.second == w)
                return;
        }
        // The lists hold QWidget pointers so that QPointer can notice destruction; the cross-cast
        // reaches the field interface and gives null for a widget without it.
        auto *control = dynamic_cast<IFMControl *>(w.data());
        if (!control || control->HasRequiredValue())
            return;
        const QString name = control->GetDisplayName();
        Problems.emplace_back(name.isEmpty() ? QStringLiteral("<<none defined>>") : name, w);
    };
    // Changed controls come before the rest, and the search through Problems keeps a control that
    // is in both lists from being reported twice.
    const auto changed = ChangedControls;
    for (const auto &w : changed)
        consider(w);
    const auto all = FilerControls;
    for (const auto &w : all)
        consider(w);
    if (!Problems.empty()) {
        if (FilerOptions & foProcessProblemList)
            ShowProblemList();
        return true;
    }
    if (m_problemWindow)
        m_problemWindow->close();
    return false;
}

void TFMFiler::ShowProblemList()
{
    if (Problems.empty())
        return;
    // The window is reused while it exists; QPointer turns null if it was deleted, and then a new
    // one is made.
    if (!m_problemWindow) {
        auto *owner = qobject_cast<QWidget *>(parent());
        m_problemWindow = new TfrmDataProblemList(owner);
    }
    m_problemWindow->SetProblems(Problems);
    ui::showModeless(*m_problemWindow);
}

bool TFMFiler::HasChanges()
{
    // The focused control has not had its leaving step yet, so its change is committed here or it
    // would be missed. This works only when the filer's owner is a widget.
    if (auto *owner = qobject_cast<QWidget *>(parent())) {
        if (auto *control = dynamic_cast<IFMControl *>(owner->window()->focusWidget()))
            control->CommitValue();
    }
    return !ChangedControls.isEmpty();
}

bool TFMFiler::FileData()
{
    if (!HasChanges() || (FilerOptions & foNotEditable))
        return true;
    Errors.clear();
    CheckBroker();
    ui::BusyCursor busy;
    DataLines.clear();
    DataIENs.clear();
    FilerAction.clear();
    broker().RemoteProcedure = QStringLiteral("DDR FILER");
    broker().RPCVersion = QStringLiteral("1");

    TParamItem &lines = broker().Params()[1];
    int n = 0;
    const auto changed = ChangedControls;
    for (const QPointer<QWidget> &w : changed) {
        auto *control = dynamic_cast<IFMControl *>(w.data());
        if (!control)
            continue;
        // Counted after the null check, so destroyed controls leave no gap in the numbering.
        ++n;
        control->AddFilerEntry(lines, n);
        const QString iens = Piece(lines.GetValue({QString::number(n)}), QLatin1Char('^'), 3);
        // One new record makes the whole call an add: lines for "12," and then "+1," give
        // EditEntry, then AddEntry, which later lines cannot undo.
        if (FilerAction != QLatin1String("AddEntry")) {
            FilerAction = iens.contains(QLatin1Char('?')) || iens.contains(QLatin1Char('+'))
                              ? QStringLiteral("AddEntry")
                              : QStringLiteral("EditEntry");
        }
    }
    const bool adding = FilerAction == QLatin1String("AddEntry");
    broker().Params()[0].SetLiteral(adding ? QStringLiteral("ADD") : QStringLiteral("EDIT"));
    if (!adding && (FilerFlags & ffLock))
        broker().Params()[2].SetLiteral(QStringLiteral("K"));

    // A broker error leaves here with the changes still registered, for another try.
    broker().Call();
    const QStringList reply = broker().Results();
    bool inData = false;
    for (const QString &line : reply) {
        if (line == QLatin1String("[BEGIN_diERRORS]"))
            break;
        if (inData) {
            DataLines << line;
            DataIENs << Piece(line, QLatin1Char('^'), 1);
        } else if (line == QLatin1String("[Data]")) {
            inData = true;
        }
    }
    ReadReplySections(reply);
    // A call that came back without an error has filed, with or without a "[Data]" part (an
    // edit's reply need not carry one). An error part whose entries cannot be read is still
    // an error, never a success.
    if (Errors.empty() && reply.contains(QStringLiteral("[BEGIN_diERRORS]"))) {
        TFMErrorObj error;
        error.ErrorLines << QStringLiteral("The server reported an error while filing the data.");
        AddError(error);
    }
    const bool filed = Errors.empty();
    if (filed)
        ClearChanges();
    return filed;
}

QString TFMFiler::AddedIEN(int placeholder) const
{
    if (FilerAction != QLatin1String("AddEntry"))
        return {};
    // With a data line "1^245", placeholder 1 yields "245".
    for (const QString &line : DataLines) {
        if (Piece(line, QLatin1Char('^'), 1) == QString::number(placeholder))
            return Piece(line, QLatin1Char('^'), 2);
    }
    return {};
}

} // namespace zv
