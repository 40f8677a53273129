/*
 * Runs the dialog that adds a category or changes one, together with the list of its managers. The
 * caller puts in the fields, and m_lCat above zero at the first showing makes it an edit, which
 * loads the managers and enables their buttons. OK sends the category with SETCAT and then the
 * user as its manager with SETMGR; the dialog closes as accepted only after both steps are
 * settled. When a reply is lost, the server's own lists are read to learn whether the step was
 * taken. A save that still cannot be judged is kept in m_unclearSent, and the next OK has to
 * settle it before anything new is sent. Message boxes can outlive the dialog, so the code checks
 * a QPointer to itself after them.
 */
#include "Objects/shared/forms/picklists/frmAddCategory.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/GoneSession.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/forms/entry/EntrySave.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/picklists/PickListParts.h"
#include "Objects/shared/forms/picklists/frmAddProvider.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "common/mstrings/Delimiters.h"
#include "common/session/SentFields.h"
#include "common/session/SignOnOffer.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace modShared {
namespace {

using zv::caret;
const QString frmAddCategoryModule = QStringLiteral("frmAddCategory");

// Each manager row carries the manager's IEN under this role. deleteManager needs it, because the
// row's text is only the name.
constexpr int ienRole = Qt::UserRole;

QLineEdit *newBox(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

} // namespace

frmAddCategory::frmAddCategory(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddCategory"));
    setWindowTitle(QStringLiteral("Add Category"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));

    txtCat = newBox(this, "txtCat");
    // The category name is the one box whose own text is sent; the other four send the key their
    // lookup box holds.
    guardArgumentText(txtCat);
    txtHospLoc = newBox(this, "txtHospLoc");
    cmdHospLoc = ellipsisButton(QStringLiteral("cmdHospLoc"), QString(), this);
    txtClinic = newBox(this, "txtClinic");
    cmdClinic = ellipsisButton(QStringLiteral("cmdClinic"), QString(), this);
    txtPrv = newBox(this, "txtPrv");
    cmdPrv = ellipsisButton(QStringLiteral("cmdPrv"), QString(), this);
    txtDisc = newBox(this, "txtDisc");
    cmdDisc = ellipsisButton(QStringLiteral("cmdDisc"), QString(), this);
    cmdOK = newButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"));
    cmdOK->setDefault(true);
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));

    // The managers' label, list and buttons share this one parent, so ShowCategoryFieldsOnly can
    // hide them together.
    fraManagers = new QWidget(this);
    fraManagers->setObjectName(QStringLiteral("fraManagers"));
    lblManagers = new QLabel(QStringLiteral("&Managers"), fraManagers);
    lblManagers->setObjectName(QStringLiteral("lblManagers"));
    lstManagers = new QListWidget(fraManagers);
    lstManagers->setObjectName(QStringLiteral("lstManagers"));
    // Two columns of names, filled top to bottom.
    lstManagers->setFlow(QListView::TopToBottom);
    lstManagers->setWrapping(true);
    lstManagers->setResizeMode(QListView::Adjust);
    // Rows are ordered by name and not as the server sent them, so a row number says nothing about
    // a record's place in the reply.
    lstManagers->setSortingEnabled(true);
    lblManagers->setBuddy(lstManagers);
    cmdManagers << newButton(fraManagers, QStringLiteral("cmdManagers(0)"), QStringLiteral("&Add"))
                << newButton(fraManagers, QStringLiteral("cmdManagers(1)"), QStringLiteral("&Delete"));

    // One entry for each line of the grid. A null button leaves the third column empty, as for the
    // category name, which is typed and not looked up.
    const struct
    {
        const char *caption;
        QLineEdit *edit;
        QPushButton *button;
    } rows[] = {// Alt+A and Alt+D are the managers' Add and Delete.
                {"Ca&tegory Name", txtCat, nullptr},
                {"&Hosp. Location", txtHospLoc, cmdHospLoc},
                {"Cli&nic", txtClinic, cmdClinic},
                {"&Provider", txtPrv, cmdPrv},
                {"Prov. Di&scipline", txtDisc, cmdDisc}};
    auto *boxes = new QGridLayout;
    int r = 0;
    for (const auto &row : rows) {
        auto *label = new QLabel(QString::fromLatin1(row.caption), this);
        label->setBuddy(row.edit);
        boxes->addWidget(label, r, 0);
        boxes->addWidget(row.edit, r, 1);
        if (row.button)
            boxes->addWidget(row.button, r, 2);
        ++r;
    }
    boxes->setColumnStretch(1, 1);
    auto *okCancel = new QVBoxLayout;
    okCancel->addWidget(cmdOK);
    okCancel->addWidget(cmdCancel);
    okCancel->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addLayout(boxes, 1);
    top->addLayout(okCancel);

    auto *managerButtons = new QVBoxLayout;
    managerButtons->addWidget(cmdManagers[0]);
    managerButtons->addWidget(cmdManagers[1]);
    managerButtons->addStretch(1);
    auto *managers = new QGridLayout(fraManagers);
    managers->setContentsMargins(0, 0, 0, 0);
    managers->addWidget(lblManagers, 0, 0);
    managers->addWidget(lstManagers, 1, 0);
    managers->addLayout(managerButtons, 1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fraManagers, 1);
    // Sizes are given in twips, 1440 to the inch: at 96 pixels an inch 15 twips make a pixel, so
    // 6600 by 5400 comes to 440 by 360.
    resize(TwipsToPixels(this, 6600), TwipsToPixels(this, 5400));

    // Each call places its second widget after its first, so the chain has to be built from front
    // to back. The managers come between the fields and OK.
    setTabOrder(txtCat, txtHospLoc);
    setTabOrder(txtHospLoc, cmdHospLoc);
    setTabOrder(cmdHospLoc, txtClinic);
    setTabOrder(txtClinic, cmdClinic);
    setTabOrder(cmdClinic, txtPrv);
    setTabOrder(txtPrv, cmdPrv);
    setTabOrder(cmdPrv, txtDisc);
    setTabOrder(txtDisc, cmdDisc);
    setTabOrder(cmdDisc, lstManagers);
    setTabOrder(lstManagers, cmdManagers[0]);
    setTabOrder(cmdManagers[0], cmdManagers[1]);
    setTabOrder(cmdManagers[1], cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // The edits and buttons have to exist before their lookup boxes are made, and the four setters
    // and IEN getters below rely on these pointers.
    m_hospLoc = lookupBox(txtHospLoc, cmdHospLoc, HospLocMode, "cmdHospLoc_Click");
    m_clinic = lookupBox(txtClinic, cmdClinic, ClinicMode, "cmdClinic_Click");
    m_provider = lookupBox(txtPrv, cmdPrv, ProviderMode, "cmdPrv_Click");
    m_discipline = lookupBox(txtDisc, cmdDisc, DisciplineMode, "cmdDisc_Click");
    // A chosen place or provider gives way to a fresh search; a clinic or discipline is
    // searched by its name.
    for (LookupBox *box : {m_clinic, m_discipline})
        box->setChosenSearch(LookupBox::ChosenSearch::SearchesText);
    // After a click on this button OK is made the default again, so that Enter goes on meaning OK.
    connect(cmdHospLoc, &QPushButton::clicked, this, [this] { cmdOK->setDefault(true); });

    using zv::ui::guarded;
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The index is captured by value, so each button keeps its own: 0 adds a manager and 1 deletes
    // one.
    for (int i = 0; i < cmdManagers.size(); ++i)
        connect(cmdManagers[i], &QPushButton::clicked, this, guarded([this, i](bool) { cmdManagers_Click(i); }));
}

