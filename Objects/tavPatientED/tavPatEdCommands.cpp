// The commands of the patient education control: add, edit and delete events, the visit
// detail, the topic's outcome and standard, and the web references.

#include "Objects/tavPatientED/tavPatEd.h"

#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/modTKCReadBack.h"
#include "Objects/shared/records/VPedSaveArgs.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/web/frmBrowser.h"
#include "Objects/shared/forms/web/frmWebSearch.h"
#include "Objects/tavPatientED/QuickSave.h"
#include "Objects/tavPatientED/frmAddPatEd.h"
#include "Objects/tavPatientED/frmLookupEd.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Prompts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace KepTavPatientED {

using namespace modShared;
using modTKC::FindEducation;
using modTKC::FindNewEducation;
using modTKC::Finding;

namespace {

using zv::caret;

// Link types of the web reference forms.
constexpr int ProcedureLink = 0, DiagnosisLink = 2, TopicLink = 4;

} // namespace

void tavPatEd::mnuCmd_Click(int Index)
{
    if (m_life.isTerminated())
        return;
    if (!CanEdit(false))
        return;
    // A load skipped while the session was gone runs before the command acts on the rows.
    if (m_shownRows.owesLoad()) {
        RefreshGrid();
        if (m_life.isTerminated())
            return;
    }
    switch (Index) {
    case 0:
        Add();
        break;
    case 1:
        Edit();
        break;
    case 2:
        Delete();
        break;
    default:
        break;
    }
}

void tavPatEd::Add()
{
    QPointer<frmLookupEd> selector = m_selector;
    QPointer<frmAddPatEd> form;
    try {
        m_selector = nullptr;
        // A selector kept from a failed quick save holds another patient's or visit's pick.
        if (selector && !m_selectorContext.holds())
            delete selector.data();
        KeptContext kept(this);
        if (!selector)
            selector = new frmLookupEd(this);
        selector->m_bRequireCACKey = m_bRequireCACKey;
        selector->m_iLookupOpt = m_iLastLookupOpt;
        const bool prepared = modShared::PrepareEncounter(12);
        if (!kept.goOnAfterPrepare(QStringLiteral("the visit was prepared"), QStringLiteral("nothing was added"))) {
            delete selector.data();
            return;
        }
        selector->m_bHidePickList = !prepared;
        const int chosen = m_forms.run(*selector);
        if (chosen < 0)
            return;
        // Cancel, and the close box, which is Cancel too.
        if (chosen != QDialog::Accepted || selector->m_bCancelled || !kept.goOn()) {
            delete selector.data();
            return;
        }
        m_iLastLookupOpt = selector->m_iLookupOpt;
        if (selector->opt[frmLookupEd::PickList]->isChecked()) {
            QuickSave(*selector, kept);
            return;
        }
        if (selector->m_sRecId.isEmpty()) {
            delete selector.data();
            return;
        }
        form = new frmAddPatEd(this);
        form->m_sName = selector->m_sName;
        form->m_sEDTien = selector->m_sRecId;
        delete selector.data();
        form->m_bRequireCACKey = m_bRequireCACKey;
        form->m_heldEvents = listedEvents();
        if (m_forms.run(*form) < 0)
            return;
        const bool added = form->m_bAdded || form->readAgain();
        delete form.data();
        if (added)
            LoadEd();
    } catch (...) {
        delete selector.data();
        delete form.data();
        ReportError(tavPatEdModule, QStringLiteral("mnuCmd_Click"));
    }
}

