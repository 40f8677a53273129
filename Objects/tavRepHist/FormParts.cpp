/*
 * Supplies form helpers that keep no state between calls: choice lists, comment box keys, the
 * layout of a two-column grid and the cutting of server text at CR LF. The list and the key filter
 * created here belong to a Qt parent, so callers need not delete them.
 */
#include "Objects/tavRepHist/FormParts.h"

#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>

namespace KEPtavRepHist {

using namespace modShared;

namespace {

class EditKeys : public QObject
{
public:
    explicit EditKeys(QPlainTextEdit *Box)
        : QObject(Box)
        , m_box(Box)
    {
        // The filter is also the box's child, so it goes when the box does and m_box stays valid
        // while events arrive.
        Box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched != m_box || Event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(Event);
        // The keypad flag is dropped before the test; Shift or Alt held beside Ctrl leaves the key
        // to the box.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
            return false;
        int code = key->key();
        zv::ui::guard([&] { HandleEditKeys(code, 2, m_box); });
        // A code of zero after the call swallows the key press; otherwise the box handles it as
        // usual.
        return code == 0;
    }

private:
    QPlainTextEdit *m_box; // the parent
};

} // namespace

QComboBox *choiceList(QWidget *Parent, const QString &Name, const QStringList &Choices)
{
    auto *list = new QComboBox(Parent);
    list->setObjectName(Name);
    list->addItems(Choices);
    // Qt selects the first entry when items go into an empty list, so the choice is cleared after
    // filling.
    list->setCurrentIndex(-1);
    return list;
}

bool chooseEntry(QComboBox *List, const QString &Text)
{
    if (Text.isEmpty())
        return false;
    for (int i = 0; i < List->count(); ++i) {
        if (EqualsNoCase(List->itemText(i), Text)) {
            List->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

QList<QStringList> ReplyLines(const QString &Reply, int MinUpper)
{
    QList<QStringList> lines;
    if (RPCErrorCode(Reply) != 0)
        return lines;
    qsizetype start = 0;
    // Only text ended by CR LF makes a record: "A^B\r\nC" gives one line, A and B.
    for (qsizetype end = Reply.indexOf(QStringLiteral("\r\n")); end >= 0; end = Reply.indexOf(QStringLiteral("\r\n"), start)) {
        // An empty line is a record of empty pieces, as SplitMin pads it.
        lines << SplitMin(Reply.mid(start, end - start), QStringLiteral("^"), MinUpper);
        start = end + 2;
    }
    return lines;
}

QString NoteOnOneLine(const QString &Note)
{
    QString line = Note;
    // The final line end goes first, or it would become a trailing blank: "a\r\nb\r\n" reads "a
    // b".
    if (line.endsWith(QStringLiteral("\r\n")))
        line.chop(2);
    return line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

void keepEditKeys(QPlainTextEdit *Box)
{
    new EditKeys(Box);
}

void styleLabelGrid(zv::grid::Grid &Grid, ValueColumn Values)
{
    Grid.setColAlignment(0, Qt::AlignRight | Qt::AlignTop);
    Grid.setColAlignment(1, Qt::AlignLeft | Qt::AlignTop);
    Grid.setColBold(0, true);
    Grid.setColForeColor(0, QApplication::palette().color(QPalette::Highlight));
    if (Values == ValueColumn::AsWide) {
        Grid.autoSize(0, 1);
        Grid.fitRowHeights(0, 1);
        return;
    }
    Grid.autoSize(0, 0);
    // The width inside the frame, whichever scroll bars show now.
    const QScrollBar *vertical = Grid.verticalScrollBar();
    // A visible scroll bar has already narrowed the viewport, so its width is added back.
    const int inside = Grid.viewport()->width() + (vertical->isVisible() ? vertical->width() : 0);
    const auto fit = [&](int Reserved) {
        const int rest = inside - Grid.columnWidth(0) - Reserved;
        if (rest > 0)
            Grid.setColWidth(1, Grid.pixelsToTwips(rest));
        // Heights follow the width, since the width decides where values wrap.
        Grid.fitRowHeights(0, 1);
    };
    fit(0);
    // Rows taller than the grid bring the vertical scroll bar: the values wrap beside it.
    int height = 0;
    for (int row = 0; row < Grid.rows(); ++row)
        height += Grid.rowHeight(row);
    const QScrollBar *horizontal = Grid.horizontalScrollBar();
    if (height > Grid.viewport()->height() + (horizontal->isVisible() ? horizontal->height() : 0))
        fit(Grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &Grid));
}

} // namespace KEPtavRepHist
