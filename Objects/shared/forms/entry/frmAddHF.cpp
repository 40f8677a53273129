/*
 * Stores a health factor or a refusal for a patient from a two-page dialog, and can delete a
 * health factor entry. The first showing creates the date control and loads the factor list. OK
 * checks the page in front, sends one store call and closes with m_bAdded set on success. When the
 * reply is lost, the server's list is read back, and m_lostReadBack makes a later OK repeat that
 * read before anything more is sent. The patient and visit in m_kept are tested around steps
 * during which the host may change them or the form may go.
 */
#include "Objects/shared/forms/entry/frmAddHF.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/entry/EntryChecks.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/GoneSession.h"
#include "Objects/shared/forms/entry/EntrySave.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/entry/PrintableText.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/shared/forms/lookups/frmLookupEd2.h"
#include "Objects/shared/forms/lookups/frmLookupImm.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/forms/entry/RefusalFields.h"
#include "Objects/shared/records/RefusalRecord.h"
#include "Objects/shared/records/RefusalSaveArgs.h"
#include "common/mstrings/Delimiters.h"
#include "common/components/_tavZvDat.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace modShared {
namespace {

using zv::caret;
const QString frmAddHFModule = QStringLiteral("tavAddHF");
const QString typeNotSelected = QStringLiteral("You must first select a refusal type from the above list.");

// These must match the order of the addTab calls, as they are compared with currentIndex().
constexpr int HealthFactorPage = 0, RefusalPage = 1;
constexpr int modeRole = Qt::UserRole;
// One int in an item's modeRole data carries either these or a general lookup mode; cmdItem_Click
// tests for these two before it passes the number on.
constexpr int VaccineLookup = -1, TopicLookup = -2;
constexpr int HfCommentLimit = 245, RefusalCommentLimit = 200;

struct RefusalType
{
    const char *name;
    int lookup;       // general lookup mode, or VaccineLookup / TopicLookup
    const char *hint; // the search text when the server keeps no fixed item; null: none asked for
};

// The list shows the rows in this order. A name is caption and key at once: typeNamed finds a row
// by its exact spelling, and its upper-case form goes to the server, so changing a name changes
// what is sent.
const RefusalType refusalTypes[] = {
    {"EKG", DiagnosticProcedureMode, "Diag. Procedure"},
    {"Exam", ExamMode, nullptr},
    {"Immunization", VaccineLookup, nullptr},
    {"Lab", LabTestMode, nullptr},
    {"Mammogram", RadiologyExamMode, "Rad. Procedure"},
    {"Measurement", MeasurementMode, nullptr},
    {"Medication/Drug", DrugMode, nullptr},
    {"PAP Smear", LabTestMode, "Lab"},
    {"Radiology Exam", RadiologyExamMode, nullptr},
    {"Skin Test", SkinTestMode, nullptr},
};
// Kept out of the table because the constructor lists every row of that, while this one is added
// only for learning factors.
const RefusalType educationTopic = {"Education Topic", TopicLookup, nullptr};

// Gives null for a name it does not know, so a caller must test the result before using it.
const RefusalType *typeNamed(const QString &name)
{
    for (const RefusalType &type : refusalTypes) {
        if (name == QLatin1String(type.name))
            return &type;
    }
    return name == QLatin1String(educationTopic.name) ? &educationTopic : nullptr;
}

QString withoutBreaksAndCarets(const QString &text)
{
    return Translate(text, QStringLiteral("\r\n^"), QString());
}

// After a lost "TAVVHF SETREF": the patient's refusals read again (no box), each compared
// with every field the refusal sent.
SentReadBack readBackRefusal(int Dfn, const RefusalSaveArgs &Sent)
{
    // A line with a blank refusalIen yields no fields to compare; each other line is parsed and
    // reduced to the fields a refusal holds.
    return ReadBackSent(QStringLiteral("TAVREF GET"), QString::number(Dfn), RefusalSentFields(Sent),
                        [](const QString &Line) -> std::optional<zv::HeldFields> {
                            const RefusalRecord r = RefusalRecord::fromLine(Line);
                            if (r.refusalIen.trimmed().isEmpty())
                                return std::nullopt;
                            return RefusalHeldFields(r);
                        });
}

} // namespace

