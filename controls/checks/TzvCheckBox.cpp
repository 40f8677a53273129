/*
 * Draws and sizes a check box by its own rules while QCheckBox keeps the state. A click runs
 * nextCheckState, Toggle and SetState; Qt's stateChanged signal then reaches stateChangedHere,
 * which settles the group before it updates the associate, so a state set by code obeys the same
 * rules. Painting, automatic sizing and the size hint share GetDrawData, so a change to its
 * margins has to be matched in adjustBounds and sizeHint.
 */
#include "controls/checks/TzvCheckBox.h"

#include "controls/lists/TImageList.h"
#include "platform/ui/Guard.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionFocusRect>

namespace zv {

namespace {

Qt::CheckState toQt(TCheckBoxState state)
{
    return state == cbChecked ? Qt::Checked : state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked;
}

} // namespace

TzvCheckBox::TzvCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    m_imageSet = new TzvCBImageIndexes(this);
    m_allowAllUnchecked = true;
    init();
}

TzvCheckBox::TzvCheckBox(QWidget *parent, TzvCBImageIndexes *imageSet)
    : QCheckBox(parent)
{
    // The guarded pointer turns null if the shared set is destroyed first; the box then falls back
    // to the library's pictures.
    m_imageSet = imageSet;
    m_allowAllUnchecked = false;
    init();
}

void TzvCheckBox::init()
{
    m_grayedToChecked = true;
    setTristate(false);
    connect(this, &QCheckBox::stateChanged, this, ui::guarded([this](int) { stateChangedHere(); }));
}

TCheckBoxState TzvCheckBox::State() const
{
    switch (checkState()) {
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: return cbGrayed;
    default: return cbUnchecked;
    }
}

void TzvCheckBox::SetState(TCheckBoxState state)
{
    setCheckState(toQt(state));
}

// With grayed allowed, the cycle is unchecked, grayed, checked when m_grayedToChecked is set, and
// unchecked, checked, grayed when it is not. With grayed not allowed, a box that code has grayed
// still leaves that state on a click, to checked or unchecked respectively.
void TzvCheckBox::Toggle()
{
    const TCheckBoxState state = State();
    TCheckBoxState next;
    if (m_grayedToChecked)
        next = state == cbUnchecked ? (m_allowGrayed ? cbGrayed : cbChecked) : state == cbChecked ? cbUnchecked : cbChecked;
    else
        next = state == cbUnchecked ? cbChecked : state == cbChecked ? (m_allowGrayed ? cbGrayed : cbUnchecked) : cbUnchecked;
    SetState(next);
}

void TzvCheckBox::nextCheckState()
{
    Toggle();
}

// The whole widget takes clicks, because the box and text are not placed where Qt's style would
// expect them.
bool TzvCheckBox::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

QList<TzvCheckBox *> TzvCheckBox::group() const
{
    QList<TzvCheckBox *> boxes;
    // Group 0 means no group, so such boxes never affect each other.
    if (!parentWidget() || m_groupIndex == 0)
        return boxes;
    for (TzvCheckBox *box : parentWidget()->findChildren<TzvCheckBox *>(Qt::FindDirectChildrenOnly)) {
        if (box != this && box->m_groupIndex == m_groupIndex)
            boxes << box;
    }
    return boxes;
}

// Runs after the new state is in place, which the nested calls rely on. If A is checked and B
// becomes checked, B unchecks A; A's own call then finds B checked and accepts being unchecked. A
// grayed box does not count as checked here.
void TzvCheckBox::stateChangedHere()
{
    if (parentWidget() && m_groupIndex != 0 && (Checked() || !m_allowAllUnchecked)) {
        QList<TzvCheckBox *> checked;
        for (TzvCheckBox *box : group()) {
            if (box->Checked())
                checked << box;
        }
        if (Checked()) {
            for (TzvCheckBox *box : checked)
                box->SetChecked(false);
        } else if (checked.isEmpty()) {
            // the last checked box of such a group stays checked
            SetChecked(true);
            // The nested state change has already updated the associate and asked for a repaint.
            return;
        }
    }
    updateAssociate();
    update();
}

void TzvCheckBox::SetAllowAllUnchecked(bool on)
{
    m_allowAllUnchecked = on;
    copyAllowAllUncheckedToGroup();
}

// The rule belongs to the group as a whole, so the box that set it last, or joined last, decides
// for the others. No state changes here; the rule takes effect at the next state change.
void TzvCheckBox::copyAllowAllUncheckedToGroup()
{
    for (TzvCheckBox *box : group())
        box->m_allowAllUnchecked = m_allowAllUnchecked;
}

void TzvCheckBox::SetGroupIndex(int index)
{
    // The index has to change first, so that the copy reaches the new group and not the old one.
    m_groupIndex = index;
    copyAllowAllUncheckedToGroup();
}

