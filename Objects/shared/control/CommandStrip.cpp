/*
 * Builds, wires and places the parts of a grid control's header strip and context menu. The create
 * functions make children of the control, so Qt deletes them with it, and commands start disabled.
 * The connect functions then route button clicks, menu entries and grid signals to the callbacks
 * the control passes in, and it is the update callback that has to enable the commands. The place
 * functions turn twips into pixels for the control and are meant to run again at each new size,
 * which LayOutOnResize arranges through an event filter.
 */
#include "Objects/shared/control/CommandStrip.h"

#include "Objects/shared/control/GridSelection.h"
#include "Objects/shared/forms/FormText.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace modShared {

namespace {

// Runs its control's layout after each resize; a child of the control.
class ResizeLayout : public QObject
{
public:
    ResizeLayout(QWidget *Control, std::function<void()> Layout)
        : QObject(Control)
        , m_layout(std::move(Layout))
    {
        Control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The widget already has its new size when the resize event arrives, so the layout can
        // read width() and height() from it.
        if (event->type() == QEvent::Resize && watched == parent()) {
            try {
                m_layout();
            } catch (...) {
            }
        }
        // False lets the event go on to the control, whose own resize handling still runs.
        return false;
    }

private:
    std::function<void()> m_layout;
};

} // namespace

QLabel *CreateAppIcon(QWidget *Control, QStyle::StandardPixmap Icon, bool Scaled)
{
    auto *icon = new QLabel(Control);
    icon->setObjectName(QStringLiteral("AppIcon"));
    icon->setScaledContents(Scaled);
    // The pixmap is asked for at 480 twips, the same square PlaceIconAndTitle gives the label; an
    // icon may deliver a smaller one, which fills the square only when Scaled is set.
    icon->setPixmap(Control->style()->standardIcon(Icon).pixmap(TwipsToPixels(Control, 480)));
    return icon;
}

QLabel *CreateTitle(QWidget *Control, const QString &ObjectName, const QString &Caption, QFont Font, qreal PointSize)
{
    auto *title = new QLabel(Caption, Control);
    title->setObjectName(ObjectName);
    // Font is a copy, so the caller's font keeps its size and weight.
    Font.setPointSizeF(PointSize);
    Font.setBold(true);
    title->setFont(Font);
    return title;
}

QPushButton *CreateCommandButton(QWidget *Control, const QString &ObjectName, const QString &Caption,
                                 const QString &ToolTip)
{
    auto *b = new QPushButton(Caption, Control);
    b->setObjectName(ObjectName);
    if (!ToolTip.isEmpty())
        b->setToolTip(ToolTip);
    b->setEnabled(false);
    b->setAutoDefault(false);
    return b;
}

QList<QPushButton *> CreateCommandButtons(QWidget *Control, const QStringList &Captions, const QStringList &ToolTips)
{
    QList<QPushButton *> buttons;
    // The index in the name is the one ConnectCommands hands to Command. ToolTips may be shorter
    // than Captions: value(i) is then empty and the button gets no tip.
    for (int i = 0; i < Captions.size(); ++i)
        buttons << CreateCommandButton(Control, QStringLiteral("cmd(%1)").arg(i), Captions[i], ToolTips.value(i));
    return buttons;
}

QToolButton *CreateWebButton(QWidget *Control, const QString &ObjectName)
{
    auto *b = new QToolButton(Control);
    b->setObjectName(ObjectName);
    b->setIcon(Control->style()->standardIcon(QStyle::SP_DriveNetIcon));
    b->setToolTip(QStringLiteral("Search Web Reference Sites"));
    // The button shows only an icon, so assistive tools need the tip's text as its name.
    b->setAccessibleName(b->toolTip());
    return b;
}

