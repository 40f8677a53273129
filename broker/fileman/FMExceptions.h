#pragma once

#include "platform/Error.h"

namespace zv {

// A FileMan access component used without its broker.
class ENoBrokerLink : public zv::Error
{
public:
    using zv::Error::Error;
};

// A property a request needs was left empty.
class EMissingProp : public zv::Error
{
public:
    using zv::Error::Error;
};

// An argument a request needs was empty.
class ENullParam : public zv::Error
{
public:
    using zv::Error::Error;
};

} // namespace zv