frmAddHF::frmAddHF(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddHF"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto *hfPage = new QWidget(SSTab1);
    hfPage->setObjectName(QStringLiteral("fraHF"));
    auto *refusalPage = new QWidget(SSTab1);
    refusalPage->setObjectName(QStringLiteral("fraRefusal"));
    SSTab1->addTab(hfPage, QStringLiteral("Add &Health Factor"));
    SSTab1->addTab(refusalPage, QStringLiteral("Add &Refusal"));

    fgHF = new zv::grid::Grid(hfPage);
    fgHF->setObjectName(QStringLiteral("fgHF"));
    setUpHealthFactorGrid(*fgHF);
    lblLevel = new QLabel(QStringLiteral("Le&vel/Severity:"), hfPage);
    lblLevel->setObjectName(QStringLiteral("lblLevel"));
    lblQuantity = new QLabel(QStringLiteral("&Quantity:"), hfPage);
    lblQuantity->setObjectName(QStringLiteral("lblQuantity"));
    cboHF = new QComboBox(hfPage);
    cboHF->setObjectName(QStringLiteral("cboHF"));
    lblLevel->setBuddy(cboHF);
    // Hidden, but still in use: LoadHF fills cboHF and saveHealthFactor reads the level from it.
    for (QWidget *w : {static_cast<QWidget *>(lblLevel), static_cast<QWidget *>(lblQuantity), static_cast<QWidget *>(cboHF)})
        w->hide();
    auto *lblComment = new QLabel(QStringLiteral("Co&mment"), hfPage);
    txtComment = new QPlainTextEdit(hfPage);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    txtComment->setFixedHeight(TwipsToPixels(this, 900));
    keepPrintable(txtComment);
    lblComment->setBuddy(txtComment);

    auto *lblTypes = new QLabel(QStringLiteral("Refusal &Type"), refusalPage);
    lstRefusals = new QListWidget(refusalPage);
    lstRefusals->setObjectName(QStringLiteral("lstRefusals"));
    // Three columns, filled top to bottom.
    lstRefusals->setFlow(QListView::TopToBottom);
    lstRefusals->setWrapping(true);
    lstRefusals->setResizeMode(QListView::Adjust);
    lstRefusals->setFixedHeight(TwipsToPixels(this, 1200));
    for (const RefusalType &type : refusalTypes) {
        auto *item = new QListWidgetItem(QString::fromLatin1(type.name), lstRefusals);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The lookup mode travels with the item, so cmdItem_Click needs no search in the table.
        // The itemChanged handler is connected further down, so filling the list does not run it.
        item->setData(modeRole, type.lookup);
    }
    lblTypes->setBuddy(lstRefusals);
    lblItem = new QLabel(QStringLiteral("Refusal &Item"), refusalPage);
    lblItem->setObjectName(QStringLiteral("lblItem"));
    txtItem = new QLineEdit(refusalPage);
    txtItem->setObjectName(QStringLiteral("txtItem"));
    lblItem->setBuddy(txtItem);
    cmdItem = newButton(refusalPage, "cmdItem", "...");
    cmdItem->setFixedWidth(cmdItem->fontMetrics().horizontalAdvance(cmdItem->text()) + 16);
    auto *lblDate = new QLabel(QStringLiteral("&Date Refused"), refusalPage);
    // Only the empty host exists so far; Form_Activate creates the control in it at the first
    // showing.
    datRefused = new HostedDate(QStringLiteral("datRefused"), refusalPage);
    lblDate->setBuddy(datRefused);
    auto *lblRefComment = new QLabel(QStringLiteral("Comme&nt"), refusalPage);
    txtRefComment = new QPlainTextEdit(refusalPage);
    txtRefComment->setObjectName(QStringLiteral("txtRefComment"));
    keepPrintable(txtRefComment);
    lblRefComment->setBuddy(txtRefComment);

    cmdOK = newButton(this, "cmdOK", "&Add");
    cmdOK->setDefault(true);
    cmdCancel = newButton(this, "cmdCancel", "&Cancel");
    cmdDelete = newButton(this, "cmdDelete", "&Delete");
    cmdDelete->hide();

    auto *level = new QHBoxLayout;
    level->addWidget(lblLevel);
    level->addWidget(cboHF);
    level->addWidget(lblQuantity);
    level->addStretch(1);
    auto *hfLayout = new QVBoxLayout(hfPage);
    hfLayout->addWidget(fgHF, 1);
    hfLayout->addLayout(level);
    hfLayout->addWidget(lblComment);
    hfLayout->addWidget(txtComment);

    auto *item = new QHBoxLayout;
    item->addWidget(txtItem, 1);
    item->addWidget(cmdItem);
    auto *refusalLayout = new QGridLayout(refusalPage);
    refusalLayout->addWidget(lblTypes, 0, 0, 1, 2);
    refusalLayout->addWidget(lstRefusals, 1, 0, 1, 2);
    refusalLayout->addWidget(lblItem, 2, 0);
    refusalLayout->addWidget(lblDate, 2, 1);
    refusalLayout->addLayout(item, 3, 0);
    refusalLayout->addWidget(datRefused, 3, 1);
    refusalLayout->addWidget(lblRefComment, 4, 0, 1, 2);
    refusalLayout->addWidget(txtRefComment, 5, 0, 1, 2);
    refusalLayout->setColumnStretch(0, 3);
    refusalLayout->setColumnStretch(1, 2);
    refusalLayout->setRowStretch(5, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdDelete);
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1, 1);
    layout->addLayout(buttons);
    resize(TwipsToPixels(this, 6600), TwipsToPixels(this, 6000));

    // Each call puts its second widget right after its first, so the calls build the chain only in
    // this order. The date control created later takes its place from where datRefused stands.
    setTabOrder(SSTab1->tabBar(), fgHF); // the tab widget itself stands for all its pages
    setTabOrder(fgHF, txtComment);
    setTabOrder(txtComment, lstRefusals);
    setTabOrder(lstRefusals, txtItem);
    setTabOrder(txtItem, cmdItem);
    setTabOrder(cmdItem, datRefused);
    setTabOrder(datRefused, txtRefComment);
    setTabOrder(txtRefComment, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdDelete);

    using zv::ui::guarded;
    // Connected after both addTab calls, so building the pages does not run SSTab1_Click.
    connect(SSTab1, &QTabWidget::currentChanged, this, guarded([this](int page) { SSTab1_Click(page); }));
    // Picking a row makes "&Add" the button Enter presses, whichever was the default before.
    connect(fgHF, &zv::grid::Grid::cellClicked, this, [this](int, int) { cmdOK->setDefault(true); });
    connect(fgHF, &zv::grid::Grid::cellDoubleClicked, this, guarded([this](int row, int) { fgHF_DblClick(row); }));
    // The flag keeps out the unchecking that lstRefusals_ItemCheck does itself, and clearing a
    // check starts nothing. A check set by SSTab1_Click comes this way as well as the user's.
    connect(lstRefusals, &QListWidget::itemChanged, this, guarded([this](QListWidgetItem *item) {
                if (!m_bSuppressEvents && item->checkState() == Qt::Checked)
                    lstRefusals_ItemCheck(item);
            }));
    // Unlike textChanged, textEdited stays silent for setText, so a hint put into the box does not
    // run txtItem_Change.
    connect(txtItem, &QLineEdit::textEdited, this, guarded([this](const QString &) { txtItem_Change(); }));
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdDelete, &QPushButton::clicked, this, guarded([this](bool) { cmdDelete_Click(); }));
    fgHF->installEventFilter(this);
    txtItem->installEventFilter(this);
    // The callback gives true only when cmdItem_Click has set an item with its number.
    m_item = new LookupBox(txtItem, cmdItem, [this] { return cmdItem_Click(); });
    // Text left naming no item goes.
    m_item->setNoChoice(LookupBox::NoChoice::Empties);
    txtComment->installEventFilter(this);
    txtRefComment->installEventFilter(this);
}

