/*
 * Shows one picture between a tool bar and a status line, and turns the tool bar's actions into
 * calls on the viewer box. A picture enters through Load or SetGraphic, is held in m_graphic and
 * handed to the viewer; once it is loaded, ImageLoaded chooses its first zoom. The viewer reports
 * back by signals, whose handlers redo the status text through UpdateImage and the enabling
 * through UpdateActions. UpdateActions compares the viewer's page count and page with the ones
 * shown last, and rebuilds the page controls only on a difference. The zoom commands walk the
 * ZoomSteps table, with ZoomIndex mapping the viewer's free scale to a step.
 */
#include "imaging/frames/TfraImageFrame.h"

#include "imaging/graphics/TGraphicWrapper.h"
#include "imaging/graphics/TzvGraphicScrollBox.h"
#include "imaging/graphics/TzvIndeterminateProgressBar.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Timer.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIODevice>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace zvImaging70 {

namespace {

// The 24 x 24 pictures of the actions, drawn in the order of their picture numbers.
QIcon actionIcon(int picture)
{
    QPixmap pixmap(24, 24);
    // A new pixmap holds undefined pixels, so it is cleared first; the parts left transparent let
    // the button show through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 70, 120);
    p.setPen(QPen(ink, 2));
    switch (picture) {
    case 0: // best fit: a frame with arrows to its corners
        p.drawRect(4, 4, 16, 16);
        p.drawLine(8, 8, 16, 16);
        p.drawLine(16, 8, 8, 16);
        break;
    case 1: // actual size
        p.setFont(QFont(p.font().family(), 8, QFont::Bold));
        p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("1:1"));
        break;
    case 2: // zoom in
    case 3: // zoom out
        // Both magnifiers share the lens, the handle and the horizontal stroke; picture 2 adds the
        // vertical stroke that turns the minus into a plus.
        p.drawEllipse(QPoint(10, 10), 7, 7);
        p.drawLine(15, 15, 21, 21);
        p.drawLine(7, 10, 13, 10);
        if (picture == 2)
            p.drawLine(10, 7, 10, 13);
        break;
    case 4: // rotate left
    case 5: // rotate right
    {
        const bool right = picture == 5;
        QPainterPath arc;
        // Angles run anticlockwise from three o'clock. Rotate right starts at 135 degrees (upper
        // left) and sweeps 270 clockwise to the lower left; rotate left is its mirror image, from
        // 45 degrees to 315 at the lower right. Both arcs end going round the bottom, and the
        // arrow head is put on that end point.
        arc.arcMoveTo(QRectF(4, 4, 16, 16), right ? 135 : 45);
        arc.arcTo(QRectF(4, 4, 16, 16), right ? 135 : 45, right ? -270 : 270);
        p.drawPath(arc);
        const QPointF end = arc.currentPosition();
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({end + QPointF(-4, -3), end + QPointF(4, -3), end + QPointF(0, 3)}));
        break;
    }
    case 6: // prior page
    case 7: // next page
        p.setBrush(ink);
        if (picture == 6)
            p.drawPolygon(QPolygon({QPoint(16, 5), QPoint(16, 19), QPoint(6, 12)}));
        else
            p.drawPolygon(QPolygon({QPoint(8, 5), QPoint(8, 19), QPoint(18, 12)}));
        break;
    default:
        break;
    }
    // Painting ends before the pixmap goes into the icon, so no painter is still active on it when
    // it is copied.
    p.end();
    return QIcon(pixmap);
}

// Draws the page number in white on a filled square, for the page button. The caller passes the
// font, as a free function has no widget to take it from.
QIcon pageIcon(int page, const QFont &font)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(QColor(0, 128, 128));
    QPainter p(&pixmap);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter | Qt::TextSingleLine, QString::number(page));
    p.end();
    return QIcon(pixmap);
}

} // namespace

