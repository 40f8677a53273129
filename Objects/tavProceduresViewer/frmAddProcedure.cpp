/*
 * Runs the dialog that records a service of a past visit, either taken from a super-bill's pick
 * list or looked up and described by hand. The first show loads the super-bills and then the items
 * of the current one. A save settles the lookup boxes, checks the entries, makes sure the patient
 * and visit still hold, reads the services on file and only then sends the new one. If the reply
 * is lost, that earlier reading helps to tell a new entry from an old one. Boxes and lookups can
 * let the control end behind them, so KeptContext is asked again before the form is touched.
 */
#include "Objects/tavProceduresViewer/frmAddProcedure.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/entry/PrintableText.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/shared/forms/lookups/frmLookupProcedure.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/records/RecordReply.h"
#include "Objects/shared/records/SuperBillItemRecord.h"
#include "Objects/shared/records/SuperBillRecord.h"
#include "Objects/shared/records/VCptHeld.h"
#include "Objects/shared/records/VCptSaveArgs.h"
#include "Objects/tavProceduresViewer/HistoricalServiceRecord.h"
#include "Objects/tavProceduresViewer/HistoricalTypeIndex.h"
#include "common/session/SignOnOffer.h"
#include "platform/com/OleDate.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace KepTavProceduresViewer {

using namespace modShared;

namespace {

// Bounds both the narrative taken from the lookup and the one checked before a save. The question
// in checkSave spells the number out in its text, so the two have to change together.
constexpr int NarrativeLimit = 80;

// The date part of a date box's text, "MM/DD/YYYY".
QDate enteredDate(const QString &Value)
{
    // Cuts at the first space, so "02/01/2024 10:30" gives 1 February 2024. Text of another shape
    // gives an invalid date, which the caller has to test for.
    return QDate::fromString(Value.section(QLatin1Char(' '), 0, 0).trimmed(), QStringLiteral("MM/dd/yyyy"));
}

} // namespace

