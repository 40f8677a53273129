/*
 * Keeps list records in fixed blocks and orders them through a vector of pointers, so sorting and
 * inserting move pointers while each record stays at its address. Adding takes a spare record,
 * fills in its shown text and synonym mark, and places its pointer; removing empties the record
 * and returns it to the spares. Prefix searches are binary while the list is sorted and in order,
 * and scan otherwise. New pieces, delimiter or separator reach existing items only through
 * rebuild().
 */
#include "controls/lists/ListItemStore.h"

#include "controls/lists/ControlSingletons.h"
#include "controls/lists/ListDisplayRule.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>
#include <mutex>

namespace zv {

namespace {

// Blocks pass between stores without their length, so every block must hold exactly this many
// records.
constexpr size_t kBlockSize = 256;

bool lessNoCase(const TzvListItem *a, const TzvListItem *b)
{
    return text::asciiCompareNoCase(a->DisplayText, b->DisplayText) < 0;
}

// Blocks of emptied records that one list let go and the next takes. A list filled and dropped
// again and again (a lookup window opened anew) would otherwise hand its memory back to the
// system each time, the freed blocks gathering the freed texts around them into memory given
// back, and take every page of it again on the next fill: that cost more than the fill.
// Kept up to a bound: a list of some hundred thousand records.
class SpareBlocks
{
public:
    // 512 blocks of 256 records come to 131,072 records.
    static constexpr size_t MaxBlocks = 512;

    static SpareBlocks &instance()
    {
        // The pool object is never deleted, so a list destroyed during program exit can still give
        // its blocks back. The registered reset frees only the blocks held at that moment.
        static SpareBlocks *blocks = [] {
            auto *made = new SpareBlocks;
            RegisterControlSingleton([made] { made->release(); });
            return made;
        }();
        return *blocks;
    }

    std::unique_ptr<TzvListItem[]> take()
    {
        {
            const std::lock_guard lock(m_lock);
            if (!m_blocks.empty()) {
                std::unique_ptr<TzvListItem[]> block = std::move(m_blocks.back());
                m_blocks.pop_back();
                return block;
            }
        }
        // Allocated after the lock's scope has ended, so other threads need not wait for it.
        return std::unique_ptr<TzvListItem[]>(new TzvListItem[kBlockSize]);
    }

    // The block's records must be empty.
    void give(std::unique_ptr<TzvListItem[]> block)
    {
        const std::lock_guard lock(m_lock);
        // Past the bound the block is not stored and is freed with the parameter.
        if (m_blocks.size() < MaxBlocks)
            m_blocks.push_back(std::move(block));
    }

