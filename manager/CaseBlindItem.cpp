/*
 * Gives QListWidget's sorting a case-blind order for items.
 */
#include "manager/CaseBlindItem.h"

#include "platform/text/AsciiCase.h"

namespace zvManager {

CaseBlindItem::CaseBlindItem(const QString &text, QListWidget *list)
    : QListWidgetItem(text, list)
{
}

bool CaseBlindItem::operator<(const QListWidgetItem &other) const
{
    const int order = zv::text::asciiCompareNoCase(text(), other.text());
    // Texts differing only in case still get a fixed order: "Ab" before "ab".
    return order != 0 ? order < 0 : text() < other.text();
}

} // namespace zvManager