// Builds the widgets, then connects them, then calls UpdateActions. That call must stay last: it
// reads the viewer, fills popPages and looks up btnPageAction in the tool bar, so all of these
// have to exist by then.
TfraImageFrame::TfraImageFrame(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfraImageFrame"));
    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pnlMain);

    const auto action = [this](const char *name, const QString &caption, const QString &hint, int picture) {
        auto *a = new QAction(actionIcon(picture), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        // The action also belongs to the frame, not just to the tool bar: its shortcuts then work
        // with the focus in the viewer, and actions() below reaches all eight.
        addAction(a);
        return a;
    };
    actBestFit = action("actBestFit", QStringLiteral("Best Fit"), QStringLiteral("Show entire image"), 0);
    actActualSize = action("actActualSize", QStringLiteral("Actual Size"), QStringLiteral("Show image actual size"), 1);
    actZoomIn = action("actZoomIn", QStringLiteral("Zoom In"), QStringLiteral("Zoom in"), 2);
    actZoomOut = action("actZoomOut", QStringLiteral("Zoom Out"), QStringLiteral("Zoom out"), 3);
    actRotateLeft = action("actRotateLeft", QStringLiteral("Rotate Left"), QStringLiteral("Rotate Left"), 4);
    actRotateRight = action("actRotateRight", QStringLiteral("Rotate Right"), QStringLiteral("Rotate Right"), 5);
    actPrior = action("actPrior", QStringLiteral("Prior Page"), QStringLiteral("Prior page"), 6);
    actNext = action("actNext", QStringLiteral("Next Page"), QStringLiteral("Next page"), 7);
    // A disabled action's shortcuts do not fire, so on the first page, where UpdateActions
    // disables Prior Page, these keys go on to the focused widget.
    actPrior->setShortcuts({QKeySequence(Qt::Key_PageUp), QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_Up)});
    actNext->setShortcuts({QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_Down)});
    // The tool bar's buttons take no focus: these keys reach its commands from the keyboard.
    actZoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    actZoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    actBestFit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    actActualSize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    actRotateLeft->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    actRotateRight->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    // The keys act only while the focus is inside this frame, so two such frames in one window do
    // not compete for the same shortcut.
    for (QAction *a : actions())
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Hidden until UpdateActions finds more than one page.
    for (QAction *a : {actPrior, actNext})
        a->setVisible(false);

    PageScroller = new QScrollArea(pnlMain);
    PageScroller->setObjectName(QStringLiteral("PageScroller"));
    PageScroller->setFocusPolicy(Qt::NoFocus); // a holder of the tool bar, no stop of its own
    PageScroller->setFrameShape(QFrame::NoFrame);
    PageScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tool bar keeps its full width; the scroller scrolls it when the frame is narrower.
    PageScroller->setWidgetResizable(false);
    ToolBar = new QToolBar(PageScroller);
    ToolBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(24, 24));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    PageScroller->setWidget(ToolBar);
    btnRotateLeft = addButton(actRotateLeft, "btnRotateLeft");
    btnRotateRight = addButton(actRotateRight, "btnRotateRight");
    ToolBar->addSeparator();
    btnZoomIn = addButton(actZoomIn, "btnZoomIn");
    btnZoomOut = addButton(actZoomOut, "btnZoomOut");
    btnActualSize = addButton(actActualSize, "btnActualSize");
    btnBestFit = addButton(actBestFit, "btnBestFit");
    ToolBar->addSeparator();
    btnPrior = addButton(actPrior, "btnPrior");
    popPages = new QMenu(this);
    popPages->setObjectName(QStringLiteral("popPages"));
    btnPage = new QToolButton(ToolBar);
    btnPage->setObjectName(QStringLiteral("btnPage"));
    btnPage->setMenu(popPages);
    btnPage->setPopupMode(QToolButton::InstantPopup);
    btnPage->setIconSize(QSize(24, 24));
    btnPage->setToolTip(QStringLiteral("Go to page"));
    // A widget placed in a tool bar is shown and hidden through the action that addWidget returns,
    // not through the widget itself. UpdateActions finds this action again by its object name, so
    // the name must be the same in both places.
    QAction *pageButton = ToolBar->addWidget(btnPage);
    pageButton->setObjectName(QStringLiteral("btnPageAction"));
    pageButton->setVisible(false);
    btnNext = addButton(actNext, "btnNext");
    // The scroller does not resize its widget, so the tool bar has to be given its size by hand,
    // here and after each change of its button style.
    ToolBar->adjustSize();
    // Room for the bar that scrolls the tool bar when the frame is narrower than it.
    PageScroller->setFixedHeight(ToolBar->sizeHint().height() + PageScroller->horizontalScrollBar()->sizeHint().height());

    pnlSub = new QFrame(pnlMain);
    pnlSub->setObjectName(QStringLiteral("pnlSub"));
    pnlSub->setFrameShape(QFrame::Panel);
    pnlSub->setFrameShadow(QFrame::Sunken);
    Viewer = new TzvGraphicScrollBox(pnlSub);
    Viewer->setObjectName(QStringLiteral("Viewer"));
    Viewer->setFrameShape(QFrame::Box);
    Viewer->setFocusPolicy(Qt::StrongFocus);
    auto *sub = new QVBoxLayout(pnlSub);
    sub->setContentsMargins(4, 4, 4, 4);
    sub->addWidget(Viewer);

    pnlStatus = new QFrame(pnlMain);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setFrameShape(QFrame::Panel);
    pnlStatus->setFrameShadow(QFrame::Sunken);
    pnlStatus->setFixedHeight(17 + 4);
    lblStatus = new QLabel(QStringLiteral("No Image"), pnlStatus);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    lblStatus->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ProgressBar = new TzvIndeterminateProgressBar(pnlStatus);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->hide();
    auto *status = new QHBoxLayout(pnlStatus);
    status->setContentsMargins(2, 0, 2, 0);
    status->addWidget(lblStatus, 1);
    status->addWidget(ProgressBar);

    auto *main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    main->addWidget(PageScroller);
    main->addWidget(pnlSub, 1);
    main->addWidget(pnlStatus);

    // Moves the progress bar on ten times a second while it runs; PreLoad and BusyChanged start
    // it.
    m_timer = new zv::ui::Timer(this);
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setInterval(100);

    connect(Viewer, &TzvGraphicScrollBox::BusyChanged, this, zv::ui::guarded(this, &TfraImageFrame::BusyChanged));
    connect(Viewer, &TzvGraphicScrollBox::Changed, this, zv::ui::guarded(this, &TfraImageFrame::ImageChanged));
    connect(Viewer, &TzvGraphicScrollBox::DataChanged, this, zv::ui::guarded(this, &TfraImageFrame::ImageDataChanged));
    connect(Viewer, &TzvGraphicScrollBox::Loaded, this, zv::ui::guarded(this, &TfraImageFrame::ImageLoaded));
    connect(m_timer, &zv::ui::Timer::timeout, this, zv::ui::guarded(this, &TfraImageFrame::TimerTimer));
    connect(actZoomIn, &QAction::triggered, this, zv::ui::guarded([this](bool) {
                // Goes to the step after the one the current scale counts as, stopping at the last
                // index, 14. At 120 percent the index is 7, so the new scale is ZoomSteps[8] /
                // 100.0 = 2.0.
                zoomTo(ZoomSteps[std::min(CurrentZoomIndex() + 1, 14)] / 100.0);
            }));
    connect(actZoomOut, &QAction::triggered, this, zv::ui::guarded([this](bool) {
                // The same downwards, stopping at index 0. At 45 percent the index is 5, so the
                // picture goes to ZoomSteps[4], 33 percent.
                zoomTo(ZoomSteps[std::max(CurrentZoomIndex() - 1, 0)] / 100.0);
            }));
    connect(actActualSize, &QAction::triggered, this, zv::ui::guarded([this](bool) { zoomTo(1); }));
    connect(actBestFit, &QAction::triggered, this, zv::ui::guarded([this](bool) {
                Viewer->SetZoomMode(TZoomMode::zmBestFit);
                UpdateImage();
            }));
    connect(actRotateLeft, &QAction::triggered, this, zv::ui::guarded([this](bool) {
                Viewer->RotateLeft();
                UpdateImage();
            }));
    connect(actRotateRight, &QAction::triggered, this, zv::ui::guarded([this](bool) {
                Viewer->RotateRight();
                UpdateImage();
            }));
    // Pages count from 1. No range check is made here: UpdateActions disables Prior Page on the
    // first page and Next Page on the last.
    connect(actPrior, &QAction::triggered, this, zv::ui::guarded([this](bool) { PageClick(m_pageShown - 1); }));
    connect(actNext, &QAction::triggered, this, zv::ui::guarded([this](bool) { PageClick(m_pageShown + 1); }));
    UpdateActions();
}

