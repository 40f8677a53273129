/*
 * Keeps a value as a kind in m_type with the matching alternative in m_value, or an array
 * descriptor in m_array, and converts between the kinds. Numeric conversions go through
 * numericValue, which yields a double, and whole-number targets then pass it to roundChecked;
 * toString formats each kind itself. changeType picks the conversion for the wanted kind and wraps
 * the result in a new Variant. Conversions of an array to text, number or interface raise a type
 * mismatch. Converting Null to text or a number depends on one process-wide switch.
 */
#include "platform/com/Variant.h"

#include "platform/com/OleDate.h"
#include "platform/com/SafeArray.h"

#include <QStringList>

#include <atomic>
#include <cmath>
#include <limits>

namespace zv::com {

namespace {

std::atomic<bool> g_nullStrict{true};

// Automation rounds to the nearest whole number, halves to the even neighbour.
template <class Int>
Int roundChecked(double value)
{
    // Rounding comes before the range check, so for qint16 the value 32767.4 passes as 32767,
    // while 32767.5 goes to the even 32768 and raises. In the default rounding mode 2.5 gives 2
    // and 3.5 gives 4. NaN and infinities raise too, since casting them to an integer is
    // undefined.
    const double rounded = std::nearbyint(value);
    if (!std::isfinite(rounded) || rounded < double(std::numeric_limits<Int>::min())
        || rounded > double(std::numeric_limits<Int>::max()))
        throw ComError(QStringLiteral("Arithmetic overflow"), hresult::Overflow);
    return Int(rounded);
}

QString formatDouble(double value)
{
    return QString::number(value, 'g', 15);
}

// Works in integers, so no digit is lost to a double: -12500 splits into 1 and the fraction 2500,
// which loses its trailing zeros and gives -1.25. Padding to four digits matters for 10500, whose
// fraction 500 must read 0500 to become 1.05.
QString formatCurrency(qint64 scaled)
{
    const bool negative = scaled < 0;
    // Negating as unsigned also works for the lowest qint64, whose positive counterpart does not
    // fit the signed type.
    const quint64 magnitude = negative ? quint64(0) - quint64(scaled) : quint64(scaled);
    QString text = QString::number(magnitude / 10000);
    const quint64 fraction = magnitude % 10000;
    if (fraction != 0) {
        QString digits = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

QString formatDate(double oleDate)
{
    const QDateTime dt = fromOleDate(oleDate);
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

// Type and alternative must be chosen together, because the conversions call std::get by m_type.
// The stored value alone does not tell the kind: Currency shares qint64 with Int64, and Date
// shares double with Double.
Variant::Variant(VarType type, Storage storage)
    : m_type(type), m_value(std::move(storage))
{
}

Variant::Variant(bool value) : Variant(VarType::Bool, value) {}
Variant::Variant(qint16 value) : Variant(VarType::Int16, value) {}
Variant::Variant(int value) : Variant(VarType::Int32, qint32(value)) {}
Variant::Variant(qint64 value) : Variant(VarType::Int64, value) {}
Variant::Variant(quint8 value) : Variant(VarType::UInt8, value) {}
Variant::Variant(double value) : Variant(VarType::Double, value) {}
Variant::Variant(const QString &value) : Variant(VarType::String, value) {}
Variant::Variant(const char *utf8) : Variant(VarType::String, QString::fromUtf8(utf8)) {}
Variant::Variant(const char16_t *text) : Variant(VarType::String, QString::fromUtf16(text)) {}
Variant::Variant(const UnknownPtr &value) : Variant(VarType::Unknown, value) {}

// The type becomes the element type, so type() answers the same for a text and for an array of
// texts; isArray tells them apart.
Variant::Variant(const SafeArray &array)
    : m_type(array.elementType()), m_array(std::make_shared<SafeArray>(array))
{
}

// Copies the array even when the other Variant was made by referTo; a move keeps the reference to
// the shared descriptor.
Variant::Variant(const Variant &other)
    : m_type(other.m_type), m_value(other.m_value),
      m_array(other.m_array ? std::make_shared<SafeArray>(*other.m_array) : nullptr)
{
}

Variant::Variant(Variant &&other) noexcept
    : m_type(other.m_type), m_value(std::move(other.m_value)), m_array(std::move(other.m_array))
{
    // Without this reset a moved-from array of texts would look like a plain String with no text
    // stored, and its next toString would fail in std::get.
    other.m_type = VarType::Empty;
    other.m_value = std::monostate{};
}

Variant &Variant::operator=(const Variant &other)
{
    if (this != &other) {
        // Copying first leaves this object untouched if the copy throws. It also allows other to
        // be an element of the array held here, which the move then releases.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Variant &Variant::operator=(Variant &&other) noexcept
{
    if (this != &other) {
        m_type = other.m_type;
        m_value = std::move(other.m_value);
        m_array = std::move(other.m_array);
        other.m_type = VarType::Empty;
        other.m_value = std::monostate{};
    }
    return *this;
}

Variant::~Variant() = default;

Variant Variant::null()
{
    return Variant(VarType::Null, std::monostate{});
}

Variant Variant::fromDate(double oleDate)
{
    return Variant(VarType::Date, oleDate);
}

Variant Variant::fromCurrency(qint64 tenThousandths)
{
    return Variant(VarType::Currency, tenThousandths);
}

Variant Variant::referTo(std::shared_ptr<SafeArray> array)
{
    Variant result;
    if (array) {
        result.m_type = array->elementType();
        result.m_array = std::move(array);
    }
    return result;
}

VarType Variant::elementType() const
{
    return m_array ? m_array->elementType() : m_type;
}

void Variant::setNullStrictConvert(bool strict)
{
    g_nullStrict.store(strict);
}

bool Variant::nullStrictConvert()
{
    return g_nullStrict.load();
}

QString Variant::typeName(VarType type)
{
    switch (type) {
    case VarType::Empty: return QStringLiteral("Empty");
    case VarType::Null: return QStringLiteral("Null");
    case VarType::Int16: return QStringLiteral("Int16");
    case VarType::Int32: return QStringLiteral("Int32");
    case VarType::Double: return QStringLiteral("Double");
    case VarType::Currency: return QStringLiteral("Currency");
    case VarType::Date: return QStringLiteral("Date");
    case VarType::String: return QStringLiteral("String");
    case VarType::Bool: return QStringLiteral("Bool");
    case VarType::Variant: return QStringLiteral("Variant");
    case VarType::Unknown: return QStringLiteral("Unknown");
    case VarType::UInt8: return QStringLiteral("UInt8");
    case VarType::Int64: return QStringLiteral("Int64");
    }
    return QStringLiteral("Type%1").arg(int(type));
}

void Variant::throwMismatch(VarType to) const
{
    const QString from = m_array ? QStringLiteral("Array of %1").arg(typeName(m_type)) : typeName(m_type);
    throw ComError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                       .arg(from, typeName(to)),
                   hresult::TypeMismatch);
}

// Either raises or returns, by the process-wide switch; the callers ignore the result and then
// give their own blank value, 0, an empty text or False.
bool Variant::nullConvertsQuietly(VarType to) const
{
    if (g_nullStrict.load())
        throwMismatch(to);
    return true;
}

// The common way from any kind to a number; the target kind only names the type in the error. True
// counts as -1 and a Currency of 12500 becomes 1.25. Text is trimmed and read with a decimal point
// whatever the locale, and text that is no number, empty text included, raises.
double Variant::numericValue(VarType to) const
{
    if (m_array)
        throwMismatch(to);
    switch (m_type) {
    case VarType::Empty: return 0;
    case VarType::Null: nullConvertsQuietly(to); return 0;
    case VarType::Bool: return std::get<bool>(m_value) ? -1 : 0;
    case VarType::Int16: return std::get<qint16>(m_value);
    case VarType::Int32: return std::get<qint32>(m_value);
    case VarType::Int64: return double(std::get<qint64>(m_value));
    case VarType::UInt8: return std::get<quint8>(m_value);
    case VarType::Double:
    case VarType::Date: return std::get<double>(m_value);
    case VarType::Currency: return double(std::get<qint64>(m_value)) / 10000.0;
    case VarType::String: {
        bool ok = false;
        const double value = std::get<QString>(m_value).trimmed().toDouble(&ok);
        if (!ok)
            throwMismatch(to);
        return value;
    }
    default: throwMismatch(to);
    }
}

QString Variant::toString() const
{
    if (m_array)
        throwMismatch(VarType::String);
    switch (m_type) {
    case VarType::Empty: return QString();
    case VarType::Null: nullConvertsQuietly(VarType::String); return QString();
    case VarType::Bool: return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Int16: return QString::number(std::get<qint16>(m_value));
    case VarType::Int32: return QString::number(std::get<qint32>(m_value));
    case VarType::Int64: return QString::number(std::get<qint64>(m_value));
    case VarType::UInt8: return QString::number(std::get<quint8>(m_value));
    case VarType::Double: return formatDouble(std::get<double>(m_value));
    case VarType::Date: return formatDate(std::get<double>(m_value));
    case VarType::Currency: return formatCurrency(std::get<qint64>(m_value));
    case VarType::String: return std::get<QString>(m_value);
    default: throwMismatch(VarType::String);
    }
}

qint16 Variant::toInt16() const
{
    if (!m_array && m_type == VarType::Int16)
        return std::get<qint16>(m_value);
    return roundChecked<qint16>(numericValue(VarType::Int16));
}

int Variant::toInt() const
{
    if (!m_array && m_type == VarType::Int32)
        return std::get<qint32>(m_value);
    return roundChecked<qint32>(numericValue(VarType::Int32));
}

qint64 Variant::toInt64() const
{
    // Returning the stored value directly keeps all its digits, as a double holds every whole
    // number exactly only up to 2^53.
    if (!m_array && m_type == VarType::Int64)
        return std::get<qint64>(m_value);
    if (!m_array && m_type == VarType::Currency) {
        const qint64 scaled = std::get<qint64>(m_value);
        return roundChecked<qint64>(double(scaled) / 10000.0);
    }
    return roundChecked<qint64>(numericValue(VarType::Int64));
}

quint8 Variant::toUInt8() const
{
    return roundChecked<quint8>(numericValue(VarType::UInt8));
}

double Variant::toDouble() const
{
    return numericValue(VarType::Double);
}

bool Variant::toBool() const
{
    if (!m_array && m_type == VarType::Bool)
        return std::get<bool>(m_value);
    // The two words are tried before the numeric reading, so what toString gives for a Bool
    // converts back. Other text must be a number: "0" is False, "-1" is True and "yes" raises.
    if (!m_array && m_type == VarType::String) {
        const QString text = std::get<QString>(m_value).trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    if (!m_array && m_type == VarType::Null) {
        nullConvertsQuietly(VarType::Bool);
        return false;
    }
    return numericValue(VarType::Bool) != 0;
}

double Variant::toDate() const
{
    // Text is tried as an ISO date-time, then as an ISO date at midnight, and last as a plain
    // number, so "2.5" gives the date number 2.5.
    if (!m_array && m_type == VarType::String) {
        const QString text = std::get<QString>(m_value).trimmed();
        QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
        if (dt.isValid())
            return toOleDate(dt);
    }
    return numericValue(VarType::Date);
}

qint64 Variant::toCurrency() const
{
    // A Currency comes back as stored, without a trip through double. Other kinds are scaled and
    // rounded to four decimals: "1.25" becomes 12500.
    if (!m_array && m_type == VarType::Currency)
        return std::get<qint64>(m_value);
    return roundChecked<qint64>(numericValue(VarType::Currency) * 10000.0);
}

UnknownPtr Variant::toUnknown() const
{
    if (!m_array && m_type == VarType::Unknown)
        return std::get<UnknownPtr>(m_value);
    if (!m_array && (m_type == VarType::Empty || m_type == VarType::Null))
        return {};
    throwMismatch(VarType::Unknown);
}

std::shared_ptr<SafeArray> Variant::array() const
{
    return m_array;
}

Variant Variant::changeType(VarType type) const
{
    // Tested first, so Null keeps its kind for every target and does not reach the strict check
    // inside the conversions.
    if (isNull())
        return *this;
    if (m_array) {
        if (type == VarType::Variant)
            return *this;
        throwMismatch(type);
    }
    switch (type) {
    case VarType::Empty: return Variant();
    case VarType::Null: return Variant::null();
    case VarType::Int16: return Variant(toInt16());
    case VarType::Int32: return Variant(toInt());
    case VarType::Int64: return Variant(toInt64());
    case VarType::UInt8: return Variant(toUInt8());
    case VarType::Double: return Variant(toDouble());
    case VarType::Date: return Variant::fromDate(toDate());
    case VarType::Currency: return Variant::fromCurrency(toCurrency());
    case VarType::String: return Variant(toString());
    case VarType::Bool: return Variant(toBool());
    case VarType::Unknown: return Variant(toUnknown());
    case VarType::Variant: return *this;
    }
    // Reached for a type outside the enumerators, which a cast from a number can produce.
    throwMismatch(type);
}

// Nothing is converted for the comparison, so an Int16 5 and an Int32 5 differ. Two separate array
// descriptors are equal when their contents are, and a Double holding NaN is unequal even to
// itself.
bool operator==(const Variant &a, const Variant &b)
{
    if (a.m_type != b.m_type || bool(a.m_array) != bool(b.m_array))
        return false;
    if (a.m_array)
        return *a.m_array == *b.m_array;
    return a.m_value == b.m_value;
}

QString Variant::debugText() const
{
    if (m_array) {
        QStringList parts;
        QStringList bounds;
        for (const auto &bound : m_array->bounds())
            bounds << QStringLiteral("%1..%2").arg(bound.lower).arg(bound.upper());
        if (m_array->dimensions() == 1) {
            for (qsizetype i = 0; i < m_array->elementCount(); ++i)
                parts << m_array->at(qint32(m_array->lowerBound() + i)).debugText();
        }
        const QString body = m_array->dimensions() == 1 ? parts.join(QStringLiteral(", ")) : QStringLiteral("...");
        return QStringLiteral("Array<%1>[%2]{%3}").arg(typeName(m_type), bounds.join(QLatin1Char(',')), body);
    }
    // Kinds that toString can refuse are handled before the default: Null raises under strict
    // conversion and Unknown raises in either mode, while this text has to come out for both.
    switch (m_type) {
    case VarType::Empty:
    case VarType::Null: return typeName(m_type);
    case VarType::String: return QStringLiteral("String(\"%1\")").arg(std::get<QString>(m_value));
    case VarType::Unknown: return std::get<UnknownPtr>(m_value) ? QStringLiteral("Unknown(object)") : QStringLiteral("Unknown(nil)");
    case VarType::Bool: return std::get<bool>(m_value) ? QStringLiteral("Bool(True)") : QStringLiteral("Bool(False)");
    default: return QStringLiteral("%1(%2)").arg(typeName(m_type), toString());
    }
}

} // namespace zv::com