// Only the number that OK sends is set here. The caption and the managers follow m_lCat, so a
// number given here alone makes OK send a change while the dialog still opens as Add Category.
void frmAddCategory::setCategory(const QString &Name, const QString &Ien)
{
    txtCat->setText(Name);
    m_catIen = Ien;
}

// Name and key are set together, as in the three setters below: the name is what the user sees,
// the key is what OK sends.
void frmAddCategory::setHospLoc(const QString &Name, const QString &Ien)
{
    m_hospLoc->set(Name, Ien);
}

void frmAddCategory::setClinic(const QString &Name, const QString &Ien)
{
    m_clinic->set(Name, Ien);
}

void frmAddCategory::setProvider(const QString &Name, const QString &Ien)
{
    m_provider->set(Name, Ien);
}

void frmAddCategory::setDiscipline(const QString &Name, const QString &Ien)
{
    m_discipline->set(Name, Ien);
}

// This and the three getters below return the same keys that cmdOK_Click puts into SETCAT; a box
// with an empty key sends an empty piece.
QString frmAddCategory::hospLocIen() const
{
    return m_hospLoc->key();
}

QString frmAddCategory::clinicIen() const
{
    return m_clinic->key();
}

QString frmAddCategory::providerIen() const
{
    return m_provider->key();
}