// Builds the widgets, then the lookup boxes that work on them, and connects the signals last. The
// super-bills and items are not loaded here but at the first show.
frmAddProcedure::frmAddProcedure(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddProcedure"));
    setWindowTitle(QStringLiteral("Add Historical Service"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto *pickPage = new QWidget(SSTab1);
    cboCat = new QComboBox(pickPage);
    cboCat->setObjectName(QStringLiteral("cboCat"));
    cboCat->setToolTip(QStringLiteral("Select the SuperBill to Manage"));
    lstItems = new QListWidget(pickPage);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    lstItems->setAccessibleName(QStringLiteral("Items"));
    // The rows are sorted by text, so a row number says nothing of the order the server sent. An
    // item is known by the number in its user data.
    lstItems->setSortingEnabled(true);
    lstItems->setFlow(QListView::TopToBottom);
    lstItems->setWrapping(true);
    lstItems->setResizeMode(QListView::Adjust);
    auto *pickLayout = new QVBoxLayout(pickPage);
    pickLayout->addWidget(cboCat);
    pickLayout->addWidget(lstItems, 1);
    SSTab1->addTab(pickPage, QStringLiteral("Pic&k List"));

    auto *procedurePage = new QWidget(SSTab1);
    txtCPT = new QLineEdit(procedurePage);
    txtCPT->setObjectName(QStringLiteral("txtCPT"));
    cmdCPT = ellipsisButton(QStringLiteral("cmdCPT"), QString(), procedurePage);
    lblNoICD = new QLabel(
        QStringLiteral("(NOTE: If the Procedure is not selected it defaults to 00099 - Uncoded CPT Code) "), procedurePage);
    lblNoICD->setObjectName(QStringLiteral("lblNoICD"));
    txtNarrative = new QPlainTextEdit(procedurePage);
    txtNarrative->setObjectName(QStringLiteral("txtNarrative"));
    txtNarrative->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next field instead of entering a tab character, which the narrative may
    // not hold.
    txtNarrative->setTabChangesFocus(true);
    auto *procedureLayout = new QGridLayout(procedurePage);
    procedureLayout->addWidget(buddyLabel(QStringLiteral("Pr&ocedure"), txtCPT, procedurePage), 0, 0);
    auto *cptRow = new QHBoxLayout;
    cptRow->setSpacing(2);
    cptRow->addWidget(txtCPT, 1);
    cptRow->addWidget(cmdCPT);
    procedureLayout->addLayout(cptRow, 0, 1);
    procedureLayout->addWidget(lblNoICD, 1, 1);
    procedureLayout->addWidget(buddyLabel(QStringLiteral("&Narrative"), txtNarrative, procedurePage), 2, 0, Qt::AlignTop);
    procedureLayout->addWidget(txtNarrative, 2, 1);
    SSTab1->addTab(procedurePage, QStringLiteral("&Procedure"));

    pvDat = new HostedDate(QStringLiteral("pvDat"), this);
    txtLocation = new QLineEdit(this);
    txtLocation->setObjectName(QStringLiteral("txtLocation"));
    cmdLocation = ellipsisButton(QStringLiteral("cmdLocation"), QStringLiteral("Display Locations to Select"), this);
    for (int i = 0; i < 2; ++i) {
        auto *o = new QRadioButton(i == 0 ? QStringLiteral("&Facility") : QStringLiteral("&Other"), this);
        o->setObjectName(QStringLiteral("opt(%1)").arg(i));
        // The position in opt is the index opt_Click gets: 0 for a facility, 1 for another place.
        opt << o;
    }
    opt[0]->setChecked(true);
    cmdOK = newButton(this, QStringLiteral("cmdOK"), QStringLiteral("&Save"));
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    cmdOK->setDefault(true);

    auto *visit = new QGridLayout;
    visit->addWidget(buddyLabel(QStringLiteral("&Date"), pvDat, this), 0, 0);
    visit->addWidget(pvDat, 0, 1);
    visit->addWidget(buddyLabel(QStringLiteral("&Location"), txtLocation, this), 1, 0);
    auto *locationRow = new QHBoxLayout;
    locationRow->setSpacing(2);
    locationRow->addWidget(txtLocation, 1);
    locationRow->addWidget(cmdLocation);
    locationRow->addWidget(opt[0]);
    locationRow->addWidget(opt[1]);
    visit->addLayout(locationRow, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(visit);
    layout->addLayout(buttons);
    resize(TwipsToPixels(this, 8475), TwipsToPixels(this, 4395));

    // The tab bar stands for the tab widget: the widget itself in the chain kept the focus
    // going round on the bar.
    QWidget *const order[] = {SSTab1->tabBar(), cboCat, lstItems, txtCPT, cmdCPT, txtNarrative, pvDat,
                              txtLocation, cmdLocation, opt[0], opt[1], cmdOK, cmdCancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The narrative takes " " to "]" and "_" to "~" only, typed or pasted: no "^", line break
    // or letter the server's 7-bit text cannot hold.
    keepPrintable(txtNarrative);
    // This box runs the form's own search. The handler's result tells it whether a procedure was
    // chosen.
    m_cptBox = new LookupBox(txtCPT, cmdCPT, [this] { return cmdCPT_Click(); });
    // A procedure left or saved unresolved goes.
    m_cptBox->setNoChoice(LookupBox::NoChoice::Empties);
    m_location = new LookupBox(txtLocation, cmdLocation, LocationMode);
    m_location->setChosenSearch(LookupBox::ChosenSearch::ClearsFirst);
    m_location->setReportAs(frmAddProcedureModule, QStringLiteral("cmdLocation_Click"));
    txtCPT->installEventFilter(this);

    // A date box that cannot be set up is reported and the constructor goes on, so the buttons
    // below are still connected.
    try {
        pvDat->create(false);
        pvDat->countFromServerNow();
        pvDat->setOnNewDateEntered([this] { zv::ui::guard([this] { pvDat_NewDateEntered(); }); });
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("Form_Load"));
    }

    using zv::ui::guarded;
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (int i = 0; i < 2; ++i)
        connect(opt[i], &QRadioButton::clicked, this, guarded([this, i](bool) { opt_Click(i); }));
    // Another super-bill brings its own items.
    connect(cboCat, &QComboBox::currentIndexChanged, this, guarded([this](int) { LoadPx(); }));
    // The chosen item is the one the list shows selected, and it alone is ticked: a click on
    // its text or its box, an arrow or Space chooses it; unticking it chooses none.
    keepFocusFromChoosing(lstItems);
    // These two signals feed each other: a selection changes ticks, and a tick changes the
    // selection. m_bMatchingTicks stops the circle.
    connect(lstItems, &QListWidget::itemSelectionChanged, this, guarded([this] { lstItems_Click(); }));
    connect(lstItems, &QListWidget::itemChanged, this, guarded([this](QListWidgetItem *item) { lstItems_ItemCheck(item); }));
    // Typing makes Save the default button again. The focus test leaves out text that code puts in
    // while the focus is elsewhere.
    connect(txtNarrative, &QPlainTextEdit::textChanged, this, [this] {
        if (txtNarrative->hasFocus())
            cmdOK->setDefault(true);
    });
}

QString frmAddProcedure::cptIen() const
{
    return m_cptBox->key();
}

// Empty when no facility is chosen. cmdOK_Click then sends the typed text as an outside location.
QString frmAddProcedure::locationIen() const
{
    return m_location->key();
}

void frmAddProcedure::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_bActivated) {
        // Set before the load, so that neither a show event during it nor a later one loads the
        // lists again and drops the user's choice.
        m_bActivated = true;
        zv::ui::guard([this] { Form_Activate(); });
    }
}

void frmAddProcedure::Form_Activate()
{
    try {
        opt[0]->setText(GetUserParam(QStringLiteral("Caption-Facility"), QStringLiteral("&Facility")));
        // A local copy, because the form and its members may be gone when LoadCats returns.
        const KeptContext kept = m_kept;
        LoadCats(0);
        // An error box of the first load is a door: the control may have ended behind it.
        if (kept.ownerGone())
            return;
        LoadPx();
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("Form_Activate"));
    }
}

