/*
 * Builds the widgets, rows and signal wiring that lookup forms share, and keeps their display
 * choices in user parameters. A form creates its controls here, joins them with connectSteps, and
 * brackets each grid load between beginLoad and a step that turns redraw on again. The menu index
 * from buildDisplayMenu runs through the whole display choice: it is passed to Choose, interpreted
 * by saveDisplayChoice, stored as the parameter's value and read back by loadDisplayChoice. The
 * widgets belong to the Parent passed in, while the row layouts start without one and must be
 * added to the form's layout.
 */
#include "Objects/shared/forms/lookups/LookupFormParts.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedParams.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "platform/grid/Grid.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace modShared::lookupParts {
namespace {

// A kept user parameter: "" when unset, or when the server answered with an error ("-1^...").
QString keptChoice(const QString &Name)
{
    // The choices stored through this namespace are the numbers 0 to 4, so a leading minus can't
    // be a kept choice.
    const QString value = GetUserParam(Name, QString());
    return value.startsWith(QLatin1Char('-')) ? QString() : value;
}

} // namespace

// Both buttons share Parent, and Qt makes radio buttons with the same parent exclusive: ticking
// one clears the other. Another pair on the same parent would join this group unless it is put in
// a button group of its own.
QLabel *newOptions(QWidget *Parent, const QString &LabelText, const QString &CodeText, QRadioButton *&Lexicon,
                   QRadioButton *&Code)
{
    auto *label = new QLabel(LabelText, Parent);
    Lexicon = new QRadioButton(QStringLiteral("Le&xicon"), Parent);
    Lexicon->setObjectName(QStringLiteral("opt(0)"));
    Lexicon->setChecked(true);
    label->setBuddy(Lexicon);
    Code = new QRadioButton(CodeText, Parent);
    Code->setObjectName(QStringLiteral("opt(1)"));
    return label;
}

QLabel *newSearch(QWidget *Parent, QLineEdit *&Search, QPushButton *&Button)
{
    auto *label = new QLabel(QStringLiteral("Search &Value"), Parent);
    Search = newSearchText(Parent);
    label->setBuddy(Search);
    Button = newSearchButton(Parent);
    return label;
}

QLineEdit *newSearchText(QWidget *Parent)
{
    auto *edit = new QLineEdit(Parent);
    edit->setObjectName(QStringLiteral("txtSearch"));
    guardArgumentText(edit);
    return edit;
}

QPushButton *newSearchButton(QWidget *Parent)
{
    auto *button = new QPushButton(QStringLiteral("&Search"), Parent);
    button->setObjectName(QStringLiteral("cmdSearch"));
    return button;
}

void newOkCancel(QWidget *Parent, QPushButton *Search, QPushButton *&Select, QPushButton *&Cancel)
{
    Select = new QPushButton(QStringLiteral("&OK"), Parent);
    Select->setObjectName(QStringLiteral("cmdSelect"));
    Select->setEnabled(false);
    Cancel = new QPushButton(QStringLiteral("&Cancel"), Parent);
    Cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Inside a QDialog push buttons are auto-default from the start, so the focused one would take
    // Enter in place of the default button set below.
    for (QPushButton *button : {Search, Select, Cancel})
        button->setAutoDefault(false);
    Search->setDefault(true);
}

zv::grid::Grid *newResults(QWidget *Parent, QLabel *Label)
{
    auto *grid = new zv::grid::Grid(Parent);
    grid->setObjectName(QStringLiteral("fgLookup"));
    // Sized to their texts, the columns left a blank strip at the right of the results.
    grid->setExtendLastCol(true);
    Label->setBuddy(grid);
    return grid;
}

QCheckBox *newNarrative(QWidget *Parent, const QString &Text)
{
    auto *box = new QCheckBox(Text, Parent);
    box->setObjectName(QStringLiteral("chkNarrative"));
    return box;
}

QHBoxLayout *searchRow(QLineEdit *Search, QPushButton *Button)
{
    auto *row = new QHBoxLayout;
    row->addWidget(Search, 1);
    row->addWidget(Button);
    return row;
}

