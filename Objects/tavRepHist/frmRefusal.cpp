/*
 * Records that a patient refused a service: one of ten types, an item of that type, a date and a
 * comment. Form_Activate creates the date control, then loads the refusal named by m_sRefusalIen
 * or starts a new one dated today. Ticking a type clears the item, relabels its box and sets the
 * lookup it searches, so the type comes before the item both by hand and in the load. OK checks
 * comment, type and item in turn, settles a store still owed, sends the record and notes in
 * m_bAdded whether it was stored.
 */
#include "Objects/tavRepHist/frmRefusal.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryChecks.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/entry/PrintableText.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/shared/forms/lookups/frmLookupImm.h"
#include "Objects/shared/records/RefusalRecord.h"
#include "Objects/shared/records/RefusalSaveArgs.h"
#include "Objects/tavRepHist/FormDates.h"
#include "Objects/tavRepHist/FormParts.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <optional>

namespace KEPtavRepHist {

using namespace modShared;

namespace {

const QString refusalModule = QStringLiteral("frmRefusal");
constexpr int CommentLimit = 200;

struct RefusalType
{
    const char *name;
    int mode;   // frmLookup's; 0: the vaccine lookup
    bool fixed; // its item comes from "TAVREF REFLIST"
};

// The order is that of the list's rows: TypeForStoredName returns an index into this table, which
// LoadRef uses as a row. Some names are also compared letter for letter in SavedTypeName and
// cmdItem_Click, so renaming an entry means looking at those too.
const RefusalType refusalTypes[] = {
    {"EKG", DiagnosticProcedureMode, true},
    {"Exam", ExamMode, false},
    {"Immunization", 0, false},
    {"Lab", LabTestMode, false},
    {"Mammogram", RadiologyExamMode, true},
    {"Measurement", MeasurementMode, false},
    {"Medication/Drug", DrugMode, false},
    {"PAP Smear", LabTestMode, true},
    {"Radiology Exam", RadiologyExamMode, false},
    {"Skin Test", SkinTestMode, false},
};

const RefusalType *typeOf(const QString &name)
{
    for (const RefusalType &t : refusalTypes) {
        if (name == QLatin1String(t.name))
            return &t;
    }
    return nullptr;
}

const QString noType = QStringLiteral("You must first select a refusal type from the above list.");


} // namespace

// The measurement type is stored in the plural; the others go by their shown name in capitals,
// such as "SKIN TEST".
QString frmRefusal::SavedTypeName(const QString &Type)
{
    if (Type == QLatin1String("Measurement"))
        return QStringLiteral("MEASUREMENTS");
    return zv::text::asciiUpper(Type);
}

// Looks for an exact match first, then for a stored name that contains a type's name:
// "MEASUREMENTS" is found as row 5, "LAB TEST" by its "LAB" as row 3. Gives -1 when neither pass
// finds one.
int frmRefusal::TypeForStoredName(const QString &Stored)
{
    const QString stored = zv::text::asciiUpper(Stored);
    for (int i = 0; i < int(std::size(refusalTypes)); ++i) {
        if (SavedTypeName(QString::fromLatin1(refusalTypes[i].name)) == stored)
            return i;
    }
    // This looser pass has to come second, as it takes the first hit in table order: "RADIOLOGY
    // EXAM" contains "EXAM" and would end as row 1 instead of 8.
    for (int i = 0; i < int(std::size(refusalTypes)); ++i) {
        if (stored.contains(zv::text::asciiUpper(QString::fromLatin1(refusalTypes[i].name))))
            return i;
    }
    return -1;
}

// An unknown type also gives 0, the value Immunization has.
int frmRefusal::LookupMode(const QString &Type)
{
    const RefusalType *t = typeOf(Type);
    return t ? t->mode : 0;
}

frmRefusal::frmRefusal(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRefusal"));
    setWindowTitle(QStringLiteral("Enter Refusal"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    lstRefusals = new QListWidget(this);
    lstRefusals->setObjectName(QStringLiteral("lstRefusals"));
    lstRefusals->setFlow(QListView::TopToBottom);
    lstRefusals->setWrapping(true);
    lstRefusals->setResizeMode(QListView::Adjust);
    for (const RefusalType &t : refusalTypes) {
        auto *item = new QListWidgetItem(QString::fromLatin1(t.name), lstRefusals);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    const int rowHeight = std::max(lstRefusals->sizeHintForRow(0), lstRefusals->fontMetrics().height() + 6);
    // Ten types in three columns of four.
    lstRefusals->setGridSize(QSize(TwipsToPixels(this, 2300), rowHeight));
    lstRefusals->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // This height makes the wrapping list start a new column after four rows: 4, 4 and 2 types.
    // The grid has room for 12; a longer table needs more width, as the horizontal scroll bar is
    // off.
    lstRefusals->setFixedHeight(rowHeight * 4 + 2 * lstRefusals->frameWidth() + 4);
    lstRefusals->setMinimumWidth(TwipsToPixels(this, 2300) * 3 + 2 * lstRefusals->frameWidth() + 4);
    auto *lblType = buddyLabel(QStringLiteral("Refusal &Type"), lstRefusals, this);
    lblType->setObjectName(QStringLiteral("lbl(1)"));

    txtItem = new QLineEdit(this);
    txtItem->setObjectName(QStringLiteral("txtItem"));
    txtItem->installEventFilter(this);
    cmdItem = ellipsisButton(QStringLiteral("cmdItem"), QString(), this);
    lblItem = buddyLabel(QStringLiteral("Refusal &Item"), txtItem, this);
    lblItem->setObjectName(QStringLiteral("lblItem"));
    // The box gets a function instead of a fixed mode, since the kind of search depends on the
    // ticked type; the result tells whether an item was chosen.
    m_item = new LookupBox(txtItem, cmdItem, [this] { return cmdItem_Click(); });
    // Every type but Immunization searches its text as it stands; a cancel changes nothing.
    m_item->setChosenSearch(LookupBox::ChosenSearch::SearchesText);
    m_item->setNoChoice(LookupBox::NoChoice::Empties);

    datRefused = new HostedDate(QStringLiteral("datRefused"), this);
    auto *lblDate = buddyLabel(QStringLiteral("&Date Refused"), datRefused, this);
    lblDate->setObjectName(QStringLiteral("lbl(2)"));
    txtRefComment = new QPlainTextEdit(this);
    txtRefComment->setObjectName(QStringLiteral("txtRefComment"));
    txtRefComment->setFixedHeight(txtRefComment->fontMetrics().lineSpacing() * 3 + 12);
    keepPrintable(txtRefComment);
    keepEditKeys(txtRefComment);
    txtRefComment->installEventFilter(this);
    auto *lblComment = buddyLabel(QStringLiteral("Comme&nt"), txtRefComment, this);
    lblComment->setObjectName(QStringLiteral("lbl(5)"));

    cmdOK = newButton(this, QStringLiteral("cmdOK"), QStringLiteral("&Add"));
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));
    // Enter searches for the item at first; a vaccine picked in cmdItem_Click makes the add button
    // the default.
    cmdItem->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(lblItem, 0, 0);
    auto *item = new QHBoxLayout;
    item->setSpacing(2);
    item->addWidget(txtItem, 1);
    item->addWidget(cmdItem);
    grid->addLayout(item, 0, 1);
    grid->addWidget(lblDate, 0, 2);
    grid->addWidget(datRefused, 0, 3);
    grid->addWidget(lblComment, 1, 0, Qt::AlignTop);
    grid->addWidget(txtRefComment, 1, 1, 1, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblType);
    layout->addWidget(lstRefusals);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(TwipsToPixels(this, 7485), TwipsToPixels(this, 3630));

    setTabOrder(lstRefusals, txtItem);
    setTabOrder(txtItem, cmdItem);
    setTabOrder(cmdItem, datRefused);
    setTabOrder(datRefused, txtRefComment);
    setTabOrder(txtRefComment, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    using zv::ui::guarded;
    connect(lstRefusals, &QListWidget::itemChanged, this, guarded([this](QListWidgetItem *item) { lstRefusals_ItemCheck(item); }));
    // textEdited reports typing but not setText, so the texts the code itself puts into the box do
    // not bring up the warning of txtItem_Change.
    connect(txtItem, &QLineEdit::textEdited, this, guarded([this](const QString &) { txtItem_Change(); }));
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    runAfterFirstShow(this, [this] { Form_Activate(); });
}

frmRefusal::~frmRefusal() = default;

void frmRefusal::Form_Activate()
{
    try {
        if (!datRefused->isCreated())
            datRefused->create(false);
        datRefused->setOnNewDateEntered([this] { datRefused_NewDateEntered(); });
        m_stored.setRecord(m_kept.DFN(), m_sRefusalIen, QString());
        if (!m_sRefusalIen.isEmpty()) {
            // Alt+S would clash with the item label of a skin test.
            cmdOK->setText(QStringLiteral("Sa&ve"));
            setWindowTitle(QStringLiteral("Edit Refusal"));
            LoadRef();
        } else {
            datRefused->setDate(zv::ui::clock().today());
        }
    } catch (...) {
        ReportError(refusalModule, QStringLiteral("Form_Activate"));
    }
    // Set last, and after a failure too: until then datRefused_NewDateEntered ignores what the
    // load puts into the date box, so a stored date that does not read stays empty instead of
    // becoming today with an error message.
    m_bLoaded = true;
}

void frmRefusal::LoadRef()
{
    try {
        if (m_sRefusalIen.isEmpty() || !HostPatient)
            return;
        const QString reply =
            RunRPCText(QStringLiteral("TAVREF GET"), QString::number(m_kept.DFN()) + QLatin1Char('^') + m_sRefusalIen);
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        const QList<RefusalRecord> records = RefusalRecord::fromReply(reply);
        // A reply that opens with an empty line counts as no record, even when later lines read.
        if (records.isEmpty() || reply.startsWith(QStringLiteral("\r\n")))
            return;
        const RefusalRecord &r = records.first();
        // From here on the number from the reply is the one SaveArgument sends.
        m_sRefusalIen = r.refusalIen;
        const int type = TypeForStoredName(r.typeName);
        // The type is ticked before the item is set below: the tick runs lstRefusals_ItemCheck,
        // which clears the item and for a fixed type fetches another, and so would wipe the loaded
        // one if it came later. With no matching type nothing is ticked, and OK then asks for one.
        if (type >= 0) {
            lstRefusals->setCurrentRow(type);
            lstRefusals->item(type)->setCheckState(Qt::Checked);
        }
        // A stored date that does not read leaves the box empty; the rest still loads.
        datRefused->setValue(StoredDayText(r.refusedDate));
        m_item->set(r.itemName, r.itemIen);
        txtRefComment->setPlainText(r.comment);
    } catch (...) {
        ReportError(refusalModule, QStringLiteral("LoadRef"));
    }
}

// Needs the current row to be ticked as well: a row that is merely highlighted does not count.
QListWidgetItem *frmRefusal::chosenType() const
{
    QListWidgetItem *current = lstRefusals->currentItem();
    return current && current->checkState() == Qt::Checked ? current : nullptr;
}

void frmRefusal::lstRefusals_ItemCheck(QListWidgetItem *Item)
{
    if (m_checking || !Item || Item->checkState() != Qt::Checked)
        return;
    try {
        const QScopedValueRollback<bool> checking(m_checking, true);
        // The old item belongs to the type chosen before, so its key must not stay.
        m_item->clear();
        for (int i = 0; i < lstRefusals->count(); ++i) {
            if (lstRefusals->item(i) != Item)
                lstRefusals->item(i)->setCheckState(Qt::Unchecked);
        }
        // A check box clicked beside another entry makes its own type the current one.
        lstRefusals->setCurrentItem(Item);
        const QString name = Item->text();
        // The '&' makes the first letter the item box's shortcut, Alt+L for "Lab"; cmdOK_Click
        // removes it for its message.
        lblItem->setText(QLatin1Char('&') + name);
        const RefusalType *type = typeOf(name);
        m_item->setMode(type ? type->mode : 0);
        if (type && type->fixed) {
            txtItem->setText(zv::text::asciiUpper(name));
            // For a fixed type the whole reply is taken as the item's key, with the name in
            // capitals as its text, such as "PAP SMEAR". If the reply is empty or an error, the
            // text stays without a key and the focus goes to the box, for a search by hand.
            const QString reply = RunRPC(QStringLiteral("TAVREF REFLIST"), name);
            if (!reply.isEmpty() && !CheckRPCError(reply, QString())) {
                m_item->set(txtItem->text(), reply);
                return;
            }
        }
        txtItem->setFocus(Qt::OtherFocusReason);
    } catch (...) {
        ReportError(refusalModule, QStringLiteral("lstRefusals_ItemCheck"));
    }
}

void frmRefusal::txtItem_Change()
{
    // A current row is enough here, ticked or not; the tick is asked for when the search starts
    // and again on OK.
    if (lstRefusals->currentItem())
        return;
    WarningBox(noType, QStringLiteral("Type Not Selected"));
    txtItem->clear();
    lstRefusals->setFocus(Qt::OtherFocusReason);
}

bool frmRefusal::cmdItem_Click()
{
    try {
        QListWidgetItem *type = chosenType();
        if (!type) {
            WarningBox(noType, QStringLiteral("Type Not Selected"));
            lstRefusals->setFocus(Qt::OtherFocusReason);
            return false;
        }
        QPointer<frmRefusal> self(this);
        const QScopedValueRollback<bool> open(m_lookupOpen, true);
        // Vaccines have a lookup form of their own, mode 0 in the table; the other types search
        // through the box, with the mode it was given when they were ticked.
        if (type->text() == QLatin1String("Immunization")) {
            // A chosen vaccine gives way to a fresh search.
            if (!m_item->key().isEmpty())
                m_item->clear();
            frmLookupImm lookup(this);
            const bool chosen = lookup.RunQuery(txtItem->text(), false);
            if (!self || !chosen)
                return false;
            // A lookup that ends without a record id empties the box, name and key together, and
            // counts as nothing chosen.
            m_item->set(lookup.m_sRecId.isEmpty() ? QString() : lookup.m_sName, lookup.m_sRecId);
            cmdOK->setDefault(true);
            return !lookup.m_sRecId.isEmpty();
        }
        return m_item->lookUpGeneral(this);
    } catch (...) {
        ReportError(refusalModule, QStringLiteral("cmdItem_Click"));
        return false;
    }
}

void frmRefusal::datRefused_NewDateEntered()
{
    try {
        // A calendar pick reports twice: the date is mended first, so the second finds it right.
        if (!m_bLoaded)
            return;
        const QDate today = zv::ui::clock().today();
        // Unreadable and future dates are both replaced by today. Today itself passes: with today
        // at 10 March, 11 March is replaced and 10 March stays. There is no lower limit.
        const std::optional<QDate> date = DateOfText(datRefused->value());
        if (!date) {
            datRefused->setDate(today);
            ErrorBox(QStringLiteral("Invalid date format."), QString());
        } else if (*date > today) {
            datRefused->setDate(today);
            ErrorBox(QStringLiteral("The date cannot be in the future."), QStringLiteral("Invalid Historical Date"));
        }
    } catch (...) {
        ReportError(refusalModule, QStringLiteral("datRefused_NewDateEntered"));
    }
}

bool frmRefusal::txtRefComment_Validate()
{
    return checkCommentLength(txtRefComment->toPlainText(), CommentLimit);
}

bool frmRefusal::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // cmdItem_Click sets m_lookupOpen while a lookup is up, and focus moves in that time do not
    // start the comment's check.
    if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && movesFocusWithinForm(event) && !m_lookupOpen) {
        if (type == QEvent::FocusIn)
            return QDialog::eventFilter(watched, event);
        // Cancel can be reached even with a comment that fails its check; a move elsewhere in the
        // form is held back.
        const bool toCancel = QApplication::focusWidget() == cmdCancel;
        if (watched == txtRefComment && !toCancel) {
            bool ok = true;
            zv::ui::guard([&] { ok = txtRefComment_Validate(); });
            if (!ok)
                refuseLeaving(txtRefComment);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmRefusal::cmdOK_Click()
{
    try {
        if (!m_kept.goOn() || !settleLookupBoxes(this) || !m_kept.goOn())
            return;
        // The comment's check runs again: a click on OK need not have moved the focus.
        if (!txtRefComment_Validate()) {
            txtRefComment->setFocus(Qt::OtherFocusReason);
            return;
        }
        QListWidgetItem *current = lstRefusals->currentItem();
        if (!current) {
            WarningBox(QStringLiteral("You must first select the refusal type that you wish to add for this patient."),
                       QStringLiteral("Refusal Type not Selected"));
            return;
        }
        // A row can be current without its box ticked, and SaveArgument would then give an empty
        // type; this stops the save before that.
        if (current->checkState() != Qt::Checked) {
            WarningBox(QStringLiteral("You must first click the checkbox for the refusal type that you wish to add for this "
                                      "patient."),
                       QStringLiteral("Refusal Type not Selected"));
            return;
        }
        // The key is tested, not the text, as a name can stand in the box without one, for
        // instance after "TAVREF REFLIST" gave nothing.
        if (m_item->key().isEmpty()) {
            WarningBox(QStringLiteral("You must first select the ") + QString(lblItem->text()).remove(QLatin1Char('&'))
                           + QStringLiteral(" type that you wish to add for this patient."),
                       QStringLiteral("Item Not Selected"));
            return;
        }
        const QString argument = SaveArgument();
        const QString type = SavedTypeName(current->text());
        const QString item = m_item->key();
        // A new refusal has no visit: it is told by its type and item.
        m_stored.setNewRecordTest([type, item](const QString &Line) {
            const RefusalRecord r = RefusalRecord::fromLine(Line);
            return EqualsNoCase(r.typeName, type) && r.itemIen == item;
        });
        const KeptContext kept = m_kept;
        // A store whose reply was lost while signed off is looked for first: nothing more is sent.
        {
            const QPointer<frmRefusal> self(this);
            // An empty optional means nothing was owed, and the save goes on. Otherwise the click
            // ends here, and m_bAdded tells whether the owed refusal was found.
            if (const std::optional<ReadBack> owed = settleOwedStore(*this, kept, m_stored)) {
                if (self)
                    m_bAdded = *owed == ReadBack::Found;
                return;
            }
        }
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVREF SET"), argument);
        if (kept.ownerGone())
            return;
        if (reply.unknown()) {
            const QPointer<frmRefusal> self(this);
            const ReadBack found = settleLostStore(*this, kept, m_stored, argument, QStringLiteral("the refusal of ") + txtItem->text());
            if (self)
                m_bAdded = found == ReadBack::Found;
            return;
        }
        // Not stored: the form stays with the entries.
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The refusal")))
            return;
        // Set before accept() closes the form, so the flag is in place for whoever looks at it
        // afterwards.
        m_bAdded = true;
        accept();
    } catch (...) {
        ReportError(refusalModule, QStringLiteral("cmdOK_Click"));
    }
}

// The patient number comes from m_kept, the context the form was opened for. A new refusal goes
// out with an empty m_sRefusalIen, and the type under its stored name, "MEASUREMENTS" for
// Measurement. The type is left empty when the current row is not ticked.
QString frmRefusal::SaveArgument() const
{
    const QListWidgetItem *current = lstRefusals->currentItem();
    RefusalSaveArgs args;
    args.refusalIen = m_sRefusalIen;
    args.typeName = current && current->checkState() == Qt::Checked ? SavedTypeName(current->text()) : QString();
    args.itemIen = m_item->key();
    args.dfn = QString::number(m_kept.DFN());
    args.refusedDate = datRefused->value();
    args.comment = txtRefComment->toPlainText();
    return args.text();
}

} // namespace KEPtavRepHist