void frmAddProcedure::LoadCats(int Wanted)
{
    try {
        // Clearing, filling and selecting would otherwise raise currentIndexChanged and run LoadPx
        // for each change. Form_Activate calls LoadPx itself once the box is filled.
        const QSignalBlocker quiet(cboCat);
        cboCat->clear();
        const QString reply = RunRPCText(QStringLiteral("TAVCPTPR GETCATS"), QStringLiteral("^^^^^1"));
        // The box stays empty after an empty or error reply, and LoadPx then returns without
        // asking for items.
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        for (const SuperBillRecord &bill : SuperBillRecord::fromReply(reply)) {
            cboCat->addItem(bill.name, bill.ien.toInt());
            if (bill.ien.toInt() == Wanted)
                cboCat->setCurrentIndex(cboCat->count() - 1);
        }
        // Falls back to the first super-bill when none carries the wanted number.
        if (cboCat->currentIndex() < 0 && cboCat->count() > 0)
            cboCat->setCurrentIndex(0);
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("LoadCats"));
    }
}

// Replaces the pick list with the items of the current super-bill, ticked as the server has them
// for the visit. An empty or error reply leaves the list empty.
void frmAddProcedure::LoadPx()
{
    try {
        if (cboCat->currentIndex() < 0) {
            if (cboCat->count() == 0)
                return;
            // Selecting the first super-bill with signals on would start a second LoadPx inside
            // this one.
            const QSignalBlocker quiet(cboCat);
            cboCat->setCurrentIndex(0);
        }
        // Clearing and deselecting can raise selection signals. lstItems_Click would take them for
        // the user's choice and could untick what the server ticked.
        const QSignalBlocker quiet(lstItems);
        lstItems->clear();
        const QString loading = QStringLiteral("Loading SuperBill Items");
        SetStatus(loading);
        const QString reply = RunRPCText(QStringLiteral("TAVCPTPR GETITEMS"),
                                         QStringLiteral("%1^^%2").arg(cboCat->currentData().toInt()).arg(m_kept.VisitIEN()));
        // Comes before the reply is looked at, so the status text ends after an empty or error
        // reply too.
        EndLoadStatus(loading);
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        for (const SuperBillItemRecord &record : ReplyRecordReader<SuperBillItemRecord>(reply)) {
            // This text is more than a label: cmdOK_Click sends it as the narrative of a pick list
            // save, with the number in the user data as the CPT entry.
            auto *item = new QListWidgetItem(ProperCase(record.itemName.isEmpty() ? record.cptName : record.itemName));
            item->setData(Qt::UserRole, record.cptIen.toLongLong());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(record.isOnVisit() ? Qt::Checked : Qt::Unchecked);
            lstItems->addItem(item);
        }
        // A tick from the server is not a choice. Until the user selects an item, checkSave
        // refuses a pick list save.
        lstItems->setCurrentRow(-1);
        m_bChosen = false;
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("LoadPx"));
    }
}

