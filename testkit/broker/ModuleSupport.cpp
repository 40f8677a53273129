/*
 * Takes a quoted, comma-separated subscript text apart in one pass, using a flag that tells
 * whether the current character lies inside quotes.
 */
#include "testkit/broker/ModuleSupport.h"

namespace zv::testkit {

QStringList subscriptItems(const QString &subscript)
{
    QStringList items;
    QString item;
    bool quoted = false;
    for (qsizetype i = 0; i < subscript.size(); ++i) {
        const QChar c = subscript.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // A doubled quote inside quotes yields one quote and skips its partner, so "a""b"
                // gives a"b.
                if (i + 1 < subscript.size() && subscript.at(i + 1) == QLatin1Char('"')) {
                    item += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                item += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            items << item;
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item has no comma after it, so empty input still gives one empty item.
    items << item;
    return items;
}

} // namespace zv::testkit
