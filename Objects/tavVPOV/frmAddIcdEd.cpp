/*
 * Builds the patient education dialog and carries its entries to the server. Form_Load takes hold
 * of the patient and visit and fills the fields, and the first show goes on to Form_Activate,
 * which lists the topics and health factors. cmdOK_Click then checks the entries, has the server
 * pair diagnosis and topic into an education topic, prepares the visit and stores the event. The
 * host can change patient while a message or lookup is open, so m_kept is asked again after such
 * steps before more is sent. m_bAdded ends up true only when the event is known to be on file.
 */
#include "Objects/tavVPOV/frmAddIcdEd.h"

#include "Objects/shared/control/KeyboardMenu.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/modTKCReadBack.h"
#include "Objects/shared/forms/lookups/DiagnosisLookup.h"
#include "Objects/shared/forms/entry/EducationChoices.h"
#include "Objects/shared/forms/entry/EducationTopicItems.h"
#include "Objects/shared/forms/entry/EntryChecks.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/HistoricalEventFrame.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/entry/LearningFactorEntry.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookupEd2.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "Objects/shared/records/VPedRecord.h"
#include "common/mstrings/Delimiters.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace KepTavVPOV {

using namespace modShared;
using modTKC::FindNewEducation;

namespace {

const QString frmAddIcdEdModule = QStringLiteral("frmAddIcdEd");
using zv::caret;

} // namespace

