/*
 * Builds the dialog that names a web page and files it on the server as a link of a clinical item.
 * Execute fills the form from the public fields and runs it modally; the type then chosen decides
 * the captions, whether a second box shows and which lookup the boxes open. A lookup leaves an
 * item's text and its key together in a LookupBox, and the save reads those keys. cmdSave_Click
 * checks the entries, joins them with carets and sends them; when the reply is lost, findLink
 * reads the item's links back. m_bAdded tells the caller whether a link is known to be stored.
 */
#include "Objects/shared/forms/web/frmSaveLink.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/lookups/DiagnosisLookup.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/web/WebReferenceParts.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "Objects/shared/forms/lookups/frmLookupProcedure.h"
#include "common/mstrings/Delimiters.h"
#include "platform/Error.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace modShared {
namespace {

using zv::caret;
// Joins code and name in a diagnosis box, and beforeDash cuts at the same text, so both must go on
// using this one constant.
const QString dashSeparator = QStringLiteral(" - ");

// The position is the link type, 0 to 7, and goes to the server as the first piece. isRange,
// cboType_Click and the bounds in Execute rely on these positions, so moving a text would change
// what a link is saved as.
const char *const typeTexts[] = {"CPT Procedure", "CPT Range", "ICD Diagnosis", "ICD Range",
                                 "Education Topic", "Exam", "Immunization", "Skin Test"};

// A range has a lower and an upper end: the answer decides whether the second box shows and
// whether its key is sent.
bool isRange(int type)
{
    return type == 1 || type == 3;
}

// Gives the code in front of the first separator: "E11.9 - Type 2 - stable" gives "E11.9". Text
// without a separator comes back whole.
QString beforeDash(const QString &text)
{
    const qsizetype at = text.indexOf(dashSeparator);
    return at < 0 ? text : text.left(at);
}

} // namespace

