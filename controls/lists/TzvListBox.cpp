/*
 * Draws and drives a list box whose rows live in m_store, while m_engine handles adding, removing,
 * caret and scroll position and calls back through the host methods near the end. Setters change
 * the store or the engine and then finish in viewChanged, which syncs the scroll bar and repaints
 * unless an update is open. Mouse and key events become an index, then a selection, and then Click
 * and DoChange. Row heights come from ItemHeightOf, which hit testing, row rectangles and painting
 * share, so the three agree on where a row lies.
 */
#include "controls/lists/TzvListBox.h"

#include "controls/lists/FontPixels.h"
#include "controls/lists/ListDisplayRule.h"
#include "controls/lists/SharedBitmaps.h"
#include "controls/lists/TImageList.h"
#include "controls/lists/TItemTip.h"
#include "controls/lists/TzvListBoxAccessible.h"
#include "controls/lists/TabbedText.h"
#include "controls/lists/TzvComboBox.h"
#include "platform/Error.h"
#include "platform/ui/FrameFocusMark.h"
#include "platform/ui/Guard.h"
#include "platform/ui/PaletteColours.h"
#include "platform/ui/Timer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

namespace zv {

namespace {

// The style's focus frame is a faint fill, drawn only after a key moved the focus.
void paintItemFocus(QPainter &painter, const QRect &item, const QPalette &palette, bool selected)
{
    ui::paintFocusMark(painter, item, palette, palette.color(selected ? QPalette::Highlight : QPalette::Base));
}

// Test handed to ParseNumberList for piece numbers, which count from one; tab stops use notZero
// instead, because a negative stop is meaningful there.
bool aboveZero(int value)
{
    return value > 0;
}

bool notZero(int value)
{
    return value != 0;
}

// Turns Qt's slider actions into the scroll codes ScrollTo takes. Anything unlisted, such as
// SliderNoAction, becomes scEndScroll, which onScrollAction ignores.
TScrollCode scrollCodeOf(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return scLineDown;
    case QAbstractSlider::SliderSingleStepSub: return scLineUp;
    case QAbstractSlider::SliderPageStepAdd: return scPageDown;
    case QAbstractSlider::SliderPageStepSub: return scPageUp;
    case QAbstractSlider::SliderToMinimum: return scTop;
    case QAbstractSlider::SliderToMaximum: return scBottom;
    case QAbstractSlider::SliderMove: return scTrack;
    default: return scEndScroll;
    }
}

} // namespace

