#pragma once

#include "platform/Export.h"
#include "platform/com/Variant.h"

#include <QList>
#include <QStringList>

#include <initializer_list>

namespace zv::com {

// One dimension of an array: its lowest index and its number of elements.
struct ArrayBound
{
    qint32 lower = 0;
    qint32 count = 0;

    qint32 upper() const { return lower + count - 1; }
    friend bool operator==(const ArrayBound &, const ArrayBound &) = default;
};

// A SAFEARRAY: an element type, one or more dimensions with their own bounds, and the
// elements. Arrays of a fixed type (texts, integers) convert what is stored into that type;
// arrays of variants keep each element's kind.
class ZV_PLATFORM_EXPORT SafeArray
{
public:
    // One dimension from lower to upper; upper below lower gives an array without elements.
    SafeArray(VarType elementType, qint32 lower, qint32 upper);
    SafeArray(VarType elementType, const QList<ArrayBound> &bounds);

    static SafeArray fromStrings(const QStringList &texts, qint32 lower = 0);
    static SafeArray fromVariants(const QList<Variant> &values, qint32 lower = 0);

    VarType elementType() const { return m_elementType; }
    int dimensions() const { return int(m_bounds.size()); }
    const QList<ArrayBound> &bounds() const { return m_bounds; }
    // Dimensions count from 1, as the platform counts them.
    qint32 lowerBound(int dimension = 1) const;
    qint32 upperBound(int dimension = 1) const;
    qsizetype elementCount() const { return m_elements.size(); }

    // Indexes outside the bounds raise ComError (bad index).
    const Variant &at(qint32 index) const;
    const Variant &at(qint32 row, qint32 column) const;
    const Variant &at(std::initializer_list<qint32> indexes) const;
    void set(qint32 index, const Variant &value);
    void set(qint32 row, qint32 column, const Variant &value);
    void set(std::initializer_list<qint32> indexes, const Variant &value);

    // Moves the upper bound of a one-dimensional array, keeping the elements that stay inside.
    void redimPreserve(qint32 upper);

    // The elements of a one-dimensional array as texts, in index order.
    QStringList toStringList() const;

    friend ZV_PLATFORM_EXPORT bool operator==(const SafeArray &a, const SafeArray &b);

private:
    qsizetype offset(const qint32 *indexes, qsizetype count) const;
    Variant stored(const Variant &value) const;
    Variant blank() const;

    VarType m_elementType = VarType::Variant;
    QList<ArrayBound> m_bounds;
    QList<Variant> m_elements;
};

} // namespace zv::com