bool frmAddHF::isConnected() const
{
    return HostSession && HostSession->ConnectionState() != 0;
}

void frmAddHF::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_bActivated) {
        // Set before the call, so that a show event arriving while Form_Activate runs does not
        // start it again.
        m_bActivated = true;
        zv::ui::guard([this] { Form_Activate(); });
    }
}

void frmAddHF::Form_Activate()
{
    // Learning health factors go with patient education, so its topics may be refused too.
    if (m_bLearningHfOnly && lstRefusals->findItems(QString::fromLatin1(educationTopic.name), Qt::MatchExactly).isEmpty()) {
        auto *item = new QListWidgetItem(QString::fromLatin1(educationTopic.name), lstRefusals);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(modeRole, TopicLookup);
    }
    try {
        // A failure here is reported and the rest of the form still loads. create(false) leaves
        // the control's past-only check off; refusedDatePassed compares with the server's day
        // instead.
        if (!datRefused->isCreated())
            datRefused->create(false);
        datRefused->setOnNewDateEntered([this] { datRefused_NewDateEntered(); });
    } catch (...) {
        ReportError(frmAddHFModule, QStringLiteral("Form_Activate"));
    }
    // With m_bLoaded already set, the list is not fetched again and the date is not put back to
    // today.
    if (m_bLoaded)
        return;
    // Draws at once instead of waiting for the event loop, so the form is painted before LoadHF
    // calls the server.
    repaint();
    LoadHF();
    zv::ui::guard([this] { datRefused->setDate(zv::ui::clock().today()); });
    m_bLoaded = true;
    if (SSTab1->currentIndex() == HealthFactorPage)
        fgHF->setFocus();
}

