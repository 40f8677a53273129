/*
 * Links a record of one of nine data types to a pick list item and stores the link, with three
 * flags, through SETASSOC. Selecting a type empties the record box and opens that type's lookup; a
 * record chosen there is saved at once by cmdOK_Click, which also serves the OK button. The record
 * box pairs its text with a record number, and a save needs both. Since handlers set off one
 * another, m_bInTypeClick, m_bSettingText and m_bSettling suppress the repeats, and m_bActivated
 * holds lookups back until the form has been shown.
 */
#include "Objects/tavItems/frmAssoc.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/lookups/DiagnosisLookup.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/shared/forms/lookups/frmLookupEd2.h"
#include "Objects/shared/forms/lookups/frmLookupImm.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "Objects/shared/forms/lookups/frmLookupProcedure.h"
#include "common/mstrings/Delimiters.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <optional>

namespace KepTavItems {
namespace {

using namespace modShared;

const QString frmAssocModule = QStringLiteral("frmAssoc");
using zv::caret;

// The name is more than a caption: in capitals it is the type sent by SETASSOC, and it is compared
// with the type read back from GETASSOC. Changing its wording therefore changes what is stored.
// The mode picks the lookup in cmdItem_Click.
struct DataType
{
    const char *name;
    int mode;
};
constexpr DataType dataTypes[] = {
    {"CPT", frmAssoc::Cpt},
    {"CPT Modifier", frmAssoc::CptModifier},
    {"Education Topic", frmAssoc::EducationTopic},
    {"Exam", frmAssoc::Exam},
    {"Health Factor", frmAssoc::HealthFactor},
    {"ICD Diagnosis", frmAssoc::IcdDiagnosis},
    {"ICD Procedure", frmAssoc::IcdProcedure},
    {"Immunization", frmAssoc::Immunization},
    {"Skin Test", frmAssoc::SkinTest},
};

QString flagText(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

frmAssoc::frmAssoc(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAssoc"));
    setWindowTitle(QStringLiteral("Add/Edit Pick List Association"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));

    auto *lblItemCaption = new QLabel(QStringLiteral("&Pick List Item"), this);
    lblPickList = new QLabel(this);
    lblPickList->setObjectName(QStringLiteral("lblPickList"));
    // Plain text shows the item's name literally, even when it holds characters that Qt would
    // otherwise take for markup.
    lblPickList->setTextFormat(Qt::PlainText);
    lblPickList->setForegroundRole(QPalette::Highlight);
    lblItemCaption->setBuddy(lblPickList);

    auto *fraAssoc = new QGroupBox(QStringLiteral("Association"), this);
    fraAssoc->setObjectName(QStringLiteral("fraAssoc"));
    auto *lblTable = new QLabel(QStringLiteral("&Lookup Table"), fraAssoc);
    lstDataType = new QListWidget(fraAssoc);
    lstDataType->setObjectName(QStringLiteral("lstDataType"));
    for (const DataType &type : dataTypes) {
        auto *entry = new QListWidgetItem(QString::fromLatin1(type.name), lstDataType);
        entry->setData(Qt::UserRole, type.mode);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    // No type is selected at the start, so typeRow gives -1 and the user has to make a choice.
    lstDataType->setCurrentRow(-1);
    // All nine types in view.
    lstDataType->setMinimumHeight(lstDataType->sizeHintForRow(0) * lstDataType->count() + 2 * lstDataType->frameWidth() + 2);
    lblTable->setBuddy(lstDataType);
    lblItem = new QLabel(fraAssoc);
    lblItem->setObjectName(QStringLiteral("lblItem"));
    lblItem->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtItem = new QLineEdit(fraAssoc);
    txtItem->setObjectName(QStringLiteral("txtItem"));
    guardArgumentText(txtItem);
    lblItem->setBuddy(txtItem);
    cmdItem = new QPushButton(QStringLiteral("..."), fraAssoc);
    cmdItem->setObjectName(QStringLiteral("cmdItem"));
    cmdItem->setFont(QFont(QStringLiteral("Arial Black")));
    // Otherwise QDialog would make this button the default while it has the focus, and Enter would
    // press it instead of OK.
    cmdItem->setAutoDefault(false);
    cmdItem->setFixedWidth(cmdItem->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
    const char *flagNames[] = {"Automatically Add (require)", "Default to Add (checked)", "Don't Add if already entered in visit"};
    for (int i = 0; i < 3; ++i) {
        chkFlag[i] = new QCheckBox(QString::fromLatin1(flagNames[i]), fraAssoc);
        chkFlag[i]->setObjectName(QStringLiteral("chk(%1)").arg(i));
    }
    // The starting flags are add automatically and skip if already in the visit. The first two
    // flags exclude each other, so just one of them may be set here.
    chkFlag[0]->setChecked(true);
    chkFlag[2]->setChecked(true);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto *itemRow = new QHBoxLayout;
    itemRow->addWidget(lblItem);
    itemRow->addWidget(txtItem, 1);
    itemRow->addWidget(cmdItem);
    auto *inner = new QVBoxLayout(fraAssoc);
    inner->addWidget(lblTable);
    inner->addWidget(lstDataType, 1);
    inner->addLayout(itemRow);
    for (QCheckBox *box : chkFlag)
        inner->addWidget(box);
    auto *left = new QVBoxLayout;
    left->addWidget(lblItemCaption);
    left->addWidget(lblPickList);
    left->addWidget(fraAssoc, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    // A twip is 1/1440 inch. At 96 pixels to the inch, 15 twips make one pixel, and 5790 by 4590
    // becomes 386 by 306.
    resize(TwipsToPixels(this, 5790), TwipsToPixels(this, 4590));

    setTabOrder(lstDataType, txtItem);
    setTabOrder(txtItem, cmdItem);
    setTabOrder(cmdItem, chkFlag[0]);
    setTabOrder(chkFlag[0], chkFlag[1]);
    setTabOrder(chkFlag[1], chkFlag[2]);
    setTabOrder(chkFlag[2], cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    using zv::ui::guarded;
    // The signals are connected after the list and the flags have their starting values, so
    // building the form sets off none of these handlers.
    connect(lstDataType, &QListWidget::itemSelectionChanged, this, guarded([this] { lstDataType_Click(); }));
    connect(lstDataType, &QListWidget::itemChanged, this, guarded([this](QListWidgetItem *item) { lstDataType_ItemCheck(item); }));
    connect(txtItem, &QLineEdit::textChanged, this, guarded([this](const QString &) { txtItem_Change(); }));
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &frmAssoc::reject);
    // Only the first two flags take part in the exclusion; the third can be combined with either.
    for (int i = 0; i < 2; ++i)
        connect(chkFlag[i], &QCheckBox::toggled, this, [this, i](bool) { flagClicked(i); });
    txtItem->installEventFilter(this);
    // The lookup's return value tells the box whether a record was named, which is why
    // cmdItem_Click returns bool.
    m_item = new LookupBox(txtItem, cmdItem, [this] { return cmdItem_Click(); });
    // Text left naming no record goes.
    m_item->setNoChoice(LookupBox::NoChoice::Empties);
}

// Runs its body for the first showing only. Until then cmdItem_Click and lstDataType_ItemCheck
// return at once, so a type can be preset with chooseType without a lookup opening over a form not
// yet visible.
void frmAssoc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_bActivated) {
        m_bActivated = true;
        txtItem->setFocus();
    }
}

// Goes by the selection and not by the current row, because Qt can have a current row that is not
// selected. Gives -1 when nothing is selected.
int frmAssoc::typeRow() const
{
    const QList<QListWidgetItem *> selected = lstDataType->selectedItems();
    return selected.isEmpty() ? -1 : lstDataType->row(selected.first());
}

QString frmAssoc::currentTypeText() const
{
    const int row = typeRow();
    return row < 0 ? QString() : lstDataType->item(row)->text();
}

// Text and record number are set in one call, so that the number kept belongs to the text shown.
// Selecting a type empties both, so a preset record has to be set after its type.
void frmAssoc::setItem(const QString &Text, const QString &Tag)
{
    m_item->set(Text, Tag);
}

QString frmAssoc::itemTag() const
{
    return m_item->key();
}

void frmAssoc::setItemTag(const QString &Tag)
{
    m_item->set(txtItem->text(), Tag);
}

// Each tick that changes emits itemChanged, which leads to lstDataType_ItemCheck. Callers
// therefore hold m_bInTypeClick while this runs.
void frmAssoc::checkOnly(int Row)
{
    for (int i = 0; i < lstDataType->count(); ++i)
        lstDataType->item(i)->setCheckState(i == Row ? Qt::Checked : Qt::Unchecked);
}

// Setting the row that is already selected emits no selection signal, so in that case the handler
// is called directly; otherwise the signal calls it.
void frmAssoc::chooseType(int Row)
{
    if (typeRow() == Row)
        lstDataType_Click();
    else
        lstDataType->setCurrentRow(Row);
}

// Handles a newly selected type, whether by mouse, arrow key or chooseType, and goes straight on
// to its lookup. With no row selected it changes nothing.
void frmAssoc::lstDataType_Click()
{
    if (m_bInTypeClick)
        return;
    m_bInTypeClick = true;
    try {
        const int row = typeRow();
        if (row >= 0) {
            checkOnly(row);
            // The record held so far belongs to the type selected before, and its number would
            // mean something else under the new one.
            setItem(QString(), QString());
            lblItem->setText(QStringLiteral("&") + currentTypeText() + QStringLiteral(":"));
            txtItem->setEnabled(true);
            cmdItem->setEnabled(true);
            // m_bInTypeClick is still set while the lookup is open, so selection and tick signals
            // arriving in that time do not start a second round.
            cmdItem_Click();
        }
        m_bInTypeClick = false;
    } catch (...) {
        m_bInTypeClick = false;
        ReportError(frmAssocModule, QStringLiteral("lstDataType_Click"));
    }
}

// Makes a tick count as choosing the type. Unlike a selection it opens no lookup; it empties the
// record box and puts the cursor there for typing. The form's own ticks are kept out by
// m_bInTypeClick.
void frmAssoc::lstDataType_ItemCheck(QListWidgetItem *Item)
{
    if (!m_bActivated || m_bInTypeClick || !Item)
        return;
    try {
        if (Item->checkState() != Qt::Checked)
            return;
        // Both calls below emit signals that would lead back here or to lstDataType_Click, which
        // would open a lookup. The flag holds them off and comes down once the list is settled.
        m_bInTypeClick = true;
        const int row = lstDataType->row(Item);
        lstDataType->setCurrentRow(row);
        checkOnly(row);
        m_bInTypeClick = false;
        setItem(QString(), QString());
        lblItem->setText(QStringLiteral("&") + Item->text() + QStringLiteral(":"));
        txtItem->setEnabled(true);
        cmdItem->setEnabled(true);
        txtItem->setFocus();
    } catch (...) {
        m_bInTypeClick = false;
        ReportError(frmAssocModule, QStringLiteral("lstDataType_ItemCheck"));
    }
}

// Refuses text typed before a type is selected: the letter is removed and the focus goes to the
// list. Empty text passes, and m_bSettingText covers the clearing done here.
void frmAssoc::txtItem_Change()
{
    if (m_bSettingText || typeRow() >= 0 || txtItem->text().isEmpty())
        return;
    WarningBox(QStringLiteral("You must first select the data type from the above list."), QStringLiteral("Data Type Not Selected"));
    m_bSettingText = true;
    txtItem->clear();
    m_bSettingText = false;
    lstDataType->setFocus();
}

// Lets Up and Down in the record box move through the type list. Each step selects a type, so it
// also opens that type's lookup through lstDataType_Click.
bool frmAssoc::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtItem) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            const int row = typeRow();
            // Other keys give -2, which fails the range test below. With nine types, Down on row 8
            // gives 9 and is left to the text box; with no type selected, Down would give 0, so
            // row is tested as well.
            const int next = key == Qt::Key_Up ? row - 1 : key == Qt::Key_Down ? row + 1 : -2;
            if (next >= 0 && next < lstDataType->count() && row >= 0) {
                zv::ui::guard([&] {
                    txtItem->clear();
                    lstDataType->setCurrentRow(next);
                    txtItem->setFocus();
                });
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the lookup for the selected type, using the typed text as the search, and returns true
// when the box names a record afterwards. It is called by the record box, by a new type selection
// and, through settleLookupBoxes, during a save.
bool frmAssoc::cmdItem_Click()
{
    if (!m_bActivated)
        return false;
    try {
        QListWidgetItem *type = typeRow() < 0 ? nullptr : lstDataType->item(typeRow());
        if (!type) {
            WarningBox(QStringLiteral("You must first select a data type from the above list."), QStringLiteral("Type Not Selected"));
            lstDataType->setFocus();
            return false;
        }
        const int mode = type->data(Qt::UserRole).toInt();
        // A lookup runs its own event loop, in which this form can be destroyed. The pointer turns
        // null then, and the tests after each lookup return before a member is touched.
        QPointer<frmAssoc> self(this);
        switch (mode) {
        case Immunization:
        case Exam:
        case HealthFactor:
        case IcdProcedure:
        case SkinTest: {
            // A chosen record gives way to a fresh search; typed text is the search.
            if (!itemTag().isEmpty())
                setItem(QString(), QString());
            QString id, name;
            bool chosen = false;
            if (mode == Immunization) {
                frmLookupImm lookup(this);
                chosen = lookup.RunQuery(txtItem->text(), false);
                id = lookup.m_sRecId;
                name = lookup.m_sName;
            } else {
                frmLookup lookup(this);
                chosen = lookup.RunQuery(mode, txtItem->text(), false, QStringLiteral("*"));
                id = lookup.m_sRecId;
                name = lookup.m_sName;
            }
            if (!self || !chosen)
                return false;
            // In this group a lookup that ends as chosen but without a record number empties the
            // box. For CPT, ICD diagnosis and education topic the box is left as it was.
            if (id.isEmpty()) {
                setItem(QString(), QString());
            } else {
                setItem(name, id);
                if (mode == Immunization)
                    cmdOK->setDefault(true);
            }
            break;
        }
        case CptModifier: {
            if (!itemTag().isEmpty())
                setItem(QString(), QString());
            frmLookup lookup(this);
            const bool chosen = lookup.RunQuery(mode, txtItem->text(), false, QStringLiteral("*"));
            if (!self || !chosen)
                return false;
            if (lookup.m_sRecId.isEmpty())
                setItem(QString(), QString());
            else
                setItem(lookup.m_sName, lookup.m_sRecId);
            break;
        }
        case Cpt: {
            frmLookupProcedure lookup(this);
            const bool chosen = lookup.RunQuery(txtItem->text(), false);
            if (!self || !chosen)
                return false;
            if (!lookup.m_sRecId.isEmpty())
                setItem(lookup.m_sName, lookup.m_sRecId);
            break;
        }
        case IcdDiagnosis: {
            frmLookupPov lookup(this);
            prepareDiagnosisLookup(lookup, txtItem->text(), QString(), DiagnosisSearch::Lexicon, InjuryCodes::Offered);
            // The search runs first without the window. The window opens only when that search has
            // not already settled on a record.
            lookup.RunQuery();
            if (lookup.m_sRecId.isEmpty())
                zv::ui::runModal(lookup);
            if (!self)
                return false;
            if (!lookup.m_sRecId.isEmpty())
                setItem(lookup.m_sNarrative, lookup.m_sRecId);
            break;
        }
        case EducationTopic: {
            frmLookupEd2 lookup(this);
            lookup.m_iLookupOpt = frmLookupEd2::CategoryList;
            if (!txtItem->text().isEmpty()) {
                lookup.txtSearch->setText(txtItem->text());
                lookup.m_sRecId = itemTag();
            }
            zv::ui::runModal(lookup);
            if (!self)
                return false;
            if (!lookup.m_sRecId.isEmpty())
                setItem(lookup.m_sName, lookup.m_sRecId);
            break;
        }
        default:
            break;
        }
        // The result is taken before the save, so it tells whether a record was named and not
        // whether it was stored. While m_bSettling is set, the running cmdOK_Click does the
        // storing; saving here too would send the association twice.
        const bool named = !itemTag().isEmpty();
        if (named && !m_bSettling) {
            // A chosen record is stored at once; a failed store leaves the dialog with it shown.
            try {
                cmdOK_Click();
            } catch (...) {
            }
        }
        return named;
    } catch (...) {
        ReportError(frmAssocModule, QStringLiteral("cmdItem_Click"));
        return false;
    }
}

// Works in a fixed order: settle typed text into a record, check type and record, note the
// associations that exist, then send. It returns true when the form closes, which includes a save
// whose outcome could not be read back.
bool frmAssoc::cmdOK_Click()
{
    try {
        {
            // The record looked up here is stored by this save, not at once by the lookup.
            const QScopedValueRollback settling(m_bSettling, true);
            if (!settleLookupBoxes(this))
                return false;
        }
        if (typeRow() < 0) {
            WarningBox(QStringLiteral("You must first select a data type from the above list."), QStringLiteral("Type Not Selected"));
            lstDataType->setFocus();
            return false;
        }
        if (txtItem->text().isEmpty() || itemTag().isEmpty()) {
            WarningBox(QStringLiteral("You must first select a ") + currentTypeText() + QStringLiteral(" Record."),
                       QStringLiteral("Record Not Selected"));
            txtItem->setFocus();
            return false;
        }
        // A new Exam association for category 12, item 34 and record 7 with the starting flags is
        // sent as 12^34^EXAM^7^^1^0^1. The empty fifth piece marks it as new; an edit carries its
        // association number there.
        const QString argument = QStringList{m_sCat, m_sItemIen, zv::text::asciiUpper(currentTypeText()), itemTag(), m_sAssocIen,
                                             flagText(chkFlag[0]), flagText(chkFlag[1]), flagText(chkFlag[2])}
                                     .join(caret);
        const QString associations = m_sCat + caret + m_sItemIen;
        const QString what = QStringLiteral("the association with ") + txtItem->text();
        // A new association is told from those before by its number, should its reply be lost.
        std::optional<QStringList> before;
        if (m_sAssocIen.isEmpty()) {
            const RpcReply listed = RunQuietRPCText(QStringLiteral("TAVCPTPR GETASSOC"), associations);
            // A list that could not be read leaves before without a value, which differs from an
            // empty list: empty proves that any association found later is new, while no value
            // proves nothing.
            if (!listed.failed && RPCErrorCode(listed.text) == 0) {
                before = QStringList();
                for (const QString &line : listed.text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                    before->append(GetPiece(line, caret, 8));
            }
        }
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVCPTPR SETASSOC"), argument);
        if (reply.unknown()) {
            const QStringList flags{flagText(chkFlag[0]), flagText(chkFlag[1]), flagText(chkFlag[2])};
            ReadBack back = ReadBackRecords(QStringLiteral("TAVCPTPR GETASSOC"), associations, [&](const QString &Line) {
                const auto piece = [&Line](int n) { return GetPiece(Line, caret, n); };
                // Every field the save sent: the record, its type and the three flags.
                if (piece(1) != itemTag() || !EqualsNoCase(piece(3), currentTypeText())
                    || QStringList{piece(4), piece(5), piece(6)} != flags)
                    return false;
                // An edit must be found under its own number. For a new association the number
                // must not have been there before: with 5 and 6 listed earlier, a matching line
                // numbered 6 is an older one and 7 is the one just stored.
                if (!m_sAssocIen.isEmpty())
                    return piece(8) == m_sAssocIen;
                return !before || !before->contains(piece(8));
            });
            // Without the list before, an association of the record found may be an older one.
            if (back == ReadBack::Found && m_sAssocIen.isEmpty() && !before)
                back = ReadBack::Unreadable;
            TellLostStore(back, what);
            // Not stored: the entries stay for another try. Otherwise the form closes, and its
            // opener reads the associations again.
            if (back == ReadBack::Missing)
                return false;
            accept();
            return true;
        }
        // A failed call stored nothing: its box has been shown and the entries stay for another try.
        if (reply.failed || CheckRPCError(reply.text, QString(), what))
            return false;
        accept();
        return true;
    } catch (...) {
        ReportError(frmAssocModule, QStringLiteral("cmdOK_Click"));
        return false;
    }
}

// 1 - Index turns 0 into 1 and 1 into 0. Clearing the other flag calls this again for that flag,
// which is then unchecked, so it stops there. Both flags may be off together.
void frmAssoc::flagClicked(int Index)
{
    if (chkFlag[Index]->isChecked())
        chkFlag[1 - Index]->setChecked(false);
}

} // namespace KepTavItems