TfraImageFrame::~TfraImageFrame() = default;

QToolButton *TfraImageFrame::addButton(QAction *action, const char *name)
{
    ToolBar->addAction(action);
    // The tool bar makes the button itself, so it has to be fetched afterwards to get its name and
    // minimum size. If the widget is no QToolButton, the cast gives null and null is returned.
    auto *button = qobject_cast<QToolButton *>(ToolBar->widgetForAction(action));
    if (button) {
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumSize(35, 30);
    }
    return button;
}

void TfraImageFrame::run(QAction *action)
{
    UpdateActions();
    if (action->isEnabled())
        action->trigger();
}

void TfraImageFrame::SetGraphic(const IGraphicPtr &Graphic)
{
    // Set before the viewer gets the picture, so that a handler run by one of the viewer's signals
    // already reads the new one.
    m_graphic = Graphic;
    Viewer->SetImage(Graphic);
    if (m_graphic && m_graphic->GetLoaded()) {
        // A picture loaded beforehand gets its first zoom here; for one still loading, ImageLoaded
        // runs on the viewer's Loaded signal.
        ImageLoaded();
    } else if (m_graphic) {
        lblStatus->setText(QStringLiteral("Loading..."));
        // Painted at once, without waiting for the event loop: UpdateImage below replaces this
        // text before control returns there.
        lblStatus->repaint();
        pnlStatusResize();
    }
    UpdateImage();
}

