#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QEvent;
class QObject;
class QPlainTextEdit;
class QWidget;

namespace modShared {
} // namespace modShared

namespace zv::grid {
class Grid;
}

// What the personal health forms share beyond the shared data-entry services.
namespace KEPtavRepHist {

// A drop-down list of fixed choices that starts with none chosen.
QComboBox *choiceList(QWidget *Parent, const QString &Name, const QStringList &Choices);
// Chooses the first entry equal to Text ignoring case; false, the list left as it was, when
// none is (an empty Text chooses nothing either).
bool chooseEntry(QComboBox *List, const QString &Text);

// The records of a list reply, each cut at "^" into at least MinUpper + 1 pieces (index 0 is
// piece 1); an error reply holds none.
QList<QStringList> ReplyLines(const QString &Reply, int MinUpper);

// A note's lines, as the server sends them (each ended by CR LF), on one line joined by blanks.
QString NoteOnOneLine(const QString &Note);

// Ctrl+A, C, V, X, Y and Z in a comment box act as the shared edit keys do.
void keepEditKeys(QPlainTextEdit *Box);

// A two-column grid of names and values: the names right-aligned, bold and in the highlight
// colour and their column as wide as they are; the values as wide as theirs (AsWide) or
// filling the rest of the grid (Fill), where long ones wrap; each row as high as its text.
enum class ValueColumn { AsWide, Fill };
void styleLabelGrid(zv::grid::Grid &Grid, ValueColumn Values = ValueColumn::AsWide);

} // namespace KEPtavRepHist
