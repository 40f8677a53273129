/*
 * Turns C++ argument lists into the variants a session takes, and makes the typed calls on that
 * session. ConstToVar passes each argument through element(), which sends string lists on to the
 * ListToVar overloads, and packs the results into one array. Each typed call first shows the busy
 * cursor, then builds that array, and only then checks the session, so a bad argument is reported
 * before a missing session. An Empty variant from the converters means "cannot be passed", and
 * ConstToVar turns it into an error.
 */
#include "common/session/zvWrappers.h"

#include "common/mstrings/CanonicNumber.h"

#include "common/mstrings/CommaText.h"
#include "common/mstrings/MFunctions.h"
#include "platform/Error.h"
#include "platform/text/WireCodec.h"
#include "platform/ui/BusyCursor.h"

#include <QMetaType>

#include <any>

namespace zv {
namespace {

// Parts the subscript from the value in a list line. Add refuses it inside a subscript, so in a
// line built there the first one is the separator, even if the value holds more.
const QChar soh(u'\x01');

// Null variants read as "" or 0 for every caller in the process, as the host's replies
// carry Null where a value is missing.
const bool nullConvertQuietly = [] {
    com::Variant::setNullStrictConvert(false);
    return true;
}();

[[noreturn]] void unrecognized()
{
    throw Error(QStringLiteral("Unrecognized datatype"));
}

com::Variant fromQVariant(const QVariant &value)
{
    if (!value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return com::Variant::null();
    case QMetaType::Bool:
        return com::Variant(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        return com::Variant(value.toInt());
    case QMetaType::LongLong:
    // UInt goes with the 64-bit kind because its upper half does not fit an int: 4294967295 would
    // turn negative.
    case QMetaType::UInt:
        return com::Variant(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return com::Variant(value.toDouble());
    case QMetaType::QString:
        return com::Variant(value.toString());
    default:
        // Other types travel as text where Qt can convert them, so a qulonglong goes as its
        // decimal digits. The rest come back Empty and are refused by ConstToVar.
        if (value.canConvert<QString>())
            return com::Variant(value.toString());
        return {};
    }
}

// any_cast matches the exact stored type, so the const and non-const pointers are tried
// separately. A stored null pointer gives the same result as no match.
template <class T>
const T *anyPointer(const std::any &value)
{
    if (auto p = std::any_cast<T *>(&value))
        return *p;
    if (auto p = std::any_cast<const T *>(&value))
        return *p;
    return nullptr;
}

// A TMultList pointer does not match QStringList here despite the inheritance, so each list type
// reaches its own ListToVar overload and line format.
com::Variant objectToVar(const std::any &value)
{
    if (auto list = anyPointer<TMultList>(value))
        return ListToVar(*list);
    if (auto list = anyPointer<TWPList>(value))
        return ListToVar(*list);
    if (auto list = anyPointer<QStringList>(value))
        return ListToVar(*list);
    return {};
}

com::Variant element(const TaggedValue &arg)
{
    using Kind = TaggedValue::Kind;
    switch (arg.kind()) {
    case Kind::Integer:
        return com::Variant(int(arg.toInt64()));
    case Kind::Boolean:
        // Booleans go as the integers 1 and 0, not as a Boolean variant.
        return com::Variant(arg.toInt64() ? 1 : 0);
    case Kind::Extended:
        return com::Variant(double(arg.toExtended()));
    case Kind::Char:
    case Kind::ShortString:
    case Kind::String:
    case Kind::WideString:
    case Kind::PChar:
        // A C string goes whole (ConstToStr decodes it up to its terminator).
        return com::Variant(ConstToStr(arg));
    case Kind::PWideChar: {
        // Passed whole as text, like the 8-bit C string: its first code alone loses the value.
        const auto *p = static_cast<const char16_t *>(arg.pointerValue());
        return com::Variant(p ? QString::fromUtf16(p) : QString());
    }
    case Kind::Pointer:
        // Only a null pointer can be passed, as Null; any other address yields Empty and is
        // refused.
        return arg.pointerValue() ? com::Variant() : com::Variant::null();
    case Kind::Object:
        return objectToVar(arg.any());
    case Kind::WideChar:
        // Goes as its numeric code, unlike Char, which goes as text.
        return com::Variant(int(arg.toInt64()));
    case Kind::Currency:
        return com::Variant::fromCurrency(arg.toInt64());
    case Kind::Variant:
        return fromQVariant(arg.variant());
    case Kind::Interface:
        if (auto p = std::any_cast<com::UnknownPtr>(&arg.any()))
            return com::Variant(*p);
        return {};
    case Kind::Int64:
        // Sent as decimal text, so 5000000000 arrives whole where the int used for Integer would
        // cut it.
        return com::Variant(QString::number(arg.toInt64()));
    case Kind::Class:
        break;
    }
    return {};
}

// The callback gets the 1-based position, the same number as the array slot, so lines.at(0) lands
// in slot 1 with index 1. It is a plain function pointer, so the lambdas passed in cannot capture.
template <class List>
com::Variant listToVar(const List &lines, QString (*line)(qsizetype index, const QString &text))
{
    if (lines.isEmpty())
        return com::Variant(QString());
    com::SafeArray array(com::VarType::String, 1, qint32(lines.size()));
    for (qsizetype i = 0; i < lines.size(); ++i)
        array.set(qint32(i + 1), com::Variant(line(i + 1, lines.at(i))));
    return com::Variant(array);
}

void requireSession(const SessionPtr &session)
{
    if (!session)
        throw Error(QStringLiteral("Unable to access %1 object.").arg(QStringLiteral("session")));
}

// The busy cursor is not counted across wrappers: the end of any call shows the default.
class CallCursor
{
public:
    CallCursor() { ui::showBusy(true); }
    // Runs on a throw as well, so a failed call does not leave the cursor busy.
    ~CallCursor()
    {
        while (ui::isBusy())
            ui::showBusy(false);
    }
    CallCursor(const CallCursor &) = delete;
    CallCursor &operator=(const CallCursor &) = delete;
};

} // namespace

qsizetype TMultList::Add(const QString &Subscript, const QString &Value)
{
    if (Subscript.contains(soh))
        throw Error(QStringLiteral("Invalid subscript in RPC call: ") + Subscript);
    // An empty subscript stays empty, and one that starts with a quote is taken as already built
    // and kept verbatim.
    const QString subscript = Subscript.isEmpty() || Subscript.startsWith(QLatin1Char('"'))
        ? Subscript
        : BuildSubscript(QStringView(Subscript));
    // Always appends: a repeated subscript makes a second line and does not replace the first.
    append(subscript + soh + Value);
    return size() - 1;
}

qsizetype TMultList::Add(const QString &Subscript, double Value)
{
    return Add(Subscript, CanonicNumber(Value));
}

qsizetype TMultList::Add(const QString &Subscript, bool Value)
{
    return Add(Subscript, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

qsizetype TMultList::Add(const TaggedValueList &Subscripts, const QString &Value)
{
    const QString subscript = Subscripts.isEmpty() ? QString() : BuildSubscript(Subscripts);
    // Checked after building, since the subscript text exists only then. Text among these
    // subscripts that starts with a quote gets no special treatment here, unlike in the string
    // overload.
    if (subscript.contains(soh))
        throw Error(QStringLiteral("Invalid subscript in RPC call: ") + subscript);
    append(subscript + soh + Value);
    return size() - 1;
}

qsizetype TMultList::Add(const TaggedValueList &Subscripts, double Value)
{
    return Add(Subscripts, CanonicNumber(Value));
}

qsizetype TMultList::Add(const TaggedValueList &Subscripts, bool Value)
{
    return Add(Subscripts, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

com::Variant ConstToVar(const TaggedValueList &Args)
{
    if (Args.isEmpty())
        return {};
    QList<com::Variant> values;
    values.reserve(Args.size());
    for (const TaggedValue &arg : Args) {
        com::Variant value = element(arg);
        // One unsupported argument stops the whole call before the session is touched.
        if (value.isEmpty())
            unrecognized();
        values.append(std::move(value));
    }
    return com::Variant(com::SafeArray::fromVariants(values, 0));
}

com::Variant ListToVar(const QStringList &Lines)
{
    // The lines "a" and "b" become "1", SOH, "a" and "2", SOH, "b".
    return listToVar(Lines, [](qsizetype i, const QString &text) { return QString::number(i) + soh + text; });
}

com::Variant ListToVar(const TMultList &Lines)
{
    // These lines already carry their subscripts from Add, so they go unchanged.
    return listToVar(Lines, [](qsizetype, const QString &text) { return text; });
}

com::Variant ListToVar(const TWPList &Lines)
{
    return listToVar(Lines, [](qsizetype i, const QString &text) {
        // A third line "x" becomes "3,0", SOH, "x".
        return QString::number(i) + QStringLiteral(",0") + soh + text;
    });
}

std::shared_ptr<com::SafeArray> VarArrayToSafeArray(const com::Variant &Array)
{
    return Array.array();
}

com::Variant SafeArrayToVarArray(std::shared_ptr<com::SafeArray> Array)
{
    return com::Variant::referTo(std::move(Array));
}

QStringList *CallRPCList(const SessionPtr &Session, const QString &Name, const TaggedValueList &Args,
                         QStringList *Lines)
{
    CallCursor cursor;
    // Owns the new list until the reply is in it, so an exception frees it. A list given by the
    // caller is not changed if the call throws.
    std::unique_ptr<QStringList> created;
    if (!Lines) {
        created = std::make_unique<QStringList>();
        Lines = created.get();
    }
    const com::Variant params = ConstToVar(Args);
    requireSession(Session);
    const QString reply = Session->RPCList(Name, params);
    *Lines = SplitCommaText(reply);
    // Hands a new list to the caller; does nothing when the caller supplied its own.
    created.release();
    return Lines;
}

QString CallRPCStr(const SessionPtr &Session, const QString &Name, const TaggedValueList &Args)
{
    CallCursor cursor;
    const com::Variant params = ConstToVar(Args);
    requireSession(Session);
    return Session->RPCStr(Name, params);
}

int CallRPCInt(const SessionPtr &Session, const QString &Name, const TaggedValueList &Args)
{
    CallCursor cursor;
    const com::Variant params = ConstToVar(Args);
    requireSession(Session);
    return Session->RPCInt(Name, params);
}

bool CallRPCBool(const SessionPtr &Session, const QString &Name, const TaggedValueList &Args)
{
    CallCursor cursor;
    const com::Variant params = ConstToVar(Args);
    requireSession(Session);
    return Session->RPCBool(Name, params);
}

double CallRPCDate(const SessionPtr &Session, const QString &Name, const TaggedValueList &Args)
{
    CallCursor cursor;
    const com::Variant params = ConstToVar(Args);
    requireSession(Session);
    return Session->RPCDate(Name, params);
}

RpcHandle CallRPCAsync(const SessionPtr &Session, const QString &Name, const TaggedValueList &Args,
                       const std::shared_ptr<ILYS_SessionEvents> &Events, bool Flag)
{
    // Covers only the start of the call: the cursor is back to the default once RPCAsync returns.
    CallCursor cursor;
    const com::Variant params = ConstToVar(Args);
    requireSession(Session);
    return Session->RPCAsync(Name, params, Events, Flag);
}

void CallRPC(const SessionPtr &Session, const QString &Name, const TaggedValueList &Args)
{
    // The reply is dropped, but errors still reach the caller.
    CallRPCStr(Session, Name, Args);
}

} // namespace zv
