/*
 * Builds the common frame of a code lookup dialog: options, search row, results grid, display menu
 * and buttons, wired to the form's search and select steps. The constructor makes none of these,
 * so build has to run before the form is shown; resizeEvent relies on the grid it creates. A
 * helper object moves the default button between Search and OK as the focus moves.
 */
#include "Objects/shared/forms/lookups/CodeLookupForm.h"

#include "Objects/shared/forms/lookups/LookupFormParts.h"
#include "platform/grid/Grid.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace modShared {
namespace {

// Enter does what the focus is on: in the search box it searches, in the results it takes
// the marked row (it searched again, and only Alt+O chose).
class DefaultFollowsFocus : public QObject
{
public:
    // The grid is its parent, so the filter lives and goes with the grid.
    DefaultFollowsFocus(QLineEdit *Search, QPushButton *SearchButton, zv::grid::Grid *Grid, QPushButton *Select)
        : QObject(Grid)
        , m_search(Search)
        , m_searchButton(SearchButton)
        , m_grid(Grid)
        , m_select(Select)
    {
        Search->installEventFilter(this);
        Grid->installEventFilter(this);
        // A row may become marked while the grid already has the focus, when no FocusIn follows.
        // Without the focus nothing changes, so results arriving while the user is in the search
        // box leave Enter on Search.
        connect(Grid, &zv::grid::Grid::currentCellChanged, this, [this] {
            if (m_grid->hasFocus())
                chooseFromGrid();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        if (watched == m_search)
            m_searchButton->setDefault(true);
        else if (watched == m_grid)
            chooseFromGrid();
        // Returning false lets the widget handle its own focus event as usual.
        return false;
    }

private:
    void chooseFromGrid()
    {
        // With OK disabled or no data row marked, the default stays on the button that had it.
        if (m_select->isEnabled() && m_grid->isDataRow(m_grid->row()))
            m_select->setDefault(true);
    }

    QLineEdit *m_search;
    QPushButton *m_searchButton;
    zv::grid::Grid *m_grid;
    QPushButton *m_select;
};

} // namespace

CodeLookupForm::CodeLookupForm(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
}

// ShortText and UpperCase are kept as pointers and used at each menu choice, so they must not be
// null and must outlive the form.
void CodeLookupForm::build(const QString &Prefix, const Captions &Texts, bool *ShortText, bool *UpperCase,
                           const std::function<void(QVBoxLayout *)> &Extras)
{
    m_prefix = Prefix;
    m_shortText = ShortText;
    m_upperCase = UpperCase;

    QLabel *lblOption = lookupParts::newOptions(this, Texts.option, Texts.code, optLookup0, optLookup1);
    QLabel *lblSearch = lookupParts::newSearch(this, txtSearch, cmdSearch);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lookupParts::optionRow(lblOption, optLookup0, optLookup1));
    layout->addWidget(lblSearch);
    layout->addLayout(lookupParts::searchRow(txtSearch, cmdSearch));
    // Extras adds its rows between the search and the results. It may be empty, and calling an
    // empty std::function would throw.
    if (Extras)
        Extras(layout);
    auto *lblSelect = new QLabel(Texts.select, this);
    fgLookup = lookupParts::newResults(this, lblSelect);
    chkNarrative = lookupParts::newNarrative(this, Texts.narrative);
    lookupParts::newOkCancel(this, cmdSearch, cmdSelect, cmdCancel);
    mnuPopup = new QMenu(this);
    m_menu = lookupParts::buildDisplayMenu(mnuPopup, this, [this](int i) { mnuOpt_Click(i); });
    layout->addWidget(lblSelect);
    layout->addWidget(fgLookup, 1);
    layout->addLayout(lookupParts::buttonRow(chkNarrative, cmdSelect, cmdCancel));

    lookupParts::connectSteps(this, txtSearch, cmdSearch, cmdSelect, cmdCancel, fgLookup, [this] { cmdSearch_Click(); },
                              [this] { cmdSelect_Click(); });
    // Needs the four widgets already made, as it keeps their pointers; the grid owns it, so
    // nothing here deletes it.
    new DefaultFollowsFocus(txtSearch, cmdSearch, fgLookup, cmdSelect);
    lookupParts::keepNarrativeChoice(chkNarrative, Prefix);
    lookupParts::refitOnColumnResize(fgLookup);
    lookupParts::popupDisplayMenuOnRightClick(fgLookup, optLookup1, mnuPopup, m_menu, ShortText, UpperCase);
}

void CodeLookupForm::mnuOpt_Click(int Index)
{
    lookupParts::saveDisplayChoice(m_prefix, Index, *m_shortText, *m_upperCase);
    // Redraws from the kept records, so a new length or case needs no new search.
    LoadGrid(m_records);
}

void CodeLookupForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fgLookup->fitRowHeights(2, 2);
}

} // namespace modShared
