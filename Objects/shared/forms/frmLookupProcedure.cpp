/*
 * Looks up procedure codes on the server and hands the chosen one back through the form's result
 * fields. A caller starts RunQuery, which applies the user's saved choices, sends the search, has
 * LoadGrid fill the grid and, if the form is not yet showing, runs it modally until the user picks
 * or cancels. Searches from within the open form go through the same RunQuery, which then returns
 * without a second modal loop. The records of the last reply are kept, so a change of text length
 * or case redraws the grid without asking the server again.
 */
#include "Objects/shared/forms/frmLookupProcedure.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedParams.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/FormText.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace modShared {
namespace {

const QString caret = QStringLiteral("^");

// The order is part of the request: each box fills the code set field at its own place in
// RunQuery. A doubled ampersand shows as one, so the fourth caption reads "E & M" with Alt+E as
// its key.
const char *const codeSets[] = {"&Medical", "&Surgical", "&HCPCS", "&E && M", "&Radiology", "&Laboratory",
                                "&Anesthesia", "&Home Health"};

// The date part of a date's text, as the server reads it (never the locale's).
QString dateText(double oleDate)
{
    return zv::com::fromOleDate(oleDate).date().toString(QStringLiteral("MM/dd/yyyy"));
}

} // namespace

frmLookupProcedure::frmLookupProcedure(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmLookupProcedure"));
    setWindowTitle(QStringLiteral("Procedure Lookup"));

    auto *lblOption = new QLabel(QStringLiteral("Loo&kup Option"), this);
    optLookup0 = new QRadioButton(QStringLiteral("Le&xicon"), this);
    optLookup0->setObjectName(QStringLiteral("opt(0)"));
    optLookup0->setChecked(true);
    lblOption->setBuddy(optLookup0);
    optLookup1 = new QRadioButton(QStringLiteral("CPT"), this);
    optLookup1->setObjectName(QStringLiteral("opt(1)"));
    auto *lblSearch = new QLabel(QStringLiteral("Search &Value"), this);
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    guardArgumentText(txtSearch);
    lblSearch->setBuddy(txtSearch);
    cmdSearch = new QPushButton(QStringLiteral("&Search"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    auto *lblSets = new QLabel(QStringLiteral("&Included Code Sets"), this);
    auto *sets = new QGridLayout;
    for (int i = 0; i < 8; ++i) {
        auto *box = new QCheckBox(QString::fromUtf8(codeSets[i]), this);
        box->setObjectName(QStringLiteral("chkCodeSet(%1)").arg(i));
        // The first three sets start ticked. applyUserParams leaves these boxes alone, so the
        // user's ticks carry over from one search to the next.
        box->setChecked(i < 3);
        chkCodeSet << box;
        // Four boxes to a row: box 5 goes to row 1, column 1.
        sets->addWidget(box, i / 4, i % 4);
    }
    lblSets->setBuddy(chkCodeSet[0]);
    auto *lblSelect = new QLabel(QStringLiteral("Select from one of the following items"), this);
    fgLookup = new zv::grid::Grid(this);
    fgLookup->setObjectName(QStringLiteral("fgLookup"));
    chkNarrative = new QCheckBox(QStringLiteral("Return Search Text as &Narrative"), this);
    chkNarrative->setObjectName(QStringLiteral("chkNarrative"));
    cmdSelect = new QPushButton(QStringLiteral("&OK"), this);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    cmdSelect->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // In a dialog a push button is auto-default and would take over Enter when it gets the focus;
    // with that off, Search stays the default.
    for (QPushButton *button : {cmdSearch, cmdSelect, cmdCancel})
        button->setAutoDefault(false);
    cmdSearch->setDefault(true);

    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    const char *items[] = {"Display &Long Narrative", "Display &Short Text", "", "UpperCase", "MixedCase"};
    for (int i = 0; i < 5; ++i) {
        // The separator keeps place 2 in m_menu, so that UpperCase and MixedCase stay at 3 and 4,
        // the numbers mnuOpt_Click tests and saves.
        QAction *action = i == 2 ? mnuPopup->addSeparator() : mnuPopup->addAction(QString::fromUtf8(items[i]));
        action->setObjectName(QStringLiteral("mnuOpt(%1)").arg(i));
        action->setCheckable(i != 2);
        m_menu << action;
        if (i != 2)
            connect(action, &QAction::triggered, this, [this, i] { mnuOpt_Click(i); });
    }

    auto *options = new QHBoxLayout;
    options->addWidget(lblOption);
    options->addWidget(optLookup0);
    options->addWidget(optLookup1);
    options->addStretch(1);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(txtSearch, 1);
    searchRow->addWidget(cmdSearch);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkNarrative);
    buttons->addStretch(1);
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addWidget(lblSearch);
    layout->addLayout(searchRow);
    layout->addWidget(lblSets);
    layout->addLayout(sets);
    layout->addWidget(lblSelect);
    layout->addWidget(fgLookup, 1);
    layout->addLayout(buttons);
    resize(560, 420);

    for (int i = 0; i < 2; ++i) {
        QRadioButton *button = i == 0 ? optLookup0 : optLookup1;
        // The clicked signal is not sent by setChecked, so applying the saved option in
        // applyUserParams starts no search.
        connect(button, &QRadioButton::clicked, this, [this, i] {
            if (m_bSuppressEvents || !isVisible())
                return;
            // Saved first: the search applies the saved options and would undo the choice.
            SetUserParam(QStringLiteral("CptLookup-Opt"), i);
            cmdSearch_Click();
        });
    }
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmLookupProcedure::reject);
    connect(txtSearch, &QLineEdit::textEdited, this, [this] { cmdSearch->setDefault(true); });
    connect(chkNarrative, &QCheckBox::clicked, this, [this] {
        SetUserParam(QStringLiteral("CptLookup-chk"), chkNarrative->isChecked() ? 1 : 0);
    });
    connect(fgLookup, &zv::grid::Grid::cellDoubleClicked, this, [this](int row, int) {
        if (fgLookup->isDataRow(row))
            cmdSelect_Click();
    });
    connect(fgLookup, &zv::grid::Grid::mouseReleased, this, [this](Qt::MouseButton button, int, int) {
        if (button != Qt::RightButton || !optLookup1->isChecked())
            return;
        // Triggering a checkable action flips its own tick, and saved choices may have changed the
        // flags, so the ticks are set from the flags before the menu opens.
        m_menu[0]->setChecked(!m_shortText);
        m_menu[1]->setChecked(m_shortText);
        m_menu[3]->setChecked(m_upperCase);
        m_menu[4]->setChecked(!m_upperCase);
        mnuPopup->popup(QCursor::pos());
    });
}

