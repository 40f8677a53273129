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
    int Count() const { return m_count; }
    // Every call ends with one: the emptied items are kept for the next call's parameters,
    // so a call of the same shape allocates none.
    void Clear();
    void Assign(const TParams &source);

private:
    std::vector<std::unique_ptr<TParamItem>> m_items; // the first m_count are the parameters, the rest empty
    int m_count = 0;
};

} // namespace zv