    void release()
    {
        // Declared before the lock, so it is destroyed after it: the blocks are freed once the
        // mutex is open again.
        std::vector<std::unique_ptr<TzvListItem[]>> blocks;
        const std::lock_guard lock(m_lock);
        blocks.swap(m_blocks);
    }

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<TzvListItem[]>> m_blocks;
};

} // namespace

void TzvListItem::SetReference(const com::Variant &value)
{
    // An Empty value drops the allocation, and Reference() reads the null pointer back as Empty.
    if (value.isEmpty())
        m_reference.reset();
    else if (m_reference)
        *m_reference = value;
    else
        m_reference = std::make_unique<com::Variant>(value);
}

ListItemStore::ListItemStore() = default;

ListItemStore::~ListItemStore()
{
    // Hands the blocks to the shared pool instead of freeing them.
    clear();
}

QString ListItemStore::displayTextFor(QStringView fullText) const
{
    return BuildDisplayText(fullText, m_delimiter, m_pieces, m_separator);
}

void ListItemStore::setSorted(bool sorted)
{
    // Switching sorting off leaves the items where they are. Order is not tracked while it is off,
    // so switching it on sorts everything and sets m_inOrder afresh.
    if (m_sorted == sorted)
        return;
    m_sorted = sorted;
    if (m_sorted) {
        sortFrom(0);
        m_inOrder = true;
    }
}

void ListItemStore::setSynonymRule(bool hide, const QString &chars)
{
    m_hideSynonyms = hide;
    m_synonymChars = chars;
    remeasure();
}

// Updates only the synonym marks; MeasuredHeight is left alone. Storing a new check does not mark
// existing items, so this has to run for them to follow it.
void ListItemStore::remeasure()
{
    for (auto &item : m_items)
        item->Synonym = synonym(item->DisplayText);
}

bool ListItemStore::synonym(const QString &displayText) const
{
    // The empty test matters: all_of over no characters is true and would mark every item. In both
    // cases the custom check is not asked.
    if (!m_hideSynonyms || m_synonymChars.isEmpty())
        return false;
    // With "<>" as the characters, "Aspirin <ASA>" is a synonym and "a < b" is not, since both
    // must occur.
    bool isSynonym = std::all_of(m_synonymChars.begin(), m_synonymChars.end(),
                                 [&](QChar c) { return displayText.contains(c); });
    if (m_synonymCheck)
        m_synonymCheck(displayText, isSynonym);
    return isSynonym;
}

TzvListItem *ListItemStore::makeItem(const QString &fullText, quintptr userObject)
{
    if (m_spare.empty()) {
        m_blocks.push_back(SpareBlocks::instance().take());
        TzvListItem *block = m_blocks.back().get();
        m_spare.reserve(m_spare.size() + kBlockSize);
        // Pushed from last to first, so that pop_back() hands the records out in address order.
        for (size_t i = kBlockSize; i > 0; --i)
            m_spare.push_back(block + i - 1);
    }
    TzvListItem *item = m_spare.back();
    m_spare.pop_back();
    // Spare records are already empty, so the check state, selection, measured height and
    // reference need no resetting here.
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
                               [](const QString &text, const TzvListItem *item) {
                                   return text::asciiCompareNoCase(text, item->DisplayText) < 0;
                               });
    return int(it - m_items.begin());
}

int ListItemStore::add(const QString &fullText, quintptr userObject)
{
    TzvListItem *item = makeItem(fullText, userObject);
    const int at = m_sorted ? sortedPosition(item->DisplayText) : count();
    m_items.insert(m_items.begin() + at, item);
    return at;
}

int ListItemStore::insert(int index, const QString &fullText, quintptr userObject)
{
    if (index < 0)
        index = count();
    // Tested before a record is taken, so a refused insert changes nothing. An index equal to
    // count() is allowed and appends.
    if (index > count())
        return -1;
    TzvListItem *item = makeItem(fullText, userObject);
    // The item goes where the caller asks even in a sorted list. As the rest is in order,
    // comparing the two neighbours is enough: "m" between "a" and "z" keeps the flag, between "x"
    // and "z" clears it. Once cleared, only a full sort in setSorted() or rebuild() sets it again.
    if (m_sorted && m_inOrder) {
        const bool afterPrevious = index == 0 || !lessNoCase(item, m_items[size_t(index) - 1]);
        const bool beforeNext = index == count() || !lessNoCase(m_items[size_t(index)], item);
        m_inOrder = afterPrevious && beforeNext;
    }
    m_items.insert(m_items.begin() + index, item);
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
    // Sorts just the new tail, then merges it with the items before it. The merge is stable, so
    // existing items stay ahead of new ones with equal text. The new items may end up scattered,
    // hence no single index to return.
    sortFrom(first);
    std::inplace_merge(m_items.begin(), m_items.begin() + first, m_items.end(), lessNoCase);
    return -1;
}

