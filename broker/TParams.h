#pragma once

#include "broker/TParamItem.h"

#include <memory>
#include <vector>

namespace zv {

// The parameters of the next call, counted from 0 here and sent from 1.
class TParams
{
public:
    // Parameter n, appending empty parameters until it exists.
    TParamItem &GetItem(int n);
    TParamItem &operator[](int n) { return GetItem(n); }
    const TParamItem *item(int n) const;
    int Count() const { return int(m_items.size()); }
    void Clear() { m_items.clear(); }
    void Assign(const TParams &source);

private:
    std::vector<std::unique_ptr<TParamItem>> m_items;
};

} // namespace zv
