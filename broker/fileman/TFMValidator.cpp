/*
 * Sends one value to the server for checking and sorts the reply into data lines, errors and help.
 * SetupValidator or direct assignment fills the inputs, then Validate checks the properties, makes
 * the call and reads the result. The verdict rests on both ValidatorValues and Errors, so both are
 * emptied before a new reply is read.
 */
#include "broker/fileman/TFMValidator.h"

#include "broker/TzvRPCB.h"

namespace zv {

QString TFMValidator::MissingProperty() const
{
    if (FieldNumber.isEmpty())
        return QStringLiteral(" Field Number");
    return TFMFileAccess::MissingProperty();
}

void TFMValidator::SetupValidator(const QString &fileNumber, const QString &iens, const QString &value,
                                  const QString &fieldNumber)
{
    ValidatorValues.clear();
    FileNumber = fileNumber;
    SetIENS(iens);
    Value = value;
    FieldNumber = fieldNumber;
}

bool TFMValidator::Validate()
{
    Errors.clear();
    ClearHelp();
    CheckBroker();
    CheckProperties();
    broker().RemoteProcedure = QStringLiteral("DDR VALIDATOR");
    broker().RPCVersion = QStringLiteral("1");
    TParamItem &p = broker().Params()[0];
    p.SetLiteral(QStringLiteral(".DDR"));
    p.SetValue({QStringLiteral("FILE")}, FileNumber);
    p.SetValue({QStringLiteral("IENS")}, IENS());
    p.SetValue({QStringLiteral("FIELD")}, FieldNumber);
    p.SetValue({QStringLiteral("VALUE")}, Value);
    broker().Call();

    const QStringList lines = broker().Results();
    ValidatorValues.clear();
    bool inData = false;
    for (const QString &line : lines) {
        if (line == QLatin1String("[BEGIN_diERRORS]") || line == QLatin1String("[BEGIN_diHELP]"))
            break;
        // inData is tested before the marker, so "[Data]" itself is not stored. A reply of
        // "[Data]", "M", "MALE" leaves "M" and "MALE"; "[Data]", "^" leaves "^", which counts as
        // refused.
        if (inData)
            ValidatorValues << line;
        else if (line == QLatin1String("[Data]"))
            inData = true;
    }
    ReadReplySections(lines);
    // A value line that came with errors is no accepted value.
    return !ValidatorValues.isEmpty() && ValidatorValues.first() != QLatin1String("^") && Errors.empty();
}

} // namespace zv
