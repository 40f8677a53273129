/*
 * Lets the user add or edit one patient education event and stores it on the server. The
 * constructor builds the boxes and ends with Form_Load; once the form is on screen, Form_Activate
 * settles whether the event is current or historical. cmdOK_Click checks the entries and hands
 * over to store, which sends them as one caret-joined argument. When the reply to that is lost,
 * lostStore and settlePending read the patient's events back, so that an event already on file is
 * not stored again. After a visit request or a health factor dialog, keepsContext decides whether
 * the form may go on.
 */
#include "Objects/tavPatientED/frmAddPatEd.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/records/VPedSaveArgs.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/modTKCReadBack.h"
#include "Objects/shared/records/VPedRecord.h"
#include "Objects/shared/forms/entry/EducationChoices.h"
#include "Objects/shared/forms/entry/EducationTopicItems.h"
#include "Objects/shared/forms/entry/EntryChecks.h"
#include "Objects/shared/forms/entry/EntrySave.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/entry/HistoricalEventFrame.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/entry/LearningFactorEntry.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "Objects/shared/forms/entry/frmAddHF.h"
#include "Objects/tavPatientED/frmLookupEd.h"
#include "common/mstrings/Delimiters.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>
#include <utility>

namespace KepTavPatientED {

using namespace modShared;

namespace {

const QString frmAddPatEdModule = QStringLiteral("frmAddPatEd");
using zv::caret;
// Both heights are in twips, 1440 to the inch: at 96 dots per inch 4470 twips are 298 pixels and
// 6075 are 405. The difference makes room for the historical frame.
constexpr int CurrentHeight = 4470, HistoricalHeight = 6075;

} // namespace

// Form_Load has to run last, because it fills boxes that are made here. The host is not asked for
// a visit yet; that waits for Form_Activate.
frmAddPatEd::frmAddPatEd(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAddPatEd"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);
    setSizeGripEnabled(true);

    auto *lblTopic = new QLabel(QStringLiteral("Education To&pic"), this);
    txtEd = new QLineEdit(this);
    txtEd->setObjectName(QStringLiteral("txtEd"));
    guardArgumentText(txtEd);
    lblTopic->setBuddy(txtEd);
    cmdEd = ellipsisButton(QStringLiteral("cmdEd"), QStringLiteral("Display Education Topics to Select"), this);
    lblEd = new QLabel(this);
    lblEd->setObjectName(QStringLiteral("lblEd"));
    lblEd->setTextFormat(Qt::PlainText);
    lblEd->setWordWrap(true);
    auto *topicLine = new QFrame(this);
    topicLine->setFrameShape(QFrame::HLine);

    newTrainingTypes(this, QStringLiteral("&Individual"), QStringLiteral("G&roup"));
    auto *lblType = buddyLabel(QStringLiteral("T&ype of Training"), optType[0], this);
    newLevelAndLength(this);
    auto *lblComp = buddyLabel(QStringLiteral("Comprehension Le&vel"), cboComp, this);
    auto *lblTime = buddyLabel(QStringLiteral("&Length"), txtTime, this);
    txtTime->setMaximumWidth(TwipsToPixels(this, 700));
    newComment(this, 2, CommentText::Printable);
    auto *lblComment = buddyLabel(QStringLiteral("Comm&ent"), txtComment, this);
    newProvider(this, frmAddPatEdModule);
    auto *lblPrv = buddyLabel(QStringLiteral("Provided &By"), txtPrv, this);
    // The lookup box works with the text box and its button, so both must exist by now. The result
    // of cmdEd_Click tells it whether a topic was chosen.
    m_topic = new LookupBox(txtEd, cmdEd, [this] { return cmdEd_Click(); });
    // Topic text that then names no topic goes.
    m_topic->setNoChoice(LookupBox::NoChoice::Empties);

    fraStatus = newStatusFrame(this, QStringLiteral("fraStatus"), QStringLiteral("Status/Outcome"));
    // One status at most, and none at first: a chosen one can be taken back.
    for (QRadioButton *o : optGoal)
        o->setAutoExclusive(false);
    txtGoal->setMaxLength(245);

    m_historical = new HistoricalEventFrame(HistoricalEventFrame::OtherPlace::HidesLookup, this);
    // These members point at the frame's own widgets, so that the tab order, the event filter and
    // the save can reach them directly.
    fraHistorical = m_historical;
    pvDatEvent = m_historical->pvDatEvent;
    txtLocation = m_historical->txtLocation;
    cmdLocation = m_historical->cmdLocation;
    opt = m_historical->opt;
    m_historical->location()->setReportAs(frmAddPatEdModule, QStringLiteral("cmdLocation_Click"));
    fraHistorical->hide();

    Line2 = new QFrame(this);
    Line2->setObjectName(QStringLiteral("Line2"));
    Line2->setFrameShape(QFrame::VLine);
    cmdOK = newButton(this, "cmdOK", QStringLiteral("&Add"));
    cmdOK->setDefault(true);
    cmdCancel = newButton(this, "cmdCancel", QStringLiteral("&Cancel"));
    chkHistorical = new QCheckBox(QStringLiteral("Hi&storical"), this); // Alt+H is the health factors'
    chkHistorical->setObjectName(QStringLiteral("chkHistorical"));
    // The single & makes U the shortcut key, while && shows as one ampersand.
    cmdStandard = newButton(this, "cmdStandard", QStringLiteral("Display O&utcome && Standard"));
    cmdHF = newButton(this, "cmdHF", QStringLiteral("Patient's Learning &Health Factors"));
    lstHF = new QListWidget(this);
    lstHF->setObjectName(QStringLiteral("lstHF"));

    // The entry column.
    auto *entry = new QGridLayout;
    entry->addWidget(lblTopic, 0, 0);
    entry->addLayout(boxWithButton(txtEd, cmdEd), 0, 1, 1, 3);
    entry->addWidget(lblEd, 1, 1, 1, 3);
    entry->addWidget(topicLine, 2, 0, 1, 4);
    auto *types = new QHBoxLayout;
    types->addWidget(optType[0]);
    types->addWidget(optType[1]);
    types->addStretch(1);
    entry->addWidget(lblType, 3, 0);
    entry->addLayout(types, 3, 1, 1, 3);
    entry->addWidget(lblComp, 4, 0);
    entry->addWidget(cboComp, 4, 1);
    entry->addWidget(lblTime, 4, 2, Qt::AlignRight);
    entry->addLayout(lengthRow(this), 4, 3);
    entry->addWidget(lblComment, 5, 0, Qt::AlignTop);
    entry->addLayout(commentWithCount(), 5, 1, 1, 3);
    entry->addWidget(lblPrv, 6, 0);
    entry->addLayout(boxWithButton(txtPrv, cmdPrv), 6, 1, 1, 3);
    entry->addWidget(fraStatus, 7, 0, 1, 4);
    entry->addWidget(fraHistorical, 8, 0, 1, 4);
    entry->setRowStretch(9, 1);
    entry->setColumnStretch(1, 1);

    // The button column.
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(chkHistorical);
    buttons->addWidget(cmdStandard);
    buttons->addSpacing(8);
    buttons->addWidget(cmdHF);
    buttons->addWidget(lstHF, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(entry, 1);
    layout->addWidget(Line2);
    layout->addLayout(buttons);
    resize(TwipsToPixels(this, 8010), TwipsToPixels(this, CurrentHeight));

    chainTabOrder({txtEd, cmdEd, optType[0], optType[1], cboComp, txtTime, txtComment, txtPrv, cmdPrv, optGoal[0], optGoal[1],
                   optGoal[2], txtGoal, pvDatEvent, txtLocation, cmdLocation, opt[0], opt[1], cmdOK, cmdCancel, chkHistorical,
                   cmdStandard, cmdHF, lstHF});

    using zv::ui::guarded;
    // Typing a topic makes the lookup button the default, so Enter searches instead of saving.
    // Text set by code does not do this, since textEdited reports only the user's own edits.
    connect(txtEd, &QLineEdit::textEdited, this, [this] { cmdEd->setDefault(true); });
    for (int i = 0; i < 2; ++i) {
        connect(optType[i], &QRadioButton::toggled, this, guarded([this, i](bool on) {
                    if (on)
                        followType(i);
                }));
    }
    for (int i = 0; i < 3; ++i) {
        // One status at most, and none at first.
        connect(optGoal[i], &QRadioButton::toggled, this, guarded([this, i](bool on) {
                    // Unchecking the other buttons below makes them signal with false. Those
                    // signals must end here, or each would go on to uncheck the button just
                    // chosen.
                    if (!on)
                        return;
                    for (int j = 0; j < 3; ++j) {
                        if (j != i)
                            optGoal[j]->setChecked(false);
                    }
                    showObjective(m_sGoal, QStringLiteral("|"), i);
                }));
    }
    connect(cboComp, &QComboBox::currentIndexChanged, this, guarded([this](int) { followLevel(cboComp->currentText()); }));
    connect(chkHistorical, &QCheckBox::toggled, this, guarded([this](bool) { applyHistorical(); }));
    connect(cmdStandard, &QPushButton::clicked, this, guarded([this](bool) { cmdStandard_Click(); }));
    connect(cmdHF, &QPushButton::clicked, this, guarded([this](bool) { cmdHF_Click(); }));
    connect(lstHF, &QListWidget::itemDoubleClicked, this, guarded([this](QListWidgetItem *) { lstHF_DblClick(); }));
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // These boxes send their focus changes through eventFilter, which checks a box as it is left.
    // The casts give the list one element type, which the loop needs.
    for (QWidget *w : {static_cast<QWidget *>(txtEd), static_cast<QWidget *>(txtPrv), static_cast<QWidget *>(txtLocation),
                       static_cast<QWidget *>(txtComment), static_cast<QWidget *>(txtGoal), static_cast<QWidget *>(txtTime)})
        w->installEventFilter(this);

    Form_Load();
}

void frmAddPatEd::Form_Load()
{
    try {
        // A visit of category "E" opens the form as historical, and a missing host encounter
        // counts as current. This is a first setting for title and height; Form_Activate settles
        // the mode again once the visit is prepared.
        const bool historical = HostEncounter && HostEncounter->VisitCategory() == QLatin1String("E");
        setWindowTitle(historical ? QStringLiteral("Add Historical Patient Education Event") : QStringLiteral("Add Patient Education Event"));
        IsHistorical = historical;
        resize(width(), TwipsToPixels(this, historical ? HistoricalHeight : CurrentHeight));
        fillComprehension(cboComp);
        // The host's user is filled in as provider, so an untouched box already names one;
        // setProvider can replace it before the form is shown.
        if (HostUser)
            setProvider(HostUser->Name(), QString::number(HostUser->Handle()));
        // The date control is made now: an edit writes its date before the form shows.
        pvDatEvent->create(true);
        pvDatEvent->countFromServerNow();
    } catch (...) {
        ReportError(frmAddPatEdModule, QStringLiteral("Form_Load"));
    }
}

void frmAddPatEd::setTopic(const QString &Text, const QString &Ien)
{
    m_topic->set(Text, Ien);
}

QString frmAddPatEd::topicIen() const
{
    return m_topic->key();
}

QString frmAddPatEd::providerIen() const
{
    return m_provider->key();
}

QString frmAddPatEd::locationIen() const
{
    return m_historical->location()->key();
}

void frmAddPatEd::setProvider(const QString &Text, const QString &Ien)
{
    m_provider->set(Text, Ien);
}

void frmAddPatEd::setLocation(const QString &Text, const QString &Ien)
{
    m_historical->location()->set(Text, Ien);
}

void frmAddPatEd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The opening step asks the host to prepare the visit: after the show, never inside it.
    if (!m_bActivated)
        runAfterShow(this, [this] {
            // A form shown twice before the first delayed step has run queues two of them.
            // Exchanging the flag lets only the first one call Form_Activate.
            if (std::exchange(m_bActivated, true))
                return;
            Form_Activate();
        });
}

void frmAddPatEd::keyPressEvent(QKeyEvent *event)
{
    // Cancel is not bound to Escape here: a stray Escape must not drop the entries.
    if (!takesEscape(event))
        QDialog::keyPressEvent(event);
}

// Settles the event's mode. An edit keeps the mode it was given and locks it. For a new event, a
// prepared visit of category "E" means historical, with the visit's date and the host's facility
// filled in, and any other prepared visit means current. With no visit prepared the event can only
// be historical, so the check box is ticked and locked.
void frmAddPatEd::Form_Activate()
{
    try {
        m_historical->applyFacilityCaption();
        setTopic(m_sName, m_sEDTien);
        const bool editing = !m_sVPEDien.isEmpty();
        // An edit does not ask for a visit, as the && stops before the call. For a new event the
        // context is checked straight after the request, whether or not a visit came back, because
        // it may no longer be the one the form was opened for.
        const bool prepared = !editing && modShared::PrepareEncounter(12);
        if (!editing && !keepsContext(true))
            return;
        if (editing) {
            cmdOK->setText(QStringLiteral("&Save"));
            setWindowTitle(QStringLiteral("Edit Patient Education Event"));
            chkHistorical->setChecked(IsHistorical);
            // setChecked signals only when the state changes. The direct call makes sure that
            // IsHistorical, the frame and the height are set even when the box already stood
            // right.
            applyHistorical();
            chkHistorical->setEnabled(false);
            fraHistorical->setEnabled(false);
        } else if (prepared) {
            if (HostEncounter->VisitCategory() == QLatin1String("E")) {
                chkHistorical->setChecked(true);
                applyHistorical();
                chkHistorical->setEnabled(false);
                if (HostSite)
                    setLocation(HostSite->FacilityName(), QString::number(HostSite->FacilityIEN()));
                // An OLE date counts days from 30 December 1899 with the time as a fraction, so
                // 2.25 is 1 January 1900 at 06:00. Only the day is used here.
                pvDatEvent->setDate(zv::com::fromOleDate(HostEncounter->VisitDate()).date());
            } else {
                // A current visit: whatever the form was told, the event is current.
                chkHistorical->setChecked(false);
                applyHistorical();
            }
        } else {
            chkHistorical->setChecked(true);
            applyHistorical();
            chkHistorical->setEnabled(false);
        }
        refreshTopicLabel();
        double code = 0;
        // A number before the first hyphen hides the outcome button: "250-Exercise" hides it,
        // "Asthma-Exercise" does not.
        if (m_sName.contains(QLatin1Char('-')) && IsPlainNumber(m_sName.section(QLatin1Char('-'), 0, 0), &code))
            cmdStandard->hide();
        // Events already waiting, painting among them, are handled before the health factors are
        // read from the server.
        QCoreApplication::processEvents();
        LoadHF();
        cboComp->setFocus();
        cmdOK->setDefault(true);
    } catch (...) {
        ReportError(frmAddPatEdModule, QStringLiteral("Form_Activate"));
    }
}

// A caller must stop when this returns false, as a visible form has then been rejected.
// AfterPrepare picks the check meant for the moment after a visit request.
bool frmAddPatEd::keepsContext(bool AfterPrepare)
{
    if (AfterPrepare ? m_kept.goOnAfterPrepare(QStringLiteral("this form was open")) : m_kept.goOn())
        return true;
    // Nothing of this form can be stored any more: it closes.
    if (isVisible())
        reject();
    return false;
}

void frmAddPatEd::applyHistorical()
{
    // saveArgs, store's read-back and cmdOK_Click go by IsHistorical, which takes its value from
    // the check box here. Code that changes the mode therefore sets the box first and then calls
    // this method.
    IsHistorical = chkHistorical->isChecked();
    fraHistorical->setVisible(IsHistorical);
    resize(width(), TwipsToPixels(this, IsHistorical ? HistoricalHeight : CurrentHeight));
}

void frmAddPatEd::refreshTopicLabel()
{
    lblEd->clear();
    try {
        // An empty or non-numeric number converts to 0 and skips the call. A failed call is passed
        // over without a message, and the label then simply stays empty, since nothing in the save
        // depends on it.
        if (m_sEDTien.toDouble() > 0) {
            const QString reply = RunRPC(QStringLiteral("TAVVPED GETNAME"), m_sEDTien);
            if (!reply.isEmpty())
                lblEd->setText(QStringLiteral("(") + ProperCase(reply) + QStringLiteral(")"));
        }
    } catch (...) {
    }
}

// Runs the topic selector and takes over its choice. When the selector comes back without a record
// number, topic and name stay as they were, but the lookup mode it ended with is kept all the
// same.
bool frmAddPatEd::cmdEd_Click()
{
    QPointer<frmLookupEd> selector;
    try {
        selector = new frmLookupEd(this);
        selector->m_iLookupOpt = m_iLookupOpt;
        selector->m_bRequireCACKey = m_bRequireCACKey;
        if (!txtEd->text().isEmpty()) {
            selector->txtSearch->setText(txtEd->text());
            selector->m_sRecId = m_sEDTien;
        }
        if (!m_sEDTien.isEmpty())
            selector->m_bHidePickList = true;
        // m_sIcdIen wins over m_sCPTien when both are set, and either one overrides the remembered
        // mode and fills the topic list, with the item for the current text selected. With neither
        // set, a topic chosen earlier in disease or procedure mode reopens the selector on the
        // category list, as there is no code to list topics for.
        if (!m_sIcdIen.isEmpty() || !m_sCPTien.isEmpty()) {
            if (!m_sIcdIen.isEmpty()) {
                selector->m_iLookupOpt = frmLookupEd::DiseaseTopic;
                selector->m_sICD = m_sICD;
                selector->m_sIcdIen = m_sIcdIen;
            } else {
                selector->m_iLookupOpt = frmLookupEd::ProcedureTopic;
                selector->m_sCPT = m_sCPT;
                selector->m_sCPTien = m_sCPTien;
            }
            loadTopicItems(selector->lstTopic);
            selectTopicItemOf(selector->lstTopic, txtEd->text());
        } else if (!m_sEDTien.isEmpty() && (m_iLookupOpt == frmLookupEd::DiseaseTopic || m_iLookupOpt == frmLookupEd::ProcedureTopic)) {
            selector->m_iLookupOpt = frmLookupEd::CategoryList;
        }
        zv::ui::runModal(*selector);
        // The pointer turns null when the selector is destroyed while its modal loop runs, for
        // example together with this form, its parent. Nothing here may be touched after that, so
        // the method leaves at once.
        if (!selector)
            return false;
        const bool chosen = !selector->m_sRecId.isEmpty();
        if (chosen) {
            // A save sends the key held by the lookup box, while the label, the outcome text and
            // the next selector read m_sEDTien. Both are set here so that they name the same
            // topic.
            setTopic(selector->m_sName, selector->m_sRecId);
            m_sName = selector->m_sName;
            m_sEDTien = selector->m_sRecId;
        }
        m_iLookupOpt = selector->m_iLookupOpt;
        delete selector.data();
        // The button is hidden only when there is a topic and the mode is disease or procedure;
        // without a topic it shows in every mode.
        cmdStandard->setVisible(!(!m_sEDTien.isEmpty()
                                  && (m_iLookupOpt == frmLookupEd::DiseaseTopic || m_iLookupOpt == frmLookupEd::ProcedureTopic)));
        refreshTopicLabel();
        return chosen;
    } catch (...) {
        delete selector.data();
        ReportError(frmAddPatEdModule, QStringLiteral("cmdEd_Click"));
        return false;
    }
}


// Looks at focus moves within the form on the boxes it was installed on. Entering the topic box
// notes its text in m_sName; leaving a box runs checkLeftBox on it. The event itself still goes on
// to QDialog, even when the move is refused.
bool frmAddPatEd::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && movesFocusWithinForm(event)) {
        if (type == QEvent::FocusIn) {
            if (watched == txtEd)
                m_sName = txtEd->text();
            return QDialog::eventFilter(watched, event);
        }
        bool ok = true;
        zv::ui::guard([&] { ok = checkLeftBox(watched); });
        // The box keeps the focus and the click that moved it, wherever, does not count.
        if (!ok)
            refuseLeaving(static_cast<QWidget *>(watched));
    }
    return QDialog::eventFilter(watched, event);
}

