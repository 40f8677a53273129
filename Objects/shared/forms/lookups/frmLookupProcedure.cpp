/*
 * Searches the server for procedures by text or code within the ticked code sets and returns the
 * row the user picks. RunQuery is both the caller's entry, where it runs the form modally, and the
 * search behind the button of the open form, where it only refills the grid. The user's saved
 * options are applied on each query, before the argument is built. Since a server call, a message
 * box or the modal run can outlast the form or the control it belongs to, RunQuery checks for both
 * after such steps and then returns false.
 */
#include "Objects/shared/forms/lookups/frmLookupProcedure.h"

#include "Objects/shared/SharedParams.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/lookups/LookupFormParts.h"
#include "common/mstrings/Delimiters.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Prompts.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace modShared {
namespace {

using zv::caret;

// The order is part of the server call: set i goes out as piece 4 + i of the argument. The doubled
// ampersand shows as a single one, while a lone one marks the shortcut key.
const char *const codeSets[] = {"&Medical", "S&urgical", "HC&PCS", "&E && M", "&Radiology", "&Laboratory",
                                "&Anesthesia", "&Home Health"};

// The date part of a date's text, as the server reads it (never the locale's).
QString dateText(double oleDate)
{
    // The time of day is dropped: 45292.75 gives "01/01/2024".
    return zv::com::fromOleDate(oleDate).date().toString(QStringLiteral("MM/dd/yyyy"));
}

} // namespace

frmLookupProcedure::frmLookupProcedure(QWidget *parent)
    : CodeLookupForm(parent)
{
    setObjectName(QStringLiteral("frmLookupProcedure"));
    setWindowTitle(QStringLiteral("Procedure Lookup"));
    // Passed to build, which supplies the layout the boxes go into. The first three sets start
    // ticked, and the boxes stand four to a row, so box 5 lands in row 1, column 1.
    const auto codeSetBoxes = [this](QVBoxLayout *layout) {
        auto *lblSets = new QLabel(QStringLiteral("&Included Code Sets"), this);
        auto *sets = new QGridLayout;
        for (int i = 0; i < 8; ++i) {
            auto *box = new QCheckBox(QString::fromUtf8(codeSets[i]), this);
            box->setObjectName(QStringLiteral("chkCodeSet(%1)").arg(i));
            box->setChecked(i < 3);
            chkCodeSet << box;
            sets->addWidget(box, i / 4, i % 4);
        }
        lblSets->setBuddy(chkCodeSet[0]);
        layout->addWidget(lblSets);
        layout->addLayout(sets);
    };
    build(QStringLiteral("CptLookup"),
          {QStringLiteral("Loo&kup Option"), QStringLiteral("CPT"), QStringLiteral("Select from one of the following items"),
           QStringLiteral("Return Search Text as &Narrative")},
          &m_shortText, &m_upperCase, codeSetBoxes);
    resize(560, 420);

    for (int i = 0; i < 2; ++i) {
        QRadioButton *button = i == 0 ? optLookup0 : optLookup1;
        connect(button, &QRadioButton::clicked, this, [this, i] {
            if (m_bSuppressEvents || !isVisible())
                return;
            // Saved first: the search applies the saved options and would undo the choice.
            SetUserParam(QStringLiteral("CptLookup-Opt"), i);
            cmdSearch_Click();
        });
    }
}

// True means the user chose a row, but only for a call that opened the form. m_sCPTcode and
// m_sNarrative are not cleared here, so they count only after a true result.
bool frmLookupProcedure::RunQuery(const QString &Lookup, bool UseEncounterDate)
{
    m_sRecId.clear();
    m_sName.clear();
    if (closedWithItsControl())
        return false;
    // Worked out once and kept while the form is open. That is why cmdSearch_Click can pass false
    // and still search with the encounter date the caller asked for.
    if (m_lookupDate.isEmpty()) {
        const double visit = HostEncounter ? HostEncounter->VisitDate() : 0;
        // The visit date is used only when wanted and present; otherwise the server's current
        // time, or 0 without a session.
        const double when = visit > 0 && UseEncounterDate ? visit : (HostSession ? HostSession->ServerNow() : 0);
        m_lookupDate = dateText(when);
    }
    txtSearch->setText(Lookup);
    m_cancelled = false;
    // Has to come before the fields are built and the grid is loaded, as it sets the option button
    // and the text choices both depend on.
    applyUserParams();

    fgLookup->clear();
    fgLookup->setRows(1);
    QString value = Translate(txtSearch->text().toUpper(), caret, QString());
    const qsizetype dash = value.indexOf(QStringLiteral(" - "));
    if (dash >= 0)
        value = value.left(dash);
    // Eleven pieces in all. "99213 - Office visit" under the second option, with the first three
    // sets ticked, gives "99213^0^01/01/2024^0^0^0^1^1^1^1^1".
    QStringList fields{value, optLookup0->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), m_lookupDate};
    // The server wants "0" for a ticked code set and "1" for a clear one.
    for (const QCheckBox *box : chkCodeSet)
        fields << (box->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    // The call's error box, an error reply's box and the modal run are doors: the form, or
    // the control that asked, may go meanwhile.
    const QPointer<frmLookupProcedure> self(this);
    const QString reply = RunRPCText(QStringLiteral("TAVVCPT CPTLKUP"), fields.join(caret));
    if (!self)
        return false;
    // An error reply is shown as an error, never as rows.
    const bool refused = CheckRPCError(reply, QString());
    if (!self || closedWithItsControl())
        return false;
    m_records = refused ? QStringList() : ReplyRecords(reply);
    LoadGrid(m_records);
    if (fgLookup->rows() > 1)
        fgLookup->setRow(1);
    // A search from the open form skips this part, or a second modal run would start inside the
    // first. A lone match is still shown, never taken unasked.
    if (!isVisible()) {
        zv::ui::runModal(*this);
        if (!self)
            return false;
        hide();
        m_lookupDate.clear(); // the form is done with: the next use works the date out anew
    }
    // m_cancelled was set to false above, so only reject, called by the user or by
    // closedWithItsControl, makes this false after the modal run.
    return !closedWithItsControl() && !m_cancelled;
}

