#pragma once

#include "controls/lists/ListItemStore.h"
#include "controls/lists/LongListEngine.h"
#include "controls/lists/TCheckBoxState.h"
#include "controls/lists/TImageList.h"
#include "controls/zvControlsExport.h"
#include "platform/com/Variant.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QPointer>
#include <QStringList>

#include <functional>

class QPainter;
class QScrollBar;

namespace zv {

class TzvComboBox;

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

// Draw state of an item, as OnBeforeDraw receives it.
enum TOwnerDrawStateFlag { odSelected = 0x1, odFocused = 0x2, odDisabled = 0x4 };
using TOwnerDrawState = int;

// The list box for "^"-piece records: each item is a whole server record, of which the box
// shows chosen pieces on tab stops and hands back the record, its identifier (piece 1) and
// its internal entry number. Offers check boxes, hidden synonyms, a value kept per item, a
// tip with an item's whole text, and the long-list mode in which the box holds a window of a
// server list and asks its owner for more through OnNeedData.
// Items are painted, never widgets, so 100,000 of them cost only their records.
class ZV_CONTROLS_EXPORT TzvListBox : public QAbstractScrollArea, private LongListEngine::Host
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TzvListBox *Sender)>;
    using TzvItemNotifyEvent = std::function<void(TzvListBox *Sender, int Index)>;
    // By-reference parameters stay references: an owner answering OnNeedData fills the list
    // (Add, Insert at InsertAt, or ForDataUse) inside the call.
    using TzvNeedDataEvent = std::function<void(QObject *Sender, const QString &StartFrom, int Direction, int InsertAt)>;
    using TzvSynonymCheckEvent = std::function<void(QObject *Sender, const QString &Text, bool &IsSynonym)>;
    using TzvBeforeDrawEvent = std::function<void(TzvListBox *Sender, int Index, const QRect &Rect, TOwnerDrawState State)>;
    // Owner-draw styles: draws the item in place of the box. Canvas comes with the box's font
    // and the item's colours (highlight when selected); the focus rectangle follows.
    using TDrawItemEvent = std::function<void(TzvListBox *Control, QPainter &Canvas, int Index, const QRect &Rect, TOwnerDrawState State)>;
    // Owner-draw variable style: the item's height, ItemHeight unless the handler changes it.
    using TMeasureItemEvent = std::function<void(TzvListBox *Control, int Index, int &Height)>;

    // Key code the combo box sends to select the caret item and raise its click.
    static constexpr int KeySelectCaret = 1;

    explicit TzvListBox(QWidget *parent = nullptr);
    ~TzvListBox() override;

    // The item list. Outside a data request a long list puts adds and inserts into its short
    // list; Strings gives the whole record back, GetDisplayText the shown text.
    int Add(const QString &text);
    int AddObject(const QString &text, quintptr object);
    int Insert(int index, const QString &text);
    int InsertObject(int index, const QString &text, quintptr object);
    // Adds many records at once; a sorted list sorts them in one go.
    void AddStrings(const QStringList &texts);
    void Delete(int index);
    void Clear();
    int Count() const { return m_store.count(); }
    QString Strings(int index) const;
    quintptr Objects(int index) const;
    void SetObjects(int index, quintptr object);
    QStringList Items() const;
    void SetItems(const QStringList &texts);
    // Redrawing off while many changes are made.
    void BeginUpdate();
    void EndUpdate();

    // Properties.
    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool on) { m_allowGrayed = on; }
    bool CaseChanged() const { return m_engine.caseChanged(); }
    void SetCaseChanged(bool on) { m_engine.setCaseChanged(on); }
    bool CheckBoxes() const { return m_checkBoxes; }
    void SetCheckBoxes(bool on);
    bool CheckEntireLine() const { return m_checkEntireLine; }
    void SetCheckEntireLine(bool on) { m_checkEntireLine = on; }
    QChar Delimiter() const { return m_store.delimiter(); }
    void SetDelimiter(QChar delimiter);
    bool FlatCheckBoxes() const { return m_flatCheckBoxes; }
    void SetFlatCheckBoxes(bool on);
    bool ForceUpperCase() const { return m_engine.forceUpperCase(); }
    void SetForceUpperCase(bool on) { m_engine.setForceUpperCase(on); }
    QColor ItemTipColor() const { return m_itemTipColor; }
    void SetItemTipColor(const QColor &color) { m_itemTipColor = color; }
    bool ItemTipEnable() const { return m_itemTipEnable; }
    void SetItemTipEnable(bool on) { m_itemTipEnable = on; }
    bool LongList() const { return m_engine.longList(); }
    void SetLongList(bool on);
    int LookupPiece() const { return m_engine.lookupPiece(); }
    void SetLookupPiece(int piece) { m_engine.setLookupPiece(piece); }
    bool MultiSelect() const { return m_engine.multiSelect(); }
    void SetMultiSelect(bool on);
    QString Pieces() const;
    void SetPieces(const QString &pieces);
    bool RightClickSelect() const { return m_rightClickSelect; }
    void SetRightClickSelect(bool on) { m_rightClickSelect = on; }
    bool RightMouseCheck() const { return m_rightMouseCheck; }
    void SetRightMouseCheck(bool on) { m_rightMouseCheck = on; }
    int StateImageIndex() const { return m_stateImageIndex; }
    void SetStateImageIndex(int index);
    TImageList *StateImages() const { return m_stateImages; }
    void SetStateImages(TImageList *images);
    TListBoxStyle Style() const { return m_style; }
    void SetStyle(TListBoxStyle style);
    bool Sorted() const { return m_store.sorted(); }
    void SetSorted(bool on);
    bool TabPosInPixels() const { return m_tabPosInPixels; }
    void SetTabPosInPixels(bool on);
    // Raises zv::Error "Tab positions must be in ascending order" and keeps the old stops
    // when a stop is not further right than the one before.
    QString TabPositions() const;
    void SetTabPositions(const QString &positions);
    bool HideSynonyms() const { return m_store.hideSynonyms(); }
    void SetHideSynonyms(bool on);
    QString SynonymChars() const { return m_store.synonymChars(); }
    void SetSynonymChars(const QString &chars);
    int ItemHeight() const;
    void SetItemHeight(int height);

    int ItemIndex() const { return m_engine.itemIndex(); }
    void SetItemIndex(int index) { m_engine.setItemIndex(index); }
    int TopIndex() const { return m_engine.topIndex(); }
    void SetTopIndex(int index) { m_engine.setTopIndex(index); }
    int CaretIndex() const { return m_engine.caretIndex(); }
    int PageRows() const { return m_engine.pageRows(); }
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    int ShortCount() const { return m_engine.shortCount(); }
    QScrollBar *LongListScrollBar() const { return m_scrollBar; }
    TzvComboBox *ParentCombo() const;

    // Events.
    void SetOnBeforeDraw(TzvBeforeDrawEvent handler) { m_onBeforeDraw = std::move(handler); }
    void SetOnDrawItem(TDrawItemEvent handler);
    // Each item is measured when first shown, and again after a change of style, item
    // height, font or this handler.
    void SetOnMeasureItem(TMeasureItemEvent handler);
    void SetOnChange(TNotifyEvent handler) { m_onChange = std::move(handler); }
    void SetOnClick(TNotifyEvent handler) { m_onClick = std::move(handler); }
    void SetOnDblClick(TNotifyEvent handler) { m_onDblClick = std::move(handler); }
    void SetOnClickCheck(TzvItemNotifyEvent handler) { m_onClickCheck = std::move(handler); }
    void SetOnNeedData(TzvNeedDataEvent handler);
    void SetOnSynonymCheck(TzvSynonymCheckEvent handler);

    // Records and identifiers.
    QString GetDisplayText(int Index) const;
    com::Variant GetID(int Index) const;
    QString GetStrID(int Index) const;
    qint64 GetIEN(int Index) const;
    com::Variant GetItemID() const;
    qint64 GetItemIEN() const;
    int SelectByID(const QString &ID);
    int SelectByIEN(qint64 IEN);
    int SetExactByIEN(qint64 IEN, const QString &AnItem);
    int VerifyUnique(int SelectIndex, const QString &iText);

    // Values kept per item; an index outside 0..Count-1 raises "List Index Out of Bounds".
    com::Variant GetReference(int Index) const;
    void SetReference(int Index, const com::Variant &Value);
    int AddReference(const QString &Text, const com::Variant &Value);
    void InsertReference(int Index, const QString &Text, const com::Variant &Value);
    int IndexOfReference(const com::Variant &Value) const;

    // Check marks.
    bool GetChecked(int Index) const;
    void SetChecked(int Index, bool Value);
    TCheckBoxState GetCheckedState(int Index) const;
    void SetCheckedState(int Index, TCheckBoxState Value);
    QString GetCheckedString() const;
    // Item i takes the state written at position i+1; anything but "0", "1" or "2" reads as 0.
    void SetCheckedString(const QString &Value);
    void ToggleCheckBox(int Index);

    // Caret and view.
    void SetFocusIndex(int Value);
    int GetIndexFromY(int Y) const;
    // The height the item takes: 0 for a hidden synonym, the measured height in owner-draw
    // variable style, else ItemHeight.
    int ItemHeightOf(int Index) const;
    // Runs the box's own handling of a key (the arrows, pages, Home, End, Enter, blank and
    // KeySelectCaret); false when the key is not one of them.
    bool DoKeyDown(int key);

    // Long list.
    void InitLongList(const QString &S) { m_engine.InitLongList(S); }
    void ForDataUse(const QStringList &Strings) { m_engine.ForDataUse(Strings); }
    void InsertSeparator() { m_engine.InsertSeparator(); }
    void ClearTop() { m_engine.ClearTop(); }
    void NeedData(int Direction, const QString &StartFrom) { m_engine.NeedData(Direction, StartFrom); }
    void ScrollTo(TScrollCode code, int &ScrollPos) { m_engine.ScrollTo(code, ScrollPos); }
    int PositionThumb() const { return m_engine.PositionThumb(); }
    int GetStringIndex(const QString &S) const { return m_engine.GetStringIndex(S); }
    int SelectString(const QString &S) { return m_engine.SelectString(S); }
    // The long-list thumb position (0 to 100).
    int ScrollPos() const { return m_engine.scrollPos(); }

    // The change rule: OnChange when the selected index differs from the one last reported.
    void DoChange();
    // OnClick, then the change rule (and the combo's click forwarding).
    void Click();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    friend class TzvComboBox;
    friend class TItemTip;
    friend class TzvListBoxAccessible;

    // LongListEngine::Host
    void redrawChanged(bool on) override;
    void viewChanged() override;
    void hideTip() override;
    void selectionChanged() override;
    void caretMoved(int value) override;
    void scrollPosChanged() override;

    void rebuild();
    void recomputeTabs();
    void updatePageRows();
    void syncScrollBars();
    void placeScrollBar();
    void onScrollAction(int action);
    void onScrollReleased();
    void repaintItem(int index);
    void handlePress(QMouseEvent *event);
    void handleRelease(QMouseEvent *event);
    void trackTip(const QPoint &pos);
    void showCaretTip(int value);
    int textAreaWidth() const;
    QRect itemRect(int index) const;
    void drawItem(QPainter &painter, int index, const QRect &rect);
    // The box's own drawing of an item: rect is the row, itemR the part right of the checks.
    void drawOwnItem(QPainter &painter, int index, const QRect &rect, const QRect &itemR, TOwnerDrawState state);
    void remeasure();
    bool measuresItems() const { return m_style == lbOwnerDrawVariable && bool(m_onMeasureItem); }
    const TzvListItem *record(int index) const;
    void checkIndex(int index) const;

    ListItemStore m_store;
    LongListEngine m_engine;

    bool m_allowGrayed = false;
    bool m_checkBoxes = false;
    bool m_checkEntireLine = false;
    bool m_flatCheckBoxes = true;
    QColor m_itemTipColor;
    bool m_itemTipEnable = true;
    bool m_rightClickSelect = false;
    bool m_rightMouseCheck = false;
    int m_stateImageIndex = -1;
    QPointer<TImageList> m_stateImages;
    TListBoxStyle m_style = lbStandard;
    bool m_tabPosInPixels = false;
    QList<int> m_typedTabs;
    QList<int> m_pixelTabs;
    int m_itemHeight = 0; // 0: from the font

    int m_lastChangeIndex = -1;
    int m_anchorIndex = -1; // multi-select: where a Shift-click range starts
    int m_updateDepth = 0;
    bool m_redraw = true;
    bool m_syncing = false;
    bool m_keepOpen = false;
    int m_tipItem = -1;
    QPoint m_lastMouse{-1, -1};
    bool m_tipFromHint = false;
    QScrollBar *m_scrollBar = nullptr; // the long-list thumb, a child of the box
    QPointer<TzvComboBox> m_parentCombo;  // set while the box is a combo's drop-down
    QPointer<TzvComboBox> m_owningCombo;  // the combo this box is the list part of
    TNotifyEvent m_onMouseUp;             // the owning combo's mouse-click forwarding

    TzvBeforeDrawEvent m_onBeforeDraw;
    TDrawItemEvent m_onDrawItem;
    TMeasureItemEvent m_onMeasureItem;
    TNotifyEvent m_onChange;
    TNotifyEvent m_onClick;
    TNotifyEvent m_onDblClick;
    TzvItemNotifyEvent m_onClickCheck;
    TzvNeedDataEvent m_onNeedData;
    TzvSynonymCheckEvent m_onSynonymCheck;
};

} // namespace zv
