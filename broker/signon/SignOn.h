#pragma once

#include <QString>

#include <functional>

namespace zv {

class TzvRPCBroker;

// A failure the sign-on would show in its box (the server's refusal, a lost call's error),
// offered first to its caller: true holds the box back, as the caller tells it in its own words.
using SignOnFailureHook = std::function<bool(const QString &Text)>;

// Signs the user on to a connection just opened: with the codes the caller gave, codes saved
// on this workstation, the account's identity, or in the sign-on dialog. reconnection: the
// session lost before is resumed (no division is asked; locks are re-asserted).
bool SignOn(TzvRPCBroker &broker, bool reconnection, const SignOnFailureHook &callerTells = {});

// Makes SignOn the broker's sign-on.
void InstallSignOn(TzvRPCBroker &broker);

} // namespace zv