QString frmAddCategory::disciplineIen() const
{
    return m_discipline->key();
}

void frmAddCategory::ShowCategoryFieldsOnly()
{
    fraManagers->hide();
    // The layout is recomputed at once, so that minimumSizeHint below no longer counts the hidden
    // managers. Without this the dialog could keep room for them.
    layout()->activate();
    // The height is 3030 twips, about 202 pixels at 96 an inch, or more when the fonts in use need
    // it.
    resize(width(), std::max(TwipsToPixels(this, 3030), minimumSizeHint().height()));
}

void frmAddCategory::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again. The flag limits the set-up to the
    // first one, and it is set before the call so that a show event arriving during the server
    // call cannot start it twice.
    if (!m_bActivated) {
        m_bActivated = true;
        Form_Activate();
    }
}

void frmAddCategory::Form_Activate()
{
    try {
        // Managers are stored under a category number, so a category not yet saved has its manager
        // controls disabled.
        const bool editing = m_lCat > 0;
        setWindowTitle(editing ? QStringLiteral("Edit Category") : QStringLiteral("Add Category"));
        lblManagers->setEnabled(editing);
        lstManagers->setEnabled(editing);
        for (QPushButton *b : cmdManagers)
            b->setEnabled(editing);
        if (editing)
            LoadMgr();
        txtCat->setFocus();
    } catch (...) {
        ReportError(frmAddCategoryModule, QStringLiteral("Form_Activate"));
    }
}

void frmAddCategory::LoadMgr()
{
    try {
        // Signed off, the managers cannot be read (the wrappers say so once).
        if (m_lCat <= 0 || SessionGone())
            return;
        const QString reply = RunRPCText(m_sRpcRoutine + QStringLiteral(" GETMGRS"), QString::number(m_lCat));
        // A refused read returns before fillManagers, so the rows already shown stay.
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        fillManagers(ReplyRecords(reply));
    } catch (...) {
        ReportError(frmAddCategoryModule, QStringLiteral("LoadMgr"));
    }
}

// Replaces the whole list. Piece 1 of a record is the name and piece 2 the IEN, so "NAME^25" gives
// the row NAME with 25 behind it; an IEN that is no number is kept as 0. Clearing deletes the old
// items, so no pointer to one may be used afterwards.
void frmAddCategory::fillManagers(const QStringList &Records)
{
    lstManagers->clear();
    for (const QString &record : Records) {
        auto *item = new QListWidgetItem(GetPiece(record, caret, 1));
        item->setData(ienRole, ToLongDefault(GetPiece(record, caret, 2), 0));
        lstManagers->addItem(item);
    }
}