TzvListBox::TzvListBox(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_engine(m_store)
{
    // The engine reports redraws, caret moves and selection changes through this host, so it is
    // set before any item can be added.
    m_engine.setHost(this);
    m_itemTipColor = QToolTip::palette().color(QPalette::ToolTipBase);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, Qt sends mouse moves only while a button is down, and trackTip would not
    // see the pointer passing over rows.
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Focus that finds no caret row shows on the list's edge: the first key chooses a row.
    ui::showFocusOnFrame(*this, [this] { return CaretIndex() >= 0 && CaretIndex() < Count(); });
    // Paired with CountOut in the destructor; each box must count in and out exactly once.
    TItemTip::CountIn();
    resize(121, 97);
}

TzvListBox::~TzvListBox()
{
    TItemTip::CountOut(this);
}

TzvComboBox *TzvListBox::ParentCombo() const
{
    return m_parentCombo;
}

QSize TzvListBox::sizeHint() const
{
    return {121, 97};
}

// ---- the item list

int TzvListBox::Add(const QString &text)
{
    return m_engine.add(text);
}

int TzvListBox::AddObject(const QString &text, quintptr object)
{
    return m_engine.add(text, object);
}

int TzvListBox::Insert(int index, const QString &text)
{
    return m_engine.insert(index, text);
}

int TzvListBox::InsertObject(int index, const QString &text, quintptr object)
{
    return m_engine.insert(index, text, object);
}

void TzvListBox::AddStrings(const QStringList &texts)
{
    m_engine.addMany(texts);
}

void TzvListBox::Delete(int index)
{
    // A tip showing this very row would describe an item that is about to go, so it is hidden
    // before the engine removes the record.
    if (TItemTip *tip = TItemTip::Existing(); tip && tip->Box() == this && tip->Item() == index)
        hideTip();
    m_engine.remove(index);
}

void TzvListBox::Clear()
{
    hideTip();
    // The anchor is a plain index into the old rows. With -1 the next Shift click finds no valid
    // anchor and acts as an ordinary click, which sets a new one.
    m_anchorIndex = -1;
    m_engine.clear();
}

// Returns null for an index outside the list. The getters built on it turn that into an empty
// string, zero or a grayed state, so callers may pass -1 for no selection. The pointer is meant
// for immediate use, not for keeping across list changes.
const TzvListItem *TzvListBox::record(int index) const
{
    return m_store.isValid(index) ? &m_store.item(index) : nullptr;
}

QString TzvListBox::Strings(int index) const
{
    const TzvListItem *item = record(index);
    return item ? item->FullText : QString();
}

quintptr TzvListBox::Objects(int index) const
{
    const TzvListItem *item = record(index);
    return item ? item->UserObject : 0;
}

void TzvListBox::SetObjects(int index, quintptr object)
{
    if (!m_store.isValid(index))
        return;
    m_store.item(index).UserObject = object;
    // The tip is shared between boxes, so both its box and its item must match before it is
    // refreshed.
    if (TItemTip *tip = TItemTip::Existing(); tip && tip->Box() == this && tip->Item() == index)
        tip->Refresh();
}

QStringList TzvListBox::Items() const
{
    QStringList out;
    out.reserve(m_store.count());
    for (int i = 0; i < m_store.count(); ++i)
        out.append(m_store.item(i).FullText);
    return out;
}

void TzvListBox::SetItems(const QStringList &texts)
{
    // The open update holds back viewChanged, so clearing and refilling lead to one refresh in
    // EndUpdate instead of a run of them.
    BeginUpdate();
    Clear();
    AddStrings(texts);
    EndUpdate();
}

void TzvListBox::BeginUpdate()
{
    ++m_updateDepth;
}

void TzvListBox::EndUpdate()
{
    // Updates nest: after two BeginUpdate calls the first EndUpdate brings the depth to 1 and
    // refreshes nothing, and the second reaches 0 and refreshes. An EndUpdate without a
    // BeginUpdate does nothing, so the depth can't go negative.
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        viewChanged();
}

// ---- properties

void TzvListBox::SetCheckBoxes(bool on)
{
    if (m_checkBoxes == on)
        return;
    m_checkBoxes = on;
    if (on) {
        // Check boxes are drawn only when the style is not lbStandard, so a standard list is
        // raised to the plainest style that shows them.
        if (m_style == lbStandard)
            m_style = lbOwnerDrawFixed;
        // Check boxes and multiple selection exclude each other. This goes to the engine directly,
        // while SetMultiSelect(true) switches the check boxes off from its side.
        m_engine.setMultiSelect(false);
    }
    viewport()->update();
}

void TzvListBox::SetDelimiter(QChar delimiter)
{
    m_store.setDelimiter(delimiter);
    rebuild();
}

void TzvListBox::SetFlatCheckBoxes(bool on)
{
    m_flatCheckBoxes = on;
    viewport()->update();
}

void TzvListBox::SetLongList(bool on)
{
    if (on == LongList())
        return;
    if (on) {
        m_scrollBar = new QScrollBar(Qt::Vertical, this);
        m_scrollBar->setObjectName(QStringLiteral("LongListScrollBar"));
        m_scrollBar->setRange(0, 100);
        m_scrollBar->setPageStep(10);
        // With tracking off the bar's value stays put during a drag, and the list moves once, in
        // onScrollReleased.
        m_scrollBar->setTracking(false);
        m_scrollBar->setFocusPolicy(Qt::NoFocus);
        connect(m_scrollBar, &QScrollBar::actionTriggered, this, ui::guarded(this, &TzvListBox::onScrollAction));
        connect(m_scrollBar, &QScrollBar::sliderReleased, this, ui::guarded(this, &TzvListBox::onScrollReleased));
        // Qt's own bar counts rows, which the long list replaces with its own bar running from 0
        // to 100, so the built-in one is kept out of sight.
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_engine.setLongList(true);
        m_scrollBar->show();
    } else {
        delete m_scrollBar;
        // Cleared at once because the margin change below can resize the viewport, and
        // placeScrollBar and scrollPosChanged test this pointer.
        m_scrollBar = nullptr;
        setViewportMargins(0, 0, 0, 0);
        m_engine.setLongList(false);
        // Synonyms can be hidden only in a long list, so leaving that mode ends it too. If they
        // were hidden, this also returns the style to lbStandard and switches the check boxes off.
        SetHideSynonyms(false);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    placeScrollBar();
    updatePageRows();
    viewChanged();
}

void TzvListBox::SetMultiSelect(bool on)
{
    m_engine.setMultiSelect(on);
    if (on)
        SetCheckBoxes(false);
    viewport()->update();
}

QString TzvListBox::Pieces() const
{
    return JoinNumberList(m_store.pieceList());
}

void TzvListBox::SetPieces(const QString &pieces)
{
    // Numbers of zero or below fail the aboveZero test. The display texts depend on the chosen
    // pieces, so the rebuild must follow.
    m_store.setPieceList(ParseNumberList(pieces, aboveZero));
    rebuild();
}

void TzvListBox::SetStateImageIndex(int index)
{
    const int count = m_stateImages ? m_stateImages->Count() : 0;
    // An index outside the image list becomes -1, meaning no image. With four images 0 to 3 are
    // kept and 4 gives -1; with no image list every index gives -1, so the images must be assigned
    // before the index.
    m_stateImageIndex = (count > 0 && index >= -1 && index < count) ? index : -1;
    viewport()->update();
}

void TzvListBox::SetStateImages(TImageList *images)
{
    // A list with check boxes keeps its current images: the call is ignored until the check boxes
    // are off.
    if (m_checkBoxes)
        return;
    // The old list's Changed signal must be cut, or the box would go on repainting for images it
    // no longer shows.
    if (m_stateImages)
        disconnect(m_stateImages, nullptr, this, nullptr);
    m_stateImages = images;
    if (images)
        connect(images, &TImageList::Changed, this, [this] { viewport()->update(); });
    viewport()->update();
}

void TzvListBox::SetStyle(TListBoxStyle style)
{
    m_style = style;
    if (style != lbOwnerDrawVariable && HideSynonyms()) {
        // Hidden synonyms need rows of varying height, so any other style ends the hiding. The
        // rule is set on the store directly because SetHideSynonyms(false) would put m_style back
        // to lbStandard and lose the style just chosen.
        m_store.setSynonymRule(false, m_store.synonymChars());
        viewChanged();
    }
    if (style == lbStandard)
        SetCheckBoxes(false);
    remeasure();
}

void TzvListBox::SetOnDrawItem(TDrawItemEvent handler)
{
    m_onDrawItem = std::move(handler);
    viewport()->update();
}

void TzvListBox::SetOnMeasureItem(TMeasureItemEvent handler)
{
    m_onMeasureItem = std::move(handler);
    remeasure();
}

void TzvListBox::remeasure()
{
    // Only marks the heights as unknown with -1. The handler is asked again, row by row, when
    // ItemHeightOf next needs a height, so nothing is measured here.
    for (int i = 0; i < m_store.count(); ++i)
        m_store.item(i).MeasuredHeight = -1;
    viewport()->update();
}

int TzvListBox::ItemHeightOf(int Index) const
{
    if (!m_store.isValid(Index))
        return 0;
    // The test for hidden synonyms comes before any measuring, so a hidden row takes no space
    // whatever height is stored for it.
    if (HideSynonyms() && m_store.isHidden(Index))
        return 0;
    if (!measuresItems())
        return ItemHeight();
    // Measured once and kept with the record, as the native box asks when an item comes.
    TzvListItem &item = const_cast<ListItemStore &>(m_store).item(Index);
    if (item.MeasuredHeight < 0) {
        int height = ItemHeight();
        auto *self = const_cast<TzvListBox *>(this);
        ui::guard([&] { m_onMeasureItem(self, Index, height); });
        // A negative answer is stored as 0, since -1 is the mark for not yet measured and would
        // make the handler run on every call. Rows of height 0 are passed over in painting and hit
        // testing.
        item.MeasuredHeight = std::max(height, 0);
    }
    return item.MeasuredHeight;
}

void TzvListBox::SetSorted(bool on)
{
    m_store.setSorted(on);
    viewChanged();
}

void TzvListBox::SetTabPosInPixels(bool on)
{
    // Decides which of the two stop lists is the master. The other one is worked out from it in
    // recomputeTabs, and again whenever the font changes.
    m_tabPosInPixels = on;
    recomputeTabs();
}

QString TzvListBox::TabPositions() const
{
    return JoinNumberList(m_tabPosInPixels ? m_pixelTabs : m_typedTabs);
}

void TzvListBox::SetTabPositions(const QString &positions)
{
    const QList<int> stops = ParseNumberList(positions, notZero);
    for (int i = 1; i < stops.size(); ++i) {
        // Stops are compared by size without the sign, and the check runs before anything is
        // stored, so a throw leaves the old stops in place. For example 5,10 and 5,-5 pass, while
        // 10,5 and 5,5 throw.
        if (std::abs(stops.at(i)) < std::abs(stops.at(i - 1)) || stops.at(i) == stops.at(i - 1))
            throw Error(QStringLiteral("Tab positions must be in ascending order"));
    }
    if (m_tabPosInPixels)
        m_pixelTabs = stops;
    else
        m_typedTabs = stops;
    recomputeTabs();
    // With tab stops set, the pieces of a row are joined by tabs for DrawTabbedText to align;
    // without stops a blank separates them. The rebuild that follows puts the new separator into
    // the display texts.
    m_store.setPieceSeparator(m_typedTabs.isEmpty() ? u' ' : u'\t');
    rebuild();
}

// Derives one stop list from the other by the font's character width. At a width of 8 a typed stop
// of 10 becomes 80 pixels; in pixel mode 80 stays fixed and the typed stop becomes 10, with any
// remainder dropped. Drawing reads the pixel list and uses the typed one only to see whether there
// are stops.
void TzvListBox::recomputeTabs()
{
    // Kept at 1 or more because pixel mode divides by it.
    const int w = std::max(FontWidthPixel(font()), 1);
    if (m_tabPosInPixels) {
        m_typedTabs.clear();
        for (int stop : m_pixelTabs)
            m_typedTabs.append(stop / w);
    } else {
        m_pixelTabs.clear();
        for (int stop : m_typedTabs)
            m_pixelTabs.append(stop * w);
    }
    viewport()->update();
}

void TzvListBox::SetHideSynonyms(bool on)
{
    if (on == HideSynonyms())
        return;
    if (on) {
        // Outside a long list the request is dropped without an error, so SetLongList(true) has to
        // come first.
        if (!LongList())
            return;
        const QString chars = m_store.synonymChars().isEmpty() ? QStringLiteral("<>") : m_store.synonymChars();
        // A hidden row is one of height 0, which needs the style with varying heights.
        m_style = lbOwnerDrawVariable;
        m_store.setSynonymRule(true, chars);
    } else {
        m_store.setSynonymRule(false, m_store.synonymChars());
        m_style = lbStandard;
        SetCheckBoxes(false);
    }
    viewChanged();
}

void TzvListBox::SetSynonymChars(const QString &chars)
{
    if (chars == m_store.synonymChars())
        return;
    if (chars.isEmpty()) {
        // Without marker characters there is nothing to recognise a synonym by, so hiding stops
        // first. That call returns early if synonyms were already showing, so the empty string is
        // stored separately on the next line.
        SetHideSynonyms(false);
        m_store.setSynonymRule(false, chars);
    } else {
        // measures every item anew while synonyms stay hidden
        m_store.setSynonymRule(HideSynonyms(), chars);
    }
    viewChanged();
}

void TzvListBox::SetOnNeedData(TzvNeedDataEvent handler)
{
    m_onNeedData = std::move(handler);
    if (m_onNeedData) {
        m_engine.setNeedData([this](const QString &startFrom, int direction, int insertAt) {
            m_onNeedData(this, startFrom, direction, insertAt);
        });
    } else {
        // Removing the handler must also clear the engine's callback, as the wrapper above would
        // otherwise call an empty function.
        m_engine.setNeedData(nullptr);
    }
}

void TzvListBox::SetOnSynonymCheck(TzvSynonymCheckEvent handler)
{
    m_onSynonymCheck = std::move(handler);
    if (m_onSynonymCheck) {
        m_store.setSynonymCheck([this](const QString &text, bool &isSynonym) { m_onSynonymCheck(this, text, isSynonym); });
    } else {
        m_store.setSynonymCheck(nullptr);
    }
    // A new check can change which rows are hidden, so the store goes over its items again, but
    // only while hiding is on.
    if (HideSynonyms()) {
        m_store.remeasure();
        viewChanged();
    }
}

// A height set by the caller wins; otherwise it is the font height plus 2, and at least 15. A font
// 12 pixels high gives 15 and one of 16 gives 18. The result is never 0, which GetIndexFromY and
// updatePageRows rely on when they divide by it.
int TzvListBox::ItemHeight() const
{
    if (m_itemHeight > 0)
        return m_itemHeight;
    return std::max(FontHeightPixel(font()) + 2, 15);
}

void TzvListBox::SetItemHeight(int height)
{
    // Zero or a negative height returns the box to the height taken from the font.
    m_itemHeight = std::max(height, 0);
    remeasure();
    updatePageRows();
    viewChanged();
}

bool TzvListBox::Selected(int index) const
{
    // Rejecting invalid indexes first keeps Selected(-1) false when nothing is selected and the
    // engine's index is itself -1.
    if (!m_store.isValid(index))
        return false;
    return MultiSelect() ? m_store.item(index).Selected : index == m_engine.itemIndex();
}

void TzvListBox::SetSelected(int index, bool selected)
{
    if (!m_store.isValid(index))
        return;
    if (MultiSelect()) {
        m_store.item(index).Selected = selected;
        repaintItem(index);
    } else if (selected) {
        SetItemIndex(index);
    } else if (index == ItemIndex()) {
        SetItemIndex(-1);
    }
}

int TzvListBox::SelCount() const
{
    if (!MultiSelect())
        return ItemIndex() >= 0 ? 1 : 0;
    int n = 0;
    for (int i = 0; i < m_store.count(); ++i)
        n += m_store.item(i).Selected ? 1 : 0;
    return n;
}

void TzvListBox::rebuild()
{
    hideTip();
    m_engine.rebuild();
}

// ---- records and identifiers

QString TzvListBox::GetDisplayText(int Index) const
{
    const TzvListItem *item = record(Index);
    return item ? item->DisplayText : QString();
}

com::Variant TzvListBox::GetID(int Index) const
{
    return com::Variant(GetStrID(Index));
}

QString TzvListBox::GetStrID(int Index) const
{
    const TzvListItem *item = record(Index);
    return item ? RecordID(item->FullText, Delimiter()) : QString();
}

qint64 TzvListBox::GetIEN(int Index) const
{
    const TzvListItem *item = record(Index);
    return item ? RecordIEN(item->FullText, Delimiter()) : 0;
}

com::Variant TzvListBox::GetItemID() const
{
    return GetID(ItemIndex());
}

qint64 TzvListBox::GetItemIEN() const
{
    return GetIEN(ItemIndex());
}

int TzvListBox::SelectByID(const QString &ID)
{
    // The first row with this ID wins. If none has it, -1 comes back and the current selection
    // stays as it was.
    for (int i = 0; i < m_store.count(); ++i) {
        if (RecordID(m_store.item(i).FullText, Delimiter()) == ID) {
            SetItemIndex(i);
            return i;
        }
    }
    return -1;
}

int TzvListBox::SelectByIEN(qint64 IEN)
{
    return m_engine.SelectByIEN(IEN);
}

int TzvListBox::SetExactByIEN(qint64 IEN, const QString &AnItem)
{
    return m_engine.SetExactByIEN(IEN, AnItem);
}

int TzvListBox::VerifyUnique(int SelectIndex, const QString &iText)
{
    return m_engine.VerifyUnique(SelectIndex, iText);
}

// ---- references

void TzvListBox::checkIndex(int index) const
{
    if (!m_store.isValid(index))
        throw Error(QStringLiteral("List Index Out of Bounds"));
}

com::Variant TzvListBox::GetReference(int Index) const
{
    checkIndex(Index);
    return m_store.item(Index).Reference();
}

void TzvListBox::SetReference(int Index, const com::Variant &Value)
{
    checkIndex(Index);
    m_store.item(Index).SetReference(Value);
}

int TzvListBox::AddReference(const QString &Text, const com::Variant &Value)
{
    // The reference goes to the index the engine reports, which need not be the end of the list. A
    // negative result is passed back as it is, since SetReference would throw on it.
    const int at = Add(Text);
    if (at >= 0)
        SetReference(at, Value);
    return at;
}

void TzvListBox::InsertReference(int Index, const QString &Text, const com::Variant &Value)
{
    const int at = Insert(Index, Text);
    if (at >= 0)
        SetReference(at, Value);
}

int TzvListBox::IndexOfReference(const com::Variant &Value) const
{
    for (int i = 0; i < m_store.count(); ++i) {
        if (m_store.item(i).Reference() == Value)
            return i;
    }
    return -1;
}

// ---- check marks

bool TzvListBox::GetChecked(int Index) const
{
    const TzvListItem *item = record(Index);
    return item && item->CheckState == cbChecked;
}

void TzvListBox::SetChecked(int Index, bool Value)
{
    // A grayed item counts as not checked here, so setting false on it changes nothing and sends
    // no notice. SetCheckedState compares the exact state and can tell the two apart.
    if (!m_store.isValid(Index) || Value == GetChecked(Index))
        return;
    m_store.item(Index).CheckState = Value ? cbChecked : cbUnchecked;
    repaintItem(Index);
    if (m_onClickCheck)
        m_onClickCheck(this, Index);
}

TCheckBoxState TzvListBox::GetCheckedState(int Index) const
{
    const TzvListItem *item = record(Index);
    // An index outside the list reports cbGrayed, so this answer alone does not prove that the row
    // exists.
    return item ? item->CheckState : cbGrayed;
}

void TzvListBox::SetCheckedState(int Index, TCheckBoxState Value)
{
    if (!m_store.isValid(Index) || m_store.item(Index).CheckState == Value)
        return;
    m_store.item(Index).CheckState = Value;
    repaintItem(Index);
    if (m_onClickCheck)
        m_onClickCheck(this, Index);
}

QString TzvListBox::GetCheckedString() const
{
    if (!m_checkBoxes)
        return {};
    QString out;
    out.reserve(m_store.count());
    // Writes one digit per row, the number of its state in TCheckBoxState. SetCheckedString reads
    // 1 as checked and 2 as grayed, so the enum's values must stay in step with it.
    for (int i = 0; i < m_store.count(); ++i)
        out += QChar(u'0' + int(m_store.item(i).CheckState));
    return out;
}

void TzvListBox::SetCheckedString(const QString &Value)
{
    for (int i = 0; i < m_store.count(); ++i) {
        // Rows beyond the end of the string become unchecked and surplus characters are ignored:
        // "12" on three rows gives checked, grayed, unchecked. The click-check handler is not
        // called for these changes.
        const QChar c = i < Value.size() ? Value.at(i) : QChar(u'0');
        m_store.item(i).CheckState = c == u'1' ? cbChecked : c == u'2' ? cbGrayed : cbUnchecked;
    }
    viewport()->update();
}

void TzvListBox::ToggleCheckBox(int Index)
{
    if (!m_checkBoxes || !m_store.isValid(Index))
        return;
    TzvListItem &item = m_store.item(Index);
    // With gray allowed the cycle is unchecked, grayed, checked, unchecked. Without it there are
    // two states, and a row that was set to gray by code goes to unchecked.
    if (m_allowGrayed) {
        item.CheckState = item.CheckState == cbUnchecked ? cbGrayed
                          : item.CheckState == cbGrayed  ? cbChecked
                                                         : cbUnchecked;
    } else {
        item.CheckState = item.CheckState == cbUnchecked ? cbChecked : cbUnchecked;
    }
    repaintItem(Index);
    if (m_onClickCheck)
        m_onClickCheck(this, Index);
}

// ---- caret, view, change rule

void TzvListBox::SetFocusIndex(int Value)
{
    m_engine.SetFocusIndex(Value);
}

int TzvListBox::GetIndexFromY(int Y) const
{
    // With equal heights a division finds the row: at height 15 and top row 7, Y of 40 gives 2 + 7
    // = 9. The result can lie past the last row, so callers compare it with Count().
    if (!HideSynonyms() && !measuresItems())
        return Y / ItemHeight() + TopIndex();
    int i = TopIndex();
    for (; i < m_store.count(); ++i) {
        const int height = ItemHeightOf(i);
        // Rows without height can't be hit. If the rows end above Y, the loop runs out and the
        // result is the item count.
        if (height == 0)
            continue;
        Y -= height;
        if (Y < 0)
            return i;
    }
    return i;
}

void TzvListBox::DoChange()
{
    const int index = ItemIndex();
    // Both selectionChanged and Click end here, so a click that selects a row tells the change
    // handler once. The index is stored before the handler runs, so a nested call for the same
    // index stops at this test.
    if (index == m_lastChangeIndex)
        return;
    m_lastChangeIndex = index;
    if (m_onChange)
        m_onChange(this);
}

void TzvListBox::Click()
{
    if (m_onClick)
        m_onClick(this);
    DoChange();
}

bool TzvListBox::DoKeyDown(int key)
{
    const int caret = CaretIndex();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case KeySelectCaret:
        if (caret >= 0) {
            if (MultiSelect())
                SetSelected(caret, !Selected(caret));
            else
                SetItemIndex(caret);
            // The selection-change notice: posted for check lists, so the check toggle of
            // the same key comes first.
            if (m_checkBoxes)
                ui::Timer::singleShot(0, this, ui::guarded([this] { Click(); }));
            else
                Click();
        }
        return true;
    case Qt::Key_PageUp:
        SetFocusIndex(caret - PageRows());
        return true;
    case Qt::Key_PageDown:
        SetFocusIndex(caret + PageRows());
        return true;
    case Qt::Key_Home:
        SetFocusIndex(ListHomeMarker);
        return true;
    case Qt::Key_End:
        SetFocusIndex(ListEndMarker);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Up:
        SetFocusIndex(caret - 1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Down:
        SetFocusIndex(caret + 1);
        return true;
    default:
        return false;
    }
}

// ---- LongListEngine::Host

void TzvListBox::redrawChanged(bool on)
{
    // Only stores the flag. While it is off viewChanged does nothing, and turning it on repaints
    // nothing by itself.
    m_redraw = on;
}

void TzvListBox::viewChanged()
{
    if (!m_redraw || m_updateDepth > 0)
        return;
    syncScrollBars();
    viewport()->update();
}

void TzvListBox::hideTip()
{
    if (TItemTip *tip = TItemTip::Existing(); tip && tip->Box() == this)
        tip->Hide();
    // Reset even if another box owns the tip, so that trackTip can show the same row again when
    // the mouse returns to it.
    m_tipItem = -1;
}

void TzvListBox::selectionChanged()
{
    DoChange();
}

void TzvListBox::caretMoved(int value)
{
    TzvListBoxAccessible::tellCaret(*this);
    if (!m_itemTipEnable)
        return;
    // Posted, so the tip appears after the current key or click has been dealt with. showCaretTip
    // reads the caret again at that time and does not use the value passed in.
    ui::Timer::singleShot(0, this, ui::guarded([this, value] { showCaretTip(value); }));
}

void TzvListBox::scrollPosChanged()
{
    if (!m_scrollBar)
        return;
    m_syncing = true;
    m_scrollBar->setValue(m_engine.scrollPos());
    m_syncing = false;
}

// ---- scrolling and layout

void TzvListBox::syncScrollBars()
{
    if (LongList())
        return;
    // Changing the range or value makes Qt call scrollContentsBy. The flag keeps that from writing
    // the bar's passing value back to the engine as a new top row.
    m_syncing = true;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, m_engine.maxTopIndex());
    // PageRows is one less than the rows that fit, so adding 1 gives the bar a full page.
    bar->setPageStep(PageRows() + 1);
    bar->setSingleStep(1);
    bar->setValue(TopIndex());
    m_syncing = false;
}

void TzvListBox::scrollContentsBy(int, int)
{
    // The bar's value is a row index, so nothing is shifted by pixels: the engine takes the new
    // top row and the whole viewport is repainted.
    if (!m_syncing && !LongList())
        m_engine.setTopIndex(verticalScrollBar()->value());
    viewport()->update();
}

void TzvListBox::placeScrollBar()
{
    if (!m_scrollBar)
        return;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int frame = frameWidth();
    // The margin keeps rows from running under the bar, which is a child of the box placed by
    // hand. With a width of 121, a frame of 1 and an extent of 16, the bar starts at x = 104.
    setViewportMargins(0, 0, extent, 0);
    m_scrollBar->setGeometry(width() - frame - extent, frame, extent, height() - 2 * frame);
    m_scrollBar->raise();
}

void TzvListBox::updatePageRows()
{
    // One full row fewer than fits, so paging keeps a row in common: a viewport 93 high with rows
    // of 15 fits 6 and gives 5.
    m_engine.setPageRows(viewport()->height() / ItemHeight() - 1);
    // a taller box may show the end of the list from an earlier top
    if (TopIndex() > m_engine.maxTopIndex())
        m_engine.setTopIndex(TopIndex());
}

void TzvListBox::onScrollAction(int action)
{
    const TScrollCode code = scrollCodeOf(action);
    if (code == scTrack || code == scEndScroll)
        return; // the items change when the thumb is let go
    // Qt has already moved the slider position for this action but not yet the value, so setting
    // the position again below decides where the thumb ends up.
    int pos = m_scrollBar->sliderPosition();
    ScrollTo(code, pos);
    m_scrollBar->setSliderPosition(pos);
    m_engine.setScrollPos(pos);
}

void TzvListBox::onScrollReleased()
{
    int pos = m_scrollBar->sliderPosition();
    ScrollTo(scPosition, pos);
    m_engine.setScrollPos(pos);
}

void TzvListBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    placeScrollBar();
    // The page size must be current before viewChanged, because syncScrollBars takes the bar's
    // range and page step from it.
    updatePageRows();
    viewChanged();
}

