#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStyle>

#include <functional>
#include <initializer_list>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

namespace zv::grid {
class Grid;
}

namespace modShared {

class GridSelection;

// The strip across the top of a grid control (its icon, its bold title and its command
// buttons on the right), the grid filling the rest, and the grid's context menu of the same
// commands. Sizes are in twips.

// "AppIcon": the control's icon in the strip's left corner.
QLabel *CreateAppIcon(QWidget *Control, QStyle::StandardPixmap Icon, bool Scaled);
// The strip's title in Font, bold at PointSize.
QLabel *CreateTitle(QWidget *Control, const QString &ObjectName, const QString &Caption, QFont Font, qreal PointSize);
// A button disabled until the control's update enables it, never a dialog's default.
QPushButton *CreateCommandButton(QWidget *Control, const QString &ObjectName, const QString &Caption,
                                 const QString &ToolTip = QString());
// "cmd(0)", "cmd(1)", ... with those captions and, where given, tips.
QList<QPushButton *> CreateCommandButtons(QWidget *Control, const QStringList &Captions,
                                          const QStringList &ToolTips = QStringList());
// The strip's web references button, beside the title: the network icon and its tip.
QToolButton *CreateWebButton(QWidget *Control, const QString &ObjectName);
// "fgData": read-only; with SingleRows, one whole row selected at a time.
zv::grid::Grid *CreateDataGrid(QWidget *Control, bool SingleRows);
// "mnuContextPopup".
QMenu *CreateContextMenu(QWidget *Control);
// A menu entry disabled until the control's update enables it.
QAction *AddMenuCommand(QMenu *Menu, const QString &ObjectName, const QString &Caption);
// "mnuCmd(0)", "mnuCmd(1)", ... with those captions.
QList<QAction *> AddMenuCommands(QMenu *Menu, const QStringList &Captions);

// Each button and its menu entry run Command with their index, through the guard.
void ConnectCommands(QObject *Context, const QList<QPushButton *> &Buttons, const QList<QAction *> &Items,
                     const std::function<void(int)> &Command);
// A new current cell updates the commands; a sort by a title is kept as the user's and
// updates them too.
void ConnectGridUpdates(QObject *Context, zv::grid::Grid *Grid, GridSelection &Selection,
                        const std::function<void()> &Update);

// The icon in the strip's corner, 480 square, and the title beside it at TitleTop.
void PlaceIconAndTitle(QWidget *Control, QLabel *Icon, QLabel *Title, int TitleTop);
// The command buttons at Top, right to left from the control's right edge: 675 wide, 30 apart,
// 60 in from the edge.
void PlaceCommandButtons(QWidget *Control, std::initializer_list<QWidget *> RightToLeft, int Top, int Height);
// Layout runs each time Control is resized, a failure passed over (a window left as it was
// beats an exception out of the event loop).
void LayOutOnResize(QWidget *Control, std::function<void()> Layout);
// The grid the control's full width under the strip (icon and margins), down to its bottom edge.
void PlaceGridUnderStrip(QWidget *Control, QWidget *Grid);

} // namespace modShared