// Settles an add or a removal of a manager whose reply was lost: it reads GETMGRS without a box,
// looks for Manager among the records, tells the user and refreshes the list.
void frmAddCategory::lostManagerStep(const QString &Manager, const QString &What, bool Added)
{
    // The managers the server lists say whether it took the step; the list shows them.
    QStringList records;
    const RpcReply reply = RunQuietRPCText(m_sRpcRoutine + QStringLiteral(" GETMGRS"), QString::number(m_lCat));
    const bool read = !reply.failed && RPCErrorCode(reply.text) == 0;
    if (read)
        records = ReplyRecords(reply.text);
    // The numbers are compared as integers, so blanks around the server's piece do not hide a
    // match.
    const ReadBack found = FindRecord(read, records, [&Manager](const QString &record) {
        return ToLongDefault(GetPiece(record, caret, 2).trimmed(), 0) == ToLongDefault(Manager, 0);
    });
    QPointer<frmAddCategory> self(this);
    // The same verdict means opposite things: Found confirms an add, but after a removal it says
    // that the manager is still there.
    if (Added)
        TellLostStore(found, What);
    else
        TellLostDelete(found, What);
    if (!self)
        return;
    // Records that were read are shown without asking the server again. Otherwise LoadMgr makes
    // one more try, which does nothing while the session is gone.
    if (read)
        fillManagers(records);
    else
        LoadMgr();
}

LookupBox *frmAddCategory::lookupBox(QLineEdit *Edit, QPushButton *Button, int Mode, const char *Procedure)
{
    auto *box = new LookupBox(Edit, Button, Mode);
    box->setReportAs(frmAddCategoryModule, QString::fromLatin1(Procedure));
    return box;
}

