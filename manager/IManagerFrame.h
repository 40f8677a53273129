#pragma once

#include <QString>

class QAction;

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

// What a frame is given by the main form: the shared services and the File items a frame
// shows or hides.
struct FrameContext
{
    TdmodShared &shared;
    QAction *fileNew = nullptr;
    QAction *fileImport = nullptr;
    QAction *fileExport = nullptr;

    // Most frames offer none of New, Import and Export.
    void hideFileItems() const;
};

} // namespace zvManager
