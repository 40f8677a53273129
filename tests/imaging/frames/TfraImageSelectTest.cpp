/*
 * Drives a file chooser pane over a temporary folder tree and checks what it lists, where it goes,
 * which file it hands over, and how it renames, makes folders and keeps thumbnails. The fixture
 * builds the tree anew for each test and collects the files handed over in chosen. The model reads
 * folders in the background, so listed() waits for the rows. pick() and renaming() look a name up
 * in the folder the pane shows, so the path has to be set before they are called.
 */
#include "imaging/frames/TfraImageSelect.h"

#include "imaging/frames/ThumbnailCache.h"
#include "testkit/UserInput.h"
#include "testkit/WaitFor.h"
#include "tests/imaging/ImagingSamples.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace zvImaging70;
using zv::testkit::waitFor;

namespace {

class ImageSelect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The temporary folder may lie behind a symbolic link. The resolved path is used for
        // setting and for comparing, so that both sides spell it the same way.
        root = QDir(dir.path()).canonicalPath();
        QDir(root).mkpath(QStringLiteral("a/inner"));
        QDir(root).mkpath(QStringLiteral("b"));
        write(QStringLiteral("pic.png"), samples::png(400, 200));
        write(QStringLiteral("IMG_1.JPG"), samples::jpeg(64, 64));
        // The content is no picture and the file is still expected in the list: the listing goes
        // by the extension, whatever its case.
        write(QStringLiteral("Scan.Tiff"), "not really");
        write(QStringLiteral("report.pdf"), "%PDF-1.4");
        write(QStringLiteral("readme.txt"), "text");
        write(QStringLiteral(".hidden.png"), samples::png(10, 10));
        // One link with a target and one without: link.png has to be listed, while gone.png is
        // never made, so broken.png must stay out.
        QFile::link(root + QStringLiteral("/pic.png"), root + QStringLiteral("/link.png"));
        QFile::link(root + QStringLiteral("/gone.png"), root + QStringLiteral("/broken.png"));
        // A named pipe with a picture's extension. Opening one for reading can block until
        // somebody writes to it, so the name alone must not bring it into the list.
        ASSERT_EQ(mkfifo(QFile::encodeName(root + QStringLiteral("/pipe.jpg")).constData(), 0600), 0);
        // Collects the full path of each file handed over and checks that the pane names itself as
        // the sender.
        frame.OnFileSelected = [this](QObject *sender, const QString &file) {
            EXPECT_EQ(sender, &frame);
            chosen << file;
        };
        frame.resize(600, 400);
        // The tests look for the focus widget and send keys, which needs the pane to be the active
        // window.
        ASSERT_TRUE(zv::testkit::activate(&frame));
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(root + QLatin1Char('/') + name);
        // WriteOnly empties a file that exists, so writing a name again replaces the picture, as
        // the thumbnail test does with pic.png.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The names the list shows, once the folder is read.
    QStringList listed(int expected)
    {
        QFileSystemModel *model = frame.Model();
        const QModelIndex at = frame.ShellList->rootIndex();
        // The expected count is a minimum: surplus names do not stall the wait but come back in
        // the list, where the comparison catches them. A wait that runs out is not reported here
        // either; the names read so far are returned.
        waitFor([&] { return model->rowCount(at) >= expected; });
        QStringList names;
        for (int i = 0; i < model->rowCount(at); ++i)
            names << model->fileName(model->index(i, 0, at));
        // Sorted by character code, so capitals come first: IMG_1.JPG and Scan.Tiff stand before
        // a.
        names.sort();
        return names;
    }

    // The in-place editor of the item of that name, as Rename opens it.
    QLineEdit *renaming(const QString &name, QModelIndex *index = nullptr)
    {
        const QModelIndex chosen = pick(name);
        if (index)
            *index = chosen;
        frame.actRename->trigger();
        // The editor takes the focus as it opens, which is how it is found. The result is null
        // when the focus is on anything but a line edit, so callers check it before use.
        return qobject_cast<QLineEdit *>(QApplication::focusWidget());
    }

    // Chooses the item of that name in the list.
    QModelIndex pick(const QString &name)
    {
        const QModelIndex index = frame.Model()->index(frame.GetPath() + QLatin1Char('/') + name);
        // The former choice is dropped, and the current item is set along with the selection, so
        // that code going by either one finds the same file.
        frame.ShellList->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        frame.ShellList->setCurrentIndex(index);
        return index;
    }