void TzvListBox::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Tab stops, row heights and page size all depend on the font, and they are renewed before
        // the view is refreshed from them.
        recomputeTabs();
        remeasure();
        updatePageRows();
        viewChanged();
    }
}

void TzvListBox::wheelEvent(QWheelEvent *event)
{
    if (!LongList()) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // A usual wheel notch of 120 makes three line steps. A movement below 40 rounds to zero and
    // scrolls nothing.
    const int steps = event->angleDelta().y() / 40;
    ui::guard([&] {
        for (int i = 0; i < std::abs(steps); ++i) {
            int pos = m_engine.scrollPos();
            ScrollTo(steps > 0 ? scLineUp : scLineDown, pos);
            m_engine.setScrollPos(pos);
        }
    });
    event->accept();
}

// ---- keyboard and mouse

void TzvListBox::keyPressEvent(QKeyEvent *event)
{
    bool handled = false;
    ui::guard([&] { handled = DoKeyDown(event->key()); });
    if (!handled) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    // DoKeyDown has just selected the caret's row, so ItemIndex() is the row the user means. Its
    // posted Click runs after this toggle and sees the new check state.
    if (event->key() == Qt::Key_Space && m_checkBoxes)
        ui::guard([&] { ToggleCheckBox(ItemIndex()); });
    // Enter picks the caret's item and then goes on to the window, so in a dialog it also
    // presses the default button, as it does from any other box.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        event->ignore();
}