void TzvCheckBox::SetAssociate(QWidget *associate)
{
    m_associate = associate;
    updateAssociate();
}

void TzvCheckBox::updateAssociate()
{
    if (!m_associate)
        return;
    // Grayed counts as off.
    const bool on = Checked();
    // Labels stand for the platform's controls without a window of their own: the ones
    // directly on the associate stay as they are, those inside its child controls follow.
    for (QWidget *child : m_associate->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || qobject_cast<QLabel *>(child))
            continue;
        child->setEnabled(on);
        // A widget disabled explicitly stays disabled when its parent is enabled again, so each
        // descendant is switched itself. This also enables controls that other code had disabled.
        for (QWidget *inner : child->findChildren<QWidget *>())
            inner->setEnabled(on);
    }
}

void TzvCheckBox::SetAutoSize(bool on)
{
    m_autoSize = on;
    adjustBounds();
}

void TzvCheckBox::SetCaption(const QString &caption)
{
    setText(caption);
    adjustBounds();
    update();
}

void TzvCheckBox::SetFocusOnBox(bool on)
{
    m_focusOnBox = on;
    update();
}

void TzvCheckBox::SetGrayedStyle(TGrayedStyle style)
{
    m_grayedStyle = style;
    if (State() == cbGrayed)
        update();
}

QString TzvCheckBox::ImageIndexes() const
{
    return m_imageSet ? m_imageSet->IdxString() : QString();
}

void TzvCheckBox::SetImageIndexes(const QString &indexes)
{
    if (m_imageSet)
        m_imageSet->SetIdxString(indexes);
    // A shared set may have no owner to repaint, so the box repaints itself.
    update();
}

TImageList *TzvCheckBox::ImageList() const
{
    return m_imageSet ? m_imageSet->Images() : nullptr;
}

void TzvCheckBox::SetImageList(TImageList *images)
{
    if (m_imageSet)
        m_imageSet->SetImages(images);
    adjustBounds();
    update();
}

void TzvCheckBox::SetRadioStyle(bool on)
{
    m_radioStyle = on;
    update();
}

void TzvCheckBox::SetWordWrap(bool on)
{
    m_wordWrap = on;
    adjustBounds();
    update();
}

void TzvCheckBox::SetAlignment(TLeftRight alignment)
{
    m_alignment = alignment;
    adjustBounds();
    update();
}

// Picks the picture first, because its size decides where the text starts and how much width is
// left for wrapping.
TzvCheckBox::DrawData TzvCheckBox::GetDrawData() const
{
    DrawData d;
    const TCheckBoxState state = State();
    const bool enabled = isEnabled();
    const TImageList *list = ImageList();
    if (list && m_imageSet) {
        int index;
        if (enabled)
            index = state == cbChecked ? m_imageSet->CheckedEnabledIndex()
                    : state == cbGrayed ? m_imageSet->GrayedEnabledIndex()
                                        : m_imageSet->UncheckedEnabledIndex();
        else
            index = state == cbChecked ? m_imageSet->CheckedDisabledIndex()
                    : state == cbGrayed ? m_imageSet->GrayedDisabledIndex()
                                        : m_imageSet->UncheckedDisabledIndex();
        // An index of -1 or one past the end of the list leaves listIndex at -1, which selects the
        // shared picture.
        if (index >= 0 && index < list->Count())
            d.listIndex = index;
    }
    if (enabled) {
        // The radio look has no grayed picture, so a grayed box appears unchecked.
        if (m_radioStyle)
            d.shared = state == cbChecked ? iiRadioChecked : iiRadioUnchecked;
        else if (state == cbUnchecked)
            d.shared = iiUnchecked;
        else if (state == cbChecked)
            d.shared = iiChecked;
        else
            d.shared = m_grayedStyle == gsNormal ? iiGrayed : m_grayedStyle == gsQuestionMark ? iiQMark : iiBlueQMark;
    } else {
        if (m_radioStyle)
            d.shared = state == cbChecked ? iiRadioDisChecked : iiRadioDisUnchecked;
        else if (state == cbUnchecked)
            d.shared = iiDisUnchecked;
        else if (state == cbChecked)
            d.shared = iiDisChecked;
        else
            d.shared = m_grayedStyle == gsNormal ? iiDisGrayed : iiDisQMark;
    }
    // listIndex is 0 or more only when a list exists, so the list is not null in that branch.
    d.imageSize = d.listIndex >= 0 ? list->Image(d.listIndex).size() : GetSharedBitmap(d.shared).size();

    const int iw = d.imageSize.width();
    const int ih = d.imageSize.height();
    const bool boxLeft = m_alignment == taRightJustify;
    const int left = boxLeft ? iw + 5 : 2;
    const QFontMetrics metrics(font());
    if (m_wordWrap) {
        const int right = (boxLeft ? width() : width() - iw - 3) - 1;
        const int top = 1;
        // The height is practically unlimited so that the wrapped text is measured in full; the
        // width is at least 1 even when the box is narrower than its picture.
        const QRect measured = metrics.boundingRect(QRect(left, top, std::max(right - left, 1), 100000),
                                                    Qt::TextWordWrap | Qt::TextShowMnemonic, text());
        const int bottom = top + measured.height() + 1;
        d.textRect = QRect(left, top, right - left, bottom - top);
        d.focusRect = d.textRect;
    } else {
        const int ampersands = int(text().count(u'&'));
        // The mnemonic marker is not drawn as a character, so "&Save" is measured as "Save".
        const int textWidth = metrics.horizontalAdvance(text()) - ampersands * metrics.horizontalAdvance(u'&');
        const int h = std::max(metrics.height(), ih);
        const int top = (height() - h - 1) / 2;
        d.textRect = QRect(left, top, textWidth, h + 1);
        // Text wider than the box must not carry the focus frame far outside it.
        d.focusRect = d.textRect.intersected(rect());
    }
    return d;
}

