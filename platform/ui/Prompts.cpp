/*
 * Sends the questions a program puts to its user through one replaceable PromptHandler. The free
 * functions build or take a request, hold a DoorScope while they wait for an answer, and pass it
 * to the handler prompts() gives at that moment. The single-path file functions are shorthands
 * over chooseFiles(), so the scope is opened there and not in them.
 */
#include "platform/ui/Prompts.h"

#include "platform/ui/Doors.h"
#include "platform/ui/QtPrompts.h"
#include "platform/ui/ScreenPlacement.h"

#include <QDialog>

#include <atomic>

namespace zv::ui {
namespace {

// Null stands for the Qt handler. The pointer is not owned: an installed handler has to live until
// another replaces it.
std::atomic<PromptHandler *> g_handler{nullptr};

PromptHandler &qtPrompts()
{
    static QtPrompts instance;
    return instance;
}

} // namespace

PromptHandler::~PromptHandler() = default;

PrintRange PromptHandler::choosePrint(const PrintRequest &)
{
    return PrintRange::Cancelled;
}

PromptHandler &prompts()
{
    PromptHandler *h = g_handler.load();
    return h ? *h : qtPrompts();
}

PromptHandler *setPromptHandler(PromptHandler *handler)
{
    // Gives null when the Qt handler was in force, so passing the result back later restores the
    // earlier state in either case.
    PromptHandler *previous = g_handler.exchange(handler);
    return previous;
}

int messageBox(const QString &text, const QString &caption, unsigned flags, QWidget *parent)
{
    return messageBox(MessageRequest{text, caption, flags, parent});
}

int messageBox(const MessageRequest &request)
{
    DoorScope door;
    return prompts().message(request);
}

int runModal(QDialog &dialog)
{
    DoorScope door;
    // Done before the handler runs, so a scripted handler gets the dialog already fitted too.
    placeInsideScreen(dialog);
    return prompts().runModal(dialog);
}

QString chooseOpenFile(const QString &caption, const QString &directory, const QString &filter,
                       QWidget *parent)
{
    FileRequest r;
    r.mode = FileRequest::Open;
    r.caption = caption;
    r.directory = directory;
    r.filter = filter;
    r.parent = parent;
    const QStringList files = chooseFiles(r);
    // first() needs a non-empty list; a cancelled request gives a null string.
    return files.isEmpty() ? QString() : files.first();
}

QString chooseSaveFile(const QString &caption, const QString &fileName, const QString &filter,
                       const QString &defaultSuffix, QWidget *parent)
{
    FileRequest r;
    r.mode = FileRequest::Save;
    r.caption = caption;
    r.fileName = fileName;
    r.filter = filter;
    r.defaultSuffix = defaultSuffix;
    r.parent = parent;
    const QStringList files = chooseFiles(r);
    return files.isEmpty() ? QString() : files.first();
}

QString chooseFolder(const QString &caption, const QString &directory, QWidget *parent)
{
    FileRequest r;
    r.mode = FileRequest::Folder;
    r.caption = caption;
    r.directory = directory;
    r.parent = parent;
    const QStringList files = chooseFiles(r);
    return files.isEmpty() ? QString() : files.first();
}

QStringList chooseFiles(const FileRequest &request)
{
    DoorScope door;
    return prompts().chooseFiles(request);
}

void showModeless(QWidget &window)
{
    placeInsideScreen(window);
    prompts().showModeless(window);
}

PrintRange choosePrint(const PrintRequest &request)
{
    DoorScope door;
    return prompts().choosePrint(request);
}

} // namespace zv::ui
