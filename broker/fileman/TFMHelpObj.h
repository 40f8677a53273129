#pragma once

#include <QString>
#include <QStringList>

namespace zv {

// One help entry of a reply's help section.
struct TFMHelpObj
{
    QStringList HelpLines;
    QString FileNumber;
    QString FieldNumber;
};

} // namespace zv
