#include "broker/TParams.h"

#include <algorithm>

namespace zv {

namespace {

// An item that held more values than this (a long list) is let go rather than kept emptied.
constexpr int kKeptValues = 16;

} // namespace

TParamItem &TParams::GetItem(int n)
{
    n = std::max(n, 0);
    while (int(m_items.size()) <= n)
        m_items.push_back(std::make_unique<TParamItem>());
    m_count = std::max(m_count, n + 1);
    return *m_items[size_t(n)];
}

const TParamItem *TParams::item(int n) const
{
    return n >= 0 && n < Count() ? m_items[size_t(n)].get() : nullptr;
}

void TParams::Clear()
{
    for (int i = 0; i < m_count; ++i) {
        if (m_items[size_t(i)]->Count() > kKeptValues)
            m_items[size_t(i)] = std::make_unique<TParamItem>();
        else
            m_items[size_t(i)]->Clear();
    }
    m_count = 0;
}

void TParams::Assign(const TParams &source)
{
    if (&source == this)
        return;
    Clear();
    for (int i = 0; i < source.Count(); ++i)
        GetItem(i).Assign(*source.m_items[size_t(i)]);
}

} // namespace zv
