#pragma once

#include "testkit/demo/DemoSupport.h"

#include <QList>
#include <QString>

// The items a patient may refuse, by refusal type, as the demo server's refusal calls check
// them and its file lookup offers them.
namespace zv::testkit::demo {

// The file of a type's items, by the type's name as sent ("MEASUREMENTS", "LAB"); "" unknown.
QString refusalItemFile(const QString &type);
// The files of the refusal items the coding files do not hold (labs, measurements, radiology
// exams, drugs, diagnostic procedures).
const QList<FileTable> &refusalItemFiles();
// The name of item ien of a file (vaccines, exams and skin tests from the coding files); ""
// when the file has no such item.
QString refusalItemName(const QString &file, int ien);

} // namespace zv::testkit::demo
