/*
 * Selects combo-box entries by text or number, and finds list rows from a point in twips. Both
 * selectors clear the selection and then take the first match from the top, so a failed search
 * leaves nothing selected. The point functions turn twips into pixels with the list's own DPI and
 * then map from the list to its viewport, the coordinates indexAt works in. ListItemFromPoint
 * falls back to the nearest row, while the tooltip and ListEntryAtPoint accept a direct hit only.
 */
#include "Objects/shared/SharedLists.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLocale>

#include <climits>
#include <cmath>
#include <optional>

namespace modShared {
namespace {

// A number as the platform's 32-bit conversion reads it: blanks around it allowed, halves
// rounded to the even neighbour.
std::optional<qint32> toLong(const QString &text)
{
    bool ok = false;
    // The C locale keeps "2.5" readable whatever the user's regional settings are.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // Tested before the cast, since converting a double outside the range of int is undefined.
    if (rounded < double(INT_MIN) || rounded > double(INT_MAX))
        return std::nullopt;
    return qint32(rounded);
}

int twipsToPixels(int twips, int dpi)
{
    // An inch has 1440 twips: 1500 twips at 96 dpi are 1500 * 96 / 1440 = 100 pixels.
    return int(std::nearbyint(double(twips) * dpi / 1440.0));
}

} // namespace

qint16 SelectComboByText(QComboBox *Combo, const QString &Text)
{
    // Because of this step, choosing the entry that was already current still fires the change
    // signals.
    Combo->setCurrentIndex(-1);
    for (int i = 0; i < Combo->count(); ++i) {
        if (QString::compare(Combo->itemText(i), Text, Qt::CaseInsensitive) == 0) {
            Combo->setCurrentIndex(i);
            break;
        }
    }
    return qint16(Combo->currentIndex());
}

qint16 SelectComboByItemData(QComboBox *Combo, const QString &Value)
{
    Combo->setCurrentIndex(-1);
    const std::optional<qint32> wanted = toLong(Value);
    if (!wanted)
        return -1;
    for (int i = 0; i < Combo->count(); ++i) {
        bool ok = false;
        const qlonglong data = Combo->itemData(i).toLongLong(&ok);
        // Without ok, an entry that has no numeric data would read as 0 and match a Value of "0".
        if (ok && data == *wanted) {
            Combo->setCurrentIndex(i);
            break;
        }
    }
    return qint16(Combo->currentIndex());
}

qint16 ListItemFromPoint(QAbstractItemView *List, int X, int Y)
{
    QWidget *client = List->viewport();
    const QPoint onList(twipsToPixels(X, List->logicalDpiX()), twipsToPixels(Y, List->logicalDpiY()));
    const QPoint point = client->mapFrom(List, onList);
    if (!client->rect().contains(point) || !List->model())
        return -1;
    const QModelIndex hit = List->indexAt(point);
    if (hit.isValid())
        return qint16(hit.row());
    // Below the last entry or beside one: the nearest entry, as the list box reports it.
    int nearest = -1;
    qint64 best = LLONG_MAX;
    const QModelIndex root = List->rootIndex();
    for (int row = 0; row < List->model()->rowCount(root); ++row) {
        const QRect rect = List->visualRect(List->model()->index(row, 0, root));
        // A row without a visible rectangle has no place to measure a distance to.
        if (rect.isEmpty())
            continue;
        // Zero while the point lies within the row's width. For a row spanning x 0 to 99 and y 0
        // to 19, the point (110, 30) gives dx 11, dy 11 and distance 242; squares compare like the
        // distances themselves, without a root.
        const qint64 dx = point.x() < rect.left() ? rect.left() - point.x() : qMax(0, point.x() - rect.right());
        const qint64 dy = point.y() < rect.top() ? rect.top() - point.y() : qMax(0, point.y() - rect.bottom());
        const qint64 distance = dx * dx + dy * dy;
        // Strictly less, so the upper of two equally near rows wins.
        if (distance < best) {
            best = distance;
            nearest = row;
        }
    }
    return qint16(nearest);
}

namespace {

QModelIndex entryAtPoint(QAbstractItemView *List, float X, float Y)
{
    QWidget *client = List->viewport();
    const QPoint onList(twipsToPixels(int(std::nearbyint(X)), List->logicalDpiX()),
                        twipsToPixels(int(std::nearbyint(Y)), List->logicalDpiY()));
    const QPoint point = client->mapFrom(List, onList);
    return client->rect().contains(point) ? List->indexAt(point) : QModelIndex();
}

} // namespace

qint16 ListEntryAtPoint(QAbstractItemView *List, float X, float Y)
{
    const QModelIndex hit = entryAtPoint(List, X, Y);
    return hit.isValid() ? qint16(hit.row()) : qint16(-1);
}

void ListTooltipFromPoint(QAbstractItemView *List, float X, float Y)
{
    // Only an entry the point lies on: the nearest one would name a line the mouse is not on.
    const QModelIndex hit = entryAtPoint(List, X, Y);
    if (!hit.isValid()) {
        // Otherwise the text of the entry last pointed at would stay up over blank space.
        List->setToolTip(QString());
        return;
    }
    List->setToolTip(hit.data(Qt::DisplayRole).toString().replace(QLatin1Char('\t'), QStringLiteral(" - ")));
}

} // namespace modShared