void frmAddHF::LoadHF()
{
    try {
        if (!isConnected())
            return;
        cboHF->clear();
        cboHF->addItems({QStringLiteral("Minimal"), QStringLiteral("Moderate"), QStringLiteral("Heavy/Severe")});
        // Filling an empty combo box selects its first row; -1 takes that back, so no level is
        // sent unless one is picked.
        cboHF->setCurrentIndex(-1);
        const QString reply = RunRPCText(QStringLiteral("TAVVHF GETTYPES"), m_bLearningHfOnly ? QStringLiteral("2") : QStringLiteral("1"));
        if (reply.isEmpty())
            return;
        loadHealthFactorTypes(*fgHF, reply);
        m_bLoaded = true;
    } catch (...) {
        // An exception may come while the grid's drawing is off; without this line it would stay
        // off.
        fgHF->setRedraw(true);
        ReportError(frmAddHFModule, QStringLiteral("LoadHF"));
    }
}

void frmAddHF::SSTab1_Click(int Page)
{
    // A page chosen in code before the form is shown moves no focus and checks no type.
    if (!isVisible())
        return;
    if (Page == RefusalPage) {
        if (m_bLearningHfOnly && lstRefusals->count() > 0) {
            lstRefusals->setCurrentRow(0);
            // Checking the row runs lstRefusals_ItemCheck before this returns. The first row is
            // "EKG", which has a hint, so that includes a server call; the handler may leave the
            // focus in txtItem, and setFocus below brings it back to the list.
            lstRefusals->item(0)->setCheckState(Qt::Checked);
        }
        lstRefusals->setFocus();
    } else {
        fgHF->setFocus();
    }
}

bool frmAddHF::fgHF_KeyDown(int Key)
{
    cmdOK->setDefault(true);
    // The result goes back through eventFilter, where true keeps the key from the grid.
    return toggleHealthFactorCategory(*fgHF, Key);
}

void frmAddHF::fgHF_DblClick(int Row)
{
    // A category row opens or closes, and a factor row saves as "&Add" does; a row that holds no
    // data does neither.
    if (!fgHF->isDataRow(Row))
        return;
    if (fgHF->isNode(Row))
        fgHF->toggleNode(Row);
    else
        cmdOK_Click();
}

QListWidgetItem *frmAddHF::selectedType() const
{
    QListWidgetItem *item = lstRefusals->currentItem();
    // An item can stay current after its selection was cleared, so both are asked.
    return item && item->isSelected() ? item : nullptr;
}

void frmAddHF::setItem(const QString &Text, const QString &Ien)
{
    m_item->set(Text, Ien);
}

QString frmAddHF::itemIen() const
{
    return m_item->key();
}

void frmAddHF::lstRefusals_ItemCheck(QListWidgetItem *Item)
{
    try {
        if (!isConnected())
            return;
        // Each uncheck below fires itemChanged, which the flag silences. The catch lowers it too:
        // left up, no later check would be handled.
        m_bSuppressEvents = true;
        for (int i = 0; i < lstRefusals->count(); ++i) {
            if (lstRefusals->item(i) != Item)
                lstRefusals->item(i)->setCheckState(Qt::Unchecked);
        }
        lstRefusals->setCurrentItem(Item);
        m_bSuppressEvents = false;
        // The number chosen under the former type must go, or a refusal could be saved with the
        // new type and the old type's item.
        setItem(QString(), QString());
        // "Exam" becomes "&Exam", so Alt+E leads to txtItem through the label's buddy.
        lblItem->setText(QStringLiteral("&") + Item->text());
        txtItem->setEnabled(true);
        cmdItem->setEnabled(true);
        const RefusalType *type = typeNamed(Item->text());
        // For "PAP Smear" the call sends "PAP SMEAR". A reply is taken as the number of the one
        // fixed item and locks the box; an empty reply puts the hint "Lab" in as text to search
        // for.
        if (type && type->hint) {
            const QString upper = zv::text::asciiUpper(Item->text());
            // A copy on the stack, since m_kept goes with the form: ownerGone() can still be asked
            // after the call, before a member is touched.
            const KeptContext kept = m_kept;
            const QString reply = RunRPC(QStringLiteral("TAVVHF REFLIST"), upper);
            // A failed call's box is a door.
            if (kept.ownerGone() || CheckRPCError(reply, QString()))
                return;
            if (!reply.isEmpty()) {
                // The server keeps the one item of this type.
                setItem(upper, reply.trimmed());
                txtItem->setEnabled(false);
                cmdItem->setEnabled(false);
                return;
            }
            if (!LastRPCFailed)
                txtItem->setText(QString::fromLatin1(type->hint));
        }
        txtItem->setFocus();
    } catch (...) {
        m_bSuppressEvents = false;
        ReportError(frmAddHFModule, QStringLiteral("lstRefusals_ItemCheck"));
    }
}