void tavPatEd::QuickSave(frmLookupEd &Selector, KeptContext &Kept)
{
    QPointer<frmLookupEd> selector(&Selector);
    const bool prepared = modShared::PrepareEncounter(44);
    if (!Kept.goOnAfterPrepare()) {
        delete selector.data();
        return;
    }
    if (!prepared) {
        WarningBox(QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
        keepSelector(selector, Kept);
        return;
    }
    const QStringList topics = Selector.tickedTopics();
    // The length is shared only among topics that are ticked; none ticked sends nothing.
    const bool hasLength = !Selector.txtTime->text().isEmpty();
    const QString length = hasLength && !topics.isEmpty() ? QuickSaveLength(Selector.txtTime->text(), int(topics.size())) : QString();
    const int dfn = Kept.DFN();
    const int visit = Kept.VisitIEN();
    const int user = HostUser ? HostUser->Handle() : 0;
    const QString comprehension = Selector.comprehensionCode();
    const QString type = Selector.optType[0]->isChecked() ? QStringLiteral("I") : QStringLiteral("G");
    // A lost reply's event is one the list did not show and this save did not make before.
    QStringList held = listedEvents();
    QStringList stored;
    QStringList unclear;
    bool told = false; // a lost reply's box, a door, was shown
    for (const QString &topic : topics) {
        if (told && !Kept.goOnOnce(QStringLiteral("the message was shown"),
                                   selector ? quickSaveStands(*selector, stored, unclear, topics.mid(topics.indexOf(topic)))
                                            : QStringLiteral("the rest were not stored"))) {
            delete selector.data();
            return;
        }
        const QString argument = QuickSaveArgument(topic, dfn, visit, user, comprehension, type, hasLength ? &length : nullptr);
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVPED SET"), argument);
        told = reply.unknown();
        bool goes = false;
        if (reply.unknown()) {
            // What the quick save's pieces tell the server, compared as the form's save would be.
            VPedSaveArgs sent;
            sent.topicIen = topic;
            sent.visitIen = QString::number(visit);
            sent.provider = QString::number(user);
            sent.comprehension = comprehension;
            sent.trainingType = type;
            sent.minutes = length;
            const Finding found = FindNewEducation(dfn, visit, sent.sentFields(hasLength ? 8 : 7), held);
            const QStringList name = selector ? selector->topicNames({topic}) : QStringList();
            // The topics after it wait until it is known whether it went.
            const QStringList after = topics.mid(topics.indexOf(topic) + 1);
            QStringList later;
            if (selector && found.found == ReadBack::Unreadable && !after.isEmpty()) {
                for (const QString &other : selector->topicNames(after))
                    later << QStringLiteral("the education event ") + other;
            }
            modTKC::TellLostStore(found, QStringLiteral("the education event ") + name.value(0), QStringLiteral("the patient's education"),
                                  later);
            goes = found.found == ReadBack::Found;
            held << found.entry;
            // Unclear, it is never sent again: the list read again shows whether it went.
            if (found.found == ReadBack::Unreadable)
                unclear << topic;
        } else {
            goes = !reply.failed && !CheckRPCError(reply.text, QString(), QStringLiteral("The education event"));
            if (goes)
                held << reply.text.trimmed();
        }
        if (goes) {
            stored << topic;
            continue;
        }
        // A refused, failed or lost save stops the rest. Its box was a door: for another patient
        // or visit by now, the user hears once what stands and the selector goes; otherwise it
        // waits for the next Add with the topics not stored still ticked.
        const QStringList left = topics.mid(topics.indexOf(topic) + (unclear.contains(topic) ? 1 : 0));
        const QString stands = selector && !(stored.isEmpty() && unclear.isEmpty())
            ? quickSaveStands(*selector, stored, unclear, left)
            : QStringLiteral("nothing was stored");
        if (!Kept.goOnOnce(QStringLiteral("the error was shown"), stands)) {
            delete selector.data();
            return;
        }
        if (!(stored.isEmpty() && unclear.isEmpty()) && selector)
            keepUnstored(*selector, stored + unclear, int(topics.size()), length);
        keepSelector(selector, Kept);
        if (!(stored.isEmpty() && unclear.isEmpty()) && !Kept.ownerGone() && !m_life.isTerminated())
            tellStoredInPart(selector, stored, unclear);
        return;
    }
    delete &Selector;
    LoadEd();
}

QStringList tavPatEd::listedEvents() const
{
    QStringList out;
    for (int row = 1; row < fgData->rows(); ++row)
        out << fgData->textMatrix(row, ColVpedIen).trimmed();
    return out;
}

void tavPatEd::keepUnstored(frmLookupEd &Selector, const QStringList &Done, int Ticked, const QString &Share)
{
    Selector.untickTopics(Done);
    // The minutes shared out stay with the events stored: the topics left keep their share.
    if (!Share.isEmpty())
        Selector.txtTime->setText(QString::number(Share.toInt() * (Ticked - int(Done.size()))));
}

QString tavPatEd::quickSaveStands(const frmLookupEd &Selector, const QStringList &Stored, const QStringList &Unclear,
                                  const QStringList &Left)
{
    const QString comma = QStringLiteral(", ");
    // A kind of which there is none is left out.
    QStringList parts;
    if (!Stored.isEmpty())
        parts << QStringLiteral("stored: ") + Selector.topicNames(Stored).join(comma);
    if (!Unclear.isEmpty())
        parts << QStringLiteral("perhaps stored (check the list): ") + Selector.topicNames(Unclear).join(comma);
    if (!Left.isEmpty())
        parts << QStringLiteral("not stored: ") + Selector.topicNames(Left).join(comma);
    return parts.isEmpty() ? QStringLiteral("nothing was stored") : parts.join(QStringLiteral("; "));
}

void tavPatEd::tellStoredInPart(const QPointer<frmLookupEd> &Selector, const QStringList &Stored, const QStringList &Unclear)
{
    const QStringList names = Selector ? Selector->topicNames(Stored) : QStringList();
    const QStringList perhaps = Selector ? Selector->topicNames(Unclear) : QStringList();
    const QStringList left = Selector ? Selector->topicNames(Selector->tickedTopics()) : QStringList();
    const QPointer<tavPatEd> self(this);
    // The events stored show in the list before the user is told.
    LoadEd();
    if (!self || m_life.isTerminated())
        return;
    const QString comma = QStringLiteral(", ");
    // A line with no topic is left out.
    QStringList lines;
    if (!names.isEmpty())
        lines << QStringLiteral("Stored: ") + names.join(comma);
    if (!perhaps.isEmpty())
        lines << QStringLiteral("Perhaps stored (check the list): ") + perhaps.join(comma);
    if (!left.isEmpty())
        lines << QStringLiteral("Not stored: ") + left.join(comma) + QStringLiteral("\r\n\r\nAdd shows the topics not stored still ticked.");
    InfoBox(lines.join(QStringLiteral("\r\n")), QStringLiteral("Education Events Not All Stored"));
}

void tavPatEd::keepSelector(QPointer<frmLookupEd> Selector, const KeptContext &Kept)
{
    // Shown again, as the user left it, at the next Add for the same patient and visit; the
    // control may have ended behind the box that says why.
    if (!Selector || Kept.ownerGone()) {
        delete Selector.data();
        return;
    }
    m_selector = Selector;
    m_selectorContext = Kept;
}

void tavPatEd::Edit()
{
    if (fgData->row() <= 0)
        return;
    QPointer<frmAddPatEd> form;
    try {
        form = new frmAddPatEd(this);
        form->m_bRequireCACKey = m_bRequireCACKey;
        if (cell(ColVisitCat) == QLatin1String("E")) {
            form->pvDatEvent->setValue(cell(ColVisitDate));
            form->setLocation(cell(ColLocation), cell(ColLocIen));
            form->IsHistorical = true;
        } else {
            form->IsHistorical = false;
        }
        form->m_iLookupOpt = m_iLastLookupOpt;
        form->m_sVien = cell(ColVien);
        form->m_sVPEDien = cell(ColVpedIen);
        form->m_sIcdIen = cell(ColIcdIen);
        form->m_sICD = cell(ColIcdName);
        if (!form->m_sIcdIen.isEmpty())
            form->m_iLookupOpt = frmLookupEd::DiseaseTopic;
        else if (form->m_iLookupOpt == frmLookupEd::DiseaseTopic)
            form->m_iLookupOpt = frmLookupEd::CategoryList;
        form->m_sCPTien = cell(ColCptIen);
        form->m_sCPT = cell(ColCptName);
        if (!form->m_sCPTien.isEmpty())
            form->m_iLookupOpt = frmLookupEd::ProcedureTopic;
        else if (form->m_iLookupOpt == frmLookupEd::ProcedureTopic)
            form->m_iLookupOpt = frmLookupEd::CategoryList;
        form->m_sName = cell(ColTopic);
        form->m_sEDTien = cell(ColEdtIen);
        form->setProvider(cell(ColProvider), cell(ColPrvIen));
        form->m_sGoal = cell(ColGoals);
        if (!cell(ColComprehension).isEmpty()) {
            const int index = form->cboComp->findText(cell(ColComprehension), Qt::MatchExactly);
            if (index >= 0)
                form->cboComp->setCurrentIndex(index);
        }
        const QString status = cell(ColStatus);
        if (status == QLatin1String("GOAL SET"))
            form->optGoal[0]->setChecked(true);
        else if (status == QLatin1String("GOAL MET"))
            form->optGoal[1]->setChecked(true);
        else if (status == QLatin1String("GOAL NOT MET"))
            form->optGoal[2]->setChecked(true);
        form->txtGoal->setText(cell(ColObjectives));
        form->txtComment->setPlainText(cell(ColComment));
        form->txtTime->setText(cell(ColLength));
        if (cell(ColType).startsWith(QLatin1Char('G')))
            form->optType[1]->setChecked(true);
        else
            form->optType[0]->setChecked(true);
        form->fraHistorical->setEnabled(false);
        const QString edited = cell(ColVpedIen);
        if (m_forms.run(*form) < 0)
            return;
        const bool added = form->m_bAdded || form->readAgain();
        delete form.data();
        if (added) {
            // The entry edited stays current through the reload, found again by its number.
            m_selection.keep(edited);
            LoadEd();
            m_selection.restore(*fgData);
            UpdateControls();
        }
    } catch (...) {
        delete form.data();
        ReportError(tavPatEdModule, QStringLiteral("mnuCmd_Click"));
    }
}

void tavPatEd::Delete()
{
    if (fgData->row() <= 0)
        return;
    try {
        const KeptContext kept(this);
        const QString vped = cell(ColVpedIen);
        const QString topic = cell(ColTopic);
        const QString educator = cell(ColPrvIen);
        const QString educatorName = cell(ColProvider);
        const RpcReply primary = RunRPCReply(QStringLiteral("TAVVPED PRIPRV"), vped);
        // A failed call's box is a door.
        if (kept.ownerGone())
            return;
        const QString user = QString::number(HostUser ? HostUser->Handle() : 0);
        if (!educator.isEmpty() && educator != user && GetPiece(primary.text, caret, 1) != user) {
            // Without the visit's primary provider the rule cannot allow it; the box of the
            // failed call or of the server's refusal said why, and one naming no provider
            // would mislead.
            if (primary.failed || CheckRPCError(primary.text, QString()))
                return;
            ErrorBox(QStringLiteral("To delete the education event, you must either be the person that entered it or be "
                                    "designated as the primary provider for the visit.\r\nPrimary Provider: ")
                         + GetPiece(primary.text, caret, 2) + QStringLiteral("\r\nEducator: ") + educatorName,
                     QStringLiteral("Cannot Delete"));
            return;
        }
        if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the ") + topic + QStringLiteral(" education event?"),
                        QStringLiteral("Remove Patient Education?")))
            return;
        // The event confirmed, of the patient it was asked for, found again by its number:
        // gone meanwhile, nothing is deleted.
        if (!kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted"))
            || fgData->findRowData(vped, 1) <= 0)
            return;
        const RpcReply deleted = RunStepRPC(QStringLiteral("TAVVPED DEL"), vped);
        if (deleted.unknown()) {
            // The patient's events read again tell whether it went; the list shows them either way.
            const ReadBack found = FindEducation(kept.DFN(), vped).found;
            const QString what = QStringLiteral("the ") + topic + QStringLiteral(" education event");
            modTKC::TellLostDelete(found, what, {});
            // The box was a door: another patient by now hears what stands for this one.
            const QString stands = found == ReadBack::Missing ? QStringLiteral("The ") + topic + QStringLiteral(" education event was deleted")
                : found == ReadBack::Found ? QStringLiteral("The ") + topic + QStringLiteral(" education event is still on file")
                                           : QStringLiteral("It cannot be told whether ") + what + QStringLiteral(" was deleted");
            if (kept.goOnStanding(stands) && !m_life.isTerminated())
                LoadEd();
            return;
        }
        // A call that never went out removed nothing: the event is there.
        if (deleted.failed) {
            if (!kept.ownerGone())
                ErrorBox(QStringLiteral("The ") + topic + QStringLiteral(" education event was not deleted. Please try again."),
                         QStringLiteral("Education Not Deleted"));
            return;
        }
        // Only a delete the server confirmed changes the list.
        if (!CheckRPCError(deleted.text, QString(), QStringLiteral("The removal of the education event")))
            LoadEd();
    } catch (...) {
        ReportError(tavPatEdModule, QStringLiteral("mnuCmd_Click"));
    }
}

