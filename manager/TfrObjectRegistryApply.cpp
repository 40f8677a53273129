#include "manager/TfrObjectRegistry.h"

#include "broker/TzvRPCBroker.h"
#include "broker/fileman/FMDeleteEntry.h"
#include "broker/fileman/TFMBoundControl.h"
#include "broker/fileman/TFMCheckBox.h"
#include "broker/fileman/TFMEdit.h"
#include "broker/fileman/TFMFieldObj.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMFindOne.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFMHelpObj.h"
#include "broker/fileman/TFMLister.h"
#include "broker/fileman/TFMMemo.h"
#include "broker/fileman/TFMValidator.h"
#include "broker/fileman/TFMValueList.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/LostReply.h"
#include "common/session/SentFields.h"
#include "common/utility/Utility.h"
#include "manager/LostReply.h"
#include "manager/Refusal.h"
#include "manager/TCheckListData.h"
#include "manager/TdmodShared.h"
#include "manager/TfrObjectRegistry_p.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Guard.h"

#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>

namespace zvManager {

// Filing the object: its entries are checked before anything is sent, the record is filed,
// then each list; what the server refused stays for another Apply. And deleting it.

namespace {

// The caption a check list is known by: its tab's.
QString listCaption(const QTabWidget *pages, QWidget *list)
{
    const int tab = pages->indexOf(list);
    return tab < 0 ? list->objectName() : pages->tabText(tab);
}

// Longer than this, a typed value is named by its start: a run with no space in it cannot
// wrap, and would run past the box's edge.
constexpr qsizetype kWholeValue = 40;
constexpr qsizetype kValueStart = 24;

// The server's refusal of a typed value in words a box can wrap, with the server's help for the
// field after them: FileMan says there what the field takes ("Answer must be 3-80 characters in
// length.").
QString validatorRefusal(const zv::TFMValidator &validator, const QString &typed)
{
    QStringList lines;
    for (const zv::TFMErrorObj &error : validator.Errors)
        lines << error.ErrorLines.join(u' ').simplified();
    lines.removeAll(QString());
    QString reason = lines.isEmpty() ? QStringLiteral("the server does not accept this value") : lines.join(u' ');
    if (typed.size() > kWholeValue) {
        const QString named = typed.left(kValueStart) + QStringLiteral("... (%1 characters)").arg(typed.size());
        if (reason.contains(typed))
            reason.replace(typed, named);
        else
            reason += QStringLiteral(" The value entered: ") + named + u'.';
    }
    QStringList help;
    for (const zv::TFMHelpObj &entry : validator.HelpItems)
        help << entry.HelpLines.join(u' ').simplified();
    help.removeAll(QString());
    return help.isEmpty() ? reason : reason + u' ' + help.join(u' ');
}

} // namespace

QStringList TfrObjectRegistry::changedListSteps() const
{
    QStringList steps;
    for (QListWidget *list : checkLists()) {
        if (CheckListDataOf(list)->Changed)
            steps << QStringLiteral("the ") + listCaption(pgSettings, list) + QStringLiteral(" list");
    }
    return steps;
}

void TfrObjectRegistry::tellFilingUnsettled(const QString &iens, const QString &progId)
{
    TdmodShared &shared = m_context.shared;
    const bool connected = shared.RPCBroker().Connected();
    const QString what = QStringLiteral("the registration of ") + progId;
    QString text = PageUnsettledText(what, shared);
    if (const QString notSent = zv::StepsNotSentText(changedListSteps()); !notSent.isEmpty())
        text += QStringLiteral("\r\n\r\n") + notSent;
    // A connection given up puts the page away (the main form tells it): what it showed is
    // read anew after the sign-on.
    text += connected ? QStringLiteral(" The page keeps your entries; the next Apply reads what is on file first and "
                                       "sends only what is not.")
                      : QStringLiteral(" After the sign-on the page shows what is on file: enter again what it does not "
                                       "show.");
    btnApply->setEnabled(true);
    if (TellPage(text, false, !connected, shared, this))
        readBackFilingSignedOn(iens, progId);
}

void TfrObjectRegistry::readBackFilingSignedOn(const QString &iens, const QString &progId)
{
    QString added;
    const ReadBack held = readBackFiling(iens, progId, &added);
    if (held == ReadBack::Unreadable) {
        tellFilingUnsettled(iens, progId);
        return;
    }
    m_unsettledFiling = false;
    const QStringList lists = changedListSteps();
    if (held == ReadBack::Found) {
        // The record as filed; the lists not sent stay as the user checked them.
        QList<std::pair<QListWidget *, QStringList>> changed;
        for (QListWidget *list : checkLists()) {
            if (CheckListDataOf(list)->Changed)
                changed.append({list, CheckedNames(list)});
        }
        ResetChanges();
        reloadCaches();
        ObjectChosen(false);
        for (const auto &[list, checked] : std::as_const(changed)) {
            FillCheckList(list, &checked);
            CheckListDataOf(list)->Changed = true;
        }
        btnApply->setEnabled(!changed.isEmpty());
    }
    QString text = PageLostStoreText(held, QStringLiteral("the registration of ") + progId, m_context.shared);
    if (!lists.isEmpty())
        text += QStringLiteral("\r\n\r\nNot sent, and kept as you checked them: ") + zv::JoinNames(lists)
            + QStringLiteral(". Apply saves them.");
    TellLost(text, held == ReadBack::Found && lists.isEmpty(), this);
}

void TfrObjectRegistry::ApplyClicked()
{
    const InFlight inFlight(m_inFlight);
    const zv::ui::BusyCursor busy;
    pruneEmptyProperty(vlProperties->currentRow());
    if (!settleEntries())
        return;
    const QString progId = SelectedProgID();
    const QString what = QStringLiteral("the registration of ") + progId;
    // What an earlier Apply of another object left unsettled is not this one's.
    if (!zv::text::asciiEqualsNoCase(m_unsettledProgID, progId)) {
        m_unsettledFiling = false;
        m_unsettledLists.clear();
    }
    m_unsettledProgID = progId;
    QString iens = FMGets->IENS();
    const bool filerChanges = FMFiler->HasChanges();
    bool saveListsNow = !filerChanges && anyListChanged();
    QStringList lostNotes; // what the read-backs after lost replies found, said once at the end
    if (filerChanges) {
        if (FMFiler->CheckRequired()) {
            FMFiler->ShowProblemList();
            return;
        }
        bool filed = false;
        QString added;
        // Sent before with no answer: what the server holds tells whether it is still to file.
        if (m_unsettledFiling) {
            const ReadBack earlier = readBackFiling(iens, progId, &added);
            if (earlier == ReadBack::Unreadable) {
                tellFilingUnsettled(iens, progId);
                return;
            }
            m_unsettledFiling = false;
            if (earlier == ReadBack::Found) {
                FMFiler->ClearChanges();
                filed = true;
                lostNotes << PageLostStoreText(earlier, what, m_context.shared);
            }
        }
        // A new object whose identifier the registry holds already (another session filed it,
        // or the list hides it) would be a second record: it is refused before anything is sent.
        if (!filed && iens.isEmpty() && isRegisteredOnServer(progId)) {
            zv::ShowError(progId + QStringLiteral(" is registered already. Refresh All shows it with its "
                                                  "registration."));
            return;
        }
        try {
            if (!filed) {
                filed = FMFiler->FileData();
                if (filed && FMFiler->FilerAction == QLatin1String("AddEntry"))
                    added = FMFiler->AddedIEN(1);
            }
        } catch (...) {
            if (!ReplyLost())
                RethrowNamed(QStringLiteral("file ") + what, QStringLiteral("DDR FILER"));
            // The server may have filed it: what it holds now decides, and nothing is sent twice.
            const ReadBack found = readBackFiling(iens, progId, &added);
            if (found == ReadBack::Unreadable) {
                m_unsettledFiling = true;
                tellFilingUnsettled(iens, progId);
                return;
            }
            if (found == ReadBack::Missing) {
                // Not on file: the entries stay for another Apply.
                TellPageLostStore(found, what, m_context.shared, this);
                btnApply->setEnabled(true);
                return;
            }
            FMFiler->ClearChanges();
            filed = true;
            lostNotes << PageLostStoreText(found, what, m_context.shared);
        }
        if (!filed) {
            // The entries stay as the user made them, so they can be corrected and filed again.
            FMFiler->DisplayErrors(this);
            FMFiler->ClearErrors();
            btnApply->setEnabled(true);
            return;
        }
        saveListsNow = true;
        if (FMFiler->FilerAction == QLatin1String("AddEntry")) {
            if (added.isEmpty()) {
                zv::ShowError(QStringLiteral("The host did not return the number of the new object registration, so "
                                             "its categories, security keys and dependencies were not saved."));
                saveListsNow = false;
            } else {
                iens = added + QLatin1Char(',');
                FMGets->SetIENS(iens); // a list that fails to save is saved again with this record
            }
        }
    }
    // A list the server refused stays as the user left it, for another Apply.
    QList<RefusedList> refused;
    QStringList notSent;
    if (saveListsNow)
        refused = saveLists(iens, lostNotes, notSent);
    const bool connected = m_context.shared.RPCBroker().Connected();
    // A connection given up puts the page away; the main form tells it.
    if (connected) {
        ResetChanges();
        reloadCaches();
        ObjectChosen(false);
        lboxObjects->setFocus();
    }
    if (!lostNotes.isEmpty() && refused.isEmpty())
        TellLost(lostNotes.join(QStringLiteral("\r\n\r\n")), true, this);
    if (refused.isEmpty())
        return;
    QString message = lostNotes.isEmpty() ? QString() : lostNotes.join(QStringLiteral("\r\n\r\n")) + QStringLiteral("\r\n\r\n");
    message += QStringLiteral("These lists were not saved:");
    for (const RefusedList &r : std::as_const(refused)) {
        if (connected) {
            FillCheckList(r.list, &r.checked);
            CheckListDataOf(r.list)->Changed = true;
        }
        if (!r.notSent)
            message += QStringLiteral("\r\n    ") + listCaption(pgSettings, r.list) + QStringLiteral(": ") + r.reason;
    }
    if (!notSent.isEmpty())
        message += QStringLiteral("\r\n\r\n") + zv::StepsNotSentText(notSent);
    btnApply->setEnabled(true);
    const bool onlyLost = std::all_of(refused.cbegin(), refused.cend(), [](const RefusedList &r) { return r.lost || r.notSent; });
    if (!connected)
        message += QStringLiteral("\r\n\r\nAfter the sign-on the page shows what is on file: enter again what it does not show.");
    else
        message += onlyLost ? QStringLiteral("\r\n\r\nPress Apply again to save them.")
                            : QStringLiteral("\r\n\r\nCorrect them and press Apply again.");
    zv::ShowError(message);
}

ReadBack TfrObjectRegistry::readBackFiling(const QString &iens, const QString &progId, QString *added)
{
    return ReadBackQuietly([&] {
        QString record = iens;
        QString ien;
        if (FMFiler->FilerAction == QLatin1String("AddEntry")) {
            // Refused above when it was registered before, so a record of it now is this one
            // when it holds what was sent.
            FMFinder->Value = zv::text::asciiUpper(progId);
            ien = FMFinder->FindIEN().trimmed();
            if (ien.isEmpty() || ien == QLatin1String("0"))
                return ReadBack::Missing;
            record = ien + QLatin1Char(',');
        }
        // A filing takes whole or not at all: it took when the record holds every value sent,
        // internal values and text lines alike, exactly as sent.
        const auto exactly = [](const QString &Sent, const QString &Held) { return Sent == Held; };
        zv::SentFields sent;
        QStringList fields;
        QStringList names;
        QList<bool> texts;
        for (const QPointer<QWidget> &w : std::as_const(FMFiler->ChangedControls)) {
            auto *bound = dynamic_cast<zv::TFMBoundControl *>(w.data());
            if (!bound)
                continue;
            const QString name = bound->FMDisplayName.isEmpty() ? QStringLiteral("field ") + bound->FMField : bound->FMDisplayName;
            QString value;
            bool text = false;
            if (auto *edit = qobject_cast<zv::TFMEdit *>(w.data())) {
                value = edit->InternalValue;
            } else if (auto *box = qobject_cast<zv::TFMCheckBox *>(w.data())) {
                value = box->InternalValue;
            } else {
                QStringList lines;
                if (auto *memo = qobject_cast<zv::TFMMemo *>(w.data()))
                    lines = memo->Lines();
                else if (auto *grid = qobject_cast<zv::TFMValueList *>(w.data()))
                    lines = grid->Strings();
                else
                    continue;
                if (lines.size() == 1 && lines.first().isEmpty())
                    lines.clear(); // an emptied text is filed as one empty line
                value = lines.join(u'\n');
                text = true;
            }
            if (value == QLatin1String("@"))
                value.clear(); // "@" empties the field
            sent.add(name, value, exactly);
            fields << bound->FMField;
            names << name;
            texts << text;
        }
        zv::TFMGets gets;
        gets.RPCBroker = &m_context.shared.RPCBroker();
        gets.FileNumber = kRegistryFile;
        gets.GetsFlags = zv::gfInternal;
        gets.FieldNumbers = fields;
        gets.SetIENS(record);
        gets.RunGets();
        if (!gets.Errors.empty())
            return ReadBack::Unreadable;
        zv::HeldFields held;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (const zv::TFMFieldObj *value = gets.FieldValue(fields.at(i)))
                held.set(names.at(i), texts.at(i) ? value->WPText.join(u'\n') : value->InternalValue);
        }
        const ReadBack verdict = sent.verdict(held);
        if (verdict == ReadBack::Found && !ien.isEmpty())
            *added = ien;
        return verdict;
    });
}

