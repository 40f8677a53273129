/*
 * Defines an inline function returning a fixed QString, with QString's header included.
 */
#pragma once

#include <QString>

inline QString completeName()
{
    return QStringLiteral("complete");
}
