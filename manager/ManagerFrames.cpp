#include "manager/ManagerFrames.h"

#include "manager/TfrAbout.h"
#include "manager/TfrSiteParameters.h"

#include <QAction>

namespace zvManager {

void FrameContext::hideFileItems() const
{
    for (QAction *item : {fileNew, fileImport, fileExport}) {
        if (item)
            item->setVisible(false);
    }
}

const std::vector<FrameRegistration> &ManagerFrames()
{
    // The page order is fixed: About, Object Registry, Template Registry, Site Parameters,
    // Shutdown, Monitor. A frame joins by its line here, in its place in that order.
    static const std::vector<FrameRegistration> frames = {
        {QStringLiteral("About"),
         [](const FrameContext &context, QWidget *parent) -> QWidget * { return new TfrAbout(context, parent); }},
        {QStringLiteral("Site Parameters"),
         [](const FrameContext &context, QWidget *parent) -> QWidget * { return new TfrSiteParameters(context, parent); }},
    };
    return frames;
}

} // namespace zvManager