ReadBack TfrObjectRegistry::readBackList(QListWidget *list, const QString &iens, const QStringList &checked)
{
    return ReadBackQuietly([&] {
        zv::TFMLister lister;
        lister.RPCBroker = &m_context.shared.RPCBroker();
        lister.DisplayFields = {QStringLiteral(".01")};
        lister.FieldNumbers = {QStringLiteral(".01")};
        lister.Number = QStringLiteral("*");
        lister.FileNumber = CheckListDataOf(list)->SubfileNumber;
        lister.SetIENS(QLatin1Char(',') + iens);
        QStringList held;
        lister.FetchList(&held);
        if (!lister.Errors.empty())
            return ReadBack::Unreadable;
        const auto upper = [](const QStringList &names) {
            QSet<QString> out;
            for (const QString &name : names) {
                if (!name.isEmpty())
                    out.insert(zv::text::asciiUpper(name));
            }
            return out;
        };
        return FoundIf(upper(held) == upper(checked));
    });
}

bool TfrObjectRegistry::settleEntries()
{
    // A control left without its leave step (Apply is a click that takes no focus) still
    // counts with what it shows.
    for (QWidget *w : findChildren<QWidget *>()) {
        auto *control = dynamic_cast<zv::TFMBoundControl *>(w);
        if (control && !qobject_cast<zv::TFMEdit *>(w) && control->FMModified())
            control->CommitValue();
    }
    QStringList refused;
    zv::TFMEdit *first = nullptr;
    for (zv::TFMEdit *edit : findChildren<zv::TFMEdit *>()) {
        // Only what differs from the stored value is checked; the identifier is not typed here.
        if (edit == edtProgID || edit->text() == edit->LoadedExternal)
            continue;
        QString reason;
        if ((edit->text().isEmpty() || edit->text() == QLatin1String("@")) && edit->FMRequired
            && !edit->LoadedExternal.isEmpty()) {
            reason = QStringLiteral("a value is required");
        } else if (edit->ValidateValue()) {
            edit->setText(edit->ExternalValue);
            FMFiler->AddChangedControl(edit);
            continue;
        } else {
            reason = validatorRefusal(*FMValidator, edit->text());
            FMValidator->ClearErrors();
        }
        refused << edit->FMDisplayName + QStringLiteral(": ") + reason;
        if (!first)
            first = edit;
    }
    if (refused.isEmpty())
        return true;
    // Nothing is filed: the entries stay as typed, to be corrected and applied again.
    zv::ShowError(QStringLiteral("Nothing was saved; these entries were not accepted:\r\n    ")
                  + refused.join(QStringLiteral("\r\n    ")) + QStringLiteral("\r\n\r\nCorrect them and press Apply again."));
    btnApply->setEnabled(true);
    pgSettings->setCurrentWidget(first->parentWidget());
    first->setFocus();
    return false;
}