int TzvListBox::textAreaWidth() const
{
    return viewport()->width();
}

void TzvListBox::handlePress(QMouseEvent *event)
{
    hideTip();
    const QPoint pos = event->position().toPoint();
    const int index = GetIndexFromY(pos.y());
    // The Y test is needed because dividing a small negative Y gives 0, which would pass for the
    // top row.
    const bool onItem = pos.y() >= 0 && index >= 0 && index < Count();
    const bool inText = pos.x() >= 0 && pos.x() < textAreaWidth();

    if (m_parentCombo && event->button() == Qt::LeftButton) {
        // In a combo's list, m_keepOpen carries the outcome of the press to handleRelease: it
        // stays false unless the press was in the text area. The combo is told through FwdClick
        // instead of this box's own Click.
        m_keepOpen = false;
        if (inText) {
            if (onItem) {
                m_engine.setCaretIndex(index);
                SetItemIndex(index);
            }
            m_parentCombo->FwdClick();
            m_keepOpen = true;
        }
    } else if (event->button() == Qt::LeftButton && onItem && inText) {
        if (MultiSelect()) {
            // Extended selection: Ctrl toggles one item, Shift selects from the anchor (the
            // last item clicked without Shift) to this one; either adds to the selection
            // with Ctrl, else replaces it.
            const bool control = event->modifiers() & Qt::ControlModifier;
            const bool shift = (event->modifiers() & Qt::ShiftModifier) && m_store.isValid(m_anchorIndex);
            if (!control) {
                for (int i = 0; i < Count(); ++i)
                    m_store.item(i).Selected = false;
            }
            // A Shift click leaves the anchor where it was, so the range can be redrawn: with the
            // anchor at 2, Shift on 5 selects 2 to 5 and then Shift on 3 selects 2 to 3.
            if (shift) {
                for (int i = std::min(m_anchorIndex, index); i <= std::max(m_anchorIndex, index); ++i)
                    m_store.item(i).Selected = true;
            } else {
                // Without Ctrl the row ends up selected, its mark having just been cleared; with
                // Ctrl it flips.
                m_store.item(index).Selected = !control || !m_store.item(index).Selected;
                m_anchorIndex = index;
            }
            m_engine.setCaretIndex(index);
            viewport()->update();
        } else {
            m_engine.setCaretIndex(index);
            SetItemIndex(index);
        }
        Click();
    }

    const bool checkButton = event->button() == Qt::LeftButton || m_rightMouseCheck;
    // Runs after selection and Click, so their handlers see the old check state. The 15 pixels are
    // the column drawItem leaves free for the box, and m_checkEntireLine widens the target to the
    // whole row.
    if (m_checkBoxes && checkButton && onItem && viewport()->rect().contains(pos)
        && (m_checkEntireLine || pos.x() < 15))
        ToggleCheckBox(index);
}

