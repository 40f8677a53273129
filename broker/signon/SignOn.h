#pragma once

namespace zv {

class TzvRPCBroker;

// Signs the user on to a connection just opened: with the codes the caller gave, codes saved
// on this workstation, the account's identity, or in the sign-on dialog. reconnection: the
// session lost before is resumed (no division is asked; locks are re-asserted).
bool SignOn(TzvRPCBroker &broker, bool reconnection);

// Makes SignOn the broker's sign-on.
void InstallSignOn(TzvRPCBroker &broker);

} // namespace zv