QList<TfrObjectRegistry::RefusedList> TfrObjectRegistry::saveLists(const QString &iens, QStringList &lostNotes,
                                                                   QStringList &notSent)
{
    QList<RefusedList> refused;
    bool unknown = false; // a list whose outcome cannot be told stops the lists after it
    for (QListWidget *list : checkLists()) {
        TCheckListData *data = CheckListDataOf(list);
        const QString flag = list == clbUses ? QStringLiteral("1") : QStringLiteral("0");
        const QStringList checked = CheckedNames(list);
        const QString caption = listCaption(pgSettings, list);
        if (unknown) {
            // Unchanged, it loses nothing by waiting.
            if (data->Changed) {
                notSent << QStringLiteral("the ") + caption + QStringLiteral(" list");
                refused.append({list, checked, QString(), false, true});
            }
            continue;
        }
        // Saved before with no answer: the list on file tells whether it is still to save.
        if (m_unsettledLists.contains(list)) {
            switch (readBackList(list, iens, checked)) {
            case ReadBack::Found:
                m_unsettledLists.removeAll(list);
                data->Changed = false;
                continue;
            case ReadBack::Missing:
                m_unsettledLists.removeAll(list);
                break;
            case ReadBack::Unreadable:
                unknown = true;
                refused.append({list, checked, QStringLiteral("the server did not answer, and whether it was saved cannot be told"),
                                true, false});
                continue;
            }
        }
        QString reason;
        bool lost = false;
        try {
            QStringList reply;
            m_context.shared.SharedListCall(data->SaveProcedure, {iens, checked, flag}, reply);
            // Saved when the first line is a number other than 0; otherwise its second piece
            // says why not.
            const QString first = reply.value(0);
            bool number = false;
            const double code = zv::Piece(first, QLatin1Char('^'), 1).trimmed().toDouble(&number);
            if (!number || code == 0) {
                reason = zv::Piece(first, QLatin1Char('^'), 2).trimmed();
                if (reason.isEmpty())
                    reason = first.isEmpty() ? QStringLiteral("the server did not confirm the change")
                                             : QStringLiteral("the server answered ") + first;
            }
        } catch (...) {
            if (!ReplyLost()) {
                reason = RefusalText(QStringLiteral("save the ") + caption + QStringLiteral(" list"), data->SaveProcedure);
            } else {
                lost = true;
                // Saving a list replaces it whole, so the list on file tells whether it took.
                switch (readBackList(list, iens, checked)) {
                case ReadBack::Found:
                    lostNotes << PageLostStoreText(ReadBack::Found, QStringLiteral("the ") + caption + QStringLiteral(" list"),
                                                   m_context.shared);
                    break;
                case ReadBack::Missing:
                    reason = QStringLiteral("the server did not answer, and the list on file is not this one");
                    break;
                case ReadBack::Unreadable:
                    reason = QStringLiteral("the server did not answer, and whether it was saved cannot be told");
                    unknown = true;
                    m_unsettledLists.append(list);
                    break;
                }
            }
        }
        if (reason.isEmpty())
            data->Changed = false;
        else
            refused.append({list, checked, reason, lost, false});
    }
    return refused;
}