// Only builds and connects the widgets. The comprehension list, provider, topics and health
// factors come later, from Form_Load and Form_Activate, so a form that was never loaded has
// nothing to choose from.
frmAddIcdEd::frmAddIcdEd(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddIcdEd"));
    setWindowTitle(QStringLiteral("Document Patient Education"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    newDiagnosisBox(this, txtIcd, cmdIcd);
    fraTopic = new QGroupBox(QStringLiteral("Topic &Selection"), this);
    fraTopic->setObjectName(QStringLiteral("fraTopic"));
    lstTopic = new QListWidget(fraTopic);
    lstTopic->setObjectName(QStringLiteral("lstTopic"));
    newTrainingTypes(this, QStringLiteral("&Individual"), QStringLiteral("&Group"));
    // Minutes as typed, fractions too; the length check says what may stay.
    newLevelAndLength(this);
    txtTime->setFixedWidth(TwipsToPixels(this, 600));
    // A text bound for the "^" argument of the save.
    newComment(this, 3, CommentText::Argument);
    newProvider(this, frmAddIcdEdModule);
    fraGoal = newStatusFrame(this, QStringLiteral("fraGoal"), QStringLiteral("Status/&Outcome"));
    // The frame's date, place and option widgets are also held under the dialog's own names, so
    // the tab order and the checks can reach them directly. Both names point at the same objects.
    m_historical = new HistoricalEventFrame(HistoricalEventFrame::OtherPlace::DisablesLookup, this);
    fraHistorical = m_historical;
    pvDatEvent = m_historical->pvDatEvent;
    txtLocation = m_historical->txtLocation;
    cmdLocation = m_historical->cmdLocation;
    opt = m_historical->opt;
    cmdHF = new QPushButton(QStringLiteral("Patient's Learning &Health Factors"), this);
    cmdHF->setObjectName(QStringLiteral("cmdHF"));
    lstHF = new QListWidget(this);
    lstHF->setObjectName(QStringLiteral("lstHF"));
    lstHF->setContextMenuPolicy(Qt::CustomContextMenu);
    openContextMenuFromKeyboard(lstHF);
    mnuHF = new QMenu(this);
    mnuHF->setObjectName(QStringLiteral("mnuHF"));
    mnuDeleteHF = mnuHF->addAction(QStringLiteral("&Delete Health Factor"));
    mnuDeleteHF->setObjectName(QStringLiteral("mnuDeleteHF"));
    cmdOK = new QPushButton(QStringLiteral("&Add"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    Line2 = new QFrame(this);
    Line2->setObjectName(QStringLiteral("Line2"));
    Line2->setFrameShape(QFrame::VLine);
    Line2->setFrameShadow(QFrame::Sunken);

    // Entry fields on the left, the divider, buttons and health factors on the right.
    auto *topicLayout = new QVBoxLayout(fraTopic);
    topicLayout->addWidget(lstTopic);

    auto *entries = new QGridLayout;
    entries->addWidget(buddyLabel(QStringLiteral("&Disease/Illness"), txtIcd, this), 0, 0);
    entries->addLayout(boxWithButton(txtIcd, cmdIcd, -1), 0, 1);
    entries->addWidget(fraTopic, 1, 0, 1, 2);
    entries->addWidget(buddyLabel(QStringLiteral("Type of &Training"), optType[0], this), 2, 0);
    auto *typeRow = new QHBoxLayout;
    typeRow->addWidget(optType[0]);
    typeRow->addWidget(optType[1]);
    typeRow->addStretch(1);
    entries->addLayout(typeRow, 2, 1);
    entries->addWidget(buddyLabel(QStringLiteral("Comprehension Le&vel"), cboComp, this), 3, 0);
    entries->addWidget(cboComp, 3, 1);
    entries->addWidget(buddyLabel(QStringLiteral("&Length"), txtTime, this), 4, 0);
    auto *timeRow = lengthRow(this);
    timeRow->addStretch(1);
    entries->addLayout(timeRow, 4, 1);
    entries->addWidget(buddyLabel(QStringLiteral("Comm&ent"), txtComment, this), 5, 0, Qt::AlignTop);
    entries->addLayout(commentWithCount(), 5, 1);
    entries->addWidget(buddyLabel(QStringLiteral("Provided &By"), txtPrv, this), 6, 0);
    entries->addLayout(boxWithButton(txtPrv, cmdPrv, -1), 6, 1);
    entries->addWidget(fraGoal, 7, 0, 1, 2);
    entries->addWidget(fraHistorical, 8, 0, 1, 2);
    entries->setColumnStretch(1, 1);

    auto *right = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    right->addLayout(buttons);
    right->addSpacing(TwipsToPixels(this, 240));
    right->addWidget(cmdHF);
    right->addWidget(lstHF, 1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(entries, 3);
    layout->addWidget(Line2);
    layout->addLayout(right, 2);
    resize(TwipsToPixels(this, 10200), TwipsToPixels(this, 8200));

    // The order runs through the entry fields to Save and Cancel and reaches the health factors
    // last, so a normal entry does not have to pass through them.
    chainTabOrder({txtIcd, cmdIcd, lstTopic, optType[0], optType[1], cboComp, txtTime, txtComment, txtPrv, cmdPrv, optGoal[0],
                   optGoal[1], optGoal[2], txtGoal, pvDatEvent, txtLocation, cmdLocation, opt[0], opt[1], cmdOK, cmdCancel, cmdHF,
                   lstHF});
    // Enter starts out on the diagnosis lookup. Form_Activate moves it to cmdOK, and so does a
    // finished lookup when a topic is already picked.
    cmdIcd->setDefault(true);

    // The box holds the diagnosis number as a key beside the visible text, and icdTag reads that
    // key. The lambda's result tells the box whether a diagnosis was chosen.
    m_icdBox = new LookupBox(txtIcd, cmdIcd, [this] { return cmdIcd_Click(); });
    m_historical->location()->setReportAs(frmAddIcdEdModule, QStringLiteral("cmdLocation_Click"));
    // These four boxes report their focus changes to eventFilter, which has checkLeftBox look at
    // the one just left.
    txtIcd->installEventFilter(this);
    txtComment->installEventFilter(this);
    txtGoal->installEventFilter(this);
    txtTime->installEventFilter(this);

    using zv::ui::guarded;
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHF, &QPushButton::clicked, this, guarded([this](bool) { cmdHF_Click(); }));
    connect(mnuDeleteHF, &QAction::triggered, this, guarded([this](bool) { mnuDeleteHF_Click(); }));
    // The position arrives in the coordinates of the list's viewport, so it is mapped through the
    // viewport. Mapped through the list itself, the menu would open shifted by the frame.
    connect(lstHF, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { mnuHF->popup(lstHF->viewport()->mapToGlobal(pos)); });
    // The activated signal comes from the user's own pick only, so setting the level in code does
    // not run followLevel.
    connect(cboComp, qOverload<int>(&QComboBox::activated), this, guarded([this](int) { followLevel(cboComp->currentText()); }));
    for (int i = 0; i < 2; ++i)
        connect(optType[i], &QRadioButton::clicked, this, guarded([this, i](bool) { followType(i); }));
    for (int i = 0; i < 3; ++i)
        connect(optGoal[i], &QRadioButton::clicked, this, guarded([this, i](bool) { showObjective(m_sGoal, caret, i); }));
    // The date is checked on leaving only for a historical visit, and not on the way to Cancel, so
    // a wrong date does not stand between the user and closing the form.
    pvDatEvent->setOnLeft([this](QWidget *Next) {
        if (m_bHistorical && Next != cmdCancel && !pvDatEvent_Validate())
            refuseLeaving(pvDatEvent);
    });
}

frmAddIcdEd::~frmAddIcdEd() = default;

// Empty means that no diagnosis is chosen, whatever text the box shows; cmdOK_Click refuses to
// save then.
QString frmAddIcdEd::icdTag() const
{
    return m_icdBox->key();
}

// Text and number are set in one call so that the key belongs to the text shown. The cursor goes
// to the start, so a long diagnosis shows its code and not its end.
void frmAddIcdEd::setIcd(const QString &Text, const QString &Tag)
{
    m_icdBox->set(Text, Tag);
    txtIcd->setCursorPosition(0);
}

// A caller may run this before showing the form, and Form_Activate calls it again. m_bLoaded lets
// only the first call through, so the second neither takes a new patient nor resets the provider.
// The flag is set ahead of the work, so a load that failed is not repeated either.
void frmAddIcdEd::Form_Load()
{
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    try {
        // Taken before any of the patient's data comes in: the host may move on while it is open.
        m_kept.retake();
        // Category "E" is what makes the visit historical here. Without a host encounter the form
        // behaves as for a current visit.
        m_bHistorical = HostEncounter && HostEncounter->VisitCategory() == QLatin1String("E");
        setWindowTitle(m_bHistorical ? QStringLiteral("Document Historical Patient Education")
                                     : QStringLiteral("Document Patient Education"));
        // A visit that is not historical has no event date or place to ask.
        fraHistorical->setVisible(m_bHistorical);
        fillComprehension(cboComp);
        if (HostUser)
            m_provider->set(HostUser->Name(), QString::number(HostUser->Handle()));
        pvDatEvent->create(false);
    } catch (...) {
        ReportError(frmAddIcdEdModule, QStringLiteral("Form_Load"));
    }
}

// m_bActivated is set only near the end of Form_Activate, so an activation that stopped early is
// tried again at the next show.
void frmAddIcdEd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_bActivated)
        zv::ui::guard([this] { Form_Activate(); });
}

void frmAddIcdEd::Form_Activate()
{
    try {
        Form_Load();
        cmdOK->setText(QStringLiteral("&Save"));
        m_historical->applyFacilityCaption();
        // Topics go only into an empty list, so a repeated activation does not list them twice.
        // Row -1 leaves nothing current: the user has to pick the topic.
        if (lstTopic->count() == 0) {
            loadTopicItems(lstTopic);
            lstTopic->setCurrentRow(-1);
        }
        // Behind the topics' error box the form may have closed, or its control ended.
        if (m_kept.ownerGone())
            return;
        LoadHF();
        m_bActivated = true;
        lstTopic->setFocus();
        cmdOK->setDefault(true);
    } catch (...) {
        ReportError(frmAddIcdEdModule, QStringLiteral("Form_Activate"));
    }
}

// Rebuilds the whole list from the server, which is why a completed add or delete simply calls it
// again. Piece 2 of a line is the name shown and piece 7 the number that "TAVVHF DEL" takes:
// "x^READINESS^^^^^57" shows the name and keeps 57 in the item's data. Reading ends at the first
// empty line. The list is cleared first, so after a server error it stays empty.
void frmAddIcdEd::LoadHF()
{
    try {
        lstHF->clear();
        if (!HostPatient)
            return;
        // The patient number comes from m_kept and not from the host, so the list belongs to the
        // patient the form was loaded for.
        const QString reply = RunRPCText(QStringLiteral("TAVVHF GET"), QString::number(m_kept.DFN()) + QStringLiteral("^1"));
        if (CheckRPCError(reply, QString()))
            return;
        for (const QString &line : ReplyRecords(reply)) {
            if (line.isEmpty())
                break;
            auto *item = new QListWidgetItem(ProperCase(GetPiece(line, caret, 2)), lstHF);
            item->setData(Qt::UserRole, GetPiece(line, caret, 7).toInt());
        }
    } catch (...) {
        ReportError(frmAddIcdEdModule, QStringLiteral("LoadHF"));
    }
}

bool frmAddIcdEd::cmdIcd_Click()
{
    // The lookup runs modally and may be destroyed before the call returns. The QPointer is null
    // then, and the delete in the error path does nothing.
    QPointer<frmLookupPov> lookup;
    bool chosen = false;
    try {
        lookup = new frmLookupPov(this);
        const double visitDate = HostEncounter ? HostEncounter->VisitDate() : 0;
        // The lookup gets the visit's date. Without one it gets the server's today, and without a
        // session an invalid date, which turns into empty text.
        const QDate date = visitDate != 0 ? zv::com::fromOleDate(visitDate).date()
                                          : (HostSession ? zv::com::fromOleDate(HostSession->ServerNow()).date() : QDate());
        prepareDiagnosisLookup(*lookup, txtIcd->text(), date.toString(QStringLiteral("MM/dd/yyyy")), DiagnosisSearch::Lexicon,
                               InjuryCodes::Offered);
        if (!runDiagnosisLookup(lookup))
            return false;
        // There are three outcomes: a choice replaces the diagnosis, no choice keeps an earlier
        // one that has its key, and without a key the typed text is cleared.
        chosen = !lookup->m_sRecId.isEmpty();
        if (chosen) {
            // Code "401.9" with the narrative "High blood pressure" is shown as "401.9 - High
            // blood pressure", and the record number goes beside it as the key.
            const QString text = lookup->m_sICDcode + QStringLiteral(" - ") + lookup->m_sNarrative;
            setIcd(text, lookup->m_sRecId);
            m_sICD = text;
        } else if (icdTag().isEmpty()) {
            // Text that names no diagnosis is not kept.
            m_icdBox->clear();
            if (lookup->m_bCancel)
                txtIcd->setFocus();
        }
        delete lookup.data();
        // Enter moves on to saving only when a topic is picked too, since cmdOK_Click needs both.
        if (lstTopic->currentRow() >= 0)
            cmdOK->setDefault(true);
        return chosen;
    } catch (...) {
        delete lookup.data();
        ReportError(frmAddIcdEdModule, QStringLiteral("cmdIcd_Click"));
        return false;
    }
}

// A value without a slash, an empty one included, passes here; cmdOK_Click asks for a missing date
// later through hasDateAndLocation. Any other value must be a full date at least one day before
// the server's today: if today is the 10th, the 9th passes and the 10th is refused. The local
// clock is used only when there is no session.
bool frmAddIcdEd::pvDatEvent_Validate()
{
    const QString value = pvDatEvent->value();
    if (!value.contains(QLatin1Char('/')))
        return true;
    const QDate date = QDate::fromString(value, QStringLiteral("MM/dd/yyyy"));
    const QDate server = HostSession ? zv::com::fromOleDate(HostSession->ServerNow()).date() : zv::ui::clock().today();
    if (date.isValid() && date.daysTo(server) >= 1)
        return true;
    ErrorBox(QStringLiteral("The date must be a past date."), QStringLiteral("Invalid Historical Date"));
    return false;
}

// Remembers the diagnosis text when its box is entered and checks a box when it is left. After a
// failed check the focus returns through a queued call, because the focus change is still under
// way while this event is handled.
bool frmAddIcdEd::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving counts only while this dialog is the active window. A message box or another program
    // takes the focus away as well, and that must not start a check.
    const bool leaving = event->type() == QEvent::FocusOut && QApplication::focusWidget() != cmdCancel
        && QApplication::activeWindow() == this;
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtIcd)
            m_sICD = txtIcd->text();
    } else if (leaving) {
        // A failed check keeps the focus in the box.
        if (!checkLeftBox(watched))
            QMetaObject::invokeMethod(static_cast<QWidget *>(watched), qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

// Collects the entries together with the kept patient number. m_sEDTien comes from the pairing in
// cmdOK_Click, so a call made before that carries whatever topic number the member holds. The
// event's date and place are filled in only for a historical visit.
VPedSaveArgs frmAddIcdEd::SaveArgs() const
{
    VPedSaveArgs a;
    a.vpedIen = m_sVPEDien;
    a.topicIen = m_sEDTien;
    a.dfn = QString::number(m_kept.DFN());
    // A visit number set in m_sVien takes precedence over the visit the form was loaded for.
    a.visitIen = !m_sVien.isEmpty() ? m_sVien : QString::number(m_kept.VisitIEN());
    fillSaveArgs(a);
    if (m_bHistorical) {
        a.eventDate = m_historical->eventDateFM();
        a.locationIen = m_historical->location()->key();
        a.locationText = txtLocation->text();
    }
    a.historical = m_bHistorical ? QStringLiteral("1") : QStringLiteral("0");
    return a;
}

// The order of the steps is fixed by what each one needs: the pairing needs a diagnosis and a
// topic, SaveArgs needs the topic number that the pairing returns, and the store needs a visit. An
// entry that fails a check leaves the dialog open to be corrected.
void frmAddIcdEd::cmdOK_Click()
{
    try {
        // Each door below lets the host move on: the event goes only to the patient and visit
        // the form was loaded for.
        if (!settleLookupBoxes(this) || !m_kept.goOnOnce())
            return;
        // A list can have a current row that is not selected, so being current does not count as a
        // choice by itself.
        QListWidgetItem *topic = lstTopic->currentItem();
        if (icdTag().isEmpty() || !topic || !topic->isSelected()) {
            ErrorBox(QStringLiteral("You must enter both an ICD diagnosis and topic."), QStringLiteral("ICD or Topic Missing"));
            return;
        }
        if (!checkEntries() || (m_bHistorical && !pvDatEvent_Validate()) || !m_kept.goOnOnce())
            return;
        // Diagnosis 1234 and topic item 56 go out as "1234^56". The reply holds the education
        // topic's number in piece 1 and its name in piece 2; no reply value at all ends the save
        // here.
        const QString pair = icdTag() + caret + topic->data(Qt::UserRole).toString();
        const std::optional<QString> pairing = frmLookupEd2::PairedTopic(QStringLiteral("TAVVPED SETDXTOP"), pair);
        if (!pairing)
            return;
        const QString topicIen = GetPiece(*pairing, caret, 1);
        // An event needs its topic; without one the server would store it under none.
        if (topicIen.isEmpty()) {
            ErrorBox(QStringLiteral("The server did not return an education topic for this diagnosis and topic item, so the education was not saved."),
                     QStringLiteral("Education Topic Missing"));
            return;
        }
        // Kept in members because SaveArgs reads the number and the messages below use the name.
        m_sEDTien = topicIen;
        m_sName = frmLookupEd2::ProperTopicName(GetPiece(*pairing, caret, 2));
        if (m_bHistorical && !m_historical->hasDateAndLocation()) {
            ErrorBox(QStringLiteral("You must select a location and the date of the historical education incident."),
                     QStringLiteral("Location or Date Missing"));
            return;
        }
        const bool ready = PrepareEncounter(44);
        if (!m_kept.goOnAfterPrepare(QStringLiteral("this form was open")))
            return;
        // A visit number in m_sVien is enough by itself; only without one does a failed prepare
        // stop the save.
        if (m_sVien.isEmpty() && !ready) {
            ErrorBox(QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
            return;
        }
        // Taken once, after the visit is prepared. The same arguments are sent and later compared
        // with the server's events, so they must not be built a second time in between.
        const VPedSaveArgs args = SaveArgs();
        // The events the patient has before this one: a lost reply's new event is none of them.
        const int scope = m_bHistorical ? 0 : args.visitIen.toInt();
        QStringList held;
        // This must be read before "TAVVPED SET", or the new event would be among the old ones.
        // For patient 5 and visit 88 the request is "5^88"; for a historical event it is "5"
        // alone. A failed read does not stop the save, it only leaves held empty.
        const RpcReply before = RunQuietRPCText(QStringLiteral("TAVVPED GET"),
                                                QString::number(m_kept.DFN()) + (scope > 0 ? caret + QString::number(scope) : QString()));
        if (!before.failed && RPCErrorCode(before.text) == 0) {
            for (const VPedRecord &event : VPedRecord::fromReply(before.text))
                held << event.vpedIen.trimmed();
        }
        const RpcReply save = RunStepRPC(QStringLiteral("TAVVPED SET"), args.text(VPedSaveArgs::Full));
        if (save.unknown()) {
            // The patient's events read again tell whether it went; unclear, the form sends
            // nothing more.
            const modTKC::Finding found = FindNewEducation(m_kept.DFN(), scope, args.sentFields(), held);
            modTKC::TellLostStore(found, QStringLiteral("the education event ") + m_sName, QStringLiteral("the patient's education"));
            // Only this finding keeps the dialog open: the event is not on file, so the user may
            // save the same entries again.
            if (found.found == ReadBack::Missing)
                return;
            m_bAdded = found.found == ReadBack::Found;
            // The box was a door: another patient by now hears what stands for this one.
            if (m_bAdded)
                m_kept.goOnStanding(QStringLiteral("The education event ") + m_sName + QStringLiteral(" is on file"));
            if (m_kept.ownerGone())
                return;
            // A found event closes the dialog as a normal save does. An unclear one closes it like
            // a cancel, with m_bAdded false, so the same entries cannot be sent twice from here.
            if (m_bAdded)
                accept();
            else
                reject();
            return;
        }
        // A failed call or a server error leaves the dialog open with its entries and m_bAdded
        // still false.
        if (save.failed || CheckRPCError(save.text, QString(), QStringLiteral("The education event")))
            return;
        m_bAdded = true;
        accept();
    } catch (...) {
        ReportError(frmAddIcdEdModule, QStringLiteral("cmdOK_Click"));
    }
}

// The kept context is asked before the entry form opens, so that a health factor is not begun for
// a patient the host has moved on to. The list is read again only if the helper returns true.
void frmAddIcdEd::cmdHF_Click()
{
    try {
        if (!m_kept.goOnOnce())
            return;
        if (addLearningHealthFactor(this, false))
            LoadHF();
    } catch (...) {
        ReportError(frmAddIcdEdModule, QStringLiteral("cmdHF_Click"));
    }
}

void frmAddIcdEd::mnuDeleteHF_Click()
{
    try {
        QListWidgetItem *item = lstHF->currentItem();
        if (!item || !item->isSelected()) {
            WarningBox(QStringLiteral("Select the health factor that you wish to delete."), QStringLiteral("Item Not Selected"));
            return;
        }
        // Number and name are copied before the question opens, so nothing after it depends on the
        // list item still being there.
        const QString factor = item->data(Qt::UserRole).toString();
        const QString name = item->text();
        if (!ConfirmBox(QStringLiteral("Are you sure you wish to delete the health factor?"), QStringLiteral("Delete Health Factor?"))
            || !m_kept.goOnOnce(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")))
            return;
        const RpcReply removed = RunStepRPC(QStringLiteral("TAVVHF DEL"), factor);
        if (removed.unknown()) {
            // The patient's learning factors read again tell whether it went; listed again either way.
            const ReadBack found = ReadBackRecords(QStringLiteral("TAVVHF GET"), QString::number(m_kept.DFN()) + QStringLiteral("^1"),
                                                   [&](const QString &Line) { return GetPiece(Line, caret, 7).trimmed() == factor; });
            // Here Missing is the good result: the factor is no longer on file, so the delete went
            // through.
            TellLostDelete(found, QStringLiteral("the health factor ") + name);
            // The box was a door: another patient by now hears what stands for this one.
            if (found == ReadBack::Missing && !m_kept.goOnStanding(QStringLiteral("The health factor ") + name
                                                                    + QStringLiteral(" was deleted")))
                return;
            // The message may have outlived the form's owner, so this is asked before the list
            // widget is touched.
            if (!m_kept.ownerGone())
                LoadHF();
            return;
        }
        // After a plain failure the list is left as it stands, since nothing was removed from it.
        if (!removed.failed && !CheckRPCError(removed.text, QString(), QStringLiteral("The removal of the health factor")))
            LoadHF();
    } catch (...) {
        ReportError(frmAddIcdEdModule, QStringLiteral("mnuDeleteHF_Click"));
    }
}

} // namespace KepTavVPOV
