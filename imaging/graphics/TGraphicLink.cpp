/*
 * Keeps a shared list of listeners in step with their lifetimes: each link adds itself when
 * constructed and leaves when destroyed.
 */
#include "imaging/graphics/TGraphicLink.h"

#include <algorithm>

namespace zvImaging70 {

IGraphic::~IGraphic() = default;

TGraphicLink::TGraphicLink(std::shared_ptr<TGraphicLinkList> Owner)
    : m_owner(std::move(Owner))
{
    m_owner->links.push_back(this);
}

TGraphicLink::~TGraphicLink()
{
    auto &links = m_owner->links;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
}

} // namespace zvImaging70