void TzvListBox::mousePressEvent(QMouseEvent *event)
{
    ui::guard([&] { handlePress(event); });
    event->accept();
}

void TzvListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    // the second press of a double click counts as a press
    ui::guard([&] {
        handlePress(event);
        // A double click on a check list in a combo keeps the list open at the next release, even
        // if the second press missed the text area.
        if (m_parentCombo && m_checkBoxes)
            m_keepOpen = true;
        if (m_onDblClick)
            m_onDblClick(this);
    });
    event->accept();
}

void TzvListBox::mouseReleaseEvent(QMouseEvent *event)
{
    ui::guard([&] { handleRelease(event); });
    event->accept();
}

void TzvListBox::handleRelease(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_onMouseUp)
        m_onMouseUp(this);
    if (m_parentCombo) {
        if (event->button() == Qt::LeftButton) {
            // Only a list with check boxes stays open after a press on its text, so that several
            // can be ticked in turn; a plain list closes on the left button's release.
            const bool stayOpen = m_keepOpen && m_checkBoxes;
            m_keepOpen = false;
            if (!stayOpen)
                m_parentCombo->SetDroppedDown(false);
        }
    } else if (event->button() == Qt::RightButton && m_rightClickSelect) {
        const int index = GetIndexFromY(pos.y());
        const bool inText = pos.x() >= 0 && pos.x() < textAreaWidth() && pos.y() >= 0;
        // A right click below the last row or outside the text clears the selection.
        SetItemIndex(inText && index < Count() ? index : -1);
    }
}

