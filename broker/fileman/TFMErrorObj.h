#pragma once

#include <QString>
#include <QStringList>

namespace zv {

// One FileMan error as a reply's error section reports it.
struct TFMErrorObj
{
    QStringList ErrorLines;
    QString ErrorNumber;
    QString FileNumber;
    QString FieldNumber;
    QString IENS;
    QStringList ErrorParams;
};

} // namespace zv
