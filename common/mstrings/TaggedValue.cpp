/*
 * Makes tagged values of the kinds that need a named factory and turns a value into its text. Each
 * factory sets the kind and fills the one member that kind uses; ConstToStr picks the member to
 * read by the kind, so a kind and its member must change together.
 */
#include "common/mstrings/TaggedValue.h"

#include "common/mstrings/CanonicNumber.h"
#include "platform/Error.h"
#include "platform/text/WireCodec.h"

namespace zv {

TaggedValue TaggedValue::shortString(const QString &value)
{
    TaggedValue v(Kind::ShortString);
    v.m_text = value;
    return v;
}

TaggedValue TaggedValue::wideString(const QString &value)
{
    TaggedValue v(Kind::WideString);
    v.m_text = value;
    return v;
}

// Passed straight to the constructors, a const void * would convert to bool and become a Boolean.
TaggedValue TaggedValue::pointer(const void *value)
{
    TaggedValue v(Kind::Pointer);
    v.m_pointer = value;
    return v;
}

TaggedValue TaggedValue::currency(qint64 scaledBy10000)
{
    TaggedValue v(Kind::Currency);
    v.m_int = scaledBy10000;
    return v;
}

TaggedValue TaggedValue::object(std::any value)
{
    TaggedValue v(Kind::Object);
    // any_cast needs the exact stored type, so a pointer to a derived class is not found as a
    // pointer to its base.
    v.m_any = std::move(value);
    return v;
}

TaggedValue TaggedValue::interface(std::any value)
{
    TaggedValue v(Kind::Interface);
    v.m_any = std::move(value);
    return v;
}

TaggedValue TaggedValue::classRef(const std::type_info &type)
{
    TaggedValue v(Kind::Class);
    // type_info objects live to the end of the program, so keeping the address is enough.
    v.m_class = &type;
    return v;
}

QString FloatToStrEx(long double value)
{
    return CanonicNumber(value);
}

QString ConstToStr(const TaggedValue &value)
{
    using Kind = TaggedValue::Kind;
    switch (value.kind()) {
    case Kind::Integer:
    case Kind::Int64:
        return CanonicNumber(value.toInt64());
    case Kind::Boolean:
        return value.toInt64() ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Char:
        // The char constructor stored 0 to 255, so byte 0xE9 arrives as 233, not as a negative
        // number.
        return QString(QChar(text::byteToChar(static_cast<unsigned char>(value.toInt64()))));
    case Kind::WideChar:
        return QString(QChar(char16_t(value.toInt64())));
    case Kind::Extended:
        return FloatToStrEx(value.toExtended());
    case Kind::ShortString:
    case Kind::String:
    case Kind::WideString:
        // Text is held decoded; the wire codec makes it 8-bit when it is sent.
        return value.text();
    case Kind::PChar: {
        // The whole zero-terminated text, not only its first character.
        const char *p = static_cast<const char *>(value.pointerValue());
        // The text is read here, not at construction, so the caller's buffer must still be alive.
        return p ? text::fromWire(QByteArrayView(p)) : QString();
    }
    case Kind::PWideChar: {
        const char16_t *p = static_cast<const char16_t *>(value.pointerValue());
        return p ? QString::fromUtf16(p) : QString();
    }
    case Kind::Variant:
        // A Null or empty variant gives an empty text.
        return value.variant().isNull() ? QString() : value.variant().toString();
    case Kind::Pointer:
    case Kind::Object:
    case Kind::Class:
    case Kind::Currency:
    case Kind::Interface:
        break;
    }
    // With no default label above, a kind added without a case also ends here.
    throw Error(QStringLiteral("Cannot encode datatype"));
}

} // namespace zv