bool TfraImageFrame::Load(QIODevice &Stream, PictureRead Read)
{
    IGraphicPtr graphic;
    try {
        graphic = TGraphicWrapper::Create(Stream, Read);
    } catch (const std::exception &) {
        // Neither m_graphic nor the viewer has been touched yet, so the picture shown before
        // stays.
        return false;
    }
    SetGraphic(graphic);
    return true;
}

void TfraImageFrame::PreLoad()
{
    lblStatus->setText(QStringLiteral("Loading..."));
    ProgressBar->show();
    // BusyChanged stops this timer and hides the bar when the viewer reports that it is not busy.
    m_timer->start();
}

void TfraImageFrame::ImageLoaded()
{
    if (!m_graphic)
        return;
    // Actual size needs the picture to be smaller than the viewer both ways. In a viewer of 800 x
    // 600, a 640 x 480 picture is shown actual size, while a 640 x 600 one gets best fit, as 600
    // is not less than 600.
    if (m_graphic->GetWidth() < Viewer->width() && m_graphic->GetHeight() < Viewer->height())
        run(actActualSize);
    else
        run(actBestFit);
    UpdateActions();
}

void TfraImageFrame::BusyChanged()
{
    const bool busy = Viewer->GetBusy();
    ProgressBar->setVisible(busy);
    if (busy)
        m_timer->start();
    else
        m_timer->stop();
    UpdateActions();
}

void TfraImageFrame::TimerTimer()
{
    ProgressBar->StepIt();
}

void TfraImageFrame::ImageChanged()
{
    UpdateImage();
    UpdateActions();
}

void TfraImageFrame::ImageDataChanged()
{
    // The status line is brought up to date first, so a receiver of DataChanged finds it current.
    UpdateImage();
    Q_EMIT DataChanged();
}

void TfraImageFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToolBar();
    // The status text is redone too, since the zoom it names can follow the frame's size in best
    // fit, and the progress bar's width depends on the panel's.
    ImageResize();
}

void TfraImageFrame::fitToolBar()
{
    // The captions beside the pictures while they fit; in a narrower frame (the capture
    // window's viewer pane) the pictures alone, the captions in their tips, so no button is cut.
    if (m_captionsWidth == 0) {
        // The full width can only be measured with the captions on, so they are switched on for it
        // even in a narrow frame. The result is kept until UpdateActions sets it back to 0.
        ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        ToolBar->adjustSize();
        m_captionsWidth = ToolBar->sizeHint().width();
    }
    // Compared with the stored full width, not the bar's present one, so that dropping the
    // captions does not at once make them seem to fit again. With a full width of 700, a frame of
    // 700 keeps them and one of 699 does not.
    const Qt::ToolButtonStyle style = m_captionsWidth <= width() ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    if (ToolBar->toolButtonStyle() != style) {
        ToolBar->setToolButtonStyle(style);
        ToolBar->adjustSize();
    }
}

void TfraImageFrame::ImageResize()
{
    if (m_graphic) {
        // The last arg call fills %4 and %5 in one pass, so nothing in the data size text can be
        // taken for a marker.
        lblStatus->setText(QStringLiteral("%1 %2 x %3 pixels  %4  %5")
                               .arg(m_graphic->GetMimeType())
                               .arg(m_graphic->GetWidth())
                               .arg(m_graphic->GetHeight())
                               .arg(DataSizeStr(), ZoomFactorStr()));
    } else {
        lblStatus->setText(QStringLiteral("No Image"));
    }
    // Comes after setText, as the bar's width is worked out from the label's new size hint.
    pnlStatusResize();
}

void TfraImageFrame::UpdateImage()
{
    ImageResize();
}

void TfraImageFrame::pnlStatusResize()
{
    // The bar gets what the label leaves, less 50, held between 50 and 400. A 500 wide panel with
    // a 200 wide label gives 250; with a 420 wide label the 30 left over is raised to 50.
    const int width = pnlStatus->contentsRect().width() - lblStatus->sizeHint().width() - 50;
    ProgressBar->setFixedWidth(std::clamp(width, 50, 400));
}

