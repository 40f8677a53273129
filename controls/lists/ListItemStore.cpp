#include "controls/lists/ListItemStore.h"

#include "controls/lists/ListDisplayRule.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>

namespace zv {

namespace {

bool lessNoCase(const std::unique_ptr<TzvListItem> &a, const std::unique_ptr<TzvListItem> &b)
{
    return text::asciiCompareNoCase(a->DisplayText, b->DisplayText) < 0;
}

} // namespace

ListItemStore::ListItemStore() = default;
ListItemStore::~ListItemStore() = default;

QString ListItemStore::displayTextFor(QStringView fullText) const
{
    return BuildDisplayText(fullText, m_delimiter, m_pieces, m_separator);
}

void ListItemStore::setSorted(bool sorted)
{
    if (m_sorted == sorted)
        return;
    m_sorted = sorted;
    if (m_sorted)
        std::stable_sort(m_items.begin(), m_items.end(), lessNoCase);
}

void ListItemStore::setSynonymRule(bool hide, const QString &chars)
{
    m_hideSynonyms = hide;
    m_synonymChars = chars;
    remeasure();
}

void ListItemStore::remeasure()
{
    for (auto &item : m_items)
        item->Synonym = synonym(item->DisplayText);
}

bool ListItemStore::synonym(const QString &displayText) const
{
    if (!m_hideSynonyms || m_synonymChars.isEmpty())
        return false;
    bool isSynonym = std::all_of(m_synonymChars.begin(), m_synonymChars.end(),
                                 [&](QChar c) { return displayText.contains(c); });
    if (m_synonymCheck)
        m_synonymCheck(displayText, isSynonym);
    return isSynonym;
}

std::unique_ptr<TzvListItem> ListItemStore::makeItem(const QString &fullText, quintptr userObject) const
{
    auto item = std::make_unique<TzvListItem>();
    item->FullText = fullText;
    item->DisplayText = displayTextFor(fullText);
    item->UserObject = userObject;
    item->Synonym = synonym(item->DisplayText);
    return item;
}

int ListItemStore::sortedPosition(const QString &displayText) const
{
    // After any equal texts, so equal items keep the order they came in.
    auto it = std::upper_bound(m_items.begin(), m_items.end(), displayText,
                               [](const QString &text, const std::unique_ptr<TzvListItem> &item) {
                                   return text::asciiCompareNoCase(text, item->DisplayText) < 0;
                               });
    return int(it - m_items.begin());
}

int ListItemStore::add(const QString &fullText, quintptr userObject)
{
    auto item = makeItem(fullText, userObject);
    const int at = m_sorted ? sortedPosition(item->DisplayText) : count();
    m_items.insert(m_items.begin() + at, std::move(item));
    return at;
}

int ListItemStore::insert(int index, const QString &fullText, quintptr userObject)
{
    if (index < 0)
        index = count();
    if (index > count())
        return -1;
    m_items.insert(m_items.begin() + index, makeItem(fullText, userObject));
    return index;
}

int ListItemStore::addMany(const QStringList &fullTexts)
{
    const int first = count();
    m_items.reserve(m_items.size() + size_t(fullTexts.size()));
    for (const QString &text : fullTexts)
        m_items.push_back(makeItem(text, 0));
    if (!m_sorted)
        return fullTexts.isEmpty() ? -1 : first;
    auto middle = m_items.begin() + first;
    std::stable_sort(middle, m_items.end(), lessNoCase);
    std::inplace_merge(m_items.begin(), middle, m_items.end(), lessNoCase);
    return -1;
}

void ListItemStore::remove(int index)
{
    if (isValid(index))
        m_items.erase(m_items.begin() + index);
}

void ListItemStore::clear()
{
    m_items.clear();
}

void ListItemStore::rebuild()
{
    for (auto &item : m_items) {
        item->DisplayText = displayTextFor(item->FullText);
        item->CheckState = cbUnchecked;
        item->Selected = false;
        item->Synonym = synonym(item->DisplayText);
    }
    if (m_sorted)
        std::stable_sort(m_items.begin(), m_items.end(), lessNoCase);
}

int ListItemStore::findPrefix(int after, QStringView prefix) const
{
    const int n = count();
    if (n == 0)
        return -1;
    int start = (after < 0 || after >= n) ? 0 : after + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        if (text::asciiStartsWithNoCase(m_items[size_t(i)]->DisplayText, prefix))
            return i;
    }
    return -1;
}

int ListItemStore::countPrefix(QStringView prefix, int limit) const
{
    int found = 0;
    for (const auto &item : m_items) {
        if (text::asciiStartsWithNoCase(item->DisplayText, prefix) && ++found >= limit)
            break;
    }
    return found;
}

} // namespace zv