void frmAddPatEd::cmdStandard_Click()
{
    try {
        if (m_sEDTien.isEmpty()) {
            WarningBox(QStringLiteral("Select the education topic that you wish to display."), QStringLiteral("Select Topic"));
            return;
        }
        const QString reply = RunRPCText(QStringLiteral("TAVVPED GETOS"), m_sEDTien);
        // An empty reply, or one that CheckRPCError takes for an error, opens no report.
        if (!reply.isEmpty() && !CheckRPCError(reply, QString()))
            ShowReport(reply, QStringLiteral("Standard"));
    } catch (...) {
        ReportError(frmAddPatEdModule, QStringLiteral("cmdStandard_Click"));
    }
}

void frmAddPatEd::LoadHF()
{
    lstHF->clear();
    try {
        const QString reply = RunRPCText(QStringLiteral("TAVVHF GET"), QString::number(m_kept.DFN()) + QStringLiteral("^1"));
        for (const QString &record : ReplyRecords(reply)) {
            // The first empty record ends the list, so the line break after the last record adds
            // no row.
            if (record.isEmpty())
                break;
            bool ok = false;
            // Piece 7 is the number kept with the item, which lstHF_DblClick needs to read the
            // factor again; the record "^TOBACCO^^^^^12" keeps 12. A piece that is no whole number
            // ends the load with an error report, and the factors added before it stay listed.
            const int ien = GetPiece(record, caret, 7).trimmed().toInt(&ok);
            if (!ok)
                throw std::runtime_error("Type mismatch");
            auto *item = new QListWidgetItem(ProperCase(GetPiece(record, caret, 2)), lstHF);
            item->setData(Qt::UserRole, ien);
        }
    } catch (...) {
        ReportError(frmAddPatEdModule, QStringLiteral("LoadHF"));
    }
}

