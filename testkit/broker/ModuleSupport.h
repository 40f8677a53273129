#pragma once

#include <QString>
#include <QStringList>

namespace zv::testkit {

// Splits a subscript text ("\"UID\",\"5\"") into its items, undoubling inner quotes.
QStringList subscriptItems(const QString &subscript);

} // namespace zv::testkit
