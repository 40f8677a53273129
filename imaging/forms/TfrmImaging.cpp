/*
 * Puts lists of image tiles into modeless windows, one for each key that is open. Execute first
 * looks in the shared list of open windows for the key; if none has it, it builds a window,
 * registers it and fills it through RefreshList, which asks the server and hands the reply to the
 * thumbnails frame. The frame's signals lead back here: a group tile goes through Execute again,
 * and a changed list is read anew. The destructor takes the window out of the shared list, so a
 * lookup cannot find a destroyed one.
 */
#include "imaging/forms/TfrmImaging.h"

#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"
#include "common/utility/Utility.h"
#include "imaging/forms/OpenWindows.h"
#include "imaging/forms/WindowPlacement.h"
#include "imaging/frames/TfraThumbnails.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/server/zvuImaging.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace zvImaging70 {

namespace {

OpenWindows<TfrmImaging> &openLists()
{
    static OpenWindows<TfrmImaging> list;
    return list;
}

// Piece 25 of an image record holds "file;number". With "8925;417" this returns "417"; another
// file number, or an empty piece, gives "", which the callers take as no associated document.
QString documentOf(const QString &record)
{
    const QString reference = zv::Piece(record, u'^', 25);
    return zv::Piece(reference, u';', 1) == QLatin1String("8925") ? zv::Piece(reference, u';', 2) : QString();
}

} // namespace

TfrmImaging::TfrmImaging(const QString &GroupKey, const QString &Caption)
    : QWidget(nullptr, Qt::Window)
    , m_groupKey(GroupKey)
{
    setObjectName(QStringLiteral("frmImaging"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Caption);
    resize(640, 480);
    ThumbnailsFrame = new TfraThumbnails(this);
    ThumbnailsFrame->setObjectName(QStringLiteral("ThumbnailsFrame"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ThumbnailsFrame);

    // The frame owns this menu; the window appends its two actions to those the frame has put
    // there.
    QMenu *menu = ThumbnailsFrame->popThumbnails;
    menu->addSeparator();
    mnuShowDocument = menu->addAction(QStringLiteral("Show Associated Document"));
    mnuShowDocument->setObjectName(QStringLiteral("mnuShowDocument"));
    menu->addSeparator();
    mnuRefresh = menu->addAction(QStringLiteral("Refresh List"));
    mnuRefresh->setObjectName(QStringLiteral("mnuRefresh"));
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    mnuRefresh->setShortcutContext(Qt::WindowShortcut);
    addAction(mnuRefresh); // F5 works while the menu is closed
    connect(ThumbnailsFrame, &TfraThumbnails::PopupAboutToShow, this,
            zv::ui::guarded(this, &TfrmImaging::ThumbnailsFramePopupMenu1Popup));
    connect(ThumbnailsFrame, &TfraThumbnails::OpenGroup, this,
            zv::ui::guarded([](const QString &GroupKey, const QString &Caption) { Execute(GroupKey, Caption); }));
    // After a delete the list is read again: a tile whose image is gone does not stay.
    connect(ThumbnailsFrame, &TfraThumbnails::ListChanged, this, zv::ui::guarded(this, &TfrmImaging::RefreshList));
    connect(mnuShowDocument, &QAction::triggered, this, zv::ui::guarded(this, &TfrmImaging::mnuShowDocumentClick));
    connect(mnuRefresh, &QAction::triggered, this, zv::ui::guarded(this, &TfrmImaging::RefreshList));
}

TfrmImaging::~TfrmImaging()
{
    openLists().remove(this);
}

TfrmImaging *TfrmImaging::Execute(const QString &GroupKey, const QString &Caption)
{
    if (TfrmImaging *open = openLists().find([&](const TfrmImaging &w) { return w.m_groupKey == GroupKey; })) {
        BringForward(*open);
        return open;
    }
    // RefreshList may close the window, and WA_DeleteOnClose then destroys it, so a QPointer is
    // held and tested before further use.
    QPointer<TfrmImaging> window = new TfrmImaging(GroupKey, Caption);
    openLists().add(window);
    try {
        window->RefreshList();
    } catch (...) {
        // A list the server did not give leaves no hidden window that the next try would raise.
        delete window.data();
        throw;
    }
    // The tile count is tested as well, because close() only schedules the deletion: a window with
    // an empty list can still exist here.
    if (window && window->ThumbnailsFrame->TileCount() > 0)
        zv::ui::showModeless(*window);
    return window;
}

void TfrmImaging::RefreshList()
{
    // An empty key and "0" both mean the whole patient, whose number is read at each refresh; for
    // a group the patient number is passed as 0.
    const bool group = !m_groupKey.isEmpty() && m_groupKey != QLatin1String("0");
    const int patient = group ? 0 : zv::zvPatient()->DFN();
    if (group)
        GetGroupImages(m_reply, m_groupKey);
    else
        GetPatientImages(m_reply, patient);
    ThumbnailsFrame->SetListSource(patient, group ? m_groupKey : QString());
    ThumbnailsFrame->SetGrouped(true);
    ThumbnailsFrame->LoadImages(m_reply);
    m_reply.clear();
    if (ThumbnailsFrame->TileCount() == 0) {
        QPointer<TfrmImaging> self(this);
        // The message is for a first load, before the window is shown. A visible window whose list
        // has become empty closes without it. The box can outlast the window, hence the check of
        // self before close().
        if (!isVisible())
            zv::ShowInfo(QStringLiteral("There are no images to display."));
        if (self)
            close();
    }
}

void TfrmImaging::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimized window.
    // Together with m_placed this places the window once and leaves it where the user moves it
    // later.
    if (m_placed || event->spontaneous())
        return;
    m_placed = true;
    PlaceOver(*this, QApplication::activeWindow());
}

void TfrmImaging::ThumbnailsFramePopupMenu1Popup()
{
    mnuShowDocument->setEnabled(!documentOf(ThumbnailsFrame->GetCurrentItem()).isEmpty());
}

void TfrmImaging::mnuShowDocumentClick()
{
    // The item is read again at the click, so the document opened is that of the tile current now.
    const QString document = documentOf(ThumbnailsFrame->GetCurrentItem());
    if (!document.isEmpty())
        SelectDocument(document);
}

QList<TfrmImaging *> TfrmImaging::OpenLists()
{
    return openLists().all();
}

void TfrmImaging::CloseAllGroups()
{
    openLists().closeIf([](const TfrmImaging &) { return true; });
}

} // namespace zvImaging70