// Called while the form is hidden, it blocks until the form closes and returns false if the user
// cancelled. Called from cmdSearch_Click while the form shows, it just refreshes the results.
bool frmLookupProcedure::RunQuery(const QString &Lookup, bool UseEncounterDate)
{
    m_sRecId.clear();
    m_sName.clear();
    if (m_lookupDate.isEmpty()) {
        // The date is worked out once per showing: the visit's date if wanted and known, else the
        // server's day. A search from the open form passes false for UseEncounterDate, but finds
        // m_lookupDate already set and so keeps the date the form was opened with.
        const double visit = HostEncounter ? HostEncounter->VisitDate() : 0;
        const double when = visit > 0 && UseEncounterDate ? visit : (HostSession ? HostSession->ServerNow() : 0);
        m_lookupDate = dateText(when);
    }
    txtSearch->setText(Lookup);
    m_cancelled = false;
    // Has to come before the request is built and the grid filled: the saved option decides the
    // second field, and the saved display choices decide the text LoadGrid shows.
    applyUserParams();

    fgLookup->clear();
    fgLookup->setRows(1);
    QString value = Translate(txtSearch->text().toUpper(), caret, QString());
    // A text of the form "code - description" is searched by its code: in "99213 - VISIT" the dash
    // is found at 5, which leaves "99213".
    const qsizetype dash = value.indexOf(QStringLiteral(" - "));
    if (dash >= 0)
        value = value.left(dash);
    // With Lexicon chosen and the boxes as they start, "99213" is sent as 99213, 1 and the date,
    // followed by 0^0^0^1^1^1^1^1 for the code sets.
    QStringList fields{value, optLookup0->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), m_lookupDate};
    // The server wants "0" for a ticked code set and "1" for a clear one.
    for (const QCheckBox *box : chkCodeSet)
        fields << (box->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    const QString reply = RunRPCText(QStringLiteral("TAVVCPT CPTLKUP"), fields.join(caret));
    // An error reply is shown as an error, never as rows.
    m_records = CheckRPCError(reply, QString()) ? QStringList() : ReplyRecords(reply);
    LoadGrid(m_records);
    // LoadGrid leaves no row marked; row 0 is the header, so the first match is row 1.
    if (fgLookup->rows() > 1)
        fgLookup->setRow(1);
    if (!isVisible()) {
        zv::ui::runModal(*this);
        hide();
        m_lookupDate.clear(); // the form is done with: the next use works the date out anew
    }
    return !m_cancelled;
}

// Shows one row per record: the hidden ID (piece 2), the code (piece 3) and the text. With
// m_shortText the text is piece 1, otherwise piece 4.
void frmLookupProcedure::LoadGrid(const QStringList &Records)
{
    try {
        fgLookup->setRedraw(false);
        fgLookup->clear();
        fgLookup->setFixedRows(1);
        fgLookup->setFixedCols(0);
        fgLookup->setCols(3);
        fgLookup->setRows(1);
        fgLookup->setHeaders({QStringLiteral("ID"), QStringLiteral("Code"), QStringLiteral("Narrative")});
        fgLookup->setColHidden(0, true);
        fgLookup->setColWidth(1, 600);
        fgLookup->setColWidth(2, 2000);
        for (const QString &record : Records) {
            const QString ien = GetPiece(record, caret, 2);
            // A record without an ID could not be handed back as a choice, so it gets no row.
            if (ien.isEmpty())
                continue;
            const QString text = GetPiece(record, caret, m_shortText ? 1 : 4);
            fgLookup->addRow({ien, GetPiece(record, caret, 3), m_upperCase ? text : ProperCase(text)});
        }
        fgLookup->setWordWrap(true);
        fgLookup->autoSize(1, 2);
        fgLookup->setRow(-1);
        fgLookup->setRedraw(true);
        fgLookup->fitRowHeights(2, 2);
        // The header counts as a row, so OK needs more than one.
        cmdSelect->setEnabled(fgLookup->rows() > 1);
    } catch (...) {
        // Redrawing was switched off above; without this a failure halfway would leave the grid
        // frozen.
        fgLookup->setRedraw(true);
        ReportError(QStringLiteral("frmLookupProcedure"), QStringLiteral("LoadGrid"));
    }
}