void frmAddPatEd::cmdHF_Click()
{
    try {
        // The factors listed are the patient's the form was opened for.
        if (!keepsContext())
            return;
        // The context is checked a second time because the host's patient can change while the
        // dialog is open. The list is read again only when the dialog call returns true.
        if (addLearningHealthFactor(this, m_bRequireCACKey) && keepsContext())
            LoadHF();
    } catch (...) {
        ReportError(frmAddPatEdModule, QStringLiteral("cmdHF_Click"));
    }
}

// Opens the health factor form on the selected factor, filled from a fresh read of its record.
// Once that form has been shown, the list is read again however it was closed, provided the
// context still holds.
void frmAddPatEd::lstHF_DblClick()
{
    QListWidgetItem *item = lstHF->currentItem();
    if (!item || !item->isSelected()) {
        WarningBox(QStringLiteral("You must first select the health factor that you wish to edit."), QStringLiteral("Select Item"));
        return;
    }
    if (!keepsContext())
        return;
    try {
        frmAddHF form(this);
        form.setWindowTitle(LearningFactorTitle);
        form.cmdOK->setText(QStringLiteral("&Save"));
        form.SSTab1->setTabVisible(1, false);
        form.SSTab1->setTabText(0, QStringLiteral("Edit &Health Factor"));
        form.m_sUser = QString::number(HostUser ? HostUser->Handle() : 0);
        form.m_sVHFien = QString::number(item->data(Qt::UserRole).toInt());
        form.m_bLearningHfOnly = true;
        form.LoadHF();
        // The third piece narrows the request to a single factor: patient 55 and factor 12 send
        // "55^1^12", where LoadHF sends "55^1" for the whole list.
        const QString reply =
            RunRPCText(QStringLiteral("TAVVHF GET"), QString::number(m_kept.DFN()) + QStringLiteral("^1^") + form.m_sVHFien);
        if (reply.isEmpty())
            return;
        const QString record = GetPiece(reply, QStringLiteral("\r\n"), 1);
        const QString name = GetPiece(record, caret, 2);
        form.m_sVisit = GetPiece(record, caret, 6);
        form.txtComment->setPlainText(GetPiece(record, caret, 9));
        // The factor is found by name, ignoring letter case, in both the combo box and the grid.
        // The combo box ends on the last match, while the grid search leaves out row 0 and stops
        // at the first. A name that is not found leaves the selection as the form loaded it.
        for (int i = 0; i < form.cboHF->count(); ++i) {
            if (zv::text::asciiCompareNoCase(form.cboHF->itemText(i), name) == 0)
                form.cboHF->setCurrentIndex(i);
        }
        for (int row = 1; row < form.fgHF->rows(); ++row) {
            if (zv::text::asciiCompareNoCase(form.fgHF->textMatrix(row, frmAddHF::ColItems), name) == 0) {
                form.fgHF->expandTo(row);
                form.fgHF->setRow(row);
                if (!form.fgHF->isRowVisible(row))
                    form.fgHF->showRow(row);
                break;
            }
        }
        form.cmdDelete->show();
        zv::ui::runModal(form);
    } catch (...) {
        ReportError(frmAddPatEdModule, QStringLiteral("lstHF_DblClick"));
        return;
    }
    if (keepsContext())
        LoadHF();
}

