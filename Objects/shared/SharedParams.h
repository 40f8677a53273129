#pragma once

#include "platform/com/Variant.h"

#include <QString>

// User and framework parameters, read through a cache kept in the host session.
namespace modShared {

// The cache property names.
QString UserParamKey(const QString &Name);
QString FrameworkParamKey(const QString &Name, const QString &Instance);

// A failed call is not cached (the next read asks again) and gives Default.
QString GetUserParam(const QString &Name, const QString &Default);
// True when the server stored the value; only then is it cached.
bool SetUserParam(const QString &Name, const zv::com::Variant &Value);
QString GetFrameworkParam(const QString &Name, const QString &Default, const QString &Instance = {});
// True when stored. The cached value is dropped either way, so the next read asks the server.
bool SetFrameworkParam(const QString &Name, const QString &Value);

} // namespace modShared