    // Declared before the pane and so destroyed after it: the folder still exists while the pane
    // is taken down.
    QTemporaryDir dir;
    QString root;
    TfraImageSelect frame;
    QStringList chosen;
};

} // namespace

TEST_F(ImageSelect, StartsAtHomeWithNothingToGoBackTo)
{
    EXPECT_EQ(frame.GetPath(), QDir::cleanPath(QDir::homePath()));
    // The home folder is shown but not recorded as visited, so there is nothing to go back to yet.
    EXPECT_TRUE(frame.History.isEmpty());
    EXPECT_FALSE(frame.actBack->isEnabled());
    EXPECT_EQ(frame.lblLookIn->text(), QStringLiteral("  Look in:  "));
    EXPECT_EQ(frame.actBack->toolTip(), QStringLiteral("Go To Last Folder Visited"));
    EXPECT_EQ(frame.actUp->toolTip(), QStringLiteral("Up One Level"));
    EXPECT_EQ(frame.actNew->toolTip(), QStringLiteral("Create New Folder"));
    EXPECT_EQ(frame.actView->toolTip(), QStringLiteral("View Menu"));
    EXPECT_EQ(frame.cboShell->itemData(0).toString(), QDir::homePath());
}

TEST_F(ImageSelect, OnlyPicturesAndPdfFilesAndFoldersAreListedWhateverTheirCase)
{
    ASSERT_TRUE(frame.SetPath(root));
    // Not a text file, a hidden picture, a pipe or a link to nothing.
    EXPECT_EQ(listed(7), QStringList({"IMG_1.JPG", "Scan.Tiff", "a", "b", "link.png", "pic.png", "report.pdf"}));
}

TEST_F(ImageSelect, BackReturnsThroughTheFoldersVisited)
{
    // The first folder set becomes the bottom of the history. With that single entry, which is the
    // folder on show, back stays off.
    frame.SetPath(root + QStringLiteral("/a"));
    EXPECT_FALSE(frame.actBack->isEnabled());
    frame.SetPath(root + QStringLiteral("/b"));
    // Up from the keyboard alone: its button takes the focus and Space presses it.
    QWidget *up = frame.tbShell->widgetForAction(frame.actUp);
    up->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), up);
    QTest::keyClick(up, Qt::Key_Space);
    EXPECT_EQ(frame.GetPath(), root);
    // The last entry is the folder on show, and going up adds an entry like any other move. Going
    // back takes the last one off, so two steps from here leave only a.
    EXPECT_EQ(frame.History, QStringList({root + "/a", root + "/b", root}));
    ASSERT_TRUE(frame.actBack->isEnabled());
    frame.actBack->trigger();
    EXPECT_EQ(frame.GetPath(), root + QStringLiteral("/b"));
    frame.actBack->trigger();
    EXPECT_EQ(frame.GetPath(), root + QStringLiteral("/a"));
    EXPECT_FALSE(frame.actBack->isEnabled()); // back at the first folder visited
    EXPECT_EQ(frame.History, QStringList{root + "/a"});
}

TEST_F(ImageSelect, UpStopsOnlyAtTheRoot)
{
    frame.SetPath(root + QStringLiteral("/a/inner"));
    frame.actUp->trigger();
    EXPECT_EQ(frame.GetPath(), root + QStringLiteral("/a"));
    frame.SetPath(QStringLiteral("/"));
    EXPECT_FALSE(frame.actUp->isEnabled());
    // Triggered although it is off: the path has to stay at the root in any case.
    frame.actUp->trigger();
    EXPECT_EQ(frame.GetPath(), QStringLiteral("/"));
    frame.SetPath(QDir::homePath());
    // Some accounts have the root itself as their home, so the expected state is worked out and
    // not fixed to true.
    EXPECT_EQ(frame.actUp->isEnabled(), QDir::cleanPath(QDir::homePath()) != QLatin1String("/"));
}

