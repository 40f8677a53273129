#pragma once

#include <QString>

namespace zv {

class TzvRPCB;

// The codes saved on this workstation for the broker's server (its ServerKey), access code and
// verify code joined by ";"; empty when none are saved or they cannot be read.
QString LoadCredentials(TzvRPCB &broker);
// Saves codes (access;verify) for the broker's server; a failure is silent.
void SaveCredentials(TzvRPCB &broker, const QString &codes);

// The codes of a stored Passwords entry (hexadecimal RC4 bytes) under the pass phrase; empty
// when the entry is not one or does not decrypt to access;verify.
QString DecodeCredentials(const QString &stored, const QString &passPhrase);

// The installation's credential pass phrase: Settings key CredentialPassPhrase of the broker's
// settings file. Without one, codes are neither saved nor read.
QString CredentialPassPhrase();

} // namespace zv
