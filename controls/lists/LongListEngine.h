#pragma once

#include "controls/zvControlsExport.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace zv {

class ListItemStore;

// Scroll requests, as the scroll bar and the keyboard make them.
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

// Caret targets of the Home and End keys. Both are negative as 32-bit numbers, so they are
// told apart before any clamping of negative values.
inline constexpr int ListHomeMarker = int(0x80000002u);
inline constexpr int ListEndMarker = int(0x90000000u);
// Beyond this many items a long list drops the side away from where it is going.
inline constexpr int LongListMaxItems = 1000;

// The list box without its window: top index, caret and selection over a ListItemStore,
// and the long-list mode in which the box holds a window of a server-side list and asks its
// owner for more records as the user scrolls or types.
class ZV_CONTROLS_EXPORT LongListEngine
{
public:
    // What the engine needs from its window; every call has a do-nothing default.
    class Host
    {
    public:
        virtual ~Host();
        virtual void redrawChanged(bool on) {}
        virtual void viewChanged() {}           // items, top index or caret moved
        virtual void hideTip() {}
        virtual void selectionChanged() {}      // the change rule
        virtual void caretMoved(int value) {}   // after a keyboard move (item tip)
        virtual void scrollPosChanged() {}
    };
    // The owner's side: supply records after (1) or before (-1) startFrom, adding them to
    // the list inside the call, at insertAt for reverse requests.
    using NeedDataHandler = std::function<void(const QString &startFrom, int direction, int insertAt)>;

    explicit LongListEngine(ListItemStore &store);

    void setHost(Host *host) { m_host = host ? host : &m_noHost; }
    void setNeedData(NeedDataHandler handler) { m_needData = std::move(handler); }
    bool hasNeedData() const { return bool(m_needData); }

    bool longList() const { return m_longList; }
    void setLongList(bool on);
    bool caseChanged() const { return m_caseChanged; }
    void setCaseChanged(bool on) { m_caseChanged = on; }
    bool forceUpperCase() const { return m_forceUpperCase; }
    void setForceUpperCase(bool on) { m_forceUpperCase = on; }
    int lookupPiece() const { return m_lookupPiece; }
    void setLookupPiece(int piece) { m_lookupPiece = piece; }
    bool multiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool on) { m_multiSelect = on; }

    // The view.
    int topIndex() const { return m_topIndex; }
    void setTopIndex(int index);
    int maxTopIndex() const;
    // Whole rows visible minus one.
    int pageRows() const { return m_pageRows; }
    void setPageRows(int rows) { m_pageRows = std::max(rows, 0); }
    int caretIndex() const { return m_caretIndex; }
    void setCaretIndex(int index) { m_caretIndex = index; }
    // The selected item (single select) or the caret (multi select); setting it runs the
    // change rule.
    int itemIndex() const { return m_multiSelect ? m_caretIndex : m_itemIndex; }
    void setItemIndex(int index);
    // The long-list thumb, 0 to 100.
    int scrollPos() const { return m_scrollPos; }
    void setScrollPos(int pos);

    // The item list, with the long-list rules: outside a request adds and inserts go to the
    // short list at the top, inside one to the long part.
    int add(const QString &fullText, quintptr userObject = 0);
    int insert(int index, const QString &fullText, quintptr userObject = 0);
    int addMany(const QStringList &fullTexts);
    void remove(int index);
    void clear();
    // Re-makes every shown text (pieces, delimiter or tab stops changed); the short-list
    // count stays, the selection goes.
    void rebuild();

    int shortCount() const { return m_shortCount; }
    void setShortCount(int count) { m_shortCount = count; }
    bool inDataRequest() const { return m_inDataRequest; }
    int requestDirection() const { return m_requestDirection; }
    int insertPosition() const { return m_insertPosition; }
    int scrollTop() const { return m_scrollTop; }

    // Long-list operations.
    void InitLongList(const QString &S);
    void ForDataUse(const QStringList &strings);
    void InsertSeparator();
    void ClearTop();
    void NeedData(int direction, const QString &startFrom);
    void ScrollTo(TScrollCode code, int &scrollPos);
    int PositionThumb() const;
    int GetStringIndex(const QString &S) const;
    int SelectString(const QString &S);
    int VerifyUnique(int selectIndex, const QString &text);
    void SetFocusIndex(int value);
    // Index of the first item (the short list only, in a long list) with this number and
    // shown text; a long list then loads around the text and looks by number alone.
    int SetExactByIEN(qint64 ien, const QString &anItem);
    int SelectByIEN(qint64 ien);

    // The 101 starting texts of the thumb positions.
    static const QStringList &ThumbTable();
    // The text a typed search asks to follow: "ASP" gives "ASO~".
    static QString StartText(const QString &S);

private:
    void trim(int direction);
    void deleteLong(int index);
    void adjustForInsert(int at);
    void adjustForRemove(int at);
    QString lookupStart(const QString &S) const;
    bool hidden(int index) const;
    int lineStep(TScrollCode code);

    ListItemStore &m_store;
    Host m_noHost;
    Host *m_host = &m_noHost;
    NeedDataHandler m_needData;

    bool m_longList = false;
    bool m_caseChanged = true;
    bool m_forceUpperCase = true;
    int m_lookupPiece = 0;
    bool m_multiSelect = false;

    int m_topIndex = 0;
    int m_pageRows = 0;
    int m_caretIndex = -1;
    int m_itemIndex = -1;
    int m_scrollPos = 0;

    int m_shortCount = 0;
    bool m_inDataRequest = false;
    int m_requestDirection = 0;
    int m_insertPosition = 0;
    int m_scrollTop = 0;
    // A keyboard move's target while its scroll steps run; it moves with ScrollTop when
    // records go in or out above the top.
    int m_anchor = -1;
    bool m_tracking = false;
};

} // namespace zv