void frmAddHF::txtItem_Change()
{
    QListWidgetItem *type = selectedType();
    if (type && type->checkState() == Qt::Checked)
        return;
    ErrorBox(typeNotSelected, QStringLiteral("Type Not Selected"));
    // The edit is already in the box when this runs, so the refused text has to be cleared.
    setItem(QString(), QString());
    lstRefusals->setFocus();
}

bool frmAddHF::cmdItem_Click()
{
    try {
        if (SSTab1->currentIndex() != RefusalPage)
            return false;
        QListWidgetItem *type = selectedType();
        // The arrow keys can move the highlight without checking a row, so the highlighted row
        // must also be the checked one.
        if (!type || type->checkState() != Qt::Checked) {
            ErrorBox(typeNotSelected, QStringLiteral("Type Not Selected"));
            lstRefusals->setFocus();
            return false;
        }
        // "..." on a chosen item starts a fresh search.
        if (!itemIen().isEmpty())
            setItem(QString(), QString());
        const int lookup = type->data(modeRole).toInt();
        const QString text = txtItem->text();
        bool chose = false;
        QString name;
        QString ien;
        // Each lookup is a child of the form, made on the heap: the form may go behind it.
        const auto answer = [&](auto *form, bool Chose) {
            // Generic because it needs only m_sName and m_sRecId of a lookup form, no common base.
            // The values are copied out here, before the scope guard of the branch deletes the
            // form.
            chose = Chose;
            name = form->m_sName;
            ien = form->m_sRecId;
        };
        const KeptContext kept = m_kept;
        if (lookup == VaccineLookup) {
            QPointer<frmLookupImm> form = new frmLookupImm(this);
            // If the lookup was destroyed with this form, the QPointer is null and the delete does
            // nothing. The guard also covers an exception from RunQuery.
            const auto unload = qScopeGuard([&form] { delete form.data(); });
            const bool ran = form->RunQuery(text, false);
            if (form)
                answer(form.data(), ran);
        } else if (lookup == TopicLookup) {
            QPointer<frmLookupEd2> form = new frmLookupEd2(this);
            const auto unload = qScopeGuard([&form] { delete form.data(); });
            form->m_bRequireCACKey = m_bRequireCACKey;
            form->m_iLookupOpt = frmLookupEd2::CategoryList;
            form->txtSearch->setText(text);
            zv::ui::runModal(*form);
            // This lookup is judged by its record number, not by what runModal returns: an empty
            // one means nothing was chosen.
            if (form)
                answer(form.data(), !form->m_sRecId.isEmpty());
        } else {
            QPointer<frmLookup> form = new frmLookup(this);
            const auto unload = qScopeGuard([&form] { delete form.data(); });
            const bool ran = form->RunQuery(lookup, text, false, QStringLiteral("*"));
            if (form)
                answer(form.data(), ran);
        }
        // Closed, or its control ended, behind the lookup: nothing of the choice is kept.
        if (!chose || kept.ownerGone())
            return false;
        // A choice without a number could not be stored, so the box is emptied and the answer is
        // no choice.
        if (ien.isEmpty()) {
            setItem(QString(), QString());
            return false;
        }
        // Name and number are set together: saveRefusal sends the number and uses the box's text
        // to name the refusal in its messages.
        setItem(name, ien);
        if (lookup == VaccineLookup)
            cmdOK->setDefault(true);
        return true;
    } catch (...) {
        ReportError(frmAddHFModule, QStringLiteral("cmdItem_Click"));
        return false;
    }
}

void frmAddHF::datRefused_NewDateEntered()
{
    try {
        refusedDatePassed();
    } catch (...) {
        ReportError(frmAddHFModule, QStringLiteral("datRefused_NewDateEntered"));
    }
}