QListWidgetItem *frmAddProcedure::chosenItem() const
{
    // The selection decides and not the tick, as several items may carry ticks from the server at
    // once.
    const QList<QListWidgetItem *> selected = lstItems->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void frmAddProcedure::lstItems_Click()
{
    // Reached again while ticks are being matched, this would start another round over the same
    // items.
    if (m_bMatchingTicks)
        return;
    // The server's ticks (the active visit's items) stay until the user chooses; from then on
    // only the chosen item is ticked.
    QListWidgetItem *chosen = chosenItem();
    if (!chosen && !m_bChosen)
        return;
    m_bChosen = true;
    // Each setCheckState below raises itemChanged, and with the flag down lstItems_ItemCheck would
    // answer it by changing the selection. The scope guard drops the flag on an exception too.
    m_bMatchingTicks = true;
    const auto done = qScopeGuard([this] { m_bMatchingTicks = false; });
    // With A and B ticked by the server and C selected, A and B lose their ticks and C gains one.
    // With nothing selected after an earlier choice, no item keeps its tick.
    for (int i = 0; i < lstItems->count(); ++i) {
        QListWidgetItem *item = lstItems->item(i);
        const Qt::CheckState tick = item == chosen ? Qt::Checked : Qt::Unchecked;
        if (item->checkState() != tick)
            item->setCheckState(tick);
    }
}

void frmAddProcedure::lstItems_ItemCheck(QListWidgetItem *Item)
{
    if (m_bMatchingTicks)
        return;
    {
        // A tick chooses its item; the chosen item unticked leaves none chosen.
        m_bMatchingTicks = true;
        const auto done = qScopeGuard([this] { m_bMatchingTicks = false; });
        if (Item->checkState() == Qt::Checked) {
            lstItems->setCurrentItem(Item, QItemSelectionModel::ClearAndSelect);
        } else if (Item->isSelected()) {
            // Only unticking the selected item clears the choice. Unticking another one, such as
            // an item the server ticked, leaves the selection alone.
            lstItems->clearSelection();
        }
    }
    // Has to stand outside the block: with the flag still up, lstItems_Click would return at once
    // and the ticks would not follow the selection.
    lstItems_Click();
}

void frmAddProcedure::opt_Click(int Index)
{
    // The text stays: with "Other" the place travels as free text, and a facility is looked up.
    m_location->forgetChoice();
    // Only a facility has a list to look in, so the search button goes with "Other".
    cmdLocation->setVisible(Index == 0);
}

// Searches for the typed procedure and returns true only if one was chosen. A closed lookup, an
// ended control or an error all count as no choice.
bool frmAddProcedure::cmdCPT_Click()
{
    try {
        // The lookup is a child of this form and may be destroyed with it while its query runs.
        // The QPointer then turns null, and the delete below does nothing.
        QPointer<frmLookupProcedure> lookup = new frmLookupProcedure(this);
        const auto unload = qScopeGuard([&lookup] { delete lookup.data(); });
        // The lookup goes with the form: gone, the form is too; closed, or its control ended,
        // nothing of the choice is kept.
        if (!lookup->RunQuery(txtCPT->text(), true) || !lookup || m_kept.ownerGone())
            return false;
        // A lookup can end well and still carry no record id. The procedure box is emptied then,
        // so no earlier key stays behind the new text.
        const bool chosen = !lookup->m_sRecId.isEmpty();
        if (chosen) {
            m_cptBox->set(lookup->m_sName, lookup->m_sRecId);
            m_sCPT = lookup->m_sName;
            // A narrative the user has already written is kept; the lookup only fills an empty
            // one.
            if (txtNarrative->toPlainText().isEmpty())
                // No more than the narrative holds: a save never asks to cut what the lookup wrote.
                txtNarrative->setPlainText(lookup->m_sNarrative.left(NarrativeLimit));
        } else {
            m_cptBox->clear();
        }
        cmdOK->setDefault(true);
        return chosen;
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("cmdCPT_Click"));
        return false;
    }
}