// Collects the fields as the boxes stand at this moment. The patient number comes from the kept
// context and not from the host's current patient.
modShared::VPedSaveArgs frmAddPatEd::saveArgs() const
{
    modShared::VPedSaveArgs a;
    a.vpedIen = m_sVPEDien;
    a.topicIen = topicIen();
    a.dfn = QString::number(m_kept.DFN());
    // A visit already noted in m_sVien goes first; only without one is the kept context's visit
    // sent.
    a.visitIen = !m_sVien.isEmpty() ? m_sVien : QString::number(m_kept.VisitIEN());
    fillSaveArgs(a);
    a.eventDate = m_historical->eventDateFM();
    a.locationIen = m_historical->location()->key();
    a.locationText = txtLocation->text();
    a.historical = IsHistorical ? QStringLiteral("1") : QStringLiteral("0");
    return a;
}

QString frmAddPatEd::VPedSaveArgs() const
{
    // The server takes the pieces with a closing "^".
    return saveArgs().text(modShared::VPedSaveArgs::Full) + caret;
}

// Looks on the server for an event whose save got no clear reply. A new event has no number yet,
// so it is searched for by the fields that were sent, under its visit or under 0 when historical.
// An edited event is looked up by its number and compared with those fields.
modTKC::Finding frmAddPatEd::lostSaveStands(const modShared::VPedSaveArgs &Sent) const
{
    const zv::SentFields sent = Sent.sentFields();
    if (Sent.vpedIen.isEmpty())
        return modTKC::FindNewEducation(m_kept.DFN(), IsHistorical ? 0 : Sent.visitIen.toInt(), sent, m_heldEvents);
    return modTKC::FindEducation(m_kept.DFN(), Sent.vpedIen, sent);
}

