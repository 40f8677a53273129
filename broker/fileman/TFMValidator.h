#pragma once

#include "broker/fileman/TFMFileAccess.h"

#include <QStringList>

namespace zv {

// Checks one value of one field ("DDR VALIDATOR") and gives its internal and external form.
class TFMValidator : public TFMFileAccess
{
    Q_OBJECT

public:
    using TFMFileAccess::TFMFileAccess;

    QString FieldNumber;
    QString Value;
    // Data lines of the last reply: after success, the internal then the external value.
    QStringList ValidatorValues;

    void SetupValidator(const QString &fileNumber, const QString &iens, const QString &value,
                        const QString &fieldNumber);
    // True only when the server accepted the value and reported no error.
    bool Validate();

    QString MissingProperty() const override;
};

} // namespace zv
