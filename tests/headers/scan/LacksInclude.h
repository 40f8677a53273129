#pragma once

// QString without its header.
inline QString lacksIncludeName()
{
    return QStringLiteral("lacking");
}