void frmLookupProcedure::cmdSearch_Click()
{
    try {
        if (txtSearch->text().isEmpty()) {
            ErrorBox(QStringLiteral("You must first enter some text to be searched."), QStringLiteral("Nothing to Search"));
            return;
        }
        RunQuery(txtSearch->text(), false);
        // An empty grid means "no matches" only when the call itself went through, so the box is
        // held back after a failed one.
        if (fgLookup->rows() > 1)
            fgLookup->setFocus();
        else if (!LastRPCFailed)
            InfoBox(QStringLiteral("Search found no matches."), QStringLiteral("Find Record"));
    } catch (...) {
        ReportError(QStringLiteral("frmLookupProcedure"), QStringLiteral("cmdSearch_Click"));
    }
}

void frmLookupProcedure::cmdSelect_Click()
{
    try {
        const int row = fgLookup->row();
        if (!fgLookup->isDataRow(row)) {
            WarningBox(QStringLiteral("You must first click on the row that you wish to select."),
                       QStringLiteral("Row Not Yet Selected"));
            return;
        }
        m_sRecId = fgLookup->textMatrix(row, 0);
        m_sCPTcode = fgLookup->textMatrix(row, 1);
        // Takes the text as the grid shows it, so the name, and the narrative that falls back on
        // it, follow the chosen length and case.
        m_sName = fgLookup->textMatrix(row, 2);
        m_sNarrative = chkNarrative->isChecked() ? txtSearch->text() : m_sName;
        // Closing this way does not pass through reject, so m_cancelled stays false and RunQuery
        // returns true.
        done(QDialog::Accepted);
    } catch (...) {
        ReportError(QStringLiteral("frmLookupProcedure"), QStringLiteral("cmdSelect_Click"));
    }
}

// Escape and the window's close button also end up here, so they count as a cancel just like the
// Cancel button.
void frmLookupProcedure::reject()
{
    m_cancelled = true;
    QDialog::reject();
}

// The item's index is itself the saved value: 0 long, 1 short, 3 upper case, 4 mixed case.
// applyUserParams reads the same numbers back, so the two must change together.
void frmLookupProcedure::mnuOpt_Click(int Index)
{
    // Saving a display choice is a courtesy; a failure to save must not stop the redraw.
    if (Index == 0 || Index == 1) {
        m_shortText = Index == 1;
        SetUserParam(QStringLiteral("CptLookup-mnuDisplay"), Index);
    } else if (Index == 3 || Index == 4) {
        m_upperCase = Index == 3;
        SetUserParam(QStringLiteral("CptLookup-mnuCase"), Index);
    }
    LoadGrid(m_records);
}

// Runs at the start of each search. Without a saved option Lexicon is chosen; the other choices
// keep their present state when nothing is saved for them.
void frmLookupProcedure::applyUserParams()
{
    m_bSuppressEvents = true;
    if (GetUserParam(QStringLiteral("CptLookup-Opt"), QString()) == QStringLiteral("1"))
        optLookup1->setChecked(true);
    else
        optLookup0->setChecked(true);
    const QString chk = GetUserParam(QStringLiteral("CptLookup-chk"), QString());
    // A reply starting with a minus sign is not taken as a choice: "-1" leaves the box as it is,
    // while "0" clears it and "1" ticks it.
    if (!chk.isEmpty() && !chk.startsWith(QLatin1Char('-')))
        chkNarrative->setChecked(chk.toInt() != 0);
    m_bSuppressEvents = false;
    const QString display = GetUserParam(QStringLiteral("CptLookup-mnuDisplay"), QString());
    if (!display.isEmpty())
        m_shortText = display != QStringLiteral("0");
    const QString textCase = GetUserParam(QStringLiteral("CptLookup-mnuCase"), QString());
    if (!textCase.isEmpty())
        m_upperCase = textCase == QStringLiteral("3");
}

// RunQuery fills the grid before the form is shown, so the row count already tells whether there
// is something to pick. If not, the search text is selected and typing replaces it.
void frmLookupProcedure::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (fgLookup->rows() > 1) {
        fgLookup->setFocus();
    } else {
        txtSearch->setFocus();
        txtSearch->selectAll();
    }
}

void frmLookupProcedure::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The narrative column wraps, so a new width can change the height its rows need.
    fgLookup->fitRowHeights(2, 2);
}

} // namespace modShared
