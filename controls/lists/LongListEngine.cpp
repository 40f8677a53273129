/*
 * Keeps the top row, caret, selection and thumb of a list box in step with a ListItemStore, and
 * runs the long-list mode. There the store holds a short list below m_shortCount and, after it, a
 * moving window of the owner's records. Scrolling, typing and loading go through NeedData, which
 * trims the window, works out a start text and calls the owner's handler; the records come back
 * through ForDataUse, add or insert. m_inDataRequest decides where they go: to the long part while
 * it is set, otherwise to the short list. Requests can shift m_scrollTop, so scroll steps read it
 * again afterwards.
 */
#include "controls/lists/LongListEngine.h"

#include "common/mstrings/MFunctions.h"
#include "controls/lists/ListDisplayRule.h"
#include "controls/lists/ListItemStore.h"
#include "platform/text/AsciiCase.h"

#include <algorithm>

namespace zv {

using text::asciiCompareNoCase;
using text::asciiUpper;

namespace {

// Start text for the end of the list. NeedData compares a reload's start with it and then reads
// backwards; it is also entry 100 of ThumbTable.
const QString kEndOfList = QString(QChar(0xFF));

// Redraw off and the request flag set for the length of a request, even when the owner throws.
class RequestScope
{
public:
    RequestScope(bool &flag, LongListEngine::Host &host)
        : m_flag(flag)
        , m_host(host)
    {
        m_flag = true;
        m_host.redrawChanged(false);
    }
    ~RequestScope()
    {
        m_host.redrawChanged(true);
        m_flag = false;
        m_host.viewChanged();
    }

private:
    bool &m_flag;
    LongListEngine::Host &m_host;
};

} // namespace

LongListEngine::Host::~Host() = default;

LongListEngine::LongListEngine(ListItemStore &store)
    : m_store(store)
{
}

// Entry 0 is the empty text, 1 a blank, 2 to 99 three-character texts and 100 the end marker. They
// must stay in ascending order, because PositionThumb takes the first entry not below the top
// item, and must number 101, because ScrollTo indexes them with 0 to 100.
const QStringList &LongListEngine::ThumbTable()
{
    static const QStringList table = [] {
        QStringList t{QString(), QStringLiteral(" ")};
        t << QStringLiteral("ACE") << QStringLiteral("ADG") << QStringLiteral("ALA") << QStringLiteral("AMI")
          << QStringLiteral("ANA") << QStringLiteral("ANT") << QStringLiteral("ARE") << QStringLiteral("ASU")
          << QStringLiteral("AZO") << QStringLiteral("BCP") << QStringLiteral("BIC") << QStringLiteral("BOO")
          << QStringLiteral("BST") << QStringLiteral("CAF") << QStringLiteral("CAR") << QStringLiteral("CD6")
          << QStringLiteral("CHE") << QStringLiteral("CHO") << QStringLiteral("CMC") << QStringLiteral("CON")
          << QStringLiteral("CPD") << QStringLiteral("CVI") << QStringLiteral("DAA") << QStringLiteral("DEF")
          << QStringLiteral("DEP") << QStringLiteral("DIA") << QStringLiteral("DIH") << QStringLiteral("DIP")
          << QStringLiteral("DP ") << QStringLiteral("EAR") << QStringLiteral("EM ") << QStringLiteral("EPI")
          << QStringLiteral("ETH") << QStringLiteral("F2G") << QStringLiteral("FIB") << QStringLiteral("FML")
          << QStringLiteral("FUM") << QStringLiteral("GEL") << QStringLiteral("GLU") << QStringLiteral("GPQ")
          << QStringLiteral("HAL") << QStringLiteral("HEM") << QStringLiteral("HIS") << QStringLiteral("HUN")
          << QStringLiteral("HYL") << QStringLiteral("IDS") << QStringLiteral("IND") << QStringLiteral("INT")
          << QStringLiteral("ISO") << QStringLiteral("KEX") << QStringLiteral("LAN") << QStringLiteral("LEV")
          << QStringLiteral("LOY") << QStringLiteral("MAG") << QStringLiteral("MAX") << QStringLiteral("MER")
          << QStringLiteral("MET") << QStringLiteral("MIC") << QStringLiteral("MON") << QStringLiteral("MUD")
          << QStringLiteral("NAI") << QStringLiteral("NEU") << QStringLiteral("NIT") << QStringLiteral("NUC")
          << QStringLiteral("OMP") << QStringLiteral("OTH") << QStringLiteral("P42") << QStringLiteral("PAR")
          << QStringLiteral("PEN") << QStringLiteral("PHA") << QStringLiteral("PHO") << QStringLiteral("PLA")
          << QStringLiteral("POL") << QStringLiteral("PRA") << QStringLiteral("PRO") << QStringLiteral("PSE")
          << QStringLiteral("PYR") << QStringLiteral("RAN") << QStringLiteral("REP") << QStringLiteral("RIB")
          << QStringLiteral("SAA") << QStringLiteral("SCL") << QStringLiteral("SFL") << QStringLiteral("SMO")
          << QStringLiteral("SPO") << QStringLiteral("STR") << QStringLiteral("SUL") << QStringLiteral("TAG")
          << QStringLiteral("TET") << QStringLiteral("THI") << QStringLiteral("TOL") << QStringLiteral("TRI")
          << QStringLiteral("TRY") << QStringLiteral("UNC") << QStringLiteral("VAR") << QStringLiteral("VIT")
          << QStringLiteral("WRO") << QStringLiteral("ZYM");
        t << kEndOfList;
        return t;
    }();
    return table;
}

// Steps the last character back by one and adds a tilde, which sorts after the ASCII letters and
// digits. The result falls just before S, so a forward request from it can still return S itself:
// "A" gives "@~".
QString LongListEngine::StartText(const QString &S)
{
    if (S.isEmpty())
        return S;
    const char16_t last = S.back().unicode();
    return S.left(S.size() - 1) + QChar(char16_t(last > 0 ? last - 1 : 0)) + u'~';
}

void LongListEngine::setLongList(bool on)
{
    // A repeated call must not reach the count below, or long records already loaded would be
    // taken into the short list.
    if (on == m_longList)
        return;
    m_longList = on;
    // The items there are become the short list, as those a form stores do when it loads;
    // else the first request would take them for server records and trim them away.
    m_shortCount = on ? m_store.count() : 0;
    if (on)
        m_multiSelect = false;
}

// The largest top index that still fills the page: 20 items with m_pageRows 4 show five rows and
// give 15. Hidden items take no row, so with hiding on the shown items are counted up from the end
// instead.
int LongListEngine::maxTopIndex() const
{
    const int n = m_store.count();
    if (!m_store.hideSynonyms())
        return std::max(n - (m_pageRows + 1), 0);
    int visible = 0;
    for (int i = n - 1; i >= 0; --i) {
        if (!m_store.isHidden(i) && ++visible == m_pageRows + 1)
            return i;
    }
    return 0;
}

void LongListEngine::setTopIndex(int index)
{
    m_topIndex = std::clamp(index, 0, maxTopIndex());
    m_host->viewChanged();
}

// An index outside the list is stored as -1, no selection. In multi select this moves the caret
// and leaves m_itemIndex alone. The host is told even when the index did not change.
void LongListEngine::setItemIndex(int index)
{
    if (index < -1 || index >= m_store.count())
        index = -1;
    if (m_multiSelect)
        m_caretIndex = index;
    else
        m_itemIndex = index;
    m_host->viewChanged();
    m_host->selectionChanged();
}

void LongListEngine::setScrollPos(int pos)
{
    m_scrollPos = std::clamp(pos, 0, 100);
    m_host->scrollPosChanged();
}

bool LongListEngine::hidden(int index) const
{
    return m_store.hideSynonyms() && m_store.isValid(index) && m_store.isHidden(index);
}

// Called after the store has taken the item. Indexes at or past the new place move one down to
// stay on their items: with item 5 selected, an insert at 3 makes it 6.
void LongListEngine::adjustForInsert(int at)
{
    if (!m_multiSelect && m_itemIndex >= at)
        ++m_itemIndex;
    if (m_caretIndex >= at)
        ++m_caretIndex;
    // A record put in at or above the top moves the scroll start, and a keyboard move's
    // target with it, one down.
    if (m_inDataRequest && at <= m_scrollTop) {
        ++m_scrollTop;
        if (m_tracking)
            ++m_anchor;
    }
}

// Called after the store has dropped the item, since the count read here must be the new one.
// Removing the selected item clears the selection; a caret on the removed item lands on the next
// one, or steps back if it was the last, down to -1 in an emptied list.
void LongListEngine::adjustForRemove(int at)
{
    if (!m_multiSelect) {
        if (m_itemIndex == at)
            m_itemIndex = -1;
        else if (m_itemIndex > at)
            --m_itemIndex;
    }
    if (m_caretIndex > at || m_caretIndex >= m_store.count())
        --m_caretIndex;
    // Records dropped above the top keep the scroll start and a move's target on their records.
    if (m_inDataRequest && at < m_scrollTop) {
        --m_scrollTop;
        if (m_tracking)
            --m_anchor;
    }
    if (m_topIndex > 0 && m_topIndex >= m_store.count())
        m_topIndex = std::max(m_store.count() - 1, 0);
}

int LongListEngine::add(const QString &fullText, quintptr userObject)
{
    if (m_longList && !m_inDataRequest)
        return insert(m_shortCount, fullText, userObject);
    const int at = m_store.add(fullText, userObject);
    adjustForInsert(at);
    m_host->viewChanged();
    m_host->selectionChanged();
    return at;
}

int LongListEngine::insert(int index, const QString &fullText, quintptr userObject)
{
    const bool toShortList = m_longList && !m_inDataRequest;
    if (toShortList && (index < 0 || index > m_shortCount))
        index = m_shortCount;
    const int at = m_store.insert(index, fullText, userObject);
    if (at < 0)
        return at;
    // The boundary moves with the new item; otherwise the last short item would count as a long
    // record and go at the next full trim.
    if (toShortList)
        ++m_shortCount;
    adjustForInsert(at);
    m_host->viewChanged();
    m_host->selectionChanged();
    return at;
}

int LongListEngine::addMany(const QStringList &fullTexts)
{
    if (m_longList) {
        int first = -1;
        for (const QString &text : fullTexts) {
            const int at = add(text);
            if (first < 0)
                first = at;
        }
        return first;
    }
    // A sorted store can put new items anywhere, so the selected and caret items are remembered by
    // address and looked up again. This needs a store that keeps its item objects in place while
    // it adds.
    const TzvListItem *selected = m_store.isValid(m_itemIndex) ? &m_store.item(m_itemIndex) : nullptr;
    const TzvListItem *caret = m_store.isValid(m_caretIndex) ? &m_store.item(m_caretIndex) : nullptr;
    const int first = m_store.addMany(fullTexts);
    if (m_store.sorted() && (selected || caret)) {
        for (int i = 0; i < m_store.count(); ++i) {
            if (&m_store.item(i) == selected)
                m_itemIndex = i;
            if (&m_store.item(i) == caret)
                m_caretIndex = i;
        }
    }
    m_host->viewChanged();
    m_host->selectionChanged();
    return first;
}

void LongListEngine::remove(int index)
{
    if (!m_store.isValid(index))
        return;
    m_store.remove(index);
    if (m_longList && !m_inDataRequest && index < m_shortCount)
        --m_shortCount;
    adjustForRemove(index);
    m_host->viewChanged();
    m_host->selectionChanged();
}

void LongListEngine::clear()
{
    m_store.clear();
    m_shortCount = 0;
    m_itemIndex = -1;
    m_caretIndex = -1;
    m_topIndex = 0;
    m_host->viewChanged();
    m_host->selectionChanged();
}

void LongListEngine::rebuild()
{
    m_store.rebuild();
    m_itemIndex = -1;
    m_caretIndex = -1;
    m_topIndex = 0;
    m_host->viewChanged();
    m_host->selectionChanged();
}

// With a lookup piece set, a text that matches a loaded item is replaced by that piece of the
// item's full text, so the owner is asked by another key than the shown one. Without a piece or a
// match, S comes back unchanged.
QString LongListEngine::lookupStart(const QString &S) const
{
    if (m_lookupPiece <= 0)
        return S;
    const int i = GetStringIndex(S);
    if (i < 0)
        return S;
    return Piece(m_store.item(i).FullText, m_store.delimiter(), m_lookupPiece);
}

void LongListEngine::deleteLong(int index)
{
    remove(index);
}

// Drops the side away from the movement, or the whole long part for direction 0. Each loop stops
// at m_shortCount, so the short list survives, and runs from the highest index down, so a removal
// does not shift the items still to go.
void LongListEngine::trim(int direction)
{
    const int n = m_store.count();
    if (direction < 0) {
        // everything below the visible page
        const int stop = std::max(m_scrollTop + m_pageRows + 1, m_shortCount);
        for (int i = n - 1; i >= stop; --i)
            deleteLong(i);
    } else if (direction == 0) {
        for (int i = n - 1; i >= m_shortCount; --i)
            deleteLong(i);
    } else {
        // every long record above the visible top
        for (int i = std::min(m_scrollTop, n) - 1; i >= m_shortCount; --i)
            deleteLong(i);
    }
}

// Direction 1 asks for records after the last loaded one, -1 for records before the first long
// one, and 0 drops the long part and reloads from startFrom. The handler must add its records
// before it returns, because the request flag falls with the scope.
void LongListEngine::NeedData(int direction, const QString &startFrom)
{
    QString start = startFrom;
    RequestScope scope(m_inDataRequest, *m_host);
    m_requestDirection = direction;
    if (m_store.count() > LongListMaxItems)
        trim(m_requestDirection);

    const bool hasLong = m_store.count() > m_shortCount;
    if (direction < 0) {
        if (hasLong)
            start = asciiUpper(m_store.displayText(m_shortCount));
    } else if (direction > 0) {
        if (hasLong)
            start = asciiUpper(m_store.displayText(m_store.count() - 1));
    } else {
        trim(0);
        // From here on a reload is a plain forward or backward request. The test must come before
        // lookup, case or length change the start text.
        m_requestDirection = start == kEndOfList ? -1 : 1;
    }

    start = lookupStart(start);
    if (m_caseChanged)
        start = asciiUpper(start);
    start.truncate(128);
    // A text with a control character is cut in front of the first one; a text without is held to
    // 64 characters. So 100 characters with a tab at index 80 become 80, and without the tab 64.
    const auto control = std::find_if(start.cbegin(), start.cend(), [](QChar c) { return c.unicode() < 32; });
    if (control != start.cend())
        start.truncate(control - start.cbegin());
    else
        start.truncate(64);
    m_insertPosition = m_requestDirection == 1 ? m_store.count() : m_shortCount;
    if (m_forceUpperCase)
        start = asciiUpper(start);

    // Nothing comes before an empty text, so a backward request without a start is not sent; a
    // forward one is, and asks from the beginning.
    if (m_needData && (!start.isEmpty() || m_requestDirection == 1))
        m_needData(start, m_requestDirection, m_insertPosition);
}

// Takes the handler's batch, sorted either way, and stores it ascending. It belongs inside the
// handler call: with the request flag down, add and insert would put the records into the short
// list.
void LongListEngine::ForDataUse(const QStringList &strings)
{
    if (strings.isEmpty() || m_requestDirection == 0)
        return;
    const bool hasLong = m_store.count() > m_shortCount;
    if (m_requestDirection < 0 && hasLong
        && text::asciiEqualsNoCase(m_store.item(m_shortCount).FullText, strings.last()))
        return;
    // The sign tells which way the batch runs; a single record compares equal and takes the
    // forward loop in both branches.
    const int order = asciiCompareNoCase(m_store.displayTextFor(strings.first()),
                                         m_store.displayTextFor(strings.last()));
    if (m_requestDirection < 0) {
        // Each insert lands above the one before, so a descending answer goes in first to last.
        const int at = m_insertPosition;
        // C, B, A put in one after the other at index 5 end up as A at 5, B at 6 and C at 7.
        if (order >= 0) {
            for (const QString &s : strings)
                insert(at, s);
        } else {
            for (auto it = strings.crbegin(); it != strings.crend(); ++it)
                insert(at, *it);
        }
    } else {
        if (order <= 0) {
            for (const QString &s : strings)
                add(s);
        } else {
            for (auto it = strings.crbegin(); it != strings.crend(); ++it)
                add(*it);
        }
    }
}

// Adds a rule of 76 underscores and a blank line below the short list. Outside a request both
// belong to the short list, so trimming keeps them and ClearTop removes them.
void LongListEngine::InsertSeparator()
{
    if (m_shortCount <= 0)
        return;
    add(QStringLiteral("^") + QString(76, u'_'));
    add(QStringLiteral("^ "));
}

void LongListEngine::ClearTop()
{
    m_host->redrawChanged(false);
    for (int i = m_shortCount - 1; i >= 0; --i)
        remove(i);
    m_host->redrawChanged(true);
    m_host->viewChanged();
}

// Moves the top by a line or a page, asking for records first when an edge is near. NeedData may
// insert or trim above the top and so change m_scrollTop; the target is therefore worked out after
// the request.
int LongListEngine::lineStep(TScrollCode code)
{
    const bool up = code == scLineUp || code == scPageUp;
    const bool page = code == scPageUp || code == scPageDown;
    const int stepRows = page ? std::max(m_pageRows, 1) : 1;
    if (m_store.hideSynonyms()) {
        int counted = 0;
        for (;;) {
            if (up) {
                if (m_scrollTop - m_pageRows < m_shortCount)
                    NeedData(-1, QString());
                if (m_scrollTop <= 0) {
                    m_scrollTop = 0;
                    break;
                }
            } else {
                if (m_store.count() - 1 < m_scrollTop + 2 * m_pageRows)
                    NeedData(1, QString());
                if (m_scrollTop >= m_store.count() - 1) {
                    m_scrollTop = std::max(m_store.count() - 1, 0);
                    break;
                }
            }
            m_scrollTop += up ? -1 : 1;
            if (!hidden(m_scrollTop) && ++counted >= stepRows)
                break;
        }
        setTopIndex(m_scrollTop);
        return m_topIndex;
    }
    if (up) {
        // Less than a page of long records above the top calls for more. With no short list, top 5
        // and m_pageRows 10, forty records inserted above move m_scrollTop to 45, and a page up
        // lands on 35.
        if (m_scrollTop - m_pageRows < m_shortCount)
            NeedData(-1, QString());
        setTopIndex(std::max(m_scrollTop - stepRows, 0));
    } else {
        // Asks while less than two pages lie below the top: with top 80 and m_pageRows 10, a count
        // of 100 gives 99 < 100 and asks, 101 does not.
        if (m_store.count() - 1 < m_scrollTop + 2 * m_pageRows)
            NeedData(1, QString());
        setTopIndex(std::min(m_scrollTop + stepRows, m_store.count() - 1));
    }
    return m_topIndex;
}

void LongListEngine::ScrollTo(TScrollCode code, int &scrollPos)
{
    m_host->hideTip();
    m_scrollTop = m_topIndex;
    switch (code) {
    case scPosition: {
        scrollPos = std::clamp(scrollPos, 0, 100);
        NeedData(0, ThumbTable().at(scrollPos));
        if (m_store.count() == m_shortCount) {
            // Nothing there: fall back to the beginning or the end, by where the thumb went.
            if (scrollPos < m_scrollPos) {
                NeedData(0, QString());
                scrollPos = 0;
            } else {
                NeedData(0, kEndOfList);
                scrollPos = 100;
            }
        }
        // Position 0 shows the short list, 100 the last page, the rest the first long record. For
        // 50 items and m_pageRows 9 the end gives 41, which setTopIndex lowers to 40.
        const int top = scrollPos == 0     ? 0
                        : scrollPos == 100 ? std::max(m_store.count() - m_pageRows, 0)
                                           : m_shortCount;
        setTopIndex(top);
        m_caretIndex = m_topIndex;
        break;
    }
    case scLineUp:
    case scLineDown:
    case scPageUp:
    case scPageDown:
        lineStep(code);
        break;
    default:
        break;
    }
    if (scrollPos > 0 && scrollPos < 100)
        scrollPos = PositionThumb();
}

// Gives 0 while the top is in the short list, else the first table entry not below the top text.
// "ASPIRIN" comes after "ARE" at 8 and before "ASU" at 9, so it gives 9. Without a short list the
// result is at least 1, even for an empty list.
int LongListEngine::PositionThumb() const
{
    if (m_shortCount > 0 && m_topIndex < m_shortCount)
        return 0;
    const QString top = m_store.isValid(m_topIndex) ? m_store.displayText(m_topIndex) : QString();
    const QStringList &table = ThumbTable();
    for (int p = 1; p <= 100; ++p) {
        if (asciiCompareNoCase(table.at(p), top) >= 0)
            return p;
    }
    return 100;
}

// Reloads the long part around S and brings its first record to the top; an empty S loads from the
// beginning and shows the short list. The thumb comes last, as it depends on the top index.
void LongListEngine::InitLongList(const QString &S)
{
    if (!m_longList)
        return;
    QString start = lookupStart(S);
    if (m_caseChanged)
        start = asciiUpper(start);
    if (!start.isEmpty())
        start = StartText(start);
    NeedData(0, start);
    setTopIndex(start.isEmpty() ? 0 : m_shortCount);
    setScrollPos(PositionThumb());
}

int LongListEngine::GetStringIndex(const QString &S) const
{
    if (S.isEmpty())
        return -1;
    if (!m_longList)
        return m_store.findPrefix(-1, S);
    if (m_scrollPos == 0) {
        for (int i = 0; i < m_shortCount; ++i) {
            if (text::asciiStartsWithNoCase(m_store.displayText(i), S))
                return i;
        }
    }
    const int found = m_store.findPrefix(m_shortCount - 1, S);
    return found < m_shortCount ? -1 : found;
}

int LongListEngine::SelectString(const QString &S)
{
    int index = -1;
    if (S.isEmpty()) {
        // nothing typed, nothing selected
    } else if (!m_longList) {
        index = m_store.findPrefix(-1, S);
        m_caretIndex = index;
    } else {
        if (m_scrollPos == 0) {
            for (int i = 0; i < m_shortCount && index < 0; ++i) {
                if (text::asciiStartsWithNoCase(m_store.displayText(i), S))
                    index = i;
            }
        }
        const int n = m_store.count();
        // S has to lie between the first and last long texts; outside that span a match may exist
        // that is not loaded.
        const bool loaded = n > m_shortCount && asciiCompareNoCase(S, m_store.displayText(m_shortCount)) >= 0
                            && asciiCompareNoCase(S, m_store.displayText(n - 1)) <= 0;
        if (!loaded) {
            QString start = lookupStart(S);
            if (m_caseChanged)
                start = asciiUpper(start);
            // Short items keep their indexes through the reload, so a hit found above still holds.
            NeedData(0, StartText(start));
        }
        if (index < 0) {
            index = m_store.findPrefix(m_shortCount - 1, S);
            if (index < m_shortCount)
                index = -1;
            else
                SetFocusIndex(index);
            m_host->hideTip();
        }
    }
    setItemIndex(index);
    m_caretIndex = index;
    if (index >= 0)
        setTopIndex(index);
    if (m_longList)
        setScrollPos(PositionThumb());
    return index;
}

// In a plain list a text that begins more than one item selects nothing. A long list keeps
// selectIndex as given, since the loaded window cannot prove a match unique.
int LongListEngine::VerifyUnique(int selectIndex, const QString &text)
{
    if (!m_longList && m_store.countPrefix(text, 2) > 1)
        selectIndex = -1;
    m_caretIndex = selectIndex;
    setItemIndex(selectIndex);
    return selectIndex;
}

// Moves caret and selection to an item, scrolling a long list in steps so that records are asked
// for on the way. The steps can shift indexes, so the target travels in m_anchor and is read back
// afterwards.
void LongListEngine::SetFocusIndex(int value)
{
    if (m_longList) {
        if (value == ListHomeMarker || value == ListEndMarker) {
            int pos = value == ListHomeMarker ? 0 : 100;
            ScrollTo(scPosition, pos);
            setScrollPos(pos);
            // The jump leaves the caret on the top row. Home keeps it there and End goes to the
            // last row: 50 items with m_pageRows 9 give 40 + 9 = 49.
            value = pos == 0 ? m_caretIndex : m_caretIndex + m_pageRows;
        } else {
            const int initialTop = m_topIndex;
            const int n = value - initialTop;
            int pos = 50;
            m_anchor = value;
            m_tracking = true;
            if (n < 0) {
                if (n == -m_pageRows) {
                    ScrollTo(scPageUp, pos);
                } else {
                    for (int k = 0; k < -n; ++k)
                        ScrollTo(scLineUp, pos);
                }
                setScrollPos(pos);
            } else if (n > m_pageRows) {
                if (n == 2 * m_pageRows) {
                    ScrollTo(scPageDown, pos);
                } else {
                    // Brings the target to the bottom row: top 20, m_pageRows 9 and target 31 give
                    // n = 11 and two steps, so the page runs from 22 to 31.
                    for (int k = 0; k < n - m_pageRows; ++k)
                        ScrollTo(scLineDown, pos);
                }
                setScrollPos(pos);
            }
            value = m_anchor;
            m_tracking = false;
            if (m_store.hideSynonyms()) {
                // A hidden target gives way to the next shown item in the direction of the move;
                // running off an end is caught by the range check below.
                while (value >= 0 && value < m_store.count() && m_store.isHidden(value))
                    value += value >= m_caretIndex ? 1 : -1;
            }
        }
    }

    // The markers first: both are negative numbers.
    const int n = m_store.count();
    if (value == ListHomeMarker)
        value = 0;
    else if (value == ListEndMarker)
        value = n - 1;
    else if (value < 0)
        value = 0;
    else if (value >= n)
        value = n - 1;
    if (n == 0)
        value = -1;

    m_caretIndex = value;
    setItemIndex(value);
    // The last whole row is m_topIndex + m_pageRows. With top 10, m_pageRows 9 and the caret at
    // 25, the page ends at 19 and the top becomes 16.
    if (!m_multiSelect) {
        if (m_topIndex > m_caretIndex)
            setTopIndex(m_caretIndex);
        else if (m_topIndex + m_pageRows < m_caretIndex)
            setTopIndex(std::max(m_caretIndex - m_pageRows, 0));
    }
    m_host->caretMoved(value);
}

// Looks through the loaded items alone and takes the first with this number; without a match the
// selection stays as it was.
int LongListEngine::SelectByIEN(qint64 ien)
{
    for (int i = 0; i < m_store.count(); ++i) {
        if (RecordIEN(m_store.item(i).FullText, m_store.delimiter()) == ien) {
            setItemIndex(i);
            return i;
        }
    }
    return -1;
}

int LongListEngine::SetExactByIEN(qint64 ien, const QString &anItem)
{
    const int limit = m_longList ? m_shortCount : m_store.count();
    for (int i = 0; i < limit; ++i) {
        const TzvListItem &item = m_store.item(i);
        if (RecordIEN(item.FullText, m_store.delimiter()) == ien && item.DisplayText == anItem) {
            setItemIndex(i);
            return i;
        }
    }
    if (m_longList) {
        InitLongList(anItem);
        return SelectByIEN(ien);
    }
    return -1;
}

} // namespace zv
