#pragma once

#include "common/mstrings/TaggedValue.h"
#include "common/host/ILYS_Session.h"
#include "common/zvCommonExport.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace zv {

// A list argument of subscripted values: each line is subscript, SOH, value.
class ZV_COMMON_EXPORT TMultList : public QStringList
{
public:
    using QStringList::QStringList;

    // Raises zv::Error("Invalid subscript in RPC call: ...") for a subscript holding SOH. A
    // subscript not starting with a double quote is read as comma text and quoted.
    qsizetype Add(const QString &Subscript, const QString &Value);
    qsizetype Add(const QString &Subscript, double Value);
    qsizetype Add(const QString &Subscript, bool Value);
    qsizetype Add(const TaggedValueList &Subscripts, const QString &Value);
    qsizetype Add(const TaggedValueList &Subscripts, double Value);
    qsizetype Add(const TaggedValueList &Subscripts, bool Value);
    // Keeps a literal from choosing the Boolean overload.
    qsizetype Add(const QString &Subscript, const char *Value) { return Add(Subscript, QString::fromUtf8(Value)); }
};

// A list argument of word-processing text: line i goes under the subscript "i,0".
class ZV_COMMON_EXPORT TWPList : public QStringList
{
public:
    using QStringList::QStringList;
};

// The parameter array of a call: Empty for no arguments, else an array of variants with
// bounds 0..n-1. Raises zv::Error("Unrecognized datatype") for a kind that cannot be passed.
// A string list goes in as TaggedValue::object() holding a pointer to a QStringList,
// TMultList or TWPList (const or not).
ZV_COMMON_EXPORT com::Variant ConstToVar(const TaggedValueList &Args);
// The list variant of a string list: "" when it has no lines, else texts with bounds 1..n.
ZV_COMMON_EXPORT com::Variant ListToVar(const QStringList &Lines);
ZV_COMMON_EXPORT com::Variant ListToVar(const TMultList &Lines);
ZV_COMMON_EXPORT com::Variant ListToVar(const TWPList &Lines);
// The descriptor an array variant holds (empty when it holds none), and a variant that
// refers to a descriptor without copying it.
ZV_COMMON_EXPORT std::shared_ptr<com::SafeArray> VarArrayToSafeArray(const com::Variant &Array);
ZV_COMMON_EXPORT com::Variant SafeArrayToVarArray(std::shared_ptr<com::SafeArray> Array);

// Typed calls on a session. Host failures raise com::ComError with the host's message; the
// busy cursor is shown for the call and always reset.
using SessionPtr = std::shared_ptr<ILYS_Session>;

// Replaces the content of *Lines with the reply lines and returns Lines; without a list the
// caller gets a new one it owns.
ZV_COMMON_EXPORT QStringList *CallRPCList(const SessionPtr &Session, const QString &Name,
                                          const TaggedValueList &Args, QStringList *Lines = nullptr);
ZV_COMMON_EXPORT QString CallRPCStr(const SessionPtr &Session, const QString &Name, const TaggedValueList &Args);
ZV_COMMON_EXPORT int CallRPCInt(const SessionPtr &Session, const QString &Name, const TaggedValueList &Args);
ZV_COMMON_EXPORT bool CallRPCBool(const SessionPtr &Session, const QString &Name, const TaggedValueList &Args);
ZV_COMMON_EXPORT double CallRPCDate(const SessionPtr &Session, const QString &Name, const TaggedValueList &Args);
ZV_COMMON_EXPORT RpcHandle CallRPCAsync(const SessionPtr &Session, const QString &Name, const TaggedValueList &Args,
                                        const std::shared_ptr<ILYS_SessionEvents> &Events, bool Flag = false);
ZV_COMMON_EXPORT void CallRPC(const SessionPtr &Session, const QString &Name, const TaggedValueList &Args);

} // namespace zv
