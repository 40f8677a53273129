#include "manager/ManagerFrames.h"

#include "manager/TfrAbout.h"
#include "manager/TfrMonitor.h"
#include "manager/TfrObjectRegistry.h"
#include "manager/TfrShutdown.h"
#include "manager/TfrSiteParameters.h"
#include "manager/TfrTemplateRegistry.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QMenu>

#include <utility>

namespace zvManager {

namespace {

const QString kBindingName = QStringLiteral("frameBinding");

// The connections of the active frame hang on a child of the item, so the next frame's
// binding drops them by deleting it.
QObject *freshBinding(QObject *item)
{
    delete item->findChild<QObject *>(kBindingName, Qt::FindDirectChildrenOnly);
    auto *binding = new QObject(item);
    binding->setObjectName(kBindingName);
    return binding;
}

} // namespace

void FrameContext::hideFileItems() const
{
    bindFileItems({});
}

void FrameContext::bindFileItems(const FileItemHandlers &handlers) const
{
    const std::pair<QAction *, const std::function<void()> *> items[] = {
        {fileNew, &handlers.onNew}, {fileImport, &handlers.onImport}, {fileExport, &handlers.onExport}};
    for (const auto &[item, handler] : items) {
        if (!item)
            continue;
        QObject *binding = freshBinding(item);
        item->setVisible(bool(*handler));
        item->setEnabled(true);
        if (*handler)
            QObject::connect(item, &QAction::triggered, binding, [f = *handler] { zv::ui::guard(f); });
    }
    if (fileMenu) {
        QObject *binding = freshBinding(fileMenu);
        if (handlers.onFileOpen)
            QObject::connect(fileMenu, &QMenu::aboutToShow, binding, [f = handlers.onFileOpen] { zv::ui::guard(f); });
    }
}

const std::vector<FrameRegistration> &ManagerFrames()
{
    // The page order is fixed: About, Object Registry, Template Registry, Site Parameters,
    // Shutdown, Monitor. A frame joins by its line here, in its place in that order.
    static const std::vector<FrameRegistration> frames = {
        {QStringLiteral("About"),
         [](const FrameContext &context, QWidget *parent) -> QWidget * { return new TfrAbout(context, parent); }},
        {QStringLiteral("Object Registry"),
         [](const FrameContext &context, QWidget *parent) -> QWidget * { return new TfrObjectRegistry(context, parent); }},
        {QStringLiteral("Template Registry"),
         [](const FrameContext &context, QWidget *parent) -> QWidget * { return new TfrTemplateRegistry(context, parent); }},
        {QStringLiteral("Site Parameters"),
         [](const FrameContext &context, QWidget *parent) -> QWidget * { return new TfrSiteParameters(context, parent); }},
        {QStringLiteral("Shutdown"),
         [](const FrameContext &context, QWidget *parent) -> QWidget * { return new TfrShutdown(context, parent); }},
        {QStringLiteral("Monitor"),
         [](const FrameContext &context, QWidget *parent) -> QWidget * { return new TfrMonitor(context, parent); }},
    };
    return frames;
}

} // namespace zvManager
