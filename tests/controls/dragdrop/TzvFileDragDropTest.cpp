/*
 * Checks a helper that takes over file drops on a target widget and passes the first local file to
 * a callback. dragAndDrop sends the drag events straight to the widget, and the helper takes the
 * ones that carry a local file before the widget's own handlers see them. The callback runs later
 * from the event loop, so tests call waitFor or processEvents before they look at what it
 * received. DropCounter shows the other half of the rule: a drop the helper leaves alone, or one
 * made after the helper has let go, is counted by the widget.
 */
#include "controls/dragdrop/TzvFileDragDrop.h"

#include "platform/ui/Guard.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace zv;
using zv::testkit::waitFor;

namespace {

// Counts the drops that reach the widget's own handling.
class DropCounter : public QWidget
{
public:
    // Stays as it was when the helper takes a drop, so a change here means that the drop was left
    // to the widget.
    int ownDrops = 0;

protected:
    // Accepts whatever is dragged in, so drags the helper does not want still go on to dropEvent
    // and can be counted.
    void dragEnterEvent(QDragEnterEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override { ++ownDrops; event->acceptProposedAction(); }
};

// The caller has to keep the returned data alive for the whole drag, because the Qt drag events
// hold only a plain pointer to it.
std::unique_ptr<QMimeData> filesData(const QStringList &paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

// What the window system sends for a drag that ends over the widget: the drop reaches the
// widget that accepted the drag's entry, and nothing when none did. Returns whether the drop
// was accepted.
bool dragAndDrop(QWidget *widget, const QMimeData *data)
{
    const auto actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(QPoint(5, 5), actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    // A refused entry ends the drag here. No move or drop is sent, and the result is false.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(QPoint(6, 6), actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QDropEvent drop(QPointF(6, 6), actions, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

// One call of the handler, kept with its sender so that a test can check both.
struct Dropped
{
    TzvFileDragDrop *sender = nullptr;
    QString fileName;
};

} // namespace

TEST(TzvFileDragDrop, TheFirstDroppedFilePassesWholeAfterTheDropEnds)
{
    DropCounter target;
    TzvFileDragDrop dragDrop;
    QList<Dropped> dropped;
    dragDrop.SetOnDropFile([&](TzvFileDragDrop *sender, const QString &fileName) { dropped.append({sender, fileName}); });
    dragDrop.SetDropTarget(&target);
    EXPECT_EQ(dragDrop.DropTarget(), &target);
    // The widget did not accept drops by itself; setting it as the target switched that on.
    EXPECT_TRUE(target.acceptDrops());

    // A path far beyond the 259 characters older shells allowed.
    const QString longPath = QStringLiteral("/srv/import/") + QString(40, u'd') + u'/' + QString(300, u'f') + QStringLiteral(".reg");
    // The first path has 12 + 40 + 1 + 300 + 4 = 357 characters. The second file is there to show
    // that only the first is reported.
    const auto data = filesData({longPath, QStringLiteral("/srv/import/second.reg")});
    EXPECT_TRUE(dragAndDrop(&target, data.get()));
    EXPECT_EQ(target.ownDrops, 0); // the drop is not passed on
    EXPECT_TRUE(dropped.isEmpty()); // not inside the drop itself
    ASSERT_TRUE(waitFor([&] { return !dropped.isEmpty(); }));
    // Gives a second report the chance to arrive. Without this turn of the event loop a count of
    // one would prove little.
    QCoreApplication::processEvents();
    ASSERT_EQ(dropped.size(), 1); // only the first file
    EXPECT_EQ(dropped[0].sender, &dragDrop);
    EXPECT_EQ(dropped[0].fileName, longPath);
    EXPECT_EQ(dropped[0].fileName.size(), longPath.size());
}

TEST(TzvFileDragDrop, DragsWithoutLocalFilesAreLeftToTheWidget)
{
    DropCounter target;
    TzvFileDragDrop dragDrop;
    int fired = 0;
    dragDrop.SetOnDropFile([&](TzvFileDragDrop *, const QString &) { ++fired; });
    dragDrop.SetDropTarget(&target);

    // Three kinds of data without a local file. The plain text looks like a path, but it is not a
    // file URL and so does not count.
    struct Case
    {
        const char *name;
        std::function<void(QMimeData &)> fill;
    } cases[] = {
        {"plain text", [](QMimeData &d) { d.setText(QStringLiteral("/srv/import/a.reg")); }},
        {"a web address", [](QMimeData &d) { d.setUrls({QUrl(QStringLiteral("https://example.org/a.reg"))}); }},
        {"nothing", [](QMimeData &) {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        c.fill(data);
        const int before = target.ownDrops;
        // The widget has to count each of these drops itself, one more per case.
        dragAndDrop(&target, &data);
        EXPECT_EQ(target.ownDrops, before + 1);
    }
    // Reports come through the event loop, so it has to run before a count of zero means anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 0);

    // A web address after a file does not hide the file.
    QMimeData mixed;
    // The web address stands first in the list here, so the search has to pass over it to find the
    // file.
    mixed.setUrls({QUrl(QStringLiteral("https://example.org/a.reg")), QUrl::fromLocalFile(QStringLiteral("/srv/b.reg"))});
    EXPECT_EQ(TzvFileDragDrop::FirstDroppedFile(&mixed), QStringLiteral("/srv/b.reg"));
}

TEST(TzvFileDragDrop, ChangingTheTargetGivesTheOldOneBackItsOwnHandling)
{
    DropCounter first, second;
    second.setAcceptDrops(true); // takes drops of its own before and after
    TzvFileDragDrop dragDrop;
    QStringList names;
    dragDrop.SetOnDropFile([&](TzvFileDragDrop *, const QString &f) { names << f; });
    const auto data = filesData({QStringLiteral("/srv/x.reg")});

    dragDrop.SetDropTarget(&first);
    // Moving to another target gives the first widget its earlier setting back. It accepted no
    // drops before, so a drag over it is now refused on entry.
    dragDrop.SetDropTarget(&second);
    EXPECT_EQ(dragDrop.DropTarget(), &second);
    EXPECT_FALSE(first.acceptDrops());
    EXPECT_FALSE(dragAndDrop(&first, data.get()));
    EXPECT_TRUE(dragAndDrop(&second, data.get()));
    EXPECT_EQ(second.ownDrops, 0);

    // A null target only detaches. The second widget accepted drops before it became the target,
    // so it goes on accepting them and handles the next one itself.
    dragDrop.SetDropTarget(nullptr);
    EXPECT_EQ(dragDrop.DropTarget(), nullptr);
    EXPECT_TRUE(second.acceptDrops());
    EXPECT_TRUE(dragAndDrop(&second, data.get()));
    EXPECT_EQ(second.ownDrops, 1);

    ASSERT_TRUE(waitFor([&] { return !names.isEmpty(); }));
    QCoreApplication::processEvents();
    // One name, from the single drop made while the second widget was the target.
    EXPECT_EQ(names, QStringList{QStringLiteral("/srv/x.reg")});
}

TEST(TzvFileDragDrop, FreeingEitherSideDetaches)
{
    auto target = std::make_unique<DropCounter>();
    target->setAcceptDrops(true);
    const auto data = filesData({QStringLiteral("/srv/x.reg")});
    int fired = 0;
    {
        // The inner scope frees the helper while its report is still waiting in the event loop.
        TzvFileDragDrop dragDrop;
        dragDrop.SetOnDropFile([&](TzvFileDragDrop *, const QString &) { ++fired; });
        dragDrop.SetDropTarget(target.get());
        dragAndDrop(target.get(), data.get());
        EXPECT_EQ(target->ownDrops, 0);
    }
    // Freed before its queued report: nothing fires, the widget handles drops again.
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(target->acceptDrops());
    dragAndDrop(target.get(), data.get());
    EXPECT_EQ(target->ownDrops, 1);

    TzvFileDragDrop dragDrop;
    dragDrop.SetDropTarget(target.get());
    // Now the widget goes first. The helper notices this and gives null, so the next SetDropTarget
    // has no old widget to restore.
    target.reset();
    EXPECT_EQ(dragDrop.DropTarget(), nullptr);
    dragDrop.SetDropTarget(nullptr); // nothing left to give back
}

TEST(TzvFileDragDrop, ADropOnAListReachesItThroughItsViewport)
{
    QListWidget list;
    list.setObjectName(QStringLiteral("lstObjects"));
    TzvFileDragDrop dragDrop;
    QString dropped;
    dragDrop.SetOnDropFile([&](TzvFileDragDrop *, const QString &f) { dropped = f; });
    dragDrop.SetDropTarget(&list);
    // In an item view the viewport lies over the list and gets the mouse and drag events, so the
    // viewport has to accept drops too.
    EXPECT_TRUE(list.viewport()->acceptDrops());

    const auto data = filesData({QStringLiteral("/home/user/Objects export.reg")});
    EXPECT_TRUE(dragAndDrop(list.viewport(), data.get()));
    ASSERT_TRUE(waitFor([&] { return !dropped.isEmpty(); }));
    EXPECT_EQ(dropped, QStringLiteral("/home/user/Objects export.reg"));
    // The list must not take the dropped file as a new item of its own.
    EXPECT_EQ(list.count(), 0);
}

TEST(TzvFileDragDrop, ARecreatedWindowKeepsAcceptingFiles)
{
    QWidget firstWindow, secondWindow;
    auto *target = new DropCounter;
    target->setParent(&firstWindow);
    firstWindow.show();
    TzvFileDragDrop dragDrop;
    QString dropped;
    dragDrop.SetOnDropFile([&](TzvFileDragDrop *, const QString &f) { dropped = f; });
    dragDrop.SetDropTarget(target);

    // Moving it to another window, then making it a native window of its own.
    target->setParent(&secondWindow);
    secondWindow.show();
    target->setAttribute(Qt::WA_NativeWindow);
    // Asking for the window id forces the native window to be created now, before the drop is
    // tried.
    target->winId();
    target->show();
    EXPECT_TRUE(target->acceptDrops());
    const auto data = filesData({QStringLiteral("/srv/after.reg")});
    EXPECT_TRUE(dragAndDrop(target, data.get()));
    ASSERT_TRUE(waitFor([&] { return !dropped.isEmpty(); }));
    EXPECT_EQ(dropped, QStringLiteral("/srv/after.reg"));
}

TEST(TzvFileDragDrop, AFailingHandlerIsReportedAndStopsThere)
{
    QStringList reported;
    // The lambda refers to the local list, so the earlier reporter is put back before the ASSERT
    // below, which could leave the test early.
    const ui::ErrorReporter previous = ui::setErrorReporter([&](const QString &m) { reported << m; });
    DropCounter target;
    TzvFileDragDrop dragDrop;
    // The exception is thrown from the event loop, not inside dragAndDrop. It has to end at the
    // error reporter, once, with its text kept.
    dragDrop.SetOnDropFile([](TzvFileDragDrop *, const QString &) { throw std::runtime_error("The file is not an export."); });
    dragDrop.SetDropTarget(&target);
    const auto data = filesData({QStringLiteral("/srv/bad.reg")});
    dragAndDrop(&target, data.get());
    EXPECT_TRUE(waitFor([&] { return !reported.isEmpty(); }));
    ui::setErrorReporter(previous);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("The file is not an export.")));
}