void TzvListBox::mouseMoveEvent(QMouseEvent *event)
{
    ui::guard([&] { trackTip(event->position().toPoint()); });
}

bool TzvListBox::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        if (m_itemTipEnable) {
            // Qt sends the tool tip event when the mouse has come to rest, so the position equals
            // the last one seen. The flag lets trackTip go on despite that.
            m_tipFromHint = true;
            ui::guard([this] { trackTip(viewport()->mapFromGlobal(QCursor::pos())); });
            return true;
        }
        break;
    case QEvent::Leave:
        hideTip();
        m_tipFromHint = false;
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TzvListBox::trackTip(const QPoint &pos)
{
    if (!m_itemTipEnable || QGuiApplication::applicationState() != Qt::ApplicationActive)
        return;
    if (viewport()->rect().contains(pos)) {
        if (pos == m_lastMouse && !m_tipFromHint)
            return;
        m_lastMouse = pos;
        const int index = GetIndexFromY(pos.y());
        // The tip for this row is already up, so showing it again is avoided.
        if (index == m_tipItem)
            return;
        const QRect item = itemRect(index);
        // A tip is shown only for a row that ends above the viewport's bottom edge. Otherwise
        // control falls through to hideTip, as it does below the last row.
        if (index < Count() && !item.isNull() && item.bottom() + 1 < viewport()->height()) {
            TItemTip::Instance()->Show(this, index, viewport()->mapToGlobal(item.topLeft()), true);
            m_tipItem = index;
            return;
        }
    } else {
        m_tipFromHint = false;
    }
    hideTip();
}

