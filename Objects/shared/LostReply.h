#pragma once

#include "common/session/LostReply.h"
#include "platform/com/Variant.h"

#include <QString>

#include <functional>

// After a lost reply (RpcReply::unknown()) the data-entry controls read back through their
// host session and tell what stands in the suite's one set of words (common/session/LostReply).
namespace modShared {

using zv::FindRecord;
using zv::FoundIf;
using zv::LostDeleteText;
using zv::LostReplyDeleted;
using zv::LostReplyDeleteUnclear;
using zv::LostReplyNotDeleted;
using zv::LostReplyNotStored;
using zv::LostReplyStored;
using zv::LostReplyTitle;
using zv::LostReplyUnclear;
using zv::LostStoreText;
using zv::ReadBack;
using zv::TellLostDelete;
using zv::TellLostStore;

// Reads the records of Rpc (one per CR LF line) again, showing no box when that fails, and
// looks for the first one Matches takes; *Record receives it.
ReadBack ReadBackRecords(const QString &Rpc, const zv::com::Variant &Argument,
                         const std::function<bool(const QString &Record)> &Matches, QString *Record = nullptr);

} // namespace modShared
