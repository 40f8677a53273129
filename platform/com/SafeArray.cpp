/*
 * Keeps the elements of every dimension in one flat list and turns checked indexes into positions
 * in it. The at and set overloads all go through offset, and set converts the value with stored
 * before writing it. The constructors fill new places with blank, and redimPreserve does the same
 * when it grows the array. The product of the bound counts must stay equal to the size of
 * m_elements, because offset checks indexes against the bounds alone.
 */
#include "platform/com/SafeArray.h"

namespace zv::com {

namespace {

[[noreturn]] void throwBadIndex()
{
    throw ComError(QStringLiteral("Variant or safe array index out of bounds"), hresult::BadIndex);
}

} // namespace

SafeArray::SafeArray(VarType elementType, qint32 lower, qint32 upper)
    : SafeArray(elementType, QList<ArrayBound>{ArrayBound{lower, upper < lower ? 0 : upper - lower + 1}})
{
}

SafeArray::SafeArray(VarType elementType, const QList<ArrayBound> &bounds)
    : m_elementType(elementType), m_bounds(bounds)
{
    // Refusing Null as an element type also matters to Variant, which takes the element type as
    // its own type: isNull looks only at that and would report such an array as Null.
    if (m_bounds.isEmpty() || elementType == VarType::Empty || elementType == VarType::Null)
        throw ComError(QStringLiteral("Invalid array description"), hresult::TypeMismatch);
    qsizetype total = 1;
    for (auto &bound : m_bounds) {
        if (bound.count < 0)
            bound.count = 0;
        total *= bound.count;
    }
    m_elements.fill(blank(), total);
}

SafeArray SafeArray::fromStrings(const QStringList &texts, qint32 lower)
{
    SafeArray array(VarType::String, lower, lower + qint32(texts.size()) - 1);
    for (qsizetype i = 0; i < texts.size(); ++i)
        array.m_elements[i] = Variant(texts[i]);
    return array;
}

SafeArray SafeArray::fromVariants(const QList<Variant> &values, qint32 lower)
{
    SafeArray array(VarType::Variant, lower, lower + qint32(values.size()) - 1);
    for (qsizetype i = 0; i < values.size(); ++i)
        array.m_elements[i] = values[i];
    return array;
}

qint32 SafeArray::lowerBound(int dimension) const
{
    if (dimension < 1 || dimension > m_bounds.size())
        throwBadIndex();
    return m_bounds[dimension - 1].lower;
}

qint32 SafeArray::upperBound(int dimension) const
{
    if (dimension < 1 || dimension > m_bounds.size())
        throwBadIndex();
    return m_bounds[dimension - 1].upper();
}

qsizetype SafeArray::offset(const qint32 *indexes, qsizetype count) const
{
    if (count != m_bounds.size())
        throwBadIndex();
    qsizetype result = 0;
    for (qsizetype d = 0; d < count; ++d) {
        const ArrayBound &bound = m_bounds[d];
        // Subtracting in 64 bits keeps a far-off index from wrapping round into the valid range.
        const qint64 relative = qint64(indexes[d]) - bound.lower;
        if (relative < 0 || relative >= bound.count)
            throwBadIndex();
        // The last index runs fastest: with bounds 1..2 and 0..2, indexes (2, 1) become 1 and 1,
        // then 0 * 2 + 1 = 1 and 1 * 3 + 1 = 4.
        result = result * bound.count + qsizetype(relative);
    }
    return result;
}

Variant SafeArray::blank() const
{
    switch (m_elementType) {
    case VarType::Variant: return Variant();
    case VarType::Unknown: return Variant(UnknownPtr());
    default: return Variant().changeType(m_elementType);
    }
}

// Null comes back from changeType unchanged, so an array of a fixed type can hold Null elements
// too.
Variant SafeArray::stored(const Variant &value) const
{
    if (m_elementType == VarType::Variant)
        return value;
    return value.changeType(m_elementType);
}

const Variant &SafeArray::at(qint32 index) const
{
    return m_elements[offset(&index, 1)];
}

const Variant &SafeArray::at(qint32 row, qint32 column) const
{
    const qint32 indexes[2] = {row, column};
    return m_elements[offset(indexes, 2)];
}

const Variant &SafeArray::at(std::initializer_list<qint32> indexes) const
{
    return m_elements[offset(indexes.begin(), qsizetype(indexes.size()))];
}

void SafeArray::set(qint32 index, const Variant &value)
{
    // The right side runs first, so the value is converted before the index is checked. If either
    // step raises, the elements stay as they were.
    m_elements[offset(&index, 1)] = stored(value);
}

void SafeArray::set(qint32 row, qint32 column, const Variant &value)
{
    const qint32 indexes[2] = {row, column};
    m_elements[offset(indexes, 2)] = stored(value);
}

void SafeArray::set(std::initializer_list<qint32> indexes, const Variant &value)
{
    m_elements[offset(indexes.begin(), qsizetype(indexes.size()))] = stored(value);
}

void SafeArray::redimPreserve(qint32 upper)
{
    if (m_bounds.size() != 1)
        throwBadIndex();
    ArrayBound &bound = m_bounds[0];
    const qint32 count = upper < bound.lower ? 0 : upper - bound.lower + 1;
    // New places need blank, since resize would fill them with Empty: an Int32 array 1..3 moved to
    // 5 gains two zeros, and moved to 2 it loses its last element.
    if (count < bound.count)
        m_elements.resize(count);
    else
        while (m_elements.size() < count)
            m_elements.append(blank());
    bound.count = count;
}

QStringList SafeArray::toStringList() const
{
    if (m_bounds.size() != 1)
        throwBadIndex();
    QStringList result;
    result.reserve(m_elements.size());
    for (const Variant &element : m_elements)
        result << element.toString();
    return result;
}

bool operator==(const SafeArray &a, const SafeArray &b)
{
    return a.m_elementType == b.m_elementType && a.m_bounds == b.m_bounds && a.m_elements == b.m_elements;
}

} // namespace zv::com
