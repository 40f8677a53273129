#pragma once

#include "broker/fileman/FMFunctions.h"

#include <QString>
#include <QStringList>

namespace zv {

// One field value of one record, in internal and external form, or word-processing lines.
class TFMFieldObj
{
public:
    QString IENS() const { return m_iens; }
    void SetIENS(const QString &iens) { m_iens = NormalizeIENS(iens); }

    QString FieldNumber;
    QString ExternalValue;
    QString InternalValue;
    QStringList WPText;

private:
    QString m_iens;
};

} // namespace zv
