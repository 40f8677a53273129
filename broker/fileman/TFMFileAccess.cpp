/*
 * Names the first property missing for access to a record: the file number, then the IENS, then
 * whatever the base class requires.
 */
#include "broker/fileman/TFMFileAccess.h"

namespace zv {

QString TFMFileAccess::MissingProperty() const
{
    if (FileNumber.isEmpty())
        return QStringLiteral(" File Number");
    if (m_iens.isEmpty())
        return QStringLiteral(" Record Number (IENS)");
    return TFMAccess::MissingProperty();
}

} // namespace zv
