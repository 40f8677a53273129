#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace modShared {

// The list a grid control's load asks the server for: Rpc with Argument, the status bar
// reading Status meanwhile. Nothing (nullopt) for a failed call (reported), for a control that
// ended during the call (Ended, where given, says so), or for an error reply (shown, unless
// the control ended); otherwise the reply, "" when the list is empty.
std::optional<QString> GridListReply(const QString &Status, const QString &Rpc, const QString &Argument,
                                     const std::function<bool()> &Ended = {});

} // namespace modShared