void TzvListBox::showCaretTip(int value)
{
    Q_UNUSED(value);
    if (m_owningCombo && !m_owningCombo->DroppedDown())
        return;
    const QWidget *active = QApplication::focusWidget();
    // The caret's tip needs the focus to be on this box, on its parent or somewhere inside the
    // owning combo, so a caret moved by code in an inactive list shows none.
    const bool activeHere = active == this || (parentWidget() && active == parentWidget())
                            || (m_owningCombo && active && m_owningCombo->isAncestorOf(active));
    if (!activeHere)
        return;
    const int caret = CaretIndex();
    if (caret < TopIndex() || caret >= Count())
        return;
    const QRect item = itemRect(caret);
    if (item.isNull() || item.bottom() >= viewport()->height())
        return;
    TItemTip::Instance()->Show(this, caret, viewport()->mapToGlobal(item.topLeft()), !m_owningCombo);
}

// ---- painting

QRect TzvListBox::itemRect(int index) const
{
    // Rows above the top have no place in the view and give a null rectangle, which repaintItem
    // and the tip code test for.
    if (index < TopIndex() || !m_store.isValid(index))
        return {};
    const int height = viewport()->height();
    int y = 0;
    // Adding up stops once y is past the viewport, which saves walking a long list. For a row far
    // below, the rectangle therefore only says that it is out of view, not how far.
    for (int i = TopIndex(); i < index && y <= height; ++i)
        y += ItemHeightOf(i);
    return QRect(0, y, viewport()->width(), ItemHeightOf(index));
}

