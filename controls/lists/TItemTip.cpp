/*
 * Keeps one tool-tip window for the process and lays it over a list row to show the row's text.
 * Show copies the text and the selected state and works out the geometry; paintEvent draws from
 * those copies with the box's current palette, font and tab stops. Hide clears box, index and text
 * together, so a null box means there is nothing to paint. g_boxes counts the list boxes: the last
 * CountOut deletes the tip, earlier ones hide it.
 */
#include "controls/lists/TItemTip.h"

#include "controls/lists/ControlSingletons.h"
#include "controls/lists/FontPixels.h"
#include "controls/lists/TabbedText.h"
#include "controls/lists/TzvComboBox.h"
#include "controls/lists/TzvListBox.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

namespace zv {

namespace {

QPointer<TItemTip> g_tip;
int g_boxes = 0;

const bool g_tipRegistered = [] {
    RegisterControlSingleton([] {
        delete g_tip.data();
        g_boxes = 0;
    });
    return true;
}();

} // namespace

TItemTip::TItemTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::WindowTransparentForInput)
{
    setObjectName(QStringLiteral("ItemTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Every key press hides the tip, whichever window has the keyboard.
    qApp->installEventFilter(this);
}

TItemTip *TItemTip::Instance()
{
    if (!g_tip)
        g_tip = new TItemTip;
    return g_tip;
}

TItemTip *TItemTip::Existing()
{
    return g_tip;
}

void TItemTip::CountIn()
{
    ++g_boxes;
}

void TItemTip::CountOut(TzvListBox *box)
{
    // The cleanup above sets the count to 0, so a box that leaves after it must not take the count
    // below zero.
    if (g_boxes > 0)
        --g_boxes;
    if (!g_tip)
        return;
    if (g_boxes == 0)
        delete g_tip.data();
    else
        g_tip->Hide();
}

void TItemTip::Show(TzvListBox *box, int index, const QPoint &screenPoint, bool catchMouse)
{
    Q_UNUSED(catchMouse); // the tip lets the mouse through instead of capturing it
    // While the tip belongs to the list of a combo that is dropped down, no other box may take it
    // over.
    if (m_box && m_box != box && m_box->m_owningCombo && m_box->m_owningCombo->DroppedDown())
        return;
    if (!box || !box->isVisible()) {
        Hide();
        return;
    }
    hide();
    m_box = box;
    m_index = index;
    m_selected = box->Selected(index);
    setCursor(box->cursor());
    m_text = box->GetDisplayText(index);
    if (m_text.startsWith(QStringLiteral("__")))
        m_text = QStringLiteral(" ");

    setFont(box->font());
    // Paint and measurement must use the same font, tab stops and average width, or the text would
    // not fit the window.
    const int textWidth = TabbedTextWidth(fontMetrics(), m_text, box->m_pixelTabs, FontWidthPixel(box->font()));
    int available = box->LongList() ? box->width() - box->style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                                    : box->viewport()->width();
    int x = screenPoint.x();
    if (box->CheckBoxes()) {
        x += 15;
        available -= 15;
    }
    // The tip covers at least the row. With check boxes, a 200 pixel viewport leaves 185; text 260
    // wide then gives 264, the 4 leaving room for the 2 pixel indent in paintEvent.
    const int width = std::max(textWidth, available) + 4;
    const QScreen *screen = box->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        if (width >= area.width())
            x = area.left();
        else if (x + width > area.right())
            x = area.right() - width;
    }
    setGeometry(x, screenPoint.y(), width, std::max(box->ItemHeightOf(index), 1));
    show();
    update();
}

TzvListBox *TItemTip::Box() const
{
    return m_box;
}

void TItemTip::Hide()
{
    m_box = nullptr;
    m_index = -1;
    m_text.clear();
    hide();
}

void TItemTip::Refresh()
{
    // The row may have gone since Show, so the stored index is checked before it is used.
    if (m_box && m_box->m_store.isValid(m_index)) {
        m_text = m_box->GetDisplayText(m_index);
        update();
    }
}

void TItemTip::paintEvent(QPaintEvent *)
{
    if (!m_box)
        return;
    QPainter painter(this);
    const QPalette pal = m_box->palette();
    painter.fillRect(rect(), m_selected ? pal.color(QPalette::Highlight) : m_box->ItemTipColor());
    painter.setPen(m_selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::WindowText));
    painter.setFont(m_box->font());
    DrawTabbedText(painter, rect().adjusted(2, 0, 0, 0), m_text, m_box->m_pixelTabs, FontWidthPixel(m_box->font()));
}

bool TItemTip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isVisible())
        Hide();
    return QWidget::eventFilter(watched, event);
}

} // namespace zv
