#pragma once

#include <QString>
#include <QStringView>

namespace zvActiveForms {

// The sort key of a date as the views show it ("dd-mmm-yyyy", "dd-mmm-yyyy hh:nn", the month
// in the user's language): "yyyymmddhhnn", or empty when the text is no such date.
QString ShownDateKey(QStringView text);

} // namespace zvActiveForms