// Works in a fixed order: settle an earlier unclear save, send the entries unless that save
// already holds them, make the user a manager, then accept. Each early return leaves the dialog
// open with its entries, so OK can be pressed again. The function calls itself only after the user
// signed on from the box of an unclear save, and m_unclearSent is then still set, so that run
// looks before it sends.
void frmAddCategory::cmdOK_Click()
{
    try {
        // Signed off nothing goes out; signed on from the box, the save goes on.
        if ((!m_unclearSent && StoppedWhileGone(QStringLiteral("nothing was stored"), this)) || !settleLookupBoxes(this))
            return;
        // Index 5 is the category number, empty for a new one: an empty piece gives "the category
        // ASTHMA", and 12 gives "the change to the category ASTHMA".
        const auto whatOf = [](const QStringList &Sent) {
            return (Sent[5].isEmpty() ? QStringLiteral("the category ") : QStringLiteral("the change to the category "))
                + Sent[0].trimmed();
        };
        // What follows the save: the user made its manager, then what the caller does with it.
        const auto laterOf = [this](const QStringList &Sent) {
            return QStringList{QStringLiteral("your entry as a manager of ") + Sent[0].trimmed()} + m_laterSteps;
        };
        // Holds the category's number, taken either from the server's answer or from findSaved; 0
        // stands for no number.
        int saved = 0;
        QPointer<frmAddCategory> self(this);
        // The last save's reply was lost and could not be read back: what it sent is looked for
        // first, and the entries as they stand go only once that is known.
        std::optional<QStringList> lastOnFile;
        if (m_unclearSent) {
            // A copy, because m_unclearSent is reset below while these pieces are still needed for
            // the words and for lastOnFile.
            const QStringList last = *m_unclearSent;
            const SentReadBack back = findSaved(last, saved);
            if (!self)
                return;
            // Still unknown: m_unclearSent stays as it is and nothing is sent, since a second
            // SETCAT could make the category twice.
            if (back.found == ReadBack::Unreadable) {
                if (tellSaveUnclear(whatOf(last), laterOf(last)) && self)
                    cmdOK_Click();
                return;
            }
            // Cleared only now that the verdict is known. If the save is not on file, the code
            // goes on and sends the present entries as an ordinary save.
            m_unclearSent.reset();
            if (back.found == ReadBack::Found) {
                TellLostStoreWords(back, whatOf(last), nullptr, QStringLiteral("the pick lists"));
                if (!self)
                    return;
                // The category stands: entries changed since go as a change of it.
                if (saved > 0) {
                    // With the number set, the SETCAT below carries it in its sixth piece and
                    // changes this category instead of adding another.
                    m_catIen = QString::number(saved);
                    m_lCat = saved;
                }
                lastOnFile = last;
            }
        }
        // A name put in by the caller (an import's file name) may carry what typing cannot.
        const QString name = zv::text::asciiUpper(SanitizeArgumentText(txtCat->text()));
        // The number set by setCategory or by an earlier save comes first, then m_lCat. An empty
        // one asks the server for a new category.
        const QString catIen = !m_catIen.isEmpty() ? m_catIen : (m_lCat > 0 ? QString::number(m_lCat) : QString());
        const QString user = pickLists::UserNumber();
        // The order is the call's format, and whatOf, sameEntries and findSaved read it by index,
        // so they have to change together. A new ASTHMA at location 12 by user 45 goes out as
        // "ASTHMA^12^^^45^^^".
        const QStringList sent{name, m_hospLoc->key(), m_clinic->key(), m_provider->key(), user, catIen, QString(),
                               m_discipline->key()};
        const QString what = whatOf(sent);
        const QStringList later = laterOf(sent);
        // The user and the category number are left out of the comparison: after a first save is
        // found, index 5 goes from empty to the new number although the user changed nothing.
        const auto sameEntries = [](const QStringList &A, const QStringList &B) {
            for (const int i : {1, 2, 3, 7})
                if (!SameEntry(A[i], B[i]))
                    return false;
            return A[0].trimmed() == B[0].trimmed();
        };
        // When the earlier save holds just these entries, SETCAT is skipped and saved keeps the
        // number findSaved gave; only the manager step is left.
        const bool found = lastOnFile && sameEntries(*lastOnFile, sent);
        if (!found) {
            const RpcReply reply = RunStepRPC(m_sRpcRoutine + QStringLiteral(" SETCAT"), sent.join(caret));
            if (!self)
                return;
            if (reply.unknown()) {
                // If the save is on file, this also sets saved, and the code goes on as if the
                // reply had arrived.
                const SentReadBack lost = findSaved(sent, saved);
                if (!self)
                    return;
                if (lost.found == ReadBack::Unreadable) {
                    // It cannot be told: a second OK could make the category twice, and the
                    // steps after it wait. The entries stay; OK looks for it first.
                    m_unclearSent = sent;
                    if (tellSaveUnclear(what, later) && self)
                        cmdOK_Click();
                    return;
                }
                // Its box is a door: the dialog may be gone after it.
                TellLostStoreWords(lost, what, nullptr, QStringLiteral("the pick lists"));
                // Not on file: nothing was stored, and the entries stay for another OK.
                if (!self || lost.found == ReadBack::Missing)
                    return;
            } else {
                // A failed call saved nothing: its box has been shown; the entries stay for another try.
                if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The category ") + name))
                    return;
                // The answer has to be a whole number. Anything else is reported with its text,
                // and the dialog stays open.
                if (!pickLists::ReadIen(reply.text, saved)) {
                    ReportError(frmAddCategoryModule, QStringLiteral("cmdOK_Click"),
                                QStringLiteral("Type mismatch: the server answered \"") + reply.text + QStringLiteral("\""));
                    return;
                }
            }
        }
        if (saved < 0)
            saved = 0;
        if (saved > 0) {
            // The category exists now, whatever happens below: another OK updates it, and
            // Cancel hands it back, so an import fills it instead of leaving it empty.
            m_catIen = QString::number(saved);
            m_lCat = saved;
            // m_catIen has to be set before this call, which sends it. A false result keeps the
            // dialog open, and the next OK then updates the category and tries the manager step
            // again.
            if (!makeUserManager(name.trimmed(), user) || !self)
                return;
        }
        // The caller finds the saved category's number in m_lCat once the dialog is accepted.
        m_lCat = saved;
        done(QDialog::Accepted);
    } catch (...) {
        ReportError(frmAddCategoryModule, QStringLiteral("cmdOK_Click"));
    }
}