void frmAddPatEd::cmdOK_Click()
{
    try {
        // The lookup boxes are settled first, because the topic check below reads the key that the
        // topic's lookup box holds.
        if (!settleLookupBoxes(this) || !keepsContext())
            return;
        // Enter or Alt+A in a box leaves nothing, so that box is checked here.
        if (!checkLeftBox(QApplication::focusWidget()))
            return;
        if (txtEd->text().isEmpty() || topicIen().isEmpty()) {
            WarningBox(QStringLiteral("You must select an education topic."), QStringLiteral("Select Topic"));
            txtEd->setFocus();
            return;
        }
        if (IsHistorical) {
            if (!m_historical->hasDateAndLocation()) {
                WarningBox(QStringLiteral("You must select a location and the date of the historical education event."),
                           QStringLiteral("Location or Date Missing"));
                return;
            }
        } else if (m_sVien.isEmpty()) {
            const bool prepared = modShared::PrepareEncounter(44);
            if (!keepsContext(true))
                return;
            if (!prepared) {
                WarningBox(QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
                return;
            }
            // Noting the visit makes a later Save on this form, after a refused or lost store, go
            // to the same visit without asking the host again.
            m_sVien = QString::number(m_kept.VisitIEN());
        }
        // An earlier Save's event could not be read back: it is looked for first, and stored
        // again only when it is not on file.
        if (m_pending && !settlePending())
            return;
        store();
    } catch (...) {
        ReportError(frmAddPatEdModule, QStringLiteral("cmdOK_Click"));
    }
}

// For the topic Asthma a new event gives "the Asthma education event" and an edit gives "the
// change of the Asthma education event". Callers use it inside a sentence or raise its first
// letter, so it has to begin with a small "the".
QString frmAddPatEd::storeName(const modShared::VPedSaveArgs &Sent) const
{
    // An edit not on file leaves the event as it was: it is the change that is named.
    return (Sent.vpedIen.trimmed().isEmpty() ? QStringLiteral("the ") : QStringLiteral("the change of the "))
        + txtEd->text() + QStringLiteral(" education event");
}

void frmAddPatEd::store()
{
    // The arguments are taken once and used for both the call and the read-back, so the search
    // compares what was really sent even if a box changes in between.
    const modShared::VPedSaveArgs sent = saveArgs();
    const RpcReply save = RunSaveStepRPC(QStringLiteral("TAVVPED SET"), sent.text(modShared::VPedSaveArgs::Full) + caret);
    // An unknown outcome is not a failure: the event may be on file, so it is looked for before
    // anything is sent again. A plain failure or an error reply leaves the form open with its
    // entries, ready for another Save.
    if (save.unknown()) {
        lostStore(sent, lostSaveStands(sent));
        return;
    }
    if (save.failed || CheckRPCError(save.text, QString(), QStringLiteral("The education event")))
        return;
    // The flag is set before accept, so that whatever runs on the form's closing already finds it.
    m_bAdded = true;
    accept();
}

void frmAddPatEd::lostStore(const modShared::VPedSaveArgs &Sent, const modTKC::Finding &Found)
{
    // The patient's events read again tell whether it went: found, the form is done; not there,
    // it keeps the entries for another Save; unclear while the session is gone, it keeps them
    // and looks first once signed on; unclear otherwise, it sends nothing more and the list is
    // read again.
    const QString what = storeName(Sent);
    if (modTKC::CanHoldStoreWhileGone(Found)) {
        const bool signedOn = modTKC::TellHeldStoreWhileGone(what, {});
        // The form's owner may have gone while the message was up; nothing more is noted or shown
        // then.
        if (m_kept.ownerGone())
            return;
        // Holding the sent fields makes the next Save look for this event before storing. If the
        // context cannot go on, they are dropped again and the form closes.
        m_pending = Sent;
        m_bReadAgain = true;
        if (!m_kept.goOnOnce(QStringLiteral("the message was shown"),
                             QStringLiteral("it cannot be told whether ") + what + QStringLiteral(" was stored"))) {
            m_pending.reset();
            if (isVisible())
                reject();
            return;
        }
        // With the user signed on again the search is made at once, and the event is stored a
        // second time only if it proves missing. Without a session m_pending waits for the next
        // Save.
        if (signedOn && !SessionGone() && settlePending())
            store();
        return;
    }
    modTKC::TellLostStore(Found, what, QStringLiteral("the patient's education"));
    // A missing event leaves the form open and m_pending empty, so the next Save stores without
    // searching first.
    if (Found.found == modShared::ReadBack::Missing)
        return;
    // Only found or unclear outcomes get this far, and exactly one of the two flags is set:
    // m_bAdded for found, m_bReadAgain for unclear.
    m_bAdded = Found.found == modShared::ReadBack::Found;
    m_bReadAgain = !m_bAdded;
    // The box was a door: another patient by now hears what stands for this one.
    if (m_bAdded)
        m_kept.goOnStanding(QLatin1Char('T') + what.mid(1) + QStringLiteral(" is on file"));
    if (isVisible())
        m_bAdded ? accept() : reject();
}

// Needs m_pending to be set. The result is true only when the event is not on file and the context
// still holds, which tells the caller to store; on false the caller must stop, as the matter is
// finished here or was passed to lostStore.
bool frmAddPatEd::settlePending()
{
    const modShared::VPedSaveArgs sent = *m_pending;
    // Emptied before the search and not after it, because lostStore may set m_pending anew when
    // the events still cannot be read.
    m_pending.reset();
    const modTKC::Finding found = lostSaveStands(sent);
    switch (found.found) {
    case modShared::ReadBack::Unreadable:
        lostStore(sent, found);
        return false;
    case modShared::ReadBack::Missing: {
        // Not on file: this Save stores it, as the entries stand.
        QString what = storeName(sent);
        what[0] = what[0].toUpper();
        InfoBox(what + QStringLiteral(" is not on file: this Save stores it now."), modShared::LostReplyTitle());
        return keepsContext();
    }
    case modShared::ReadBack::Found:
        break;
    }
    QString what = storeName(sent);
    what[0] = what[0].toUpper();
    InfoBox(what + QStringLiteral(" is on file."), modShared::LostReplyTitle());
    // The earlier Save did reach the server, so the form closes as if it had just stored the
    // event, and the false result keeps the caller from sending it twice.
    m_bAdded = true;
    m_kept.goOnStanding(what + QStringLiteral(" is on file"));
    if (isVisible())
        accept();
    return false;
}

} // namespace KepTavPatientED