QHBoxLayout *buttonRow(QWidget *Leading, QPushButton *Select, QPushButton *Cancel)
{
    auto *row = new QHBoxLayout;
    if (Leading)
        row->addWidget(Leading);
    // The stretch takes the spare width, which keeps OK and Cancel at the right edge even without
    // a leading widget.
    row->addStretch(1);
    row->addWidget(Select);
    row->addWidget(Cancel);
    return row;
}

QHBoxLayout *optionRow(QLabel *Label, QRadioButton *Option0, QRadioButton *Option1)
{
    auto *row = new QHBoxLayout;
    row->addWidget(Label);
    row->addWidget(Option0);
    row->addWidget(Option1);
    row->addStretch(1);
    return row;
}

bool hasSearchText(const QLineEdit *Search)
{
    if (!Search->text().isEmpty())
        return true;
    ErrorBox(QStringLiteral("You must first enter some text to be searched."), QStringLiteral("Nothing to Search"));
    return false;
}

void tellNoMatches()
{
    // LastRPCFailed is shared by all calls, so this has to run straight after the search, before
    // another call can change it.
    if (!LastRPCFailed)
        InfoBox(QStringLiteral("Search found no matches."), QStringLiteral("Find Record"));
}

void connectSteps(QDialog *Form, QLineEdit *Search, QPushButton *SearchButton, QPushButton *Select,
                  QPushButton *Cancel, zv::grid::Grid *Grid, std::function<void()> SearchStep,
                  std::function<void()> SelectStep)
{
    // Form is the context of these connections, so they end with it and the steps may safely use
    // the form's members.
    QObject::connect(SearchButton, &QPushButton::clicked, Form, [SearchStep] { SearchStep(); });
    QObject::connect(Select, &QPushButton::clicked, Form, [SelectStep] { SelectStep(); });
    QObject::connect(Cancel, &QPushButton::clicked, Form, &QDialog::reject);
    // textEdited fires for the user's typing but not for setText, so text put in by the form
    // leaves the default button alone.
    QObject::connect(Search, &QLineEdit::textEdited, Form, [SearchButton] { SearchButton->setDefault(true); });
    // SelectStep is moved away here, so this must stay after the Select connection, which takes
    // its own copy.
    onDataRowDoubleClicked(Grid, Form, std::move(SelectStep));
}

void refitOnColumnResize(zv::grid::Grid *Grid)
{
    // Resizes made while a load has redraw off are passed over, which spares a refit for each
    // column the load sizes. Column 0 never triggers one.
    QObject::connect(Grid->horizontalHeader(), &QHeaderView::sectionResized, Grid, [Grid](int section) {
        if (Grid->redraw() && section >= 1)
            Grid->fitRowHeights(section, section);
    });
}

void onDataRowDoubleClicked(zv::grid::Grid *Grid, QObject *Context, std::function<void()> Choose)
{
    QObject::connect(Grid, &zv::grid::Grid::cellDoubleClicked, Context,
                     [Grid, Choose = std::move(Choose)](int row, int) {
                         if (Grid->isDataRow(row))
                             Choose();
                     });
}

int chosenRowOrWarn(zv::grid::Grid *Grid)
{
    // The current row can be the header or -1 when nothing is selected; isDataRow sorts both out,
    // so a result other than -1 can be used as a data row.
    const int row = Grid->row();
    if (Grid->isDataRow(row))
        return row;
    WarningBox(QStringLiteral("You must first click on the row that you wish to select."),
               QStringLiteral("Row Not Yet Selected"));
    return -1;
}

// Redraw stays off on return. The caller must turn it on again, through endWrappedLoad or by
// itself, also when the load fails.
void beginLoad(zv::grid::Grid *Grid, int Cols)
{
    Grid->setRedraw(false);
    Grid->clear();
    Grid->setFixedRows(1);
    Grid->setFixedCols(0);
    Grid->setCols(Cols);
    Grid->setRows(1);
}

void beginLoad(zv::grid::Grid *Grid, const QStringList &Headers)
{
    // The columns must exist before they are titled, and the clearing done here would wipe titles
    // set earlier.
    beginLoad(Grid, int(Headers.size()));
    Grid->setHeaders(Headers);
}

// Wrapping is switched on before the columns are sized. The row heights come last, for column 2
// alone, because refitOnColumnResize ignores the width changes made while redraw was still off.
void endWrappedLoad(zv::grid::Grid *Grid, int LastCol)
{
    Grid->setWordWrap(true);
    Grid->autoSize(1, LastCol);
    Grid->setRow(-1);
    Grid->setRedraw(true);
    Grid->fitRowHeights(2, 2);
}

