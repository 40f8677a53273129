#pragma once

#include "imaging/graphics/IGraphic.h"

#include <memory>
#include <vector>

namespace zvImaging70 {

class TGraphicLink;

// The listeners of one graphic; shared by the graphic and its links, so a link freed after its
// graphic has gone touches nothing of the graphic.
struct TGraphicLinkList
{
    std::vector<TGraphicLink *> links;
    bool attached = true;
};

// A listener on a graphic, owned by whoever asked for it; freeing it detaches it. Each
// notification has the graphic as sender.
class ZV_IMAGING_EXPORT TGraphicLink
{
public:
    explicit TGraphicLink(std::shared_ptr<TGraphicLinkList> Owner);
    ~TGraphicLink();
    TGraphicLink(const TGraphicLink &) = delete;
    TGraphicLink &operator=(const TGraphicLink &) = delete;

    bool isAttached() const { return m_owner && m_owner->attached; }

    TGraphicEvent OnChanged;
    TGraphicEvent OnBusyChanged;
    TGraphicEvent OnDataChanged;
    TGraphicEvent OnLoaded;
    TGraphicEvent OnLoadError;

private:
    std::shared_ptr<TGraphicLinkList> m_owner;
};

} // namespace zvImaging70