// True only when the session was gone and TellGone returned true, which tells the caller to run OK
// again at once. While connected the result is false, and the look-up waits for the user's next
// OK.
bool frmAddCategory::tellSaveUnclear(const QString &What, const QStringList &Later)
{
    // Gone, the box offers the sign-on; the form stays with its entries meanwhile, and signed on
    // from it the OK that looks first runs at once.
    if (SessionGone())
        return zv::TellGone(LostWhileGoneText(What, cmdOK->text()) + QLatin1Char(' ') + zv::StepsNotSentText(Later),
                            LostReplyTitle(), true, this);
    WarningBox(QStringLiteral("The server did not answer, and it cannot be told whether ") + What + QStringLiteral(" was stored. ")
                   + zv::StepsNotSentText(Later)
                   + QStringLiteral(" OK looks for it on the server first; Cancel leaves the pick lists as the server holds them."),
               LostReplyTitle());
    return false;
}

// Saved is written only when a matching record was found; otherwise it keeps the caller's value.
SentReadBack frmAddCategory::findSaved(const QStringList &Sent, int &Saved) const
{
    // Sent: the eight pieces of the save. The categories the server lists say whether it took
    // them: a new one among those of its owner, a change by its number; each field compared.
    const bool change = !Sent[5].isEmpty();
    zv::SentFields fields;
    // A server keeps a name without the blanks around it: one typed with them is found too,
    // or a second OK would be refused as a name in use.
    fields.add(QStringLiteral("the name"), Sent[0].trimmed())
        .add(QStringLiteral("the hospital location"), Sent[1], SameEntry)
        .add(QStringLiteral("the clinic"), Sent[2], SameEntry)
        .add(QStringLiteral("the provider"), Sent[3], SameEntry)
        .add(QStringLiteral("the discipline"), Sent[7], SameEntry);
    // The fifth piece is the signed-on user, who need not own a category that is being changed, so
    // the owner is compared for a new one only.
    if (!change)
        fields.add(QStringLiteral("the owner"), Sent[4], SameEntry);
    QStringList matched;
    const auto held = [&](const QString &record) -> std::optional<zv::HeldFields> {
        // Counted from zero, a GETCATS record holds the name at 0, the number at 1, the location
        // at 3, the clinic at 5, the provider at 7, the owner at 9 and the discipline at 11, which
        // is why 11 is asked for.
        const QStringList p = SplitMin(record, caret, 11);
        // Records that cannot be the saved one are passed over: for a change to category 31 those
        // with another number, for a new category of user 45 those with another owner.
        if (change ? !SameEntry(Sent[5], p[1]) : !SameEntry(Sent[4], p[9]))
            return std::nullopt;
        zv::HeldFields h;
        h.set(QStringLiteral("the name"), p[0].trimmed())
            .set(QStringLiteral("the hospital location"), p[3])
            .set(QStringLiteral("the clinic"), p[5])
            .set(QStringLiteral("the provider"), p[7])
            .set(QStringLiteral("the discipline"), p[11])
            .set(QStringLiteral("the owner"), p[9]);
        // The first record that holds all is the one saved.
        if (fields.verdict(h) == ReadBack::Found && matched.isEmpty())
            matched << record;
        return h;
    };
    const SentReadBack found = ReadBackSent(m_sRpcRoutine + QStringLiteral(" GETCATS"), pickLists::EditableArgument(), fields, held);
    // GetPiece counts from one, so piece 2 is the number that is p[1] above.
    if (found.found == ReadBack::Found && !matched.isEmpty())
        Saved = ToLongDefault(GetPiece(matched.first(), caret, 2).trimmed(), 0);
    return found;
}