bool frmAddHF::refusedDatePassed()
{
    // A text without a slash, an empty one included, passes unjudged, and so does one whose first
    // ten characters form no full date, such as a month and year alone.
    const QString text = datRefused->value();
    if (!text.contains(QLatin1Char('/')) || !HostSession)
        return true;
    const QDate entered = QDate::fromString(text.left(10), QStringLiteral("MM/dd/yyyy"));
    // The server's day decides, not the workstation's: that day itself passes and the day after is
    // refused.
    const QDate server = zv::com::fromOleDate(HostSession->ServerNow()).date();
    if (!entered.isValid() || !server.isValid() || entered <= server)
        return true;
    ErrorBox(QStringLiteral("The date cannot be in the future."), QStringLiteral("Invalid Historical Date"));
    datRefused->setDate(zv::ui::clock().today());
    return false;
}

bool frmAddHF::checkRefusedDate()
{
    // The box checks its text when it is left; Alt+A or Enter saves without leaving it, so
    // the box checks it here once more, with its own message, and may not have changed it.
    if (datRefused->isCreated()) {
        // Must come before Validated(), which is asked for the outcome of the check this write
        // sets off.
        datRefused->setValue(datRefused->value());
        if (!datRefused->control()->Validated() || !refusedDatePassed()) {
            // The page comes to the front first, because a box on a hidden page cannot take the
            // focus.
            SSTab1->setCurrentIndex(RefusalPage);
            datRefused->setFocus();
            return false;
        }
    }
    // A date control that could not be created does not block the save; value() is then an empty
    // text.
    return true;
}

bool frmAddHF::checkComment(CheckedOn On)
{
    const QString text = withoutBreaksAndCarets(txtComment->toPlainText());
    // Written back only when something was removed, since setPlainText sends the cursor to the
    // start and clears the undo history.
    if (text != txtComment->toPlainText())
        txtComment->setPlainText(text);
    if (checkCommentLength(text, HfCommentLimit))
        return true;
    // On leaving, eventFilter sees to the focus through refuseLeaving; a save may come from
    // elsewhere and has to bring back the page and the box itself.
    if (On == Saving) {
        SSTab1->setCurrentIndex(HealthFactorPage);
        txtComment->setFocus();
    }
    return false;
}

bool frmAddHF::checkRefComment(CheckedOn On)
{
    const QString raw = txtRefComment->toPlainText();
    // Measured on the raw text, so breaks and carets still in the box count towards the 200.
    const bool ok = checkCommentLength(raw, RefusalCommentLimit);
    const QString text = withoutBreaksAndCarets(raw);
    if (text != raw)
        txtRefComment->setPlainText(text);
    if (!ok && On == Saving) {
        SSTab1->setCurrentIndex(RefusalPage);
        txtRefComment->setFocus();
    }
    return ok;
}

void frmAddHF::cmdOK_Click()
{
    try {
        const KeptContext kept = m_kept;
        // A save whose reply was lost is looked for first: nothing more is sent until it is known.
        if (m_lostReadBack) {
            // Copied because settleLostStore clears m_lostReadBack while it still needs the
            // function; a reference to the member would be emptied under it.
            const std::function<SentReadBack()> readAgain = m_lostReadBack;
            settleLostStore(kept, readAgain(), m_lostWhat, m_lostCheck, readAgain);
            return;
        }
        // Signed off nothing is sent: the box offers the sign-on, and signed on the save goes on.
        if (!HostSession || StoppedWhileGone(QStringLiteral("nothing was stored"), this) || !settleLookupBoxes(this)
            || kept.ownerGone())
            return;
        // The page in front decides what is saved; entries on the other page are neither checked
        // nor sent.
        if (SSTab1->currentIndex() == RefusalPage)
            saveRefusal(kept);
        else
            saveHealthFactor(kept);
    } catch (...) {
        ReportError(frmAddHFModule, QStringLiteral("cmdOK_Click"));
    }
}

