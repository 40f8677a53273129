#pragma once

#include "controls/lists/TCheckBoxState.h"
#include "controls/zvControlsExport.h"
#include "platform/com/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>

namespace zv {

// One item of a list box: the record as added and what is kept with it.
struct TzvListItem
{
    QString FullText;          // the record ("^"-pieces)
    QString DisplayText;       // the shown text, made by the display rule
    quintptr UserObject = 0;   // the item's object as callers store it
    TCheckBoxState CheckState = cbUnchecked;
    bool Selected = false;     // multi-select only
    bool Synonym = false;      // hidden (measured 0 high) while synonyms are hidden
    int MeasuredHeight = -1;   // owner-draw variable: the measure event's answer; -1 until asked

    // A caller's value kept with the item; Empty until set. Held apart, since few items
    // carry one and a long list may hold a great many items.
    com::Variant Reference() const { return m_reference ? *m_reference : com::Variant(); }
    void SetReference(const com::Variant &value);

private:
    std::unique_ptr<com::Variant> m_reference;
};

// The records of a list box and the rule that makes their shown texts. Knows nothing of a
// window: indexes, sorting, prefix search and synonym marks only.
class ZV_CONTROLS_EXPORT ListItemStore
{
public:
    // Decides whether a shown text is a synonym; may overrule the character rule.
    using SynonymCheck = std::function<void(const QString &text, bool &isSynonym)>;

    ListItemStore();
    ~ListItemStore();
    ListItemStore(const ListItemStore &) = delete;
    ListItemStore &operator=(const ListItemStore &) = delete;

    QChar delimiter() const { return m_delimiter; }
    void setDelimiter(QChar delimiter) { m_delimiter = delimiter; }
    const QList<int> &pieceList() const { return m_pieces; }
    void setPieceList(const QList<int> &pieces) { m_pieces = pieces; }
    // Blank, or the tab character while typed tab stops exist.
    QChar pieceSeparator() const { return m_separator; }
    void setPieceSeparator(QChar separator) { m_separator = separator; }
    QString displayTextFor(QStringView fullText) const;

    // Sorted lists keep their items in case-blind order of the shown text; switching it on
    // sorts the items there are.
    bool sorted() const { return m_sorted; }
    void setSorted(bool sorted);

    // Synonyms: with hide on, an item whose shown text holds every character of chars is
    // hidden, unless check says otherwise. Setting the rule marks every item anew.
    bool hideSynonyms() const { return m_hideSynonyms; }
    const QString &synonymChars() const { return m_synonymChars; }
    void setSynonymRule(bool hide, const QString &chars);
    void setSynonymCheck(SynonymCheck check) { m_synonymCheck = std::move(check); }
    void remeasure();
    bool isHidden(int index) const { return m_items[size_t(index)]->Synonym; }

    int count() const { return int(m_items.size()); }
    bool isValid(int index) const { return index >= 0 && index < count(); }
    TzvListItem &item(int index) { return *m_items[size_t(index)]; }
    const TzvListItem &item(int index) const { return *m_items[size_t(index)]; }
    const QString &displayText(int index) const { return m_items[size_t(index)]->DisplayText; }

    // Adds a record: at the end, or at its sorted place; returns its index.
    int add(const QString &fullText, quintptr userObject = 0);
    // Inserts at index (-1: at the end); -1 when index lies past the end.
    int insert(int index, const QString &fullText, quintptr userObject = 0);
    // Adds many at once; a sorted list sorts them and merges them in. Returns the index the
    // first one took when not sorted, else -1.
    int addMany(const QStringList &fullTexts);
    void remove(int index);
    void clear();
    // Makes every shown text anew after a change of pieces, delimiter or separator, as if
    // each record were added again: check marks and selections go, objects and references
    // stay, a sorted list sorts again.
    void rebuild();

    // The first item after `after` (-1: from the first) whose shown text starts with prefix,
    // ignoring case, wrapping round to the start; -1 when none does.
    int findPrefix(int after, QStringView prefix) const;
    // How many items' shown texts start with prefix, counting no further than limit.
    int countPrefix(QStringView prefix, int limit) const;

private:
    TzvListItem *makeItem(const QString &fullText, quintptr userObject);
    void release(TzvListItem *item);
    bool synonym(const QString &displayText) const;
    int sortedPosition(const QString &displayText) const;
    void sortFrom(int first);
    // Where the items whose shown text starts with prefix begin, while the list is in order.
    int prefixStart(QStringView prefix) const;

    std::vector<TzvListItem *> m_items; // in list order
    // Records live in blocks, so a fill of many items costs few allocations; a deleted
    // record is emptied and kept for the next one.
    std::vector<std::unique_ptr<TzvListItem[]>> m_blocks;
    std::vector<TzvListItem *> m_spare;
    QChar m_delimiter = u'^';
    QList<int> m_pieces;
    QChar m_separator = u' ';
    bool m_sorted = false;
    bool m_inOrder = true; // a sorted list stays in order unless an insert puts an item astray
    bool m_hideSynonyms = false;
    QString m_synonymChars = QStringLiteral("<>");
    SynonymCheck m_synonymCheck;
};

} // namespace zv
