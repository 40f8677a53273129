#pragma once

#include "platform/Export.h"
#include "platform/com/Unknown.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <variant>

namespace zv::com {

class SafeArray;

// The kinds a Variant can hold, numbered as COM numbers them (VT_*), so that what a caller
// passes keeps its distinctions: Empty is not Null, a Boolean is not the integer 1, a 16-bit
// integer is not a 32-bit one, an array of texts is not an array of variants.
enum class VarType : quint16 {
    Empty = 0,
    Null = 1,
    Int16 = 2,
    Int32 = 3,
    Double = 5,
    Currency = 6,
    Date = 7,
    String = 8,
    Bool = 11,
    Variant = 12, // only as the element type of an array
    Unknown = 13, // an interface reference
    UInt8 = 17,
    Int64 = 20,
};

// A COM VARIANT. Copies are values: copying a Variant that holds an array copies the array,
// except where a caller asks for a Variant that refers to a given array descriptor.
// Conversions follow the automation rules: Booleans are -1/0 as numbers and "True"/"False"
// as text; texts and numbers that go out never follow the locale (a "." decimal point);
// converting Null raises unless strict Null conversion has been switched off for the process.
class ZV_PLATFORM_EXPORT Variant
{
public:
    Variant() = default; // Empty
    Variant(bool value);
    Variant(qint16 value);
    Variant(int value);
    Variant(qint64 value);
    Variant(quint8 value);
    Variant(double value);
    Variant(const QString &value);
    Variant(const char *utf8); // text, never the pointer's truth value
    Variant(const char16_t *text);
    Variant(const UnknownPtr &value); // an empty pointer gives an Empty-like interface Variant
    template <class T, class = std::enable_if_t<std::is_base_of_v<IUnknown, T> && !std::is_same_v<T, IUnknown>>>
    Variant(const std::shared_ptr<T> &value)
        : Variant(UnknownPtr(value))
    {
    }
    Variant(const SafeArray &array); // copies the array

    Variant(const Variant &other);
    Variant(Variant &&other) noexcept;
    Variant &operator=(const Variant &other);
    Variant &operator=(Variant &&other) noexcept;
    ~Variant();

    static Variant null();
    static Variant fromDate(double oleDate);
    static Variant fromCurrency(qint64 tenThousandths);
    // A Variant that refers to this descriptor without copying it.
    static Variant referTo(std::shared_ptr<SafeArray> array);

    VarType type() const { return m_type; }
    bool isEmpty() const { return m_type == VarType::Empty && !m_array; }
    bool isNull() const { return m_type == VarType::Null; }
    bool isArray() const { return bool(m_array); }
    // Element type of an array; the type itself otherwise.
    VarType elementType() const;

    // Conversions raise ComError (type mismatch, overflow) when the value does not convert.
    QString toString() const;
    qint16 toInt16() const;
    int toInt() const;
    qint64 toInt64() const;
    quint8 toUInt8() const;
    double toDouble() const;
    bool toBool() const;
    double toDate() const;           // an OLE automation date
    qint64 toCurrency() const;       // in ten-thousandths
    UnknownPtr toUnknown() const;    // empty for Empty and Null
    std::shared_ptr<SafeArray> array() const; // the descriptor held, empty when no array

    // The value converted to another kind (Empty converts to 0, "" or False; Null stays Null).
    Variant changeType(VarType type) const;

    // Same kind and same value; arrays element by element with their bounds; interfaces by
    // identity.
    friend ZV_PLATFORM_EXPORT bool operator==(const Variant &a, const Variant &b);
    friend bool operator!=(const Variant &a, const Variant &b) { return !(a == b); }

    // A readable form for test failures and traces, naming the kind: Int32(5), String("x").
    QString debugText() const;
    static QString typeName(VarType type);

    // The platform switch for converting Null to text or numbers: strict (the default)
    // raises, non-strict gives an empty text or 0. It is process-wide, as on the platform.
    static void setNullStrictConvert(bool strict);
    static bool nullStrictConvert();

private:
    using Storage = std::variant<std::monostate, bool, qint16, qint32, qint64, quint8, double, QString, UnknownPtr>;

    Variant(VarType type, Storage storage);
    [[noreturn]] void throwMismatch(VarType to) const;
    bool nullConvertsQuietly(VarType to) const;
    double numericValue(VarType to) const;

    VarType m_type = VarType::Empty;
    Storage m_value;
    std::shared_ptr<SafeArray> m_array;
};

} // namespace zv::com