void frmAddHF::saveHealthFactor(KeptContext Kept)
{
    static const char *const levels[] = {"M", "MO", "H"};
    const int level = cboHF->currentIndex();
    // Rows 0, 1 and 2 give "M", "MO" and "H", so the array must follow the order in which LoadHF
    // adds the captions. With nothing picked the index is -1 and the code is empty.
    const QString levelCode = level >= 0 && level < 3 ? QString::fromLatin1(levels[level]) : QString();
    // A category row names no factor.
    const QString type = chosenHealthFactorType(*fgHF);
    if (type.isEmpty())
        return;
    // Again here: a comment put in without leaving its box is checked and cleaned too.
    if (!checkComment())
        return;
    // Nothing the form holds goes to another patient or visit.
    if (!Kept.goOn())
        return;
    if (!healthFactorVisit(Kept, m_sVisit))
        return;
    // The form takes over the context that healthFactorVisit was given, so another try after a
    // failed store starts from it.
    m_kept = Kept;
    if (m_sUser.isEmpty())
        m_sUser = HostUser ? QString::number(HostUser->Handle()) : QString();
    // "0" counts as no user because addLearningHealthFactor writes it when there is no HostUser.
    if (m_sUser.isEmpty() || m_sUser == QLatin1String("0")) {
        ErrorBox(QStringLiteral("A user must be specified."), QStringLiteral("No User"));
        return;
    }
    HealthFactorSaveArgs sent;
    sent.type = type;
    sent.entry = m_sVHFien;
    sent.visit = m_sVisit;
    sent.level = levelCode;
    sent.user = m_sUser;
    sent.comment = withoutBreaksAndCarets(txtComment->toPlainText());
    // Taken before the call, while the current row is still the one being sent.
    const QString what = healthFactorWhat(fgHF->textMatrix(fgHF->row(), ColItems));
    const RpcReply reply = RunStepRPC(QStringLiteral("TAVVHF SET"), sent.text());
    // Asked here and again after CheckRPCError, since the form may go during the call or behind
    // the box.
    if (Kept.ownerGone())
        return;
    if (reply.unknown()) {
        // Holds copies of the patient number and of all that was sent, so a read made after
        // further edits still looks for what this save sent.
        const auto readAgain = [dfn = Kept.DFN(), sent] { return readBackHealthFactor(dfn, sent); };
        settleLostStore(Kept, readAgain(), what, QStringLiteral("the patient's health factors"), readAgain);
        return;
    }
    // A failed call stored nothing: its box has been shown and the entries stay.
    if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The health factor")) || Kept.ownerGone())
        return;
    // Set before done(), which ends the dialog and lets the caller look at it.
    m_bAdded = true;
    done(QDialog::Accepted);
}

void frmAddHF::settleLostStore(const KeptContext &Kept, const SentReadBack &Found, const QString &What, const QString &Check,
                               const std::function<SentReadBack()> &ReadAgain)
{
    // The read showed no box, but the words are a door; they name the patient the save was
    // for once the host holds another.
    if (Kept.ownerGone())
        return;
    // Set again below only when the form is kept open; otherwise the next OK would repeat the read
    // instead of saving.
    m_lostReadBack = nullptr;
    // Not read because the connection is gone: the form stays with its entries rather than
    // close on an outcome nobody knows, and the read runs once signed on.
    if (Found.found == ReadBack::Unreadable && !Found.read) {
        // Connected goes on to the words below, KeptOpen stores the read for the next OK, and
        // SignedOn reads again at once.
        switch (toldLostWhileGone(What, cmdOK->text(), this)) {
        case LostWhileGone::Connected:
            break;
        case LostWhileGone::KeptOpen:
            if (Kept.ownerGone())
                return;
            m_lostReadBack = ReadAgain;
            m_lostWhat = What;
            m_lostCheck = Check;
            return;
        case LostWhileGone::SignedOn:
            // The fresh read passes through this same method, so a connection lost once more is
            // handled alike. Nothing follows it here, because the inner call may have closed the
            // form.
            if (!Kept.ownerGone())
                settleLostStore(Kept, ReadAgain(), What, Check, ReadAgain);
            return;
        }
    }
    TellLostStoreWords(Found, What, &Kept, Check);
    if (Kept.ownerGone())
        return;
    // Not on file: nothing was stored, and the entries stay for another try. Otherwise the form
    // closes, so that no second press stores it again; its caller reads its list again.
    if (Found.found == ReadBack::Missing)
        return;
    // Only a refusal or factor found on file counts as added. An outcome that stays unknown closes
    // as rejected, with m_bAdded false.
    m_bAdded = Found.found == ReadBack::Found;
    done(m_bAdded ? QDialog::Accepted : QDialog::Rejected);
}

