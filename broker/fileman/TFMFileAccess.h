#pragma once

#include "broker/fileman/FMFunctions.h"
#include "broker/fileman/TFMAccess.h"

namespace zv {

// A FileMan access component that works on one file (or subfile) and record.
class TFMFileAccess : public TFMAccess
{
    Q_OBJECT

public:
    using TFMAccess::TFMAccess;

    QString IENS() const { return m_iens; }
    void SetIENS(const QString &iens) { m_iens = NormalizeIENS(iens); }
    QString FileNumber;

    QString MissingProperty() const override;

private:
    QString m_iens;
};

} // namespace zv