void tavPatEd::mnuVisitDetail_Click()
{
    RunReported(tavPatEdModule, QStringLiteral("mnuVisitDetail_Click"), [&] {
        VisitDetail(cell(ColVien));
    });
}

void tavPatEd::mnuStandard_Click()
{
    RunReported(tavPatEdModule, QStringLiteral("mnuStandard_Click"), [&] {
        if (fgData->row() <= 0) {
            WarningBox(QStringLiteral("You must first select the education outcome/standard that you wish to display."),
                       QStringLiteral("Select Item"));
            return;
        }
        const QString reply = RunRPCText(QStringLiteral("TAVVPED GETOS"), cell(ColEdtIen));
        if (!reply.isEmpty() && !CheckRPCError(reply, QString()))
            ShowReport(reply, QStringLiteral("Standard"));
    });
}

void tavPatEd::mnuWebRef_Click()
{
    RunReported(tavPatEdModule, QStringLiteral("mnuWebRef_Click"), [&] {
        if (fgData->row() <= 0) {
            QPointer<frmWebSearch> search = new frmWebSearch(this);
            search->LinkType = TopicLink;
            search->txtSearch->clear();
            if (m_forms.run(*search) >= 0)
                delete search.data();
            return;
        }
        QString ien, name;
        int type = TopicLink;
        if (!cell(ColIcdIen).isEmpty()) {
            ien = cell(ColIcdIen);
            name = cell(ColIcdName);
            type = DiagnosisLink;
        } else if (!cell(ColCptIen).isEmpty()) {
            ien = cell(ColCptIen);
            name = cell(ColCptName);
            type = ProcedureLink;
        } else {
            ien = cell(ColEdtIen);
            name = cell(ColTopic);
        }
        QPointer<frmBrowser> browser = new frmBrowser(this);
        browser->SearchText = name;
        browser->ItemIEN = ien;
        browser->LinkType = type;
        browser->ItemName = name;
        if (m_forms.run(*browser) >= 0)
            delete browser.data();
    });
}

} // namespace KepTavPatientED
