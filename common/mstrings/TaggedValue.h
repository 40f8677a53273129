#pragma once

#include "common/zvCommonExport.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <any>
#include <typeinfo>

namespace zv {

// One element of an argument list of mixed kinds, as the call wrappers and the subscript
// builder take it. The kind is kept because the marshalling rules differ per kind.
class ZV_COMMON_EXPORT TaggedValue
{
public:
    enum class Kind {
        Integer,     // 32-bit
        Boolean,
        Char,        // one 8-bit character of the server's code page
        Extended,    // floating
        ShortString,
        Pointer,
        PChar,       // zero-terminated 8-bit text
        Object,
        Class,
        WideChar,
        PWideChar,   // zero-terminated 16-bit text
        String,      // 8-bit text, held decoded
        Currency,    // fixed point, 4 decimals, held scaled by 10000
        Variant,
        Interface,
        WideString,
        Int64,
    };

    TaggedValue(int value) : m_kind(Kind::Integer), m_int(value) {}
    TaggedValue(qint64 value) : m_kind(Kind::Int64), m_int(value) {}
    TaggedValue(long value) : m_kind(Kind::Int64), m_int(value) {}
    TaggedValue(bool value) : m_kind(Kind::Boolean), m_int(value ? 1 : 0) {}
    TaggedValue(char value) : m_kind(Kind::Char), m_int(static_cast<unsigned char>(value)) {}
    TaggedValue(char16_t value) : m_kind(Kind::WideChar), m_int(value) {}
    TaggedValue(QChar value) : m_kind(Kind::WideChar), m_int(value.unicode()) {}
    TaggedValue(double value) : m_kind(Kind::Extended), m_float(value) {}
    TaggedValue(long double value) : m_kind(Kind::Extended), m_float(value) {}
    TaggedValue(const char *value) : m_kind(Kind::PChar), m_pointer(value) {}
    TaggedValue(const char16_t *value) : m_kind(Kind::PWideChar), m_pointer(value) {}
    TaggedValue(const QString &value) : m_kind(Kind::String), m_text(value) {}
    TaggedValue(const QVariant &value) : m_kind(Kind::Variant), m_variant(value) {}
    TaggedValue(std::nullptr_t) : m_kind(Kind::Pointer) {}

    static TaggedValue shortString(const QString &value);
    static TaggedValue wideString(const QString &value);
    static TaggedValue pointer(const void *value);
    static TaggedValue currency(qint64 scaledBy10000);
    // An object (e.g. a string list) or an interface, held as the caller's typed pointer so
    // that a marshaller can recognise the classes it accepts with std::any_cast.
    static TaggedValue object(std::any value);
    static TaggedValue interface(std::any value);
    static TaggedValue classRef(const std::type_info &type);

    Kind kind() const { return m_kind; }
    qint64 toInt64() const { return m_int; }              // Integer, Int64, Boolean, Char, WideChar, Currency
    long double toExtended() const { return m_float; }    // Extended
    const QString &text() const { return m_text; }        // ShortString, String, WideString
    const void *pointerValue() const { return m_pointer; } // Pointer, PChar, PWideChar
    const QVariant &variant() const { return m_variant; } // Variant
    const std::any &any() const { return m_any; }         // Object, Interface
    const std::type_info *classType() const { return m_class; } // Class

private:
    explicit TaggedValue(Kind kind) : m_kind(kind) {}

    Kind m_kind = Kind::Integer;
    qint64 m_int = 0;
    long double m_float = 0;
    QString m_text;
    const void *m_pointer = nullptr;
    QVariant m_variant;
    std::any m_any;
    const std::type_info *m_class = nullptr;
};

// An ordered argument list: `TaggedValueList{12, u"A"_s}`.
using TaggedValueList = QList<TaggedValue>;

// The text of one value as it goes into a subscript or a call parameter. Numbers use "."
// whatever the locale. Throws zv::Error("Cannot encode datatype") for a pointer, object,
// class, currency or interface.
ZV_COMMON_EXPORT QString ConstToStr(const TaggedValue &value);

// The floating text of ConstToStr: M's canonic form (CanonicNumber), so that the server reads
// the number it was sent: 0.5 gives .5, -0.5 gives -.5, 1.50 gives 1.5, 0 stays 0.
ZV_COMMON_EXPORT QString FloatToStrEx(long double value);

} // namespace zv
