/*
 * Shows messages in small gradient windows that do not block the program. Execute has Prepare
 * create, measure and place a window, then shows it and handles pending events. The globals below
 * carry the cascade from one window to the next, so each position depends on the one before.
 * layoutContents places the label and the optional button, and runs again whenever the size or
 * message changes.
 */
#include "common/dialogs/ModelessDialog.h"

#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>

namespace zv {

QColor DefaultColor = QColor(0x0A, 0x24, 0x6A);
QColor DefaultColor2 = QColor(0xFF, 0xFB, 0xF0);

namespace {

// Windows now in existence: the constructor adds one and the destructor takes one away.
int g_openCount = 0;
// Room on either side of the text, so that no line runs into the window's edges.
constexpr int kSideMargin = 16;
constexpr int kButtonGap = 8;
// Top left corner of the window placed last, from which the next one is offset.
QPoint g_reference;
// Extra distance to the right for a cascade that starts again at the top of the screen.
int g_shift = 0;

int captionHeight()
{
    return QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

int smallButtonWidth()
{
    return QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize) + 2;
}

// The message's lines without blank lines around them, below one empty line.
QStringList messageLines(const QString &text)
{
    // "\r\n" comes first so that the pair counts as one line break, not two.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    while (!lines.isEmpty() && lines.first().trimmed().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    lines.prepend(QString());
    return lines;
}

} // namespace

TfrmModelessDialog::TfrmModelessDialog(QWidget *owner)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmModelessDialog"));
    // Closing deletes the window, so a pointer returned by Execute or Prepare must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Message"));
    setModal(false);
    pnlMsg = new QLabel(this);
    pnlMsg->setObjectName(QStringLiteral("pnlMsg"));
    pnlMsg->setTextFormat(Qt::PlainText);
    pnlMsg->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont f = pnlMsg->font();
    f.setBold(true);
    pnlMsg->setFont(f);
    QPalette pal = pnlMsg->palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 0x80));
    pnlMsg->setPalette(pal);
    ++g_openCount;
}

TfrmModelessDialog::~TfrmModelessDialog()
{
    --g_openCount;
}

int TfrmModelessDialog::OpenCount()
{
    return g_openCount;
}

TfrmModelessDialog *TfrmModelessDialog::Execute(const QString &caption, const QString &text, QWidget *owner,
                                                bool quiet, const QColor &startColor, const QColor &endColor)
{
    TfrmModelessDialog *w = Prepare(caption, text, owner, quiet, startColor, endColor);
    if (!w)
        return nullptr;
    ui::showModeless(*w);
    // Lets the window be drawn before the caller goes on, even if the caller is then busy for a
    // while.
    QCoreApplication::processEvents();
    return w;
}

TfrmModelessDialog *TfrmModelessDialog::Prepare(const QString &caption, const QString &text, QWidget *owner,
                                                bool quiet, const QColor &startColor, const QColor &endColor)
{
    if (caption.isEmpty() && text.isEmpty())
        return nullptr;
    auto *w = new TfrmModelessDialog(owner);
    // Only when both are given is the caption the title. Otherwise the one given is the message,
    // and the title comes from the active window or stays "Message".
    if (!caption.isEmpty() && !text.isEmpty()) {
        w->setWindowTitle(caption);
    } else {
        const QWidget *main = qApp ? qApp->activeWindow() : nullptr;
        if (main && main != w)
            w->setWindowTitle(main->windowTitle());
    }
    w->m_start = startColor.isValid() ? startColor : DefaultColor;
    w->m_end = endColor.isValid() ? endColor : DefaultColor2;

    const QStringList lines = messageLines(text.isEmpty() ? caption : text);

    int r = smallButtonWidth();
    if (quiet)
        w->setWindowFlags(w->windowFlags() & ~(Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint));
    else {
        ui::prompts().beep();
        // Leaves more room beside the title when the title bar has its buttons.
        r *= 2;
    }
    const QFontMetrics fm(w->pnlMsg->font());
    int width = r + fm.horizontalAdvance(w->windowTitle()) + 20;
    int height = captionHeight() + 10;
    for (const QString &line : lines) {
        // The widest line decides unless the title needs more: a line of 300 pixels asks for 332.
        width = std::max(width, fm.horizontalAdvance(line) + 2 * kSideMargin);
        height += fm.height();
    }
    // The least height of the message area, which layoutContents keeps to even in a lower window.
    w->m_minPanelHeight = height;
    w->pnlMsg->setText(lines.join(QLatin1Char('\n')));
    w->resize(width, height);
    w->layoutContents();
    w->setMinimumSize(width, height);

    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    const int ch = captionHeight();
    // The constructor has already counted this window, so 1 means that no other is open and the
    // cascade starts afresh from the centre.
    if (g_openCount == 1) {
        g_reference = QPoint((screen.width() - width) / 2, (screen.height() - height) / 2);
        g_shift = 0;
    }
    // One caption height right and down from the last place. On a 1920 by 1080 screen with a 30
    // pixel caption, a lone 300 by 100 window has the reference (810, 490) and goes to (840, 520);
    // the next goes to (870, 550).
    QPoint at((g_reference.x() + ch) % std::max(screen.width(), 1), (g_reference.y() + ch) % std::max(screen.height(), 1));
    // A window that would cross the right or bottom edge starts again near the top, half a caption
    // further right each time: with a caption of 30, first at x 45, then at 60. Once that passes
    // the right edge too, the shift returns to 0.
    if (at.x() + width > screen.width() || at.y() + height > screen.height()) {
        g_shift += ch / 2;
        at = QPoint(ch + g_shift, ch);
        if (at.x() + width > screen.width()) {
            at.setX(ch);
            g_shift = 0;
        }
    }
    w->move(at);
    g_reference = at;
    return w;
}

