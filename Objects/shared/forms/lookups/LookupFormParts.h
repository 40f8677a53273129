#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QCheckBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QObject;
class QPushButton;
class QRadioButton;
class QWidget;

namespace zv::grid {
class Grid;
}

// Controls and steps the lookup forms have in common.
namespace modShared::lookupParts {

// The label (LabelText) and the two lookup options: "opt(0)", the lexicon, chosen, the
// label's buddy, and "opt(1)", the code (CodeText).
QLabel *newOptions(QWidget *Parent, const QString &LabelText, const QString &CodeText, QRadioButton *&Lexicon,
                   QRadioButton *&Code);
// The "Search &Value" label with the search box, its buddy, and the search button.
QLabel *newSearch(QWidget *Parent, QLineEdit *&Search, QPushButton *&Button);
// "txtSearch", guarded against texts that would break the query argument.
QLineEdit *newSearchText(QWidget *Parent);
// "cmdSearch".
QPushButton *newSearchButton(QWidget *Parent);
// "cmdSelect" (off until there is something to choose) and "cmdCancel"; Enter runs the
// search until a row is chosen, so no button takes Enter by focus.
void newOkCancel(QWidget *Parent, QPushButton *Search, QPushButton *&Select, QPushButton *&Cancel);

// "fgLookup", the results grid, the buddy of Label: the last column shown takes the room the
// others leave.
zv::grid::Grid *newResults(QWidget *Parent, QLabel *Label);
// "chkNarrative": the search text goes back as the narrative.
QCheckBox *newNarrative(QWidget *Parent, const QString &Text);

// The search box with its button on the right.
QHBoxLayout *searchRow(QLineEdit *Search, QPushButton *Button);
// Leading (may be null), then OK and Cancel on the right.
QHBoxLayout *buttonRow(QWidget *Leading, QPushButton *Select, QPushButton *Cancel);
// The lookup option label and its two choices, on the left.
QHBoxLayout *optionRow(QLabel *Label, QRadioButton *Option0, QRadioButton *Option1);

// False, after an error box, when the search box is empty.
bool hasSearchText(const QLineEdit *Search);
// Tells the user a search found nothing; a failed call has shown its own box already and
// "no matches" would misstate it.
void tellNoMatches();

// Wires a search-and-choose form: Search and Select run their steps, Cancel rejects the form,
// typing makes Search the default button again, and a double-clicked data row chooses.
void connectSteps(QDialog *Form, QLineEdit *Search, QPushButton *SearchButton, QPushButton *Select,
                  QPushButton *Cancel, zv::grid::Grid *Grid, std::function<void()> SearchStep,
                  std::function<void()> SelectStep);
// A wrapped grid fits its rows again when a column's width changes.
void refitOnColumnResize(zv::grid::Grid *Grid);

// Runs Choose when a data row (not the header) is double-clicked.
void onDataRowDoubleClicked(zv::grid::Grid *Grid, QObject *Context, std::function<void()> Choose);
// The row chosen, or -1 after telling the user to click one first.
int chosenRowOrWarn(zv::grid::Grid *Grid);

// Empties the grid for a load: redraw off, one header row, Cols columns.
void beginLoad(zv::grid::Grid *Grid, int Cols);
// The same with a column per header, titled.
void beginLoad(zv::grid::Grid *Grid, const QStringList &Headers);
// Ends a load of wrapped texts in column 2: fitted, nothing selected, redrawn.
void endWrappedLoad(zv::grid::Grid *Grid, int LastCol);

// Names the popup "mnuPopup" and fills it with "mnuOpt(0)".."mnuOpt(4)" (2 is the separator); Choose gets the index.
QList<QAction *> buildDisplayMenu(QMenu *Menu, QObject *Context, std::function<void(int)> Choose);
// Ticks the current display choices and opens the popup at the mouse.
void popupDisplayMenu(QMenu *Menu, const QList<QAction *> &Items, bool ShortText, bool UpperCase);
// A right click on Grid opens the display menu while Code is the chosen option, ticked from the
// flags as they are then; the flags belong to the form that owns Grid.
void popupDisplayMenuOnRightClick(zv::grid::Grid *Grid, QRadioButton *Code, QMenu *Menu, const QList<QAction *> &Items,
                                  const bool *ShortText, const bool *UpperCase);
// Applies a display menu choice and keeps it in the user parameter Prefix + "-mnuDisplay"
// or Prefix + "-mnuCase".
void saveDisplayChoice(const QString &Prefix, int Index, bool &ShortText, bool &UpperCase);
// Reads back the display choices kept by saveDisplayChoice; unset ones, and error replies
// (starting with "-"), leave the choices as they are.
void loadDisplayChoice(const QString &Prefix, bool &ShortText, bool &UpperCase);
// Keeps Box's tick in the user parameter Prefix + "-chk" each time the user clicks it.
void keepNarrativeChoice(QCheckBox *Box, const QString &Prefix);
// Ticks Box as kept by keepNarrativeChoice; unset, or an error reply, leaves it as it is.
void loadNarrativeChoice(QCheckBox *Box, const QString &Prefix);

} // namespace modShared::lookupParts
