#pragma once

#include <QString>

#include <functional>

class QAction;
class QMenu;

namespace zvManager {

class TdmodShared;

// The contract between the main form and the frame on each of its pages.
class IManagerFrame
{
public:
    virtual ~IManagerFrame() = default;

    // False keeps the program signed on and open.
    virtual bool MayClose() = 0;
    // Every frame gets every server event.
    virtual void ServerEvent(const QString &name, const QString &data) = 0;
    // The frame's page is about to be left; it cannot veto.
    virtual void Deactivate() = 0;
    // The frame's page has become the active page.
    virtual void Activate() = 0;
    // Logged out or the connection was reset: drop the server data.
    virtual void Reset() = 0;
};

// What the active frame does for the File items it offers; an empty handler hides its item.
struct FileItemHandlers
{
    std::function<void()> onNew;
    std::function<void()> onImport;
    std::function<void()> onExport;
    std::function<void()> onFileOpen; // the File menu is about to open
};

// What a frame is given by the main form: the shared services and the File items a frame
// shows or hides.
struct FrameContext
{
    TdmodShared &shared;
    QAction *fileNew = nullptr;
    QAction *fileImport = nullptr;
    QAction *fileExport = nullptr;
    QMenu *fileMenu = nullptr;

    // Most frames offer none of New, Import and Export.
    void hideFileItems() const;
    // Shows the items that have a handler and hides the others; the handlers (and the one for
    // the menu's opening) replace those of the frame that bound them before.
    void bindFileItems(const FileItemHandlers &handlers) const;
};

} // namespace zvManager
