#pragma once

#include "platform/Export.h"
#include "platform/ui/MessageFlags.h"

#include <QString>
#include <QStringList>

class QDialog;
class QPagedPaintDevice;
class QWidget;

namespace zv::ui {

struct MessageRequest
{
    QString text;
    QString caption;
    unsigned flags = MB_OK;
    QWidget *parent = nullptr;
    // Captions for the buttons the flags make, in their order ("Sign On Again", "OK" for
    // MB_RETRYCANCEL); empty keeps the standard ones. The answers stay the flags' ID* values.
    QStringList buttonTexts = {};
};

struct FileRequest
{
    enum Mode { Open, OpenMany, Save, Folder };
    Mode mode = Open;
    QString caption;
    QString directory;
    QString fileName;
    QString filter;        // "Text files (*.txt);;All files (*)"
    QString defaultSuffix;
    bool confirmOverwrite = true;
    QWidget *parent = nullptr;
};

struct PrintRequest
{
    QString title;
    bool selectionAllowed = false; // offers "selection" and starts on it
    QPagedPaintDevice *printer = nullptr; // set up by the dialog for the pages that follow
    QWidget *parent = nullptr;
};

enum class PrintRange { Cancelled, All, Selection };

// Every question put to the user goes through one handler: the Qt one in the program,
// a scripted one in tests, so no test ever waits on a real dialog.
class ZV_PLATFORM_EXPORT PromptHandler
{
public:
    virtual ~PromptHandler();

    // Shows a message box; returns one of the ID* answers.
    virtual int message(const MessageRequest &request) = 0;
    // Runs a form modally; returns its result code (QDialog::Accepted, Rejected or done()'s value).
    virtual int runModal(QDialog &dialog) = 0;
    // Returns the chosen paths; empty when the user cancelled.
    virtual QStringList chooseFiles(const FileRequest &request) = 0;
    // Shows a window that does not block (notices, progress); the caller keeps ownership.
    virtual void showModeless(QWidget &window) = 0;
    // The print dialog; a handler without one answers Cancelled.
    virtual PrintRange choosePrint(const PrintRequest &request);
    virtual void beep() {}
};

// The handler in force. Never null: the Qt handler unless one was installed.
ZV_PLATFORM_EXPORT PromptHandler &prompts();
// Installs a handler (nullptr restores the Qt one) and returns the one it replaces.
ZV_PLATFORM_EXPORT PromptHandler *setPromptHandler(PromptHandler *handler);

ZV_PLATFORM_EXPORT int messageBox(const QString &text, const QString &caption = {},
                                  unsigned flags = MB_OK, QWidget *parent = nullptr);
// A message box whose buttons carry their own captions (MessageRequest::buttonTexts).
ZV_PLATFORM_EXPORT int messageBox(const MessageRequest &request);
// Runs a form modally, first kept inside the screen (placeInsideScreen).
ZV_PLATFORM_EXPORT int runModal(QDialog &dialog);
ZV_PLATFORM_EXPORT QString chooseOpenFile(const QString &caption, const QString &directory,
                                          const QString &filter, QWidget *parent = nullptr);
ZV_PLATFORM_EXPORT QString chooseSaveFile(const QString &caption, const QString &fileName,
                                          const QString &filter, const QString &defaultSuffix = {},
                                          QWidget *parent = nullptr);
ZV_PLATFORM_EXPORT QString chooseFolder(const QString &caption, const QString &directory,
                                        QWidget *parent = nullptr);
// Any file or folder request; the paths chosen, empty when the user cancelled.
ZV_PLATFORM_EXPORT QStringList chooseFiles(const FileRequest &request);
// Shows a window that does not block, first kept inside the screen (placeInsideScreen).
ZV_PLATFORM_EXPORT void showModeless(QWidget &window);
ZV_PLATFORM_EXPORT PrintRange choosePrint(const PrintRequest &request);

} // namespace zv::ui
