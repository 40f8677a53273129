#pragma once

#include <QString>

namespace zv {

class TzvRPCB;

// The codes saved on this workstation for the broker's server (its ServerKey), access code and
// verify code joined by ";"; empty when none are saved or they cannot be read.
QString LoadCredentials(TzvRPCB &broker);
// Saves codes (access;verify) for the broker's server; a failure is silent.
void SaveCredentials(TzvRPCB &broker, const QString &codes);

// The installation's credential pass phrase: Settings key CredentialPassPhrase of the broker's
// settings file. Without one, codes are neither saved nor read.
QString CredentialPassPhrase();

} // namespace zv
