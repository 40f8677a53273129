/*
 * Puts a file number and a record's IENS into the broker's first parameter, makes one call and
 * reduces its reply to a bool.
 */
#include "broker/fileman/FMDeleteEntry.h"

#include "broker/TzvRPCB.h"
#include "broker/fileman/FMExceptions.h"
#include "broker/fileman/FMFunctions.h"

namespace zv {

bool DeleteEntry(TzvRPCB *broker, const QString &fileNumber, const QString &iens)
{
    if (!broker)
        throw ENoBrokerLink(QStringLiteral("Record deletion requires valid broker reference."));
    // Both checks come before the broker is changed, so an empty argument throws with its call
    // settings untouched.
    RequireParam(fileNumber);
    RequireParam(iens);
    broker->RemoteProcedure = QStringLiteral("DDR DELETE ENTRY");
    broker->RPCVersion = QStringLiteral("1");
    TParamItem &p = broker->Params()[0];
    p.SetValue({QStringLiteral("FILE")}, fileNumber);
    p.SetValue({QStringLiteral("IENS")}, iens);
    return broker->StrCall() == QLatin1String("1");
}

} // namespace zv