void frmAddHF::saveRefusal(const KeptContext &Kept)
{
    QListWidgetItem *type = selectedType();
    if (!type) {
        ErrorBox(QStringLiteral("You must first select the refusal type that you wish to add for this patient."),
                 QStringLiteral("Refusal Type not Selected"));
        return;
    }
    if (type->checkState() != Qt::Checked) {
        ErrorBox(QStringLiteral("You must first click the checkbox for the refusal type that you wish to add for this patient."),
                 QStringLiteral("Refusal Type not Selected"));
        return;
    }
    // Typed text is not enough: the number is there only once an item was set.
    if (itemIen().isEmpty()) {
        ErrorBox(QStringLiteral("You must first select the specific refusal item that you wish to add for this patient."),
                 QStringLiteral("Item Not Selected"));
        return;
    }
    // The first check that fails ends the save, so one message shows at a time. goOn() stands last
    // because the patient may have changed while an earlier box was open.
    if (!checkRefComment() || !checkRefusedDate() || !Kept.goOn())
        return;
    QString typeName = zv::text::asciiUpper(type->text());
    // These two go out in the plural, "MEASUREMENTS" and "EDUCATION TOPICS"; the other types are
    // sent as their caption in upper case, such as "EKG".
    if (typeName == QLatin1String("MEASUREMENT") || typeName == QLatin1String("EDUCATION TOPIC"))
        typeName += QLatin1Char('S');
    RefusalSaveArgs sent;
    sent.typeName = typeName;
    sent.itemIen = itemIen();
    sent.dfn = QString::number(Kept.DFN());
    // Sent as the box's text after checkRefusedDate, not as a date converted here.
    sent.refusedDate = datRefused->value();
    sent.comment = withoutBreaksAndCarets(txtRefComment->toPlainText());
    // Five pieces, whatever any of them holds.
    const QString argument = JoinArgumentPieces({sent.typeName, sent.itemIen, sent.dfn, sent.refusedDate, sent.comment}, 5);
    const QString what = QStringLiteral("the refusal of ") + txtItem->text();
    const RpcReply reply = RunStepRPC(QStringLiteral("TAVVHF SETREF"), argument);
    if (Kept.ownerGone())
        return;
    if (reply.unknown()) {
        // The number is that of the patient the refusal was saved for, whoever the host holds when
        // the read runs.
        const auto readAgain = [dfn = Kept.DFN(), sent] { return readBackRefusal(dfn, sent); };
        settleLostStore(Kept, readAgain(), what, QStringLiteral("the patient's refusals"), readAgain);
        return;
    }
    if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The refusal")) || Kept.ownerGone())
        return;
    m_bAdded = true;
    done(QDialog::Accepted);
}

void frmAddHF::cmdDelete_Click()
{
    try {
        const KeptContext kept = m_kept;
        if (!ConfirmBox(QStringLiteral("Are you sure you wish to delete the health factor?"), QStringLiteral("Delete Health Factor?"))
            || !kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")))
            return;
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVHF DEL"), m_sVHFien);
        if (kept.ownerGone())
            return;
        if (reply.unknown()) {
            const auto readAgain = [dfn = kept.DFN(), ien = m_sVHFien] { return readBackHealthFactorEntry(dfn, ien); };
            // For a deletion Missing is the success: the entry is gone and the form closes as
            // accepted. An unknown outcome closes it as rejected.
            const ReadBack found =
                TellLostDeleteWords(readAgain(), QStringLiteral("the health factor"), &kept, QStringLiteral("The list"), readAgain);
            // Still on file, the form stays for another try; otherwise it closes and its caller
            // reads its list again.
            if (!kept.ownerGone() && found != ReadBack::Found)
                done(found == ReadBack::Missing ? QDialog::Accepted : QDialog::Rejected);
            return;
        }
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The deletion of the health factor"))
            || kept.ownerGone())
            return;
        done(QDialog::Accepted);
    } catch (...) {
        ReportError(frmAddHFModule, QStringLiteral("cmdDelete_Click"));
    }
}

bool frmAddHF::eventFilter(QObject *watched, QEvent *event)
{
    bool handled = false;
    if (watched == fgHF && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        zv::ui::guard([&] { handled = fgHF_KeyDown(key); });
    } else if ((watched == txtComment || watched == txtRefComment) && event->type() == QEvent::FocusOut
               && movesFocusWithinForm(event) && QApplication::focusWidget() != cmdCancel) {
        // Checked as the focus leaves; a refused comment keeps it, and the click that took it
        // away (on "&Add" too, whose save would check again) does not land: one box for one try.
        const bool refusal = watched == txtRefComment;
        // Starts true, so a check that does not finish lets the focus go. A move to "&Cancel"
        // skips the check, which lets the user give up a comment that is too long.
        bool ok = true;
        zv::ui::guard([&] { ok = refusal ? checkRefComment(Leaving) : checkComment(Leaving); });
        if (!ok)
            refuseLeaving(static_cast<QWidget *>(watched));
    }
    // Only a grid key is swallowed. A FocusOut goes on even after a refused comment, since the box
    // must still handle losing the focus.
    return handled || QDialog::eventFilter(watched, event);
}

} // namespace modShared
