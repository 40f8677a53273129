#pragma once

// Lets GoogleTest print Qt texts as text in failure messages instead of as raw bytes.
// Every test source includes this first (zv_add_test_suite adds it to the command line).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(QStringView text, std::ostream *os)
{
    PrintTo(text.toString(), os);
}

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << "QByteArray(\"" << bytes.toHex(' ').toStdString() << "\")";
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            *os << ", ";
        PrintTo(list[i], os);
    }
    *os << '}';
}
