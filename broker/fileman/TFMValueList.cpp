/*
 * Edits a word-processing field as a two-column grid, turning each "name=value" line into a row
 * and back. SetStrings fills the grid for loads and for direct callers, and Strings rebuilds the
 * lines for filing. Both edits and fills arrive at onStringsChanged, which m_loading silences
 * while a value is being loaded. Focus is watched across the whole application, because the cell
 * editor is a child widget with focus of its own.
 */
#include "broker/fileman/TFMValueList.h"

#include "broker/TParamItem.h"
#include "broker/fileman/TFMFieldObj.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFMMemo.h"

#include <QApplication>
#include <QHeaderView>

namespace zv {

TFMValueList::TFMValueList(QWidget *parent)
    : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setVisible(false);
    connect(this, &QTableWidget::itemChanged, this, [this] { onStringsChanged(); });
    // The grid's cell editor takes the focus while a cell is edited: entering and leaving are
    // judged for the grid and its editor together.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const auto inside = [this](QWidget *w) { return w && (w == this || isAncestorOf(w)); };
        if (inside(old) && !inside(now))
            guardedExit();
        else if (!inside(old) && inside(now))
            guardedEnter();
    });
}

// Children going away move the focus; by then this object is half destroyed and must not
// be told about it.
TFMValueList::~TFMValueList()
{
    disconnect(m_focusWatch);
}

void TFMValueList::onStringsChanged()
{
    if (m_loading)
        return;
    SetFMModified(true);
    if (OnStringsChange)
        OnStringsChange();
}

QStringList TFMValueList::Strings() const
{
    QStringList out;
    for (int r = 0; r < rowCount(); ++r) {
        const QTableWidgetItem *name = item(r, 0);
        const QTableWidgetItem *value = item(r, 1);
        // A cell without an item reads as empty text, so an untouched row gives "=".
        out << (name ? name->text() : QString()) + QLatin1Char('=') + (value ? value->text() : QString());
    }
    return out;
}

void TFMValueList::SetStrings(const QStringList &lines)
{
    // LoadValue and CommitValue call this with the flag already set. Putting the old state back,
    // instead of false, keeps the closing onStringsChanged silent for them, while a direct caller
    // gets one notification for the whole fill.
    const bool loading = m_loading;
    m_loading = true;
    setRowCount(0);
    setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const QString &line = lines.at(r);
        // Only the first "=" splits: "a=b=c" becomes "a" and "b=c". A line "abc" has no "=" and
        // becomes a name with an empty value, which Strings returns as "abc=".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        setItem(r, 0, new QTableWidgetItem(eq < 0 ? line : line.left(eq)));
        setItem(r, 1, new QTableWidgetItem(eq < 0 ? QString() : line.mid(eq + 1)));
    }
    m_loading = loading;
    onStringsChanged();
}

void TFMValueList::CommitValue()
{
    // Emptiness goes by rows, so a single row with blank cells already counts as text.
    commitWPText(rowCount() == 0, [this](const TFMFieldObj &loaded) {
        m_loading = true;
        SetStrings(loaded.WPText);
        m_loading = false;
    });
}

void TFMValueList::LoadValue(const TFMFieldObj *value)
{
    value = valueToLoad(value);
    // With nothing to load, the grid and RecordIENS stay as they were.
    if (!value)
        return;
    m_loading = true;
    RecordIENS = value->IENS();
    SetStrings(value->WPText);
    m_loading = false;
}

bool TFMValueList::HasRequiredValue()
{
    return !FMRequired || rowCount() > 0;
}

void TFMValueList::AddFilerEntry(TParamItem &item, int n)
{
    AddWPFilerEntry(item, n, filerHead(), Strings());
}

} // namespace zv
