#pragma once

#include "common/session/SentFields.h"

#include <QString>

#include <functional>

namespace KEPtavRepHist {

// What a personal health kind's store sends and what its record line shows, field by field and
// by the names the user knows, so that a read-back after a lost reply compares every one.
struct RecordFields
{
    // The fields of a store's argument (its "^"-pieces as sent).
    std::function<zv::SentFields(const QString &Argument)> sent;
    // What one record line of the kind's GET shows of them.
    std::function<zv::HeldFields(const QString &Line)> held;
};

// By the kind's namespace ("TAVVAST", "TAVREP", "TAVREF"...); empty functions for a namespace
// that stores no such record.
RecordFields RecordFieldsOf(const QString &NameSpace);

} // namespace KEPtavRepHist