// More than a test: it also closes a visible form, which ends the modal run and marks it
// cancelled.
bool frmLookupProcedure::closedWithItsControl()
{
    // A lookup left open over a form its control closed on ending: nothing more is asked of
    // the server and nothing chosen is passed on.
    if (!ControlEnded(this))
        return false;
    if (isVisible())
        reject();
    return true;
}

// A record holds the short text, the ID, the code and the long text. "A^77^99213^B" gives 77,
// 99213 and B, or A when short texts are wanted; a record without an ID is skipped, since it could
// not be returned.
void frmLookupProcedure::LoadGrid(const QStringList &Records)
{
    try {
        lookupParts::beginLoad(fgLookup, {QStringLiteral("ID"), QStringLiteral("Code"), QStringLiteral("Narrative")});
        fgLookup->setColHidden(0, true);
        fgLookup->setColWidth(1, 600);
        fgLookup->setColWidth(2, 2000);
        for (const QString &record : Records) {
            const QString ien = GetPiece(record, caret, 2);
            if (ien.isEmpty())
                continue;
            const QString text = GetPiece(record, caret, m_shortText ? 1 : 4);
            fgLookup->addRow({ien, GetPiece(record, caret, 3), m_upperCase ? text : ProperCase(text)});
        }
        lookupParts::endWrappedLoad(fgLookup, 2);
        cmdSelect->setEnabled(fgLookup->rows() > 1);
    } catch (...) {
        fgLookup->setRedraw(true);
        ReportError(QStringLiteral("frmLookupProcedure"), QStringLiteral("LoadGrid"));
    }
}

void frmLookupProcedure::cmdSearch_Click()
{
    try {
        if (!lookupParts::hasSearchText(txtSearch))
            return;
        // The form may be gone when RunQuery returns, so no member may be touched before this
        // pointer is tested.
        const QPointer<frmLookupProcedure> self(this);
        RunQuery(txtSearch->text(), false);
        if (!self || ControlEnded(this))
            return;
        if (fgLookup->rows() > 1)
            fgLookup->setFocus();
        else
            lookupParts::tellNoMatches();
    } catch (...) {
        ReportError(QStringLiteral("frmLookupProcedure"), QStringLiteral("cmdSearch_Click"));
    }
}

// The search text is taken as the narrative whenever the box is ticked, a bare code included. The
// fields are filled before done because the caller reads them once the modal run ends.
void frmLookupProcedure::cmdSelect_Click()
{
    try {
        const int row = lookupParts::chosenRowOrWarn(fgLookup);
        if (row < 0)
            return;
        m_sRecId = fgLookup->textMatrix(row, 0);
        m_sCPTcode = fgLookup->textMatrix(row, 1);
        m_sName = fgLookup->textMatrix(row, 2);
        m_sNarrative = chkNarrative->isChecked() ? txtSearch->text() : m_sName;
        done(QDialog::Accepted);
    } catch (...) {
        ReportError(QStringLiteral("frmLookupProcedure"), QStringLiteral("cmdSelect_Click"));
    }
}

void frmLookupProcedure::reject()
{
    m_cancelled = true;
    QDialog::reject();
}

void frmLookupProcedure::applyUserParams()
{
    // The option handler ignores events while this is set, so putting the saved choices in place
    // cannot start a search or save them again.
    m_bSuppressEvents = true;
    if (GetUserParam(QStringLiteral("CptLookup-Opt"), QString()) == QStringLiteral("1"))
        optLookup1->setChecked(true);
    else
        optLookup0->setChecked(true);
    lookupParts::loadNarrativeChoice(chkNarrative, QStringLiteral("CptLookup"));
    m_bSuppressEvents = false;
    lookupParts::loadDisplayChoice(QStringLiteral("CptLookup"), m_shortText, m_upperCase);
}

void frmLookupProcedure::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With results the user can go straight to the rows; without, the old search text is selected
    // so that typing replaces it.
    if (fgLookup->rows() > 1) {
        fgLookup->setFocus();
    } else {
        txtSearch->setFocus();
        txtSearch->selectAll();
    }
}

} // namespace modShared
