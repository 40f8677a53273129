#include "broker/TParams.h"

#include <algorithm>

namespace zv {

TParamItem &TParams::GetItem(int n)
{
    n = std::max(n, 0);
    while (int(m_items.size()) <= n)
        m_items.push_back(std::make_unique<TParamItem>());
    return *m_items[size_t(n)];
}

const TParamItem *TParams::item(int n) const
{
    return n >= 0 && n < Count() ? m_items[size_t(n)].get() : nullptr;
}

void TParams::Assign(const TParams &source)
{
    if (&source == this)
        return;
    m_items.clear();
    for (const auto &p : source.m_items) {
        auto copy = std::make_unique<TParamItem>();
        copy->Assign(*p);
        m_items.push_back(std::move(copy));
    }
}

} // namespace zv