// Checks a newly entered date against today and the patient's birth date, and clears it with a
// message if it fails. Text that is not a full date is passed over without a word.
void frmAddProcedure::pvDat_NewDateEntered()
{
    try {
        const QString value = pvDat->value();
        if (!value.contains(QLatin1Char('/')))
            return;
        const QDate entered = enteredDate(value);
        if (!entered.isValid())
            return;
        // Today is the server's day, so a wrong clock on the workstation does not matter. The
        // local date serves only when there is no session.
        const QDate today = HostSession ? zv::com::fromOleDate(HostSession->ServerNow()).date() : QDate::currentDate();
        // daysTo gives 1 for yesterday, 0 for today and -1 for tomorrow, so today is refused as
        // well as the future.
        if (entered.daysTo(today) < 1) {
            ErrorBox(QStringLiteral("The date must be in the past."), QStringLiteral("Invalid Historical Date"));
            pvDat->setValue(QString());
            return;
        }
        // Without a patient or a valid birth date this check is left out. The day of birth itself
        // is accepted.
        const QDate birth = HostPatient ? zv::com::fromOleDate(HostPatient->DOB()).date() : QDate();
        if (birth.isValid() && entered < birth) {
            ErrorBox(QStringLiteral("The date cannot be before the patient's birth date."), QStringLiteral("Invalid Before DOB"));
            pvDat->setValue(QString());
        }
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("pvDat_NewDateEntered"));
    }
}

bool frmAddProcedure::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == txtCPT && type == QEvent::FocusIn && movesFocusWithinForm(event))
        m_sCPT = txtCPT->text();
    return QDialog::eventFilter(watched, event);
}

// Goes the whole way of the Save button, with its checks and boxes.
void frmAddProcedure::AutoAddProcedure()
{
    cmdOK_Click();
}

// Checks the entries of the tab on show; the other tab's entries play no part. It may shorten the
// narrative, and it sets m_iPrcView to the filter entry the service falls under, before anything
// is saved. It returns false when an entry is missing, the user declines the cut or the control
// ended behind the question.
bool frmAddProcedure::checkSave(const KeptContext &Kept)
{
    // Only the "/" is looked for here. Whether the date lies in the allowed range is checked on
    // entry, in pvDat_NewDateEntered.
    if (txtLocation->text().isEmpty() || !pvDat->value().contains(QLatin1Char('/'))) {
        ErrorBox(QStringLiteral("You must first enter the location and date of the historical visit."),
                 QStringLiteral("Missing Location or Date"));
        return false;
    }
    if (SSTab1->currentIndex() == ProcedureTab) {
        const QString narrative = txtNarrative->toPlainText();
        // One of the two is enough: a narrative without a procedure, or a procedure without a
        // narrative.
        if (narrative.isEmpty() && txtCPT->text().isEmpty()) {
            ErrorBox(QStringLiteral("You must first enter the procedure narrative to add."), QStringLiteral("Missing Narrative"));
            return false;
        }
        if (narrative.size() > NarrativeLimit) {
            // The question comes first in the condition, so ownerGone tells the state after it was
            // answered. The narrative box below is touched only if the form is still there.
            if (!ConfirmBox(QStringLiteral("Narrative is longer than the allowable field length of 80 characters.\r\n\r\n"
                                           "Do you want to truncate the narrative to 80 characters?"),
                            QStringLiteral("Narrative Too Long"))
                || Kept.ownerGone())
                return false;
            txtNarrative->setPlainText(narrative.left(NarrativeLimit));
        }
        // An empty key does not convert, and m_iPrcView then keeps its value. A key of 71020 sets
        // it to radiology.
        bool numeric = false;
        const qint64 cpt = cptIen().toLongLong(&numeric);
        if (numeric)
            m_iPrcView = HistoricalTypeIndex(cpt);
        return true;
    }
    if (!chosenItem()) {
        WarningBox(QStringLiteral("You must first select a pick list item to add."), QStringLiteral("Item Not Selected"));
        return false;
    }
    m_iPrcView = HistoricalTypeIndex(chosenItem()->data(Qt::UserRole).toLongLong());
    return true;
}