bool TfrObjectRegistry::isRegisteredOnServer(const QString &progId)
{
    if (progId.isEmpty())
        return false;
    FMFinder->Value = zv::text::asciiUpper(progId);
    const QString ien = FMFinder->FindIEN().trimmed();
    return !ien.isEmpty() && ien != QLatin1String("0");
}

void TfrObjectRegistry::DeleteClicked()
{
    const InFlight inFlight(m_inFlight);
    if (!zv::Confirm(QStringLiteral("Continuing will remove this object's registration information from the host.\r\n\r\n"
                                    "Are you sure you want to do this"),
                     QStringLiteral("Confirm"))) {
        lboxObjects->setFocus();
        return;
    }
    const QString progId = SelectedProgID();
    const QString what = QStringLiteral("the registration of ") + progId;
    TdmodShared &shared = m_context.shared;
    zv::TzvRPCBroker &broker = shared.RPCBroker();
    const QString notice = QStringLiteral("the notice of the change to the other sessions");
    // Gone now is deleted, whoever did it; still there was not deleted.
    const auto readBack = [&] { return ReadBackQuietly([&] { return FoundIf(isRegisteredOnServer(progId)); }); };
    bool deleted = false;
    QString lostNote;
    {
        const zv::ui::BusyCursor busy;
        try {
            deleted = zv::DeleteEntry(&broker, kRegistryFile, FMGets->IENS());
        } catch (...) {
            if (!ReplyLost())
                RethrowNamed(QStringLiteral("delete ") + what, QStringLiteral("DDR DELETE ENTRY"));
            const ReadBack found = readBack();
            deleted = found == ReadBack::Missing;
            lostNote = PageLostDeleteText(found, what, shared);
        }
        // A record another session deleted meanwhile is deleted all the same.
        if (!deleted && lostNote.isEmpty())
            deleted = readBack() == ReadBack::Missing;
    }
    // With the connection given up nothing more is sent until the sign-on the box offers; signed
    // on from it, the registry is read again at once and that answer stands.
    while (!lostNote.isEmpty() && !broker.Connected()) {
        if (!TellPage(lostNote + QStringLiteral("\r\n\r\n") + zv::StepsNotSentText({notice}), deleted, true, shared, this)) {
            // The main form tells the loss and puts the page away.
            if (deleted)
                ResetChanges();
            lboxObjects->setFocus();
            return;
        }
        const ReadBack found = readBack();
        deleted = found == ReadBack::Missing;
        lostNote = PageLostDeleteText(found, what, shared);
    }
    if (deleted)
        ResetChanges();
    else if (lostNote.isEmpty())
        zv::ShowError(QStringLiteral("Unable to delete the object registration."));
    // Other sessions hear of the change either way; a notice whose reply is lost is not sent again.
    // A refused notice is told, and the page still shows what the registry holds.
    QString noticeRefused;
    try {
        if (broker.Connected())
            broker.CallRPC(QStringLiteral("XANNBEVT BCAST"), {QStringLiteral("REGISTRY.OBJECT")});
    } catch (...) {
        if (!ReplyLost())
            noticeRefused = RefusalText(QStringLiteral("tell the other sessions of the change"), QStringLiteral("XANNBEVT BCAST"));
        else
            lostNote += (lostNote.isEmpty() ? QString() : QStringLiteral("\r\n\r\n")) + LostSendText(notice);
    }
    // A notice lost with the connection leaves nothing to read back: signed on from its box or
    // not, the page shows what the registry holds once it can be read.
    if (!lostNote.isEmpty())
        TellPage(lostNote, deleted, !broker.Connected(), shared, this);
    if (!noticeRefused.isEmpty())
        zv::ShowError(noticeRefused);
    // A connection given up is told by the main form, which puts the page away.
    if (broker.Connected())
        refreshAll();
    lboxObjects->setFocus();
}

} // namespace zvManager
