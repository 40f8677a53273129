/*
 * Searches the server's vaccine file and leaves the one vaccine the user picks in m_sRecId and
 * m_sName. A caller enters through RunQuery, which fetches the records, has LoadGrid turn them
 * into rows, and then either takes a lone match or runs the dialog modally. The Search button and
 * the two option buttons go through RunQuery again while the dialog is open, so it behaves
 * differently for a hidden and a visible form. m_cancelled carries the outcome from
 * cmdSelect_Click or reject back to the RunQuery that is waiting on the modal run.
 */
#include "Objects/shared/forms/lookups/frmLookupImm.h"

#include "Objects/shared/SharedParams.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/lookups/LookupFormParts.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Prompts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

namespace modShared {
namespace {

using zv::caret;
const QString allActive = QStringLiteral(".07'=1");
// This travels as one piece of a caret-delimited argument, so it must hold no caret itself: the
// global references carry ~ where M syntax has ^. A real caret would cut the screen short and
// shift the pieces after it.
const QString withLot = QStringLiteral("I $D(~EWDTIML(\"C\",Y)),$P($G(~EWDTIMM(Y,0)),U,7)'=1");
// How many rows Page Up and Page Down move while the focus is in the search box.
constexpr int PageRows = 9;

} // namespace

// The order counts in two places: m_lblSelect must exist before newResults takes it, and
// showResults(false) comes after the layout is built because the height it sets depends on the
// layout's minimum.
frmLookupImm::frmLookupImm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLookupImm"));
    setWindowTitle(QStringLiteral("Vaccine Selection"));

    fraSearch = new QGroupBox(QStringLiteral("Search Criteria"), this);
    fraSearch->setObjectName(QStringLiteral("fraSearch"));
    auto *lblSearch = new QLabel(QStringLiteral("Search &Value"), fraSearch);
    txtSearch = lookupParts::newSearchText(fraSearch);
    lblSearch->setBuddy(txtSearch);
    cmdSearch = lookupParts::newSearchButton(fraSearch);
    auto *searchRow = new QHBoxLayout(fraSearch);
    searchRow->addWidget(lblSearch);
    searchRow->addWidget(txtSearch, 1);
    searchRow->addWidget(cmdSearch);
    optShow0 = new QRadioButton(QStringLiteral("Show &All Active Vaccines"), this);
    optShow0->setObjectName(QStringLiteral("opt(0)"));
    optShow0->setChecked(true);
    optShow1 = new QRadioButton(QStringLiteral("Show Only active Vaccines with a &Lot Number"), this);
    optShow1->setObjectName(QStringLiteral("opt(1)"));
    lookupParts::newOkCancel(this, cmdSearch, cmdSelect, cmdCancel);
    m_lblSelect = new QLabel(QStringLiteral("Select one of the following &Records"), this);
    m_lblSelect->setObjectName(QStringLiteral("lblSelect"));
    fgLookup = lookupParts::newResults(this, m_lblSelect);

    auto *options = new QVBoxLayout;
    options->addWidget(optShow0);
    options->addWidget(optShow1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdSelect);
    buttons->addWidget(cmdCancel);
    auto *middle = new QHBoxLayout;
    middle->addLayout(options, 1);
    middle->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraSearch);
    layout->addLayout(middle);
    layout->addWidget(m_lblSelect);
    layout->addWidget(fgLookup, 1);
    resize(520, 200);
    showResults(false);

    txtSearch->installEventFilter(this);
    fgLookup->installEventFilter(this);
    // Qt emits clicked for the user's click but not for setChecked, so RunQuery can set these
    // buttons from the saved option without starting another query.
    connect(optShow0, &QRadioButton::clicked, this, [this] { optionChosen(0); });
    connect(optShow1, &QRadioButton::clicked, this, [this] { optionChosen(1); });
    connect(cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmLookupImm::reject);
    connect(fgLookup, &zv::grid::Grid::cellClicked, this, [this](int, int) { cmdSelect->setDefault(true); });
    lookupParts::onDataRowDoubleClicked(fgLookup, this, [this] { cmdSelect_Click(); });
}