// Sends category, user and 1, for instance "31^45^1". The result says whether cmdOK_Click may
// close the dialog, not whether the user is surely a manager.
bool frmAddCategory::makeUserManager(const QString &Name, const QString &User)
{
    const RpcReply manager = RunStepRPC(m_sRpcRoutine + QStringLiteral(" SETMGR"), m_catIen + caret + User + QStringLiteral("^1"));
    if (manager.unknown()) {
        const ReadBack made = ReadBackRecords(m_sRpcRoutine + QStringLiteral(" GETMGRS"), m_catIen, [&User](const QString &record) {
            return ToLongDefault(GetPiece(record, caret, 2).trimmed(), 0) == ToLongDefault(User, 0);
        });
        TellLostStore(made, QStringLiteral("your entry as a manager of ") + Name);
        // Not on file: OK tries again, Cancel keeps the category. Cannot be told: the category
        // stands, and no second entry goes from here.
        return made != ReadBack::Missing;
    }
    if (manager.failed || RPCErrorCode(manager.text) != 0) {
        // A failed call has no answer to quote, so its message ends in a full stop; a refusal adds
        // the reason from the second piece.
        const QString why = manager.failed ? QString() : GetPiece(manager.text, caret, 2);
        ErrorBox(QStringLiteral("The category ") + Name + QStringLiteral(" was saved, but you could not be made its manager")
                     + (why.isEmpty() ? QStringLiteral(".") : QStringLiteral(":\r\n\r\n") + why)
                     + QStringLiteral("\r\n\r\nOK tries again; Cancel keeps the category without you as its manager."),
                 QString());
        return false;
    }
    return true;
}

void frmAddCategory::cmdManagers_Click(int Index)
{
    try {
        if (StoppedWhileGone(Index == 0 ? QStringLiteral("no manager was added") : QStringLiteral("no manager was deleted"), this))
            return;
        if (Index == 0)
            addManager();
        else
            deleteManager();
    } catch (...) {
        ReportError(frmAddCategoryModule, QStringLiteral("cmdManagers_Click"));
    }
}

void frmAddCategory::addManager()
{
    frmAddProvider form(this);
    zv::ui::runModal(form);
    const QString provider = form.txtPrvTag();
    // Without a provider's key nothing is sent and the list stays as it is.
    if (provider.isEmpty())
        return;
    const QString what = form.txtPrv->text() + QStringLiteral(" as a manager");
    // The last piece tells SETMGR what to do: 1 adds the manager, 0 in deleteManager takes it
    // away.
    const RpcReply reply = RunStepRPC(m_sRpcRoutine + QStringLiteral(" SETMGR"),
                                      QString::number(m_lCat) + caret + provider + QStringLiteral("^1"));
    if (reply.unknown()) {
        lostManagerStep(provider, what, true);
        return;
    }
    if (reply.failed || CheckRPCError(reply.text, QString(), what))
        return;
    LoadMgr();
}

void frmAddCategory::deleteManager()
{
    QListWidgetItem *item = lstManagers->currentItem();
    // In a list widget the current row can be unselected, so both are tested; otherwise a row that
    // is not highlighted could be deleted.
    if (!item || !item->isSelected()) {
        WarningBox(QStringLiteral("You must first select the manager entry that you wish to delete."),
                   QStringLiteral("Select Manager"));
        return;
    }
    const int manager = item->data(ienRole).toInt();
    // Read before the question: a reload behind it rebuilds the list.
    const QString what = item->text() + QStringLiteral(" as a manager");
    // The owner is refused before the question is asked and before any call goes out.
    if (manager == m_lOwner) {
        ErrorBox(QStringLiteral("You cannot delete the owner of the category."), QStringLiteral("Cannot Delete"));
        return;
    }
    if (!ConfirmBox(QStringLiteral("Are you sure you want to delete this manager?"), QStringLiteral("Delete Manager?")))
        return;
    const RpcReply reply = RunStepRPC(m_sRpcRoutine + QStringLiteral(" SETMGR"),
                                      QString::number(m_lCat) + caret + QString::number(manager) + QStringLiteral("^0"));
    if (reply.unknown()) {
        lostManagerStep(QString::number(manager), what, false);
        return;
    }
    CheckRPCError(reply.text, QString(), QStringLiteral("The removal of ") + what);
    // The list is read again after a refusal too, so that it shows the managers the server holds.
    LoadMgr();
}

} // namespace modShared