// Saves the service in steps that each end the attempt if they fail. The form closes after a
// confirmed save and stays open with its entries after a refused one; a lost reply is left to
// settleLostSave.
void frmAddProcedure::cmdOK_Click()
{
    try {
        // A copy: it tells whether the form is still there after each question.
        const KeptContext kept = m_kept;
        // A procedure typed but not looked up is looked up first.
        if (!settleLookupBoxes(this) || kept.ownerGone())
            return;
        if (!checkSave(kept))
            return;
        // Nothing the form holds goes to another patient or visit.
        if (!kept.goOn())
            return;
        const bool pickList = SSTab1->currentIndex() == PickListTab;
        // The pick list item may have gone while a question was open.
        QListWidgetItem *item = pickList ? chosenItem() : nullptr;
        if (pickList && !item)
            return;
        VCptSaveArgs a;
        a.visitIen = QString::number(kept.VisitIEN());
        // On the procedure tab this may be empty, when only a narrative was entered.
        a.cptIen = pickList ? QString::number(item->data(Qt::UserRole).toLongLong()) : cptIen();
        a.dfn = QString::number(kept.DFN());
        // Any time after the date is cut off before the conversion.
        a.visitDate = DateToFMDate(pvDat->value().section(QLatin1Char(' '), 0, 0), false);
        a.quantity = QStringLiteral("1");
        a.provider = QString::number(HostUser ? HostUser->Handle() : 0);
        a.narrative = pickList ? item->text() : txtNarrative->toPlainText();
        // The place travels in one of two ways: as the facility's number or, without one, as the
        // typed text. The other field stays empty.
        a.locationIen = locationIen();
        a.outsideLocation = locationIen().isEmpty() ? txtLocation->text() : QString();
        a.historical = true;
        const QString what = QStringLiteral("the historical service ") + (a.narrative.isEmpty() ? txtCPT->text() : a.narrative);
        // The place as the list names it: the facility looked up, or the text sent.
        const QString place = a.locationIen.isEmpty() ? a.outsideLocation : txtLocation->text();
        // The patient's services before: after a lost reply an entry held before is not the new one.
        const std::optional<QStringList> before = patientEntries(kept);
        // A list that could not be read does not stop the save. It only weakens what
        // settleLostSave can conclude later.
        if (kept.ownerGone())
            return;
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVCPT SET"), a.text(VCptSaveArgs::Historical));
        if (kept.ownerGone())
            return;
        // Tested before the failures below, because a save with an unknown outcome may be on file.
        // Treating it as refused would invite a second Save that stores the service twice.
        if (reply.unknown()) {
            settleLostSave(kept, a, place, before, what);
            return;
        }
        // No reply is no save: the form stays with the entries, its box having said why.
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The historical service"))) {
            m_bOK = false;
            return;
        }
        m_bOK = true;
        accept();
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("cmdOK_Click"));
    }
}

namespace {

// The patient's services of every type, as the list reads them.
QString allServices(const KeptContext &Kept)
{
    // Patient 25 gives "25^250^^All". The readings before and after a save both use this text, so
    // their entries can be compared.
    return QString::number(Kept.DFN()) + QStringLiteral("^250^^") + HistoricalTypeText(TypeAll);
}

// A list date ("02/01/2024") as the FileMan date a save sends; "" when it is none.
QString listedFMDate(const QString &Shown)
{
    // "02/01/2024" gives (2024 - 1700) * 10000 + 2 * 100 + 1 = 3240201. Anything after the first
    // ten characters, such as a time, is ignored.
    const QDate d = QDate::fromString(Shown.left(10), QStringLiteral("MM/dd/yyyy"));
    return d.isValid() ? QString::number((d.year() - 1700) * 10000 + d.month() * 100 + d.day()) : QString();
}

} // namespace