QString TfraImageFrame::DataSizeText(qint64 Bytes)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // 1024 still reads "1024 bytes", and 1025 is the first size in KB ("1.0 KB"). 1048575 reads
    // "1024.0 KB" and 1048576 "1.0 MB". The decimal mark is the locale's.
    if (Bytes < 1025)
        return QStringLiteral("%1 bytes").arg(Bytes);
    if (Bytes < 1048576)
        return locale.toString(double(Bytes) / 1024, 'f', 1) + QStringLiteral(" KB");
    return locale.toString(double(Bytes) / 1048576, 'f', 1) + QStringLiteral(" MB");
}

QString TfraImageFrame::ZoomText(double Scale)
{
    // Rounded to a tenth of a percent: 0.3333 gives 333 / 10 = 33.3. The 'g' format drops trailing
    // zeros, so a scale of 1 reads "100%", not "100.0%".
    const double percent = std::round(Scale * 1000) / 10;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(percent, 'g', 12) + QLatin1Char('%');
}

int TfraImageFrame::ZoomIndex(double Scale)
{
    const int percent = int(std::nearbyint(Scale * 100));
    // upper[i] is the highest whole percent that counts as step i; above 750 it is step 14. So 3
    // gives index 0 and 4 gives index 1. Each value in ZoomSteps maps back to its own index, which
    // the zoom commands need to move on by one step; change the two tables together.
    static const int upper[14] = {3, 7, 15, 27, 42, 58, 82, 150, 250, 350, 450, 550, 650, 750};
    for (int i = 0; i < 14; ++i) {
        if (percent <= upper[i])
            return i;
    }
    return 14;
}

QString TfraImageFrame::DataSizeStr() const
{
    return m_graphic ? DataSizeText(m_graphic->GetSize()) : QString();
}

QString TfraImageFrame::ZoomFactorStr() const
{
    return ZoomText(Viewer->Scale());
}

int TfraImageFrame::CurrentZoomIndex() const
{
    return ZoomIndex(Viewer->Scale());
}

void TfraImageFrame::zoomTo(double scale)
{
    Viewer->SetScale(scale);
    UpdateImage();
    UpdateActions();
}

void TfraImageFrame::PageClick(int Page)
{
    Viewer->SetActiveFrame(Page);
    UpdateActions();
}

void TfraImageFrame::UpdateActions()
{
    const int count = Viewer->GetFrameCount();
    // Besides saving work, this test keeps the menu items alive during a page click: such an item
    // calls PageClick, which comes here while the item is still emitting, and clear() deletes the
    // items the menu owns.
    if (count != m_pageCountShown) {
        m_pageCountShown = count;
        popPages->clear();
        for (int page = 1; page <= count; ++page) {
            QAction *item = popPages->addAction(QString::number(page));
            item->setData(page);
            connect(item, &QAction::triggered, this, zv::ui::guarded([this, page](bool) { PageClick(page); }));
        }
        const bool pages = count > 1;
        actPrior->setVisible(pages);
        actNext->setVisible(pages);
        ToolBar->findChild<QAction *>(QStringLiteral("btnPageAction"))->setVisible(pages);
        // The page buttons change the tool bar's full width, so the stored one is dropped and
        // fitToolBar measures again.
        m_captionsWidth = 0;
        fitToolBar();
    }
    const int page = Viewer->GetActiveFrame();
    if (page != m_pageShown) {
        // Also the page from which Prior Page and Next Page count.
        m_pageShown = page;
        btnPage->setIcon(pageIcon(page, font()));
        btnPage->setText(QString::number(page));
    }
    const bool has = bool(m_graphic);
    const int index = CurrentZoomIndex();
    actZoomIn->setEnabled(has && index < 14);
    actZoomOut->setEnabled(has && index > 0);
    // Stays enabled in best fit even at a scale of exactly 1, because the command still changes
    // the zoom mode.
    actActualSize->setEnabled(has && (Viewer->ZoomMode() != TZoomMode::zmScale || Viewer->Scale() != 1));
    actBestFit->setEnabled(has && Viewer->ZoomMode() != TZoomMode::zmBestFit);
    // The test of has comes first and keeps a null m_graphic from being used.
    const bool rotate = has && m_graphic->GetRotateAllowed();
    actRotateLeft->setEnabled(rotate);
    actRotateRight->setEnabled(rotate);
    actPrior->setEnabled(has && m_pageShown > 1);
    actNext->setEnabled(has && m_pageShown < m_pageCountShown);
}

} // namespace zvImaging70