// Switches between the small form with only the search criteria and the tall one with the grid.
// The typing search in eventFilter also looks at m_resultsShown before it moves the selection.
void frmLookupImm::showResults(bool shown)
{
    m_resultsShown = shown;
    m_lblSelect->setVisible(shown);
    fgLookup->setVisible(shown);
    // The layout has to take in the changed visibility first, or the minimum height used below
    // would still be that of the previous state.
    if (layout())
        layout()->activate();
    resize(width(), qMax(TwipsToPixels(this, shown ? 5880 : 1950), minimumSizeHint().height()));
}

// With the form hidden this returns only when the choice is settled. With the form visible it just
// refills the grid and returns false, because the choice is still to come; the handlers that call
// it then ignore the result.
bool frmLookupImm::RunQuery(const QString &LookupValue, bool NoAutoReturn)
{
    try {
        txtSearch->setText(LookupValue);
        // The caret separates the pieces of the server argument, so one typed by the user must not
        // get through.
        const QString value = Translate(txtSearch->text().toUpper(), caret, QString());
        m_sRecId.clear();
        m_sName.clear();
        // Counts as cancelled until a lone match or cmdSelect_Click says otherwise, so an error or
        // a closed window needs no handling of its own.
        m_cancelled = true;
        fgLookup->clear();
        fgLookup->setRows(1);

        m_guard = true;
        // The saved option decides, not the button now checked. A value other than "1", or none at
        // all, means all active vaccines.
        const bool lot = GetUserParam(QStringLiteral("Imm-LookupOpt"), QString()) == QStringLiteral("1");
        (lot ? optShow1 : optShow0)->setChecked(true);
        const QString screen = lot ? withLot : allActive;
        m_guard = false;

        // The server reads this by position: the empty entries keep the screen in piece 7 and the
        // field list in piece 9.
        const QString argument = QStringList{QStringLiteral("9999999.14"), value, {}, {}, {}, {}, screen, {},
                                             QStringLiteral(".01;1.14")}
                                     .join(caret);
        const RpcReply reply = RunRPCTextReply(QStringLiteral("TAVUTL DICLKUP"), argument);
        if (reply.failed || CheckRPCError(reply.text, QString())) {
            cmdSelect->setEnabled(false);
            return false;
        }
        LoadGrid(ReplyRecords(reply.text));
        const int count = fgLookup->rows() - 1;
        cmdSelect->setEnabled(count > 0);

        // A lone match is taken without showing the form. A visible form never does this, so a
        // search the user starts there always leaves the pick to the user.
        if (count == 1 && !isVisible() && !NoAutoReturn) {
            m_sName = fgLookup->textMatrix(1, 1);
            m_sRecId = fgLookup->textMatrix(1, 0);
            m_cancelled = false;
            return true;
        }
        // LoadGrid leaves no row selected, so the lone row is selected here and Enter is enough to
        // take it.
        if (count == 1) {
            fgLookup->setRow(1);
            cmdSelect->setDefault(true);
        }
        // The form opens even with no match, so that the user can try another search; the grid is
        // then not brought up.
        if (!isVisible()) {
            if (count > 0)
                showResults(true);
            zv::ui::runModal(*this);
            hide();
        }
        return !m_cancelled;
    } catch (...) {
        ReportError(QStringLiteral("frmLookupImm"), QStringLiteral("RunQuery"));
        return false;
    }
}

// Fills the grid from records whose pieces 1, 3 and 4 are the ID, the name and the description.
// "12^A^B^C" gives a hidden 12, then B and C; piece 2 is only tested for being present.
void frmLookupImm::LoadGrid(const QStringList &Records)
{
    try {
        lookupParts::beginLoad(fgLookup, {QString(), QStringLiteral("Immunization"), QStringLiteral("Description")});
        fgLookup->setColHidden(0, true);
        fgLookup->setColWidth(1, 2000);
        QSet<QString> seen;
        for (const QString &record : Records) {
            // The first usable record of an ID wins. A record dropped for its empty second piece
            // is not noted as seen, so a later one with the same ID can still get in.
            const QString ien = GetPiece(record, caret, 1);
            if (seen.contains(ien) || GetPiece(record, caret, 2).isEmpty())
                continue;
            seen.insert(ien);
            fgLookup->addRow({ien, GetPiece(record, caret, 3), GetPiece(record, caret, 4)});
        }
        fgLookup->autoSize(1, 2);
        fgLookup->sort(1, zv::grid::SortOrder::GenericAscending);
        // Filling and sorting must not leave a row selected, or Select could take a vaccine nobody
        // chose.
        fgLookup->setRow(-1);
        fgLookup->setRedraw(true);
    } catch (...) {
        // Redraw is turned on again on this path too, so that a failed load does not leave the
        // grid frozen.
        fgLookup->setRedraw(true);
        ReportError(QStringLiteral("frmLookupImm"), QStringLiteral("LoadGrid"));
    }
}