frmSaveLink::frmSaveLink(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSaveLink"));
    setWindowTitle(QStringLiteral("Build Link"));

    // Out of view, first in the keyboard order as designed; hidden, so the keyboard does not
    // reach boxes the user cannot see.
    cboCat = new QComboBox(this);
    cboCat->setObjectName(QStringLiteral("cboCat"));
    // This comes before the completer and line edit are used: Qt creates both when the box becomes
    // editable, and the accessors return null until then.
    cboCat->setEditable(true);
    cboCat->setInsertPolicy(QComboBox::NoInsert);
    cboCat->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    cboCat->completer()->setCompletionMode(QCompleter::InlineCompletion);
    guardArgumentText(cboCat->lineEdit());
    cboCat->hide();
    cboRef = new QComboBox(this);
    cboRef->setObjectName(QStringLiteral("cboRef"));
    cboRef->setEditable(true);
    cboRef->setInsertPolicy(QComboBox::NoInsert);
    cboRef->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    cboRef->completer()->setCompletionMode(QCompleter::InlineCompletion);
    guardArgumentText(cboRef->lineEdit());
    cboRef->hide();

    fraEdit = new QGroupBox(QStringLiteral("Link's Reference"), this);
    fraEdit->setObjectName(QStringLiteral("fraEdit"));
    auto *lblType = new QLabel(QStringLiteral("Reference Type"), fraEdit);
    cboType = new QComboBox(fraEdit);
    cboType->setObjectName(QStringLiteral("cboType"));
    cboType->setEditable(true);
    cboType->setInsertPolicy(QComboBox::NoInsert);
    for (const char *text : typeTexts)
        cboType->addItem(QString::fromLatin1(text));
    lblType->setBuddy(cboType);
    // Starting captions only; cboType_Click writes those of the chosen type before Execute shows
    // the form.
    const char *designed[] = {"Low ICD Code", "High ICD Code"};
    // Box 0 holds the item or the low end of a range, box 1 the high end. lblItem, txtItem,
    // cmdItem and m_itemBoxes grow together, so one index names the same row in all four.
    for (int i = 0; i < 2; ++i) {
        auto *label = new QLabel(QString::fromLatin1(designed[i]), fraEdit);
        label->setObjectName(QStringLiteral("lblItem(%1)").arg(i));
        auto *box = new QLineEdit(fraEdit);
        box->setObjectName(QStringLiteral("txtItem(%1)").arg(i));
        label->setBuddy(box);
        auto *more = newButton(fraEdit, QStringLiteral("cmdItem(%1)").arg(i), QStringLiteral("..."));
        lblItem << label;
        txtItem << box;
        cmdItem << more;
        box->installEventFilter(this);
        // The row number is captured by value because the lambda runs long after the loop has
        // ended. Its result tells the LookupBox whether an item was chosen.
        m_itemBoxes << new LookupBox(box, more, [this, i] { return cmdItem_Click(i); });
        // Code text left naming no code goes.
        m_itemBoxes.last()->setNoChoice(LookupBox::NoChoice::Empties);
    }
    auto *lblRef = new QLabel(QStringLiteral("Link Name"), this);
    txtRef = new QLineEdit(this);
    txtRef->setObjectName(QStringLiteral("txtRef"));
    // The name is the third caret-separated piece of the save argument: a caret inside it, as in
    // "A^B", would put "B" where the address belongs.
    guardArgumentText(txtRef);
    lblRef->setBuddy(txtRef);
    cmdSave = newButton(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"));
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Exit"));

    fraLinkRef = new QGroupBox(this);
    fraLinkRef->setObjectName(QStringLiteral("fraLinkRef"));
    auto *lblLinks = new QLabel(QStringLiteral("Existing Links for Current Reference:"), fraLinkRef);
    lstLinks = new QListWidget(fraLinkRef);
    lstLinks->setObjectName(QStringLiteral("lstLinks"));
    cmdRemove = newButton(fraLinkRef, QStringLiteral("cmdRemove"), QStringLiteral("&Remove"));
    auto *linkLayout = new QVBoxLayout(fraLinkRef);
    linkLayout->addWidget(lblLinks);
    linkLayout->addWidget(lstLinks);
    linkLayout->addWidget(cmdRemove, 0, Qt::AlignRight);
    // Hiding the group also hides the list and the Remove button inside it.
    fraLinkRef->hide();

    auto *edit = new QGridLayout(fraEdit);
    edit->addWidget(lblType, 0, 0);
    edit->addWidget(cboType, 0, 1, 1, 2);
    for (int i = 0; i < 2; ++i) {
        edit->addWidget(lblItem[i], i + 1, 0);
        edit->addWidget(txtItem[i], i + 1, 1);
        edit->addWidget(cmdItem[i], i + 1, 2);
    }
    edit->setColumnStretch(1, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(fraEdit, 1);
    top->addLayout(buttons);
    auto *name = new QHBoxLayout;
    name->addWidget(lblRef);
    name->addWidget(txtRef, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(name);
    layout->addWidget(fraLinkRef);
    // Twips are 1440 to the inch, so at 96 dots per inch this is 441 by 149 pixels.
    resize(TwipsToPixels(this, 6615), TwipsToPixels(this, 2235));

    // Each call places its second widget right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(cboType, txtItem[0]);
    setTabOrder(txtItem[0], cmdItem[0]);
    setTabOrder(cmdItem[0], txtItem[1]);
    setTabOrder(txtItem[1], cmdItem[1]);
    setTabOrder(cmdItem[1], txtRef);
    setTabOrder(txtRef, cmdSave);
    setTabOrder(cmdSave, cmdCancel);

    using zv::ui::guarded;
    // Connected after the types are added: filling an empty combo box already moves its current
    // index, which would run cboType_Click inside the constructor.
    connect(cboType, &QComboBox::currentIndexChanged, this, guarded(this, &frmSaveLink::cboType_Click));
    connect(cmdSave, &QPushButton::clicked, this, guarded([this](bool) { cmdSave_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &frmSaveLink::reject);
    connect(cmdRemove, &QPushButton::clicked, this, guarded([this](bool) { cmdRemove_Click(); }));
    // A changed text in either box makes Save the button that Enter presses.
    for (QComboBox *box : {cboCat, cboRef})
        connect(box, &QComboBox::editTextChanged, this, [this] { cmdSave->setDefault(true); });
    // The activated signal comes from a user's choice and not from filling the box, so LoadCat
    // does not set off a server call for the names.
    connect(cboCat, &QComboBox::activated, this, guarded([this](int) {
                cmdSave->setDefault(true);
                LoadRef();
            }));
}

void frmSaveLink::Execute()
{
    try {
        // The throw lands in the catch below: a type outside 0 to 7 is reported and the form is
        // not shown.
        if (LinkType < 0 || LinkType > 7)
            throw zv::Error(QStringLiteral("Invalid property value"));
        setItem(0, ItemName, ItemIEN);
        txtRef->setText(LocationName);
        {
            // With the signal held back, cboType_Click runs once, through the direct call below.
            // That call is also needed when LinkType is already the current row, as no change
            // would be signalled then.
            const QSignalBlocker blocker(cboType);
            cboType->setCurrentIndex(LinkType);
        }
        // This has to come before the form is shown: on a visible form cboType_Click empties the
        // item boxes, and the item set above would be lost.
        cboType_Click(LinkType);
        zv::ui::runModal(*this);
    } catch (...) {
        ReportError(QStringLiteral("frmSaveLink"), QStringLiteral("Execute"));
    }
}

void frmSaveLink::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With an item already given, the link name is what remains to be entered, so the keyboard
    // starts there.
    if (!txtItem[0]->text().isEmpty())
        txtRef->setFocus();
}

// Text and key are replaced together, so that the key of one item does not stay beside the text of
// another. Index must be 0 or 1; it is not checked here.
void frmSaveLink::setItem(int Index, const QString &Text, const QString &Tag)
{
    m_itemBoxes[Index]->set(Text, Tag);
}

// An index out of range gives an empty key, which callers read as "no item chosen".
QString frmSaveLink::itemTag(int Index) const
{
    return Index >= 0 && Index < m_itemBoxes.size() ? m_itemBoxes[Index]->key() : QString();
}

// Keeps the text in the box and replaces its key. Unlike itemTag it does not check Index.
void frmSaveLink::setItemTag(int Index, const QString &Tag)
{
    m_itemBoxes[Index]->set(txtItem[Index]->text(), Tag);
}

void frmSaveLink::cboType_Click(int Index)
{
    // The index is -1 when the combo box has no current row; the earlier type and its lookup then
    // stay in force.
    if (Index < 0)
        return;
    LinkType = Index;
    const QString text = cboType->itemText(Index);
    const bool range = isRange(Index);
    for (QWidget *w : {static_cast<QWidget *>(lblItem[1]), static_cast<QWidget *>(txtItem[1]),
                       static_cast<QWidget *>(cmdItem[1])})
        w->setVisible(range);
    // The two range types name both ends. For the others the second box is hidden, so just the
    // first caption is written, from the type's own text: type 6 gives "Immunization".
    switch (Index) {
    case 1:
        lblItem[0]->setText(QStringLiteral("Low CPT Code"));
        lblItem[1]->setText(QStringLiteral("High CPT Code"));
        break;
    case 3:
        lblItem[0]->setText(QStringLiteral("Low ICD Code"));
        lblItem[1]->setText(QStringLiteral("High ICD Code"));
        break;
    default:
        lblItem[0]->setText(text);
        break;
    }
    // Types 0 and 1 look up procedures, 2 and 3 diagnoses, and 4 to 7 go through the general
    // lookup.
    m_lookup = Index <= 1 ? Lookup::Procedure : Index <= 3 ? Lookup::Diagnosis : Lookup::General;
    // Indexed by link type. The four leading zeros fill the places of the procedure and diagnosis
    // types, whose lookups do not read m_lookupMode.
    static const int generalModes[] = {0, 0, 0, 0, EducationTopicMode, ExamMode, ImmunizationMode, SkinTestMode};
    m_lookupMode = generalModes[Index];
    // A type changed by the user makes the chosen items wrong in kind, so both boxes are emptied.
    // While Execute prepares the hidden form, the caller's item has to stay.
    if (isVisible()) {
        setItem(0, QString(), QString());
        setItem(1, QString(), QString());
        txtItem[0]->setFocus();
    }
}

// Runs the lookup that cboType_Click selected for the type. An exception is reported here and
// counts as nothing chosen.
bool frmSaveLink::cmdItem_Click(int Index)
{
    try {
        switch (m_lookup) {
        case Lookup::Diagnosis:
            return lookupDiagnosis(Index);
        case Lookup::Procedure:
            return lookupProcedure(Index);
        case Lookup::General:
            return lookupGeneral(Index);
        }
    } catch (...) {
        ReportError(QStringLiteral("frmSaveLink"), QStringLiteral("cmdItem_Click"));
    }
    return false;
}

bool frmSaveLink::lookupDiagnosis(int Index)
{
    QLineEdit *box = txtItem[Index];
    frmLookupPov lookup(this);
    const double now = HostSession ? HostSession->ServerNow() : 0;
    prepareDiagnosisLookup(lookup, box->text(), zv::com::fromOleDate(now).date().toString(QStringLiteral("MM/dd/yyyy")),
                           DiagnosisSearch::AsUserChose, InjuryCodes::Offered);
    // The query runs before the dialog is shown: if it already settles on a record, the user is
    // not asked.
    lookup.RunQuery();
    if (lookup.m_sRecId.isEmpty())
        zv::ui::runModal(lookup);
    // A record id of "0" counts as no choice, just like an empty one.
    if (!lookup.m_sRecId.isEmpty() && lookup.m_sRecId != QLatin1String("0")) {
        // The code goes first so that beforeDash can take it out again when the ends of a range
        // are compared.
        setItem(Index, lookup.m_sICDcode + dashSeparator + lookup.m_sName, lookup.m_sRecId);
        QCoreApplication::processEvents();
        // Moves the view to the start of the box, where the code stands, since the text may be
        // longer than the box.
        box->setCursorPosition(0);
        box->deselect();
        ItemIEN = itemTag(Index);
        ItemName = box->text();
        return true;
    }
    // After a cancel, typed text that has no key is cleared and the user is put back in the box.
    // An item chosen earlier keeps its text and key.
    if (itemTag(Index).isEmpty() && lookup.m_bCancel) {
        setItem(Index, QString(), QString());
        box->setFocus();
    }
    return false;
}

bool frmSaveLink::lookupProcedure(int Index)
{
    frmLookupProcedure lookup(this);
    // A false result leaves the box as it was, while a query that succeeds without a record
    // empties it below.
    if (!lookup.RunQuery(txtItem[Index]->text(), false))
        return false;
    if (lookup.m_sRecId.isEmpty()) {
        setItem(Index, QString(), QString());
        return false;
    }
    setItem(Index, lookup.m_sName, lookup.m_sRecId);
    ItemIEN = lookup.m_sRecId;
    ItemName = lookup.m_sName;
    return true;
}

bool frmSaveLink::lookupGeneral(int Index)
{
    frmLookup lookup(this);
    // Unlike the procedure lookup, a query without a record also leaves the box untouched.
    if (!lookup.RunQuery(m_lookupMode, txtItem[Index]->text(), false, QStringLiteral("*")) || lookup.m_sRecId.isEmpty())
        return false;
    setItem(Index, lookup.m_sName, lookup.m_sRecId);
    ItemIEN = lookup.m_sRecId;
    ItemName = lookup.m_sName;
    return true;
}

// A watched object that is no line edit casts to null, which is not in txtItem, so the index is -1
// and the event just passes through.
bool frmSaveLink::eventFilter(QObject *watched, QEvent *event)
{
    // Left, a code box no longer makes Enter look it up.
    const int index = txtItem.indexOf(qobject_cast<QLineEdit *>(watched));
    if (index >= 0 && event->type() == QEvent::FocusOut && movesFocusWithinForm(event))
        cmdItem[index]->setDefault(false);
    return QDialog::eventFilter(watched, event);
}

// Each refused check returns with the form open and the entries kept. The form closes once the
// link is stored, or when a lost reply leaves open whether it was.
void frmSaveLink::cmdSave_Click()
{
    try {
        // The boxes are settled first because the checks below read their keys, and text just
        // typed may not have been looked up yet.
        if (!settleLookupBoxes(this))
            return;
        if (txtRef->text().isEmpty() || LocationURL.isEmpty()) {
            ErrorBox(QStringLiteral("You must enter a reference name and have a valid web address to save a reference link."),
                     QStringLiteral("Missing Data"));
            // The address is the browser's page; a missing name the user can give here.
            if (txtRef->text().isEmpty())
                txtRef->setFocus();
            return;
        }
        // The link opens on every computer whose user shows the item: only a page the browser
        // would open itself is saved.
        if (const QString refusal = webParts::LinkAddressRefusal(LocationURL); !refusal.isEmpty()) {
            ErrorBox(refusal, QStringLiteral("Address Not Saved"));
            return;
        }
        // A link is found through its item: one saved for none would show nowhere.
        if (itemTag(0).isEmpty()) {
            ErrorBox(QStringLiteral("A link must name what it belongs to: choose the ") + lblItem[0]->text()
                         + QStringLiteral(" before you save it."),
                     QStringLiteral("Missing Data"));
            txtItem[0]->setFocus();
            return;
        }
        // Compared as text, character by character: a high end "E10.9" under a low end "E11.9" is
        // refused, because "0" sorts before "1" at the third character. Equal ends pass, and a
        // range without an upper end is not compared.
        if (!itemTag(0).isEmpty() && !itemTag(1).isEmpty()
            && beforeDash(txtItem[1]->text()) < beforeDash(txtItem[0]->text())) {
            ErrorBox(QStringLiteral("The high ICD code cannot be less than the low ICD code."), QStringLiteral("Entry Error"));
            return;
        }
        // The order is the server's argument, and findLink reads the same list by position, so a
        // piece moved here must be moved there too. Pieces that do not apply stay empty to hold
        // their place: type 6, item 12 and user 7 give "6^12^name^address^7^^".
        const QStringList pieces{QString::number(LinkType),
                                 itemTag(0),
                                 txtRef->text(),
                                 webParts::LinkArgumentAddress(LocationURL),
                                 HostUser ? QString::number(HostUser->Handle()) : QString(),
                                 isRange(LinkType) ? itemTag(1) : QString(),
                                 zv::text::asciiUpper(cboCat->currentText())};
        const QString what = QStringLiteral("the link ") + txtRef->text();
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVWEB SET"), pieces.join(caret));
        // Handled apart from a failed call, since the server may have stored the link: a plain
        // "try again" could file it twice.
        if (reply.unknown()) {
            // The item's links say whether the server stored it.
            QPointer<frmSaveLink> self(this);
            const SentReadBack found = TellLostStoreWords(findLink(pieces), what, nullptr, QStringLiteral("the item's links"),
                                                          QStringLiteral("The list"), QStringLiteral("add"),
                                                          [self, pieces] {
                                                              // The form may be let go behind the box.
                                                              return self ? self->findLink(pieces) : SentReadBack{};
                                                          });
            if (!self)
                return;
            // Not stored: the form stays for another Save. Stored, or it cannot be told: no
            // second Save goes from here, and the browser reads the links again.
            if (found.found == ReadBack::Missing)
                return;
            m_bAdded = found.found == ReadBack::Found;
            accept();
            return;
        }
        // A call that failed saved nothing: the form stays with the user's entries.
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The link"))) {
            m_bAdded = false;
            return;
        }
        m_bAdded = true;
        accept();
    } catch (...) {
        ReportError(QStringLiteral("frmSaveLink"), QStringLiteral("cmdSave_Click"));
    }
}

// The third and fourth pieces are empty and keep the user in fifth place: type 6, item 12 and user
// 7 give "6^12^^^7".
QString frmSaveLink::linksArgument(const QString &Item) const
{
    const QString duz = HostUser ? QString::number(HostUser->Handle()) : QString();
    return QStringList{QString::number(LinkType), Item, QString(), QString(), duz}.join(caret);
}

// Adds to the list without clearing it, so callers clear it first. Each record is the shown text,
// a caret and the link's data; the data is kept whole because cmdRemove_Click cuts the identifier
// out of it. The list owns the new rows.
void frmSaveLink::fillLinks(const QStringList &Records)
{
    for (const QString &record : Records) {
        // Two links may carry one text: each keeps its own data.
        auto *item = new QListWidgetItem(GetPiece(record, caret, 1), lstLinks);
        item->setData(Qt::UserRole, GetPiece(record, caret, 2));
    }
}

void frmSaveLink::LoadLinks()
{
    try {
        // Cleared before anything can fail, so that links of an earlier item do not remain when
        // there is no item or no usable reply.
        lstLinks->clear();
        if (ItemIEN.isEmpty())
            return;
        const QString reply = RunRPCText(QStringLiteral("TAVWEB GET"), linksArgument(ItemIEN));
        if (reply.isEmpty() || RPCErrorCode(reply) != 0)
            return;
        fillLinks(ReplyRecords(reply));
    } catch (...) {
        ReportError(QStringLiteral("frmSaveLink"), QStringLiteral("LoadLinks"));
    }
}

// An empty result has two meanings, no names or no answer, and Read tells them apart. Read is
// written without a check and must not be null.
QStringList frmSaveLink::namesFiled(const QString &Category, bool *Read) const
{
    const QString duz = HostUser ? QString::number(HostUser->Handle()) : QString();
    const RpcReply reply = RunQuietRPCText(QStringLiteral("TAVWEB GETREF"), duz + caret + Category);
    *Read = !reply.failed && RPCErrorCode(reply.text) == 0;
    return *Read ? ReplyRecords(reply.text) : QStringList();
}

// Collects what the server shows about the category first, then has ReadBackSent compare each of
// the item's links with the fields that were sent.
SentReadBack frmSaveLink::findLink(const QStringList &Pieces) const
{
    // Sent as "type^item^name^address^user^upper end^category": the item's links show the
    // name and the address; the user's category list shows whether the name is filed in the
    // category sent. The user is the session's own and goes unread.
    const QString name = Pieces.value(2);
    const QString upper = Pieces.value(5);
    const QString category = Pieces.value(6);
    zv::SentFields sent;
    sent.add(QStringLiteral("the name"), name, [](const QString &Sent, const QString &Held) { return Sent == Held; });
    sent.add(QStringLiteral("the address"), Pieces.value(3), [this](const QString &Sent, const QString &Held) {
        // A server that keeps no address shows none; one keeps the page as the browser had it.
        return Held.isEmpty() || Held == Sent || Held == LocationURL;
    });
    // No list shows a range's upper end.
    if (!upper.isEmpty())
        sent.add(QStringLiteral("the upper end of the range"), upper);
    sent.add(QStringLiteral("the category"), category);

    // The category's names; with none sent, the names filed in any category (a link named so
    // in one cannot be told from a new one in none).
    bool read = false;
    QStringList filed;
    bool inCategory = false;
    if (!category.isEmpty()) {
        filed = namesFiled(category, &read);
        // An unread list leaves this false, and read then keeps the category out of the comparison
        // below.
        inCategory = read && filed.contains(name);
    } else {
        const RpcReply cats = RunQuietRPCText(QStringLiteral("TAVWEB GETCATS"),
                                              HostUser ? QString::number(HostUser->Handle()) : QString());
        read = !cats.failed && RPCErrorCode(cats.text) == 0;
        // One unread list is enough to make the whole answer uncertain: with two of three
        // categories read, read ends false even if the name was in neither.
        for (const QString &each : read ? ReplyRecords(cats.text) : QStringList()) {
            bool listed = false;
            if (namesFiled(each, &listed).contains(name))
                inCategory = true;
            read = read && listed;
        }
    }
    return ReadBackSent(QStringLiteral("TAVWEB GET"), linksArgument(Pieces.value(1)), sent,
                        [&](const QString &record) -> std::optional<zv::HeldFields> {
                            zv::HeldFields held;
                            held.set(QStringLiteral("the name"), GetPiece(record, caret, 1));
                            // A link's data begins with its address, as the server keeps it.
                            held.set(QStringLiteral("the address"),
                                     GetPiece(GetPiece(record, caret, 2), QStringLiteral("{"), 1));
                            // Without a full reading the category is left unset, rather than given
                            // as different from the one sent.
                            if (!read)
                                return held;
                            // With "DIABETES" sent, a name found there holds "DIABETES" and
                            // otherwise "another", which in lower case cannot equal a category
                            // sent in capitals. With none sent, a name found in no category holds
                            // an empty one.
                            if (!category.isEmpty())
                                held.set(QStringLiteral("the category"), inCategory ? category : QStringLiteral("another"));
                            else if (!inCategory)
                                held.set(QStringLiteral("the category"), QString());
                            return held;
                        });
}

void frmSaveLink::cmdRemove_Click()
{
    const QListWidgetItem *item = lstLinks->currentItem();
    // A list can have a current row that is not selected, so both are tested before anything is
    // deleted.
    if (!item || !item->isSelected()) {
        WarningBox(QStringLiteral("You must first select an item to delete."), QStringLiteral("Item Not Selected"));
        return;
    }
    // Read before the question: a reload behind it rebuilds the list.
    const QString text = item->text();
    // The link's data is cut at "{": the address comes first and the identifier that the delete
    // needs comes second.
    const QString identifier = GetPiece(item->data(Qt::UserRole).toString(), QStringLiteral("{"), 2);
    // An empty identifier ends here as well, so no delete is sent that names no link.
    if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the link: ") + text
                        + QStringLiteral("?\r\n\r\nDoing so will also delete all other references for the current website."),
                    QStringLiteral("Confirm Delete"))
        || identifier.isEmpty())
        return;
    const RpcReply reply = RunStepRPC(QStringLiteral("TAVWEB DEL"), identifier);
    // The link may or may not be gone, so the item's links are read again and searched for the
    // identifier. The text would not do, as two links may share one.
    if (reply.unknown()) {
        QStringList records;
        const RpcReply links = ItemIEN.isEmpty() ? RpcReply{} : RunQuietRPCText(QStringLiteral("TAVWEB GET"), linksArgument(ItemIEN));
        const bool read = !ItemIEN.isEmpty() && !links.failed && RPCErrorCode(links.text) == 0;
        if (read)
            records = ReplyRecords(links.text);
        // The form may be destroyed while the user is being told, so no member is touched
        // afterwards until the pointer has been tested.
        QPointer<frmSaveLink> self(this);
        TellLostDelete(FindRecord(read, records,
                                  [&identifier](const QString &record) {
                                      return GetPiece(GetPiece(record, caret, 2), QStringLiteral("{"), 2) == identifier;
                                  }),
                       QStringLiteral("the link ") + text);
        if (!self)
            return;
        lstLinks->clear();
        // The records read for the search are shown as they are; LoadLinks asks the server again
        // when that reading failed or there was no item.
        if (read)
            fillLinks(records);
        else
            LoadLinks();
        return;
    }
    if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The delete of the link ") + text))
        return;
    // The list is read again instead of dropping one row, because the delete can take other links
    // of the same site with it, as the question says.
    LoadLinks();
}

void frmSaveLink::LoadRef()
{
    try {
        cboRef->clear();
        if (!HostUser)
            return;
        // The argument is the user's number and the category text: user 7 and "DIABETES" give
        // "7^DIABETES".
        const QString reply = RunRPCText(QStringLiteral("TAVWEB GETREF"),
                                         QString::number(HostUser->Handle()) + caret + cboCat->currentText());
        if (reply.isEmpty() || RPCErrorCode(reply) != 0)
            return;
        for (const QString &record : ReplyRecords(reply)) {
            // A blank record ends the list; records after it are not read.
            if (record.isEmpty())
                break;
            cboRef->addItem(zv::text::asciiUpper(GetPiece(record, caret, 1)));
        }
        cboRef->model()->sort(0);
    } catch (...) {
        ReportError(QStringLiteral("frmSaveLink"), QStringLiteral("LoadRef"));
    }
}

// Filling cboCat does not load cboRef: the names change when the user picks a category or LoadRef
// is called.
void frmSaveLink::LoadCat()
{
    try {
        cboCat->clear();
        if (!HostUser)
            return;
        const QString reply = RunRPCText(QStringLiteral("TAVWEB GETCATS"), HostUser->Handle());
        if (reply.isEmpty() || RPCErrorCode(reply) != 0)
            return;
        for (const QString &record : ReplyRecords(reply))
            cboCat->addItem(zv::text::asciiUpper(GetPiece(record, caret, 1)));
        cboCat->model()->sort(0);
    } catch (...) {
        ReportError(QStringLiteral("frmSaveLink"), QStringLiteral("LoadCat"));
    }
}

} // namespace modShared
