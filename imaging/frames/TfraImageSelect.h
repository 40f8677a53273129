#pragma once

#include "imaging/zvImagingExport.h"

#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractItemView;
class QAction;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QListView;
class QMenu;
class QModelIndex;
class QToolBar;
class QToolButton;
class QTreeView;

namespace zvImaging70 {

class ThumbnailCache;

// The folder browser of the capture window: the image and PDF files of the file system,
// from the home folder, with a back history, a view menu and a tool bar. Choosing a file
// hands its full path to OnFileSelected; choosing a folder opens it; nothing else is run.
class ZV_IMAGING_EXPORT TfraImageSelect : public QWidget
{
    Q_OBJECT

public:
    using TFileSelectedEvent = std::function<void(QObject *Sender, const QString &FileName)>;

    explicit TfraImageSelect(QWidget *parent = nullptr);
    ~TfraImageSelect() override;

    TFileSelectedEvent OnFileSelected;

    // The folder shown.
    QString GetPath() const;
    // Opens a folder as the user would (recorded in the history); false when it is none.
    bool SetPath(const QString &Path);
    // The names chosen in the list, the first first.
    QStringList GetSelectedFiles() const;
    // Double click, Enter and "Select": the first chosen item's file goes to OnFileSelected,
    // a folder opens, anything else does nothing.
    void ShellListDblClick();
    // The keyboard goes to the list of files, and its first item is marked (not chosen) once
    // the folder's items are there, so that the focus shows.
    void FocusFiles();
    // Thumbnails on (100 x 100) or off.
    void SetThumbnails(bool On);
    bool Thumbnails() const { return m_thumbnails; }

    QFileSystemModel *Model() const;
    ThumbnailCache *Thumbs() const { return m_thumbs; }

Q_SIGNALS:
    // A file or folder was renamed in the list, each path in full.
    void FileRenamed(const QString &OldPath, const QString &NewPath);

public:
    // The folders visited, the last one shown; the starting folder is not among them.
    QStringList History;
    bool Navigating = false;

    QLabel *lblLookIn = nullptr;
    QComboBox *cboShell = nullptr;
    QToolBar *tbShell = nullptr;
    QAction *actBack = nullptr;
    QAction *actUp = nullptr;
    QAction *actNew = nullptr;
    QAction *actView = nullptr;
    QToolButton *btnView = nullptr;
    QMenu *popView = nullptr;
    QAction *mnuThumbnails = nullptr;
    QAction *mnuLargeIcons = nullptr;
    QAction *mnuSmallIcons = nullptr;
    QAction *mnuList = nullptr;
    QAction *mnuDetails = nullptr;
    QListView *ShellList = nullptr;
    QTreeView *ShellDetails = nullptr;
    QMenu *popShell = nullptr;
    QAction *actSelect = nullptr;
    QAction *actRename = nullptr;
    QAction *actNewFolder = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class View { Thumbnails, LargeIcons, SmallIcons, List, Details };

    void showFolder(const QString &Path);
    void ShellListPathChanged();
    void fillCombo();
    void cboShellActivated(int Index);
    void cboShellEdited();
    void actBackExecute();
    void actUpExecute();
    void actNewExecute();
    void setView(View Style);
    void updateActions();
    // Marks the first item of the shown view when it has the keyboard and marks none, or still
    // has the mark this put on an item the folder's sorting since moved down.
    void markFirst();
    QModelIndex firstSelected() const;
    QAbstractItemView *currentView() const;

    class FileModel;
    FileModel *m_model = nullptr;
    ThumbnailCache *m_thumbs = nullptr;
    QPersistentModelIndex m_marked;
    QString m_path;
    View m_view = View::Thumbnails;
    bool m_thumbnails = false;
};

} // namespace zvImaging70