void frmLookupImm::cmdSearch_Click()
{
    try {
        if (!lookupParts::hasSearchText(txtSearch))
            return;
        RunQuery(txtSearch->text(), false);
        // Row 0 holds the headings, so more than one row means at least one match.
        if (fgLookup->rows() > 1)
            showResults(true);
        else
            lookupParts::tellNoMatches();
    } catch (...) {
        ReportError(QStringLiteral("frmLookupImm"), QStringLiteral("cmdSearch_Click"));
    }
}

// Serves both the Select button and a double click. The results are stored before done, because
// done ends the modal run and RunQuery's caller reads them next.
void frmLookupImm::cmdSelect_Click()
{
    try {
        const int row = fgLookup->row();
        if (!fgLookup->isDataRow(row))
            return;
        m_sRecId = fgLookup->textMatrix(row, 0);
        m_sName = fgLookup->textMatrix(row, 1);
        m_cancelled = false;
        done(QDialog::Accepted);
    } catch (...) {
        ReportError(QStringLiteral("frmLookupImm"), QStringLiteral("cmdSelect_Click"));
    }
}

// QDialog also sends Escape and the window's close button here, so every way of dismissing the
// form counts as a cancel.
void frmLookupImm::reject()
{
    m_cancelled = true;
    QDialog::reject();
}

void frmLookupImm::optionChosen(int Index)
{
    if (m_guard)
        return;
    // Saved before the search, because RunQuery reads the option back; the other way round it
    // would search with the old option and check the old button again.
    SetUserParam(QStringLiteral("Imm-LookupOpt"), Index);
    RunQuery(txtSearch->text(), false);
}

void frmLookupImm::moveTo(int Row)
{
    fgLookup->setRow(Row);
    cmdSelect->setDefault(true);
}

void frmLookupImm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    txtSearch->setFocus();
    // A lone match gets the focus in place of the search box.
    if (fgLookup->rows() - 1 == 1) {
        fgLookup->setFocus();
        cmdSelect->setDefault(true);
    }
}

// Lets the user walk the grid and search it by typing without leaving the search box. Key presses
// move the selection; key releases search, because by then the box holds the new text.
bool frmLookupImm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == fgLookup && event->type() == QEvent::FocusIn) {
        cmdSearch->setDefault(false);
        return false;
    }
    if (watched != txtSearch)
        return QDialog::eventFilter(watched, event);
    const int first = 1;
    const int last = fgLookup->rows() - 1;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int current = fgLookup->row();
        // Stays below the first row when the key leads nowhere, such as Up with nothing selected.
        int target = -2;
        switch (key->key()) {
        case Qt::Key_Up:
            if (current >= first)
                target = qMax(first, current - 1);
            break;
        case Qt::Key_Down:
            if (last >= first && current != last)
                target = current < first ? first : current + 1;
            break;
        case Qt::Key_PageUp:
            if (last >= first)
                target = qMax(first, current - PageRows);
            break;
        case Qt::Key_PageDown:
            // With 20 rows, no selection gives row 9, row 5 gives 14 and row 15 stops at 20.
            if (last >= first)
                target = qMin(last, qMax(current, first - 1) + PageRows);
            break;
        default:
            return false;
        }
        // The text is cleared once a row is reached by key, so the next letter typed starts a new
        // prefix.
        if (target >= first) {
            txtSearch->clear();
            moveTo(target);
        }
        fgLookup->showRow(qMax(fgLookup->row(), first));
        return true; // the focus stays in the search box
    }
    if (event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp
            || key->key() == Qt::Key_PageDown || txtSearch->text().isEmpty())
            return false;
        // Moves to the first name that starts with the typed text. With no such row, or the grid
        // hidden, Enter starts a server search instead.
        if (key->key() != Qt::Key_Space) {
            const int found = fgLookup->findRowPrefix(txtSearch->text(), 1);
            if (m_resultsShown && found >= first)
                moveTo(found);
            else
                cmdSearch->setDefault(true);
        }
        if (fgLookup->row() >= first)
            fgLookup->showRow(fgLookup->row());
    }
    return false;
}

} // namespace modShared