// Returns the keys of the services on file, or nullopt when they could not be read. An empty list
// is a different answer: the patient has none, so an entry seen later is new.
std::optional<QStringList> frmAddProcedure::patientEntries(const KeptContext &Kept) const
{
    const RpcReply read = RunQuietRPCText(QStringLiteral("TAVVCPT GET"), allServices(Kept));
    if (read.failed || RPCErrorCode(read.text) != 0)
        return std::nullopt;
    QStringList keys;
    for (const HistoricalServiceRecord &record : HistoricalServiceRecord::fromReply(read.text))
        keys << record.key();
    return keys;
}

// Finds out whether a save whose reply was lost was stored, by reading the services again and
// comparing them with what was sent. Found closes the form as accepted, and Missing leaves it open
// for another try. Unreadable closes it as rejected, although the service may be on file.
void frmAddProcedure::settleLostSave(const KeptContext &Kept, const VCptSaveArgs &Saved, const QString &Place,
                                     const std::optional<QStringList> &Before, const QString &What)
{
    // Raised whatever the outcome, so it also holds when the form stays open or closes as
    // rejected.
    m_bReadAgain = true;
    // Place is given as the list names it, so that like is compared with like.
    const zv::SentFields sent = Saved.sentFields(VCptSaveArgs::Historical, Place);
    VCptNames names;
    // The list shows dates as MM/DD/YYYY while the save sent a FileMan date, so the shown one is
    // converted before the comparison.
    names.date = listedFMDate;
    if (HostUser)
        names.provider = ProviderNamed(HostUser->Name(), Saved.provider);
    const RpcReply read = RunQuietRPCText(QStringLiteral("TAVVCPT GET"), allServices(Kept));
    // The starting value stands if the reading fails, so a failed reading is not taken for a
    // missing entry.
    ReadBack found = ReadBack::Unreadable;
    QStringList unshown;
    if (!read.failed && RPCErrorCode(read.text) == 0) {
        QList<ReadBack> verdicts;
        // Walks the raw lines, since VCptHeldFields needs the line itself. If 11 and 12 were on
        // file before and 11, 12 and 13 are now, only 13 is compared, and only if its CPT entry
        // matches the one sent.
        for (const QString &line : ReplyRecords(read.text)) {
            const HistoricalServiceRecord record = HistoricalServiceRecord::fromLine(line);
            // An uncoded service is known by its fields alone.
            if (record.key().isEmpty() || (Before && Before->contains(record.key()))
                || (!Saved.cptIen.isEmpty() && record.columns.value(HistoricalServiceRecord::ColCptIen) != Saved.cptIen))
                continue;
            const zv::SentFields::Comparison compared = sent.compare(VCptHeldFields(line, names));
            // Without the list before, an entry that holds it all may be an older one.
            ReadBack verdict = VerdictOf(compared, Before.has_value());
            if (verdict == ReadBack::Found && !Before)
                verdict = ReadBack::Unreadable;
            verdicts << verdict;
            // The message below can then name the fields that could not be compared; the last such
            // entry counts.
            if (verdict == ReadBack::Unreadable)
                unshown = compared.unshown;
        }
        found = zv::BestOf(verdicts);
    }
    const QString told = found == ReadBack::Unreadable && !unshown.isEmpty()
        ? zv::UnshownFieldsText(What, unshown, QStringLiteral("the patient's historical services"))
        : LostStoreText(found, What);
    if (found == ReadBack::Unreadable && SessionGone()) {
        // The box offers the sign-on: signed on from it, the services are read at once and the
        // save goes on from what they hold, the form as it was.
        if (zv::TellGone(told) && !Kept.ownerGone() && Kept.holds() && !SessionGone()) {
            // Starts over with the same list from before the save. The return matters: the inner
            // call has already told the user and settled the form.
            settleLostSave(Kept, Saved, Place, Before, What);
            return;
        }
    } else
        zv::TellLost(told, found == ReadBack::Found);
    // The box just shown may have outlived the control, and the lines below touch the form's
    // members.
    if (Kept.ownerGone())
        return;
    // Not on file: nothing was stored, and the entries stay for another try. Otherwise the form
    // closes, so that no second Save stores it again.
    if (found == ReadBack::Missing)
        return;
    // Only a confirmed entry counts as saved; an uncertain one ends as rejected.
    m_bOK = found == ReadBack::Found;
    done(m_bOK ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace KepTavProceduresViewer