void TfrmModelessDialog::SetMessage(const QString &text)
{
    const QStringList lines = messageLines(text);
    const QFontMetrics fm(pnlMsg->font());
    // Starting from the present width means a shorter message never narrows the window.
    int width = this->width();
    for (const QString &line : lines)
        width = std::max(width, fm.horizontalAdvance(line) + 2 * kSideMargin);
    // The same sum as in Prepare, with the empty top line counted: three lines of 16 pixels under
    // a caption of 30 need 88. The old minimum still holds if it is larger.
    const int height = std::max(m_minPanelHeight, captionHeight() + 10 + int(lines.size()) * fm.height());
    m_minPanelHeight = height;
    pnlMsg->setText(lines.join(QLatin1Char('\n')));
    const int buttonRoom = btnCancel ? btnCancel->sizeHint().height() + 2 * kButtonGap : 0;
    if (width > this->width() || height + buttonRoom > this->height()) {
        setMinimumSize(width, height + buttonRoom);
        resize(std::max(width, this->width()), std::max(height + buttonRoom, this->height()));
    }
    // Needed even without a resize, because the minimum panel height may have changed.
    layoutContents();
}

QPushButton *TfrmModelessDialog::AddCancelButton(const QString &caption)
{
    // The caption of a later call is not used.
    if (btnCancel)
        return btnCancel;
    btnCancel = new QPushButton(caption, this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The button takes the focus below, and an auto-default button with the focus would become the
    // one that Enter presses.
    btnCancel->setAutoDefault(false);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    const QSize button = btnCancel->sizeHint();
    const int width = std::max(this->width(), button.width() + 2 * kSideMargin);
    // The window grows by the button and a gap above and below it, so the message loses no room: a
    // button of 24 pixels adds 40.
    const int height = std::max(m_minPanelHeight, this->height()) + button.height() + 2 * kButtonGap;
    setMinimumSize(width, height);
    resize(width, height);
    layoutContents();
    // A child added to a window already on screen stays hidden until it is shown.
    btnCancel->show();
    btnCancel->setFocus(Qt::OtherFocusReason);
    return btnCancel;
}

void TfrmModelessDialog::layoutContents()
{
    int panelHeight = std::max(m_minPanelHeight, height());
    if (btnCancel) {
        const QSize button = btnCancel->sizeHint();
        // The label gets all the height above the button's strip, but never less than the message
        // needs.
        panelHeight = std::max(m_minPanelHeight, height() - button.height() - 2 * kButtonGap);
        btnCancel->setGeometry((width() - button.width()) / 2, panelHeight + kButtonGap, button.width(), button.height());
    }
    pnlMsg->setGeometry(kSideMargin, 0, std::max(0, width() - 2 * kSideMargin), panelHeight);
}

void TfrmModelessDialog::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, m_start);
    g.setColorAt(1, m_end);
    p.fillRect(rect(), g);
    // The gradient goes down first so that the base class paints over it, not under it.
    QDialog::paintEvent(event);
}

void TfrmModelessDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutContents();
}

// The body drags the window, as its caption would.
void TfrmModelessDialog::mousePressEvent(QMouseEvent *event)
{
    // The distance from the frame's corner to the pointer. move() also places the frame, so
    // subtracting this keeps the grabbed point under the pointer.
    m_dragFrom = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void TfrmModelessDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragFrom);
    QDialog::mouseMoveEvent(event);
}

} // namespace zv