void TzvListBox::repaintItem(int index)
{
    const QRect r = itemRect(index);
    if (!r.isNull())
        viewport()->update(r);
}

void TzvListBox::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const int height = viewport()->height();
    int y = 0;
    // Starts at the top row and ends when the viewport is full, so the cost depends on the rows in
    // view and not on the length of the list.
    for (int i = TopIndex(); i < Count() && y < height; ++i) {
        const int ih = ItemHeightOf(i);
        if (ih == 0)
            continue;
        ui::guard([&] { drawItem(painter, i, QRect(0, y, viewport()->width(), ih)); });
        y += ih;
    }
}

void TzvListBox::drawItem(QPainter &painter, int index, const QRect &rect)
{
    const bool enabled = isEnabled();
    TOwnerDrawState state = 0;
    if (Selected(index))
        state |= odSelected;
    if (hasFocus() && index == CaretIndex())
        state |= odFocused;
    if (!enabled)
        state |= odDisabled;
    if (m_onBeforeDraw)
        m_onBeforeDraw(this, index, rect, state);

    const bool ownerDraw = m_style != lbStandard;
    const bool checks = ownerDraw && m_checkBoxes;
    QRect itemR = rect;
    // Leaves a 15 pixel column for the check box; the highlight, focus mark and text start to the
    // right of it. handlePress uses the same width.
    if (checks)
        itemR.setLeft(itemR.left() + 15);
    const QPalette &pal = palette();
    const bool selected = state & odSelected;
    if (ownerDraw && m_onDrawItem) {
        // Save and restore keep the handler's font, colours and clip from reaching the rows drawn
        // after it with the same painter.
        painter.save();
        painter.setFont(font());
        painter.setBrush(selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        painter.setPen(!enabled  ? pal.color(QPalette::Disabled, QPalette::Text)
                       : selected ? pal.color(QPalette::HighlightedText)
                                  : pal.color(QPalette::Text));
        painter.setClipRect(itemR);
        m_onDrawItem(this, painter, index, itemR, state);
        painter.restore();
    } else {
        drawOwnItem(painter, index, rect, itemR, state);
    }
    // The box's own items have the mark under their text (drawOwnItem), where it hides no letter.
    if ((state & odFocused) && ownerDraw && m_onDrawItem)
        paintItemFocus(painter, itemR, pal, selected);
}

void TzvListBox::drawOwnItem(QPainter &painter, int index, const QRect &rect, const QRect &itemR, TOwnerDrawState state)
{
    const TzvListItem &item = m_store.item(index);
    const bool enabled = !(state & odDisabled);
    const bool checks = m_style != lbStandard && m_checkBoxes;
    const bool ownerDraw = m_style != lbStandard;
    const QPalette &pal = palette();
    const bool selected = state & odSelected;
    painter.fillRect(itemR, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    if (state & odFocused)
        paintItemFocus(painter, itemR, pal, selected);
    QRect textR = itemR.adjusted(2, 0, 0, 0);

    if (checks) {
        TImageIndexes image;
        switch (item.CheckState) {
        case cbUnchecked: image = m_flatCheckBoxes ? iiFlatUnChecked : iiUnchecked; break;
        case cbChecked: image = m_flatCheckBoxes ? iiFlatChecked : iiChecked; break;
        default: image = m_flatCheckBoxes ? iiFlatGrayed : iiGrayed; break;
        }
        const QPixmap pixmap = GetSharedBitmap(image);
        // The text starts 2 pixels inside the item, so with the check column at 15 the box lands
        // at x = 17 - 16 = 1. It is centred in the row: 13 pixels high in a row of 19 leaves 3
        // above.
        painter.drawPixmap(textR.left() - 16, rect.top() + (rect.height() - pixmap.height()) / 2, pixmap);
    }
    if (ownerDraw && m_stateImages && m_stateImageIndex >= 0) {
        const QPixmap pixmap = m_stateImages->Image(m_stateImageIndex);
        painter.drawPixmap(pixmap.width() - 16, rect.top() + (rect.height() - pixmap.height()) / 2, pixmap);
        textR.setLeft(pixmap.width());
    }

    painter.setPen(!enabled  ? pal.color(QPalette::Disabled, QPalette::Text)
                   : selected ? pal.color(QPalette::HighlightedText)
                              : pal.color(QPalette::Text));
    painter.setFont(font());
    QList<int> stops;
    if (!m_typedTabs.isEmpty()) {
        // the stops count from the item's left edge less one, as the text starts two further in
        const int shift = itemR.left() - 1 - textR.left();
        for (int stop : m_pixelTabs)
            stops.append(stop > 0 ? stop + shift : stop - shift);
        textR.translate(0, 1);
    }
    DrawTabbedText(painter, textR, item.DisplayText, stops, FontWidthPixel(font()));
}

} // namespace zv
