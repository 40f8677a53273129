#pragma once

#include <QString>

namespace zv {

class TzvRPCB;

// Deletes one record ("DDR DELETE ENTRY"); true only when the server answers "1".
bool DeleteEntry(TzvRPCB *broker, const QString &fileNumber, const QString &iens);

} // namespace zv