void ListItemStore::sortFrom(int first)
{
    // Sorts keys that hold the text beside the record, so comparing never goes through the
    // record pointer; the position breaks ties, which keeps equal items in their order.
    struct Key
    {
        QStringView text;
        int position;
        TzvListItem *item;
    };
    // Each key's view points into its record's DisplayText. That stays valid because the sort
    // moves keys, not records, and the pointers are written back only afterwards.
    std::vector<Key> keys;
    keys.reserve(m_items.size() - size_t(first));
    for (size_t i = size_t(first); i < m_items.size(); ++i)
        keys.push_back({m_items[i]->DisplayText, int(i), m_items[i]});
    std::sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
        const int order = text::asciiCompareNoCase(a.text, b.text);
        return order != 0 ? order < 0 : a.position < b.position;
    });
    for (size_t k = 0; k < keys.size(); ++k)
        m_items[size_t(first) + k] = keys[k].item;
}

void ListItemStore::remove(int index)
{
    if (!isValid(index))
        return;
    // The record must be released while m_items still holds its pointer; the erase then closes the
    // gap and later indexes drop by one.
    release(m_items[size_t(index)]);
    m_items.erase(m_items.begin() + index);
}

void ListItemStore::release(TzvListItem *item)
{
    *item = TzvListItem();
    // The next record made takes this one first, so a reference kept from item() would then show a
    // different item.
    m_spare.push_back(item);
}

void ListItemStore::clear()
{
    for (TzvListItem *item : m_items)
        *item = TzvListItem();
    // Both vectors point into the blocks, so they are emptied before the blocks are given away,
    // where another list may take them. Sorting, pieces and the synonym rule stay as set.
    m_items.clear();
    m_spare.clear();
    // Every record is empty now (the spare ones were emptied as they were freed).
    for (auto &block : m_blocks)
        SpareBlocks::instance().give(std::move(block));
    m_blocks.clear();
}

void ListItemStore::rebuild()
{
    for (auto &item : m_items) {
        item->DisplayText = displayTextFor(item->FullText);
        item->CheckState = cbUnchecked;
        item->Selected = false;
        item->Synonym = synonym(item->DisplayText);
    }
    // The new texts may sort differently, so the old order cannot be kept. The full sort also
    // brings back items that an insert had put out of place.
    if (m_sorted) {
        sortFrom(0);
        m_inOrder = true;
    }
}

// Binary search for the first text not below the prefix; a prefix sorts before the longer texts
// that begin with it. The result may be count() or an item that does not match, so callers test
// it.
int ListItemStore::prefixStart(QStringView prefix) const
{
    const auto lo = std::lower_bound(m_items.begin(), m_items.end(), prefix, [](const TzvListItem *item, QStringView p) {
        return text::asciiCompareNoCase(item->DisplayText, p) < 0;
    });
    return int(lo - m_items.begin());
}

int ListItemStore::findPrefix(int after, QStringView prefix) const
{
    const int n = count();
    if (n == 0)
        return -1;
    if (m_sorted && m_inOrder) {
        // The items that start with prefix stand together from its sorted place.
        const int lo = prefixStart(prefix);
        if (lo == n || !text::asciiStartsWithNoCase(displayText(lo), prefix))
            return -1;
        const int next = after + 1;
        // With "aa", "ab", "ac", "b" and prefix "a", after 0 gives 1. After 2 the next item is
        // "b", so the search wraps to 0. An `after` ahead of the run also gives its first item.
        return (next > lo && next < n && text::asciiStartsWithNoCase(displayText(next), prefix)) ? next : lo;
    }
    // An `after` outside the list starts the scan at 0. Otherwise the n steps test the item at
    // `after` last, so it is found again when it is the sole match.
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
    if (m_sorted && m_inOrder) {
        const int lo = prefixStart(prefix);
        int found = 0;
        // Matches stand together here, so the first item that does not match ends the count.
        for (int i = lo; i < count() && found < limit && text::asciiStartsWithNoCase(displayText(i), prefix); ++i)
            ++found;
        return found;
    }
    int found = 0;
    for (const auto &item : m_items) {
        if (text::asciiStartsWithNoCase(item->DisplayText, prefix) && ++found >= limit)
            break;
    }
    return found;
}

} // namespace zv
