/*
 * Fills a list with topic items from one server call and later picks the row matching a topic's
 * suffix, so a list has to be loaded before a selection can find its row.
 */
#include "Objects/shared/forms/entry/EducationTopicItems.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/FormText.h"
#include "common/mstrings/Delimiters.h"
#include "platform/text/AsciiCase.h"

#include <QListWidget>

namespace modShared {

void loadTopicItems(QListWidget *List)
{
    using zv::caret;
    const QString reply = RunRPCText(QStringLiteral("TAVVPED GETTOPIC"), zv::com::Variant(QString()));
    if (reply.isEmpty() || CheckRPCError(reply, QString()))
        return;
    for (const QString &record : ReplyRecords(reply)) {
        if (record.isEmpty())
            break;
        auto *item = new QListWidgetItem(GetPiece(record, caret, 2), List);
        item->setData(Qt::UserRole, GetPiece(record, caret, 1).toInt());
    }
}

void selectTopicItemOf(QListWidget *List, const QString &TopicText)
{
    // "250.00-Diet" gives "DIET". The rows' texts are compared as they stand, without being put in
    // upper case themselves.
    const QString suffix = zv::text::asciiUpper(GetPiece(TopicText, QStringLiteral("-"), 2));
    for (int i = 0; i < List->count(); ++i) {
        if (List->item(i)->text() == suffix) {
            List->setCurrentRow(i);
            return;
        }
    }
}

} // namespace modShared