QList<QAction *> buildDisplayMenu(QMenu *Menu, QObject *Context, std::function<void(int)> Choose)
{
    Menu->setObjectName(QStringLiteral("mnuPopup"));
    const char *items[] = {"Display &Long Narrative", "Display &Short Text", "", "UpperCase", "MixedCase"};
    QList<QAction *> actions;
    for (int i = 0; i < 5; ++i) {
        // The separator takes a place in the list too, so a position in it equals the menu index:
        // Items[3] is "UpperCase", not "MixedCase".
        QAction *action = i == 2 ? Menu->addSeparator() : Menu->addAction(QString::fromUtf8(items[i]));
        action->setObjectName(QStringLiteral("mnuOpt(%1)").arg(i));
        action->setCheckable(i != 2);
        actions << action;
        if (i != 2)
            QObject::connect(action, &QAction::triggered, Context, [Choose, i] { Choose(i); });
    }
    return actions;
}

// The items are in no exclusive group and a click toggles the one clicked, so both pairs are
// ticked afresh from the flags before each opening.
void popupDisplayMenu(QMenu *Menu, const QList<QAction *> &Items, bool ShortText, bool UpperCase)
{
    Items[0]->setChecked(!ShortText);
    Items[1]->setChecked(ShortText);
    Items[3]->setChecked(UpperCase);
    Items[4]->setChecked(!UpperCase);
    Menu->popup(QCursor::pos());
}

void popupDisplayMenuOnRightClick(zv::grid::Grid *Grid, QRadioButton *Code, QMenu *Menu, const QList<QAction *> &Items,
                                  const bool *ShortText, const bool *UpperCase)
{
    // The lambda copies the item list but only the addresses of the flags. It reads them at the
    // click, so the flags must live as long as both Grid and Menu.
    QObject::connect(Grid, &zv::grid::Grid::mouseReleased, Menu, [=](Qt::MouseButton button, int, int) {
        if (button == Qt::RightButton && Code->isChecked())
            popupDisplayMenu(Menu, Items, *ShortText, *UpperCase);
    });
}

// Index 0 or 1 sets the text length and 3 or 4 the case, each leaving the other flag alone: 4
// clears UpperCase and stores 4 under "-mnuCase". Index 2, the separator, changes nothing.
void saveDisplayChoice(const QString &Prefix, int Index, bool &ShortText, bool &UpperCase)
{
    if (Index == 0 || Index == 1) {
        ShortText = Index == 1;
        SetUserParam(Prefix + QStringLiteral("-mnuDisplay"), Index);
    } else if (Index == 3 || Index == 4) {
        UpperCase = Index == 3;
        SetUserParam(Prefix + QStringLiteral("-mnuCase"), Index);
    }
}

void loadDisplayChoice(const QString &Prefix, bool &ShortText, bool &UpperCase)
{
    const QString display = keptChoice(Prefix + QStringLiteral("-mnuDisplay"));
    // Any kept value but "0" means short text, whereas for the case below any kept value but "3"
    // means mixed case.
    if (!display.isEmpty())
        ShortText = display != QStringLiteral("0");
    const QString textCase = keptChoice(Prefix + QStringLiteral("-mnuCase"));
    if (!textCase.isEmpty())
        UpperCase = textCase == QStringLiteral("3");
}

void keepNarrativeChoice(QCheckBox *Box, const QString &Prefix)
{
    // clicked is not emitted by setChecked, so loadNarrativeChoice can tick the box without
    // writing the parameter back.
    QObject::connect(Box, &QCheckBox::clicked, Box, [Box, Prefix] {
        SetUserParam(Prefix + QStringLiteral("-chk"), Box->isChecked() ? 1 : 0);
    });
}

void loadNarrativeChoice(QCheckBox *Box, const QString &Prefix)
{
    const QString chk = keptChoice(Prefix + QStringLiteral("-chk"));
    // toInt gives 0 for text that is no number, so such a value unticks the box.
    if (!chk.isEmpty())
        Box->setChecked(chk.toInt() != 0);
}

} // namespace modShared::lookupParts