zv::grid::Grid *CreateDataGrid(QWidget *Control, bool SingleRows)
{
    auto *grid = new zv::grid::Grid(Control);
    grid->setObjectName(QStringLiteral("fgData"));
    // Nothing would store a cell changed in place.
    grid->setEditable(false);
    // The columns keep their widths; what the view has left goes to the last one.
    grid->setExtendLastCol(true);
    if (SingleRows) {
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    return grid;
}

QMenu *CreateContextMenu(QWidget *Control)
{
    auto *menu = new QMenu(Control);
    menu->setObjectName(QStringLiteral("mnuContextPopup"));
    return menu;
}

QAction *AddMenuCommand(QMenu *Menu, const QString &ObjectName, const QString &Caption)
{
    QAction *a = Menu->addAction(Caption);
    a->setObjectName(ObjectName);
    a->setEnabled(false);
    return a;
}

QList<QAction *> AddMenuCommands(QMenu *Menu, const QStringList &Captions)
{
    QList<QAction *> items;
    for (int i = 0; i < Captions.size(); ++i)
        items << AddMenuCommand(Menu, QStringLiteral("mnuCmd(%1)").arg(i), Captions[i]);
    return items;
}

void ConnectCommands(QObject *Context, const QList<QPushButton *> &Buttons, const QList<QAction *> &Items,
                     const std::function<void(int)> &Command)
{
    using zv::ui::guarded;
    // Buttons and entries pair by position. Items may be shorter or hold nulls, which leaves that
    // button without an entry; entries past the last button stay unconnected. The connections end
    // with Context.
    for (int i = 0; i < Buttons.size(); ++i) {
        QObject::connect(Buttons[i], &QPushButton::clicked, Context, guarded([Command, i](bool) { Command(i); }));
        if (i < Items.size() && Items[i])
            QObject::connect(Items[i], &QAction::triggered, Context, guarded([Command, i](bool) { Command(i); }));
    }
}

void ConnectGridUpdates(QObject *Context, zv::grid::Grid *Grid, GridSelection &Selection,
                        const std::function<void()> &Update)
{
    using zv::ui::guarded;
    QObject::connect(Grid, &zv::grid::Grid::currentCellChanged, Context, guarded([Update](int, int) { Update(); }));
    // Selection is captured by reference and must live as long as Context and Grid do, while
    // Update is copied.
    QObject::connect(Grid, &zv::grid::Grid::afterSort, Context,
                     guarded([&Selection, Update](int col, zv::grid::SortOrder order) {
                         // The sort is recorded first, so that Update already sees it.
                         Selection.setUserSort(col, order);
                         Update();
                     }));
}

void PlaceIconAndTitle(QWidget *Control, QLabel *Icon, QLabel *Title, int TitleTop)
{
    const auto px = [Control](int twips) { return TwipsToPixels(Control, twips); };
    Icon->setGeometry(px(30), px(30), px(480), px(480));
    Title->move(px(600), px(TitleTop));
    Title->adjustSize();
}

void PlaceCommandButtons(QWidget *Control, std::initializer_list<QWidget *> RightToLeft, int Top, int Height)
{
    const auto px = [Control](int twips) { return TwipsToPixels(Control, twips); };
    const int width = px(675), height = px(Height), top = px(Top);
    // The first button starts 60 + 675 = 735 twips in from the right edge, the second 735 + 705 =
    // 1440, the third 2145. A hidden button still takes its place.
    int left = Control->width() - px(60) - width;
    for (QWidget *button : RightToLeft) {
        button->setGeometry(left, top, width, height);
        left -= px(30) + width;
    }
}

void LayOutOnResize(QWidget *Control, std::function<void()> Layout)
{
    // The control owns the filter as its child. Layout does not run now, only from the next resize
    // on, and a second call adds a second layout instead of replacing the first.
    new ResizeLayout(Control, std::move(Layout));
}

void PlaceGridUnderStrip(QWidget *Control, QWidget *Grid)
{
    const auto px = [Control](int twips) { return TwipsToPixels(Control, twips); };
    // The grid keeps to the bottom edge, under the header strip.
    const int height = qMax(0, Control->height() - (px(30) + px(480) + px(20)));
    // A control shorter than the strip gives the grid height 0 at its bottom edge, never a
    // negative height.
    Grid->setGeometry(0, Control->height() - height, Control->width(), height);
}

} // namespace modShared