// Adds the picture and margins back to the text rectangle. With a picture 13 wide and unwrapped
// text 60 wide, the text spans 18 to 78 and the new width is 79. With word wrap the current width
// is kept and the height follows the text.
void TzvCheckBox::adjustBounds()
{
    if (!m_autoSize)
        return;
    const DrawData d = GetDrawData();
    int left = d.textRect.left();
    int right = d.textRect.left() + d.textRect.width();
    const int top = d.textRect.top();
    const int bottom = d.textRect.top() + d.textRect.height();
    if (rect().contains(d.textRect) && right == width() && bottom == height())
        return;
    if (m_alignment == taRightJustify) {
        left -= d.imageSize.width() + 5;
    } else {
        left -= 2;
        right += d.imageSize.width() + 3;
    }
    m_autoSizeHint = QSize(right - left + 1, bottom - top + 2);
    resize(m_autoSizeHint);
    // Layouts have to ask for the size hint again, or they would keep the old size.
    updateGeometry();
}

QSize TzvCheckBox::sizeHint() const
{
    // The stored size stays invalid until adjustBounds first sets it; until then the hint is
    // computed below.
    if (m_autoSize && m_autoSizeHint.isValid())
        return m_autoSizeHint;
    const DrawData d = GetDrawData();
    const QFontMetrics metrics(font());
    const int textWidth = metrics.horizontalAdvance(text()) - int(text().count(u'&')) * metrics.horizontalAdvance(u'&');
    return {d.imageSize.width() + 5 + textWidth + 3, std::max(metrics.height(), d.imageSize.height()) + 4};
}

QSize TzvCheckBox::minimumSizeHint() const
{
    return sizeHint();
}

void TzvCheckBox::changeEvent(QEvent *event)
{
    // A new font changes the text's measurements, and a new parent brings new siblings that may
    // share the group number.
    QCheckBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        adjustBounds();
    else if (event->type() == QEvent::ParentChange)
        copyAllowAllUncheckedToGroup();
}

void TzvCheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    // The base class's painting is not called, so the background has to be filled here first.
    painter.fillRect(rect(), pal.color(backgroundRole()));
    const DrawData d = GetDrawData();
    const int flags = Qt::TextShowMnemonic | Qt::AlignLeft
                      | (m_wordWrap ? Qt::TextWordWrap | Qt::AlignTop : Qt::AlignVCenter);
    painter.setFont(font());
    if (isEnabled()) {
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawText(d.textRect, flags, text());
    } else {
        // The light copy, one pixel down and right, goes first so that the darker text covers it
        // and looks engraved.
        painter.setPen(pal.color(QPalette::Light));
        painter.drawText(d.textRect.translated(1, 1), flags, text());
        painter.setPen(pal.color(QPalette::Disabled, QPalette::WindowText));
        painter.drawText(d.textRect, flags, text());
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = d.focusRect.adjusted(-1, -1, 1, 1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    const QPixmap image = d.listIndex >= 0 ? ImageList()->Image(d.listIndex) : GetSharedBitmap(d.shared);
    const int x = m_alignment == taRightJustify ? 0 : width() - image.width();
    // Wrapped text keeps the picture level with its first line; otherwise it is centred, so a 13
    // high picture in a 20 high box starts at 3.
    const int y = m_wordWrap ? d.textRect.top() : (height() - image.height() + 1) / 2 - 1;
    painter.drawPixmap(x, y, image);
}

} // namespace zv