TEST_F(ImageSelect, LookInHoldsHomeTheParentsAndTheVolumes)
{
    frame.SetPath(root + QStringLiteral("/a"));
    QStringList items;
    // The path is kept in the item's data; the text on show may be worded differently and is not
    // compared here.
    for (int i = 0; i < frame.cboShell->count(); ++i)
        items << frame.cboShell->itemData(i).toString();
    EXPECT_EQ(items.first(), QDir::homePath());
    EXPECT_TRUE(items.contains(QStringLiteral("/")));
    EXPECT_TRUE(items.contains(root));
    EXPECT_EQ(frame.cboShell->currentText(), root + QStringLiteral("/a"));
    // The volumes differ from machine to machine, so the expected ones are asked of the system,
    // and those that are not ready are passed over.
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            EXPECT_TRUE(items.contains(volume.rootPath())) << qPrintable(volume.rootPath());
    }
    // Choosing a parent opens it; a typed folder opens; typed nonsense puts the folder back.
    frame.cboShell->activated(int(items.indexOf(root)));
    EXPECT_EQ(frame.GetPath(), root);
    frame.cboShell->lineEdit()->setText(root + QStringLiteral("/b"));
    QTest::keyClick(frame.cboShell->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(frame.GetPath(), root + QStringLiteral("/b"));
    // There is no such folder, so both the path and the text in the box have to return to b.
    frame.cboShell->lineEdit()->setText(root + QStringLiteral("/nowhere"));
    QTest::keyClick(frame.cboShell->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(frame.GetPath(), root + QStringLiteral("/b"));
    EXPECT_EQ(frame.cboShell->currentText(), root + QStringLiteral("/b"));
}

TEST_F(ImageSelect, ChoosingHandsOverFilesOpensFoldersAndRunsNothingElse)
{
    frame.SetPath(root);
    listed(7);
    const struct
    {
        const char *name;
        const char *how;
        const char *file; // handed to the window, "" for none
        const char *folder; // shown afterwards, relative to the root
    } rows[] = {
        {"pic.png", "double click", "pic.png", ""},
        {"IMG_1.JPG", "Enter", "IMG_1.JPG", ""},
        {"link.png", "Select", "link.png", ""},
        {"a", "Enter", "", "/a"},
        {"Scan.Tiff", "gone before the double click", "", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts at the root again, since the row for the folder a leaves the pane inside
        // it.
        frame.SetPath(root);
        chosen.clear();
        const QModelIndex index = pick(QString::fromLatin1(row.name));
        ASSERT_TRUE(index.isValid());
        const QString how = QString::fromLatin1(row.how);
        // Removed after it was picked, so the list may still show a row for a file that no longer
        // exists. The double click must then hand over nothing and stay in the folder.
        if (how.startsWith(QLatin1String("gone")))
            QFile::remove(root + QLatin1Char('/') + QString::fromLatin1(row.name));
        if (how == QLatin1String("Enter")) {
            QTest::keyClick(frame.ShellList, Qt::Key_Return);
        } else if (how == QLatin1String("Select")) {
            frame.actSelect->trigger();
        } else {
            // visualRect answers in viewport coordinates, and an item view takes its mouse events
            // on the viewport, not on the view itself.
            const QPoint at = frame.ShellList->visualRect(index).center();
            // A real double click begins with a plain click, so that is sent first.
            QTest::mouseClick(frame.ShellList->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(frame.ShellList->viewport(), Qt::LeftButton, {}, at);
        }
        const QString file = QString::fromLatin1(row.file);
        // The link is handed over under its own path, link.png, and not under that of pic.png, to
        // which it points.
        EXPECT_EQ(chosen, file.isEmpty() ? QStringList() : QStringList{root + QLatin1Char('/') + file});
        EXPECT_EQ(frame.GetPath(), root + QString::fromLatin1(row.folder));
    }
    // Nothing chosen: nothing happens.
    frame.SetPath(root);
    // clear() resets the current item as well as the selection, so Enter finds neither.
    frame.ShellList->selectionModel()->clear();
    chosen.clear();
    QTest::keyClick(frame.ShellList, Qt::Key_Return);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(frame.GetPath(), root);
}

TEST_F(ImageSelect, TheViewMenuChecksTheStyleChosen)
{
    // The view mode alone does not tell the styles apart: thumbnails share the icon mode with
    // large icons, and small icons share the list mode with the plain list. So the checked item
    // and the thumbnail state are compared as well.
    const struct
    {
        QAction *item;
        bool details;
        QListView::ViewMode mode;
        bool thumbnails;
    } rows[] = {
        {frame.mnuThumbnails, false, QListView::IconMode, true},
        {frame.mnuSmallIcons, false, QListView::ListMode, false},
        {frame.mnuDetails, true, QListView::ListMode, false},
        {frame.mnuList, false, QListView::ListMode, false},
        {frame.mnuLargeIcons, false, QListView::IconMode, false},
    };
    // The pane opens with thumbnails of 100 x 100.
    EXPECT_TRUE(frame.mnuThumbnails->isChecked());
    EXPECT_TRUE(frame.Thumbnails());
    EXPECT_EQ(frame.ShellList->iconSize(), QSize(100, 100));
    EXPECT_EQ(frame.btnView->defaultAction()->menu(), frame.popView);
    EXPECT_EQ(frame.btnView->popupMode(), QToolButton::InstantPopup);
    for (const auto &row : rows) {
        SCOPED_TRACE(qPrintable(row.item->text()));
        row.item->trigger();
        // The items exclude one another: after each choice the one triggered is checked and the
        // others are not.
        for (QAction *other : frame.popView->actions())
            EXPECT_EQ(other->isChecked(), other == row.item) << qPrintable(other->text());
        EXPECT_EQ(frame.ShellDetails->isVisible(), row.details);
        EXPECT_EQ(frame.ShellList->isVisible(), !row.details);
        // The mode of the list counts only while the list is on show; with details the other view
        // has taken its place.
        if (!row.details)
            EXPECT_EQ(frame.ShellList->viewMode(), row.mode);
        EXPECT_EQ(frame.Thumbnails(), row.thumbnails);
    }
}

TEST_F(ImageSelect, ThumbnailsAreReadScaledOnceAndKept)
{
    frame.SetPath(root);
    listed(7);
    frame.mnuThumbnails->trigger();
    EXPECT_EQ(frame.ShellList->iconSize(), QSize(100, 100));
    QFileSystemModel *model = frame.Model();
    const QModelIndex pic = model->index(root + QStringLiteral("/pic.png"));
    // Asking for the decoration is what gets the thumbnail read. The answer does not wait for the
    // file, so the picture turns up in a later one and the question is repeated until it does.
    const auto decoration = [&] { return model->data(pic, Qt::DecorationRole); };
    decoration();
    const auto picture = [&] { return decoration().value<QIcon>().availableSizes().value(0); };
    ASSERT_TRUE(waitFor([&] { return picture().width() == 100; }));
    // 400 x 200 is scaled by a quarter to fit into 100 x 100 and keeps its proportions, which
    // gives 100 x 50.
    EXPECT_EQ(picture(), QSize(100, 50));
    // The other files shown are read as they are painted, which a loaded machine may not have
    // got to yet: paint them now, and count once they are in.
    frame.ShellList->doItemsLayout();
    frame.ShellList->viewport()->repaint();
    ASSERT_TRUE(waitFor([&] { return frame.Thumbs()->Pending() == 0; }));
    // Taken only when nothing is pending, because a read that ended later would raise the count
    // and look like a second read of a kept picture.
    const int loads = frame.Thumbs()->Loads();
    // The details keep rows of text height once the thumbnails are off.
    frame.mnuDetails->trigger();
    // A thumbnail 100 pixels wide and 50 high would not fit a row below 40.
    EXPECT_LT(frame.ShellDetails->visualRect(pic).height(), 40);
    frame.mnuList->trigger();
    frame.mnuThumbnails->trigger();
    decoration();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.Thumbs()->Pending(), 0);
    EXPECT_EQ(frame.Thumbs()->Loads(), loads); // kept, not read again
    // A file that changes is read again.
    write(QStringLiteral("pic.png"), samples::png(50, 80));
    QFile(root + QStringLiteral("/pic.png")).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    // A request may come back before the new read is done, so it is repeated. The new picture fits
    // into 100 x 100 already and is not enlarged: it stays 50 x 80.
    ASSERT_TRUE(waitFor([&] {
        frame.Thumbs()->Thumbnail(root + QStringLiteral("/pic.png"));
        return frame.Thumbs()->Thumbnail(root + QStringLiteral("/pic.png")).size() == QSize(50, 80);
    }));
}

TEST_F(ImageSelect, NewFolderIsMadeAndNamedInPlace)
{
    frame.SetPath(root + QStringLiteral("/b"));
    ASSERT_TRUE(frame.actNew->isEnabled());
    frame.actNew->trigger();
    // The folder is on disk under its default name before anything is typed, so naming it is a
    // rename, and leaving the editor with Escape still leaves a folder behind.
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/b/New Folder")).isDir());
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit *>(editor)); // the name is being edited
    EXPECT_EQ(qobject_cast<QLineEdit *>(editor)->text(), QStringLiteral("New Folder"));
    qobject_cast<QLineEdit *>(editor)->setText(QStringLiteral("Scans"));
    QTest::keyClick(editor, Qt::Key_Return); // ends the edit, chooses nothing
    // The editor closes first and the new name reaches the disk through the model, so it is waited
    // for.
    EXPECT_TRUE(waitFor([&] { return QFileInfo(root + QStringLiteral("/b/Scans")).isDir(); }));
    EXPECT_EQ(frame.GetPath(), root + QStringLiteral("/b"));
    frame.actNewFolder->trigger();
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/b/New Folder")).isDir());
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // keeps the name
    frame.actNew->trigger();
    // Escape left the last folder as New Folder, so that name is taken and the next one gets a
    // number.
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/b/New Folder (2)")).isDir());

    // A folder nobody may write in takes none.
    QFile::setPermissions(root + QStringLiteral("/a"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    frame.SetPath(root + QStringLiteral("/a"));
    // A superuser may write in spite of the permission bits, so the expected state is asked of the
    // file system and not fixed to false.
    EXPECT_EQ(frame.actNew->isEnabled(), QFileInfo(root + QStringLiteral("/a")).isWritable());
    // The folder holds inner, which can be removed with the temporary tree only while its parent
    // is writable.
    QFile::setPermissions(root + QStringLiteral("/a"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ImageSelect, TheListMenuSelectsRenamesAndMakesFolders)
{
    frame.SetPath(root);
    listed(7);
    // Raised by hand in place of a right click; the pane fills its menu and sets the actions in
    // answer to it.
    Q_EMIT frame.ShellList->customContextMenuRequested(QPoint(5, 5));
    QStringList items;
    for (QAction *action : frame.popShell->actions())
        items << action->text();
    EXPECT_EQ(items, QStringList({"Select", "Rename", "New Folder"}));
    EXPECT_FALSE(frame.actSelect->isEnabled()); // nothing chosen
    // An open menu keeps the keyboard. It is closed and the pane made active again, or the rename
    // editor below could not be found by its focus.
    frame.popShell->hide();
    ASSERT_TRUE(zv::testkit::activate(&frame));

    pick(QStringLiteral("pic.png"));
    Q_EMIT frame.ShellList->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(frame.actSelect->isEnabled());
    EXPECT_TRUE(frame.actRename->isEnabled());
    frame.popShell->hide();
    ASSERT_TRUE(zv::testkit::activate(&frame));
    frame.actRename->trigger();
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QStringLiteral("pic.png"));
    editor->setText(QStringLiteral("wound.png"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(root + QStringLiteral("/wound.png")); }));
    EXPECT_TRUE(chosen.isEmpty()); // the Enter that ends a rename chooses nothing
}

// The pane shows thumbnails from the start, and a thumbnail that comes in while a name is
// being typed leaves the typed name as it is.
TEST_F(ImageSelect, AThumbnailArrivingDuringARenameKeepsTheTypedName)
{
    ASSERT_TRUE(frame.Thumbnails());
    frame.SetPath(root);
    listed(7);
    QModelIndex pic;
    QLineEdit *editor = renaming(QStringLiteral("pic.png"), &pic);
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("wound.png"));
    // Sent by hand as an arriving thumbnail would send it. Qt's item views refill an open editor
    // from the model when its cell is reported as changed, which would put pic.png back over the
    // typed name.
    Q_EMIT frame.Model()->dataChanged(pic, pic, {Qt::DecorationRole});
    EXPECT_EQ(editor->text(), QStringLiteral("wound.png"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(root + QStringLiteral("/wound.png")); }));
}

// A name typed in place stays while the folder's file details come in (a change of the row's
// cells), and the rename is reported with both full paths, for the page whose image it is.
TEST_F(ImageSelect, ARenameKeepsTheTypedNameAndReportsBothPaths)
{
    QStringList renamed;
    QObject::connect(&frame, &TfraImageSelect::FileRenamed, &frame,
                     [&](const QString &from, const QString &to) { renamed << from + QStringLiteral(" > ") + to; });
    frame.SetPath(root);
    listed(7);
    QModelIndex pic;
    QLineEdit *editor = renaming(QStringLiteral("pic.png"), &pic);
    ASSERT_TRUE(editor);
    editor->selectAll();
    // Typed key by key: setText clears the line edit's modified flag, while typing sets it, as a
    // user's input does.
    QTest::keyClicks(editor, QStringLiteral("wound.png"));
    // The range runs from the name to the last column of the same row, so it takes in the cell
    // being edited although the name itself has not changed.
    Q_EMIT frame.Model()->dataChanged(pic, pic.siblingAtColumn(frame.Model()->columnCount(pic.parent()) - 1));
    EXPECT_EQ(editor->text(), QStringLiteral("wound.png"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(root + QStringLiteral("/wound.png")); }));
    // The whole list is compared, so a second report of the same rename would fail here too.
    EXPECT_EQ(renamed, QStringList{root + QStringLiteral("/pic.png > ") + root + QStringLiteral("/wound.png")});
}
