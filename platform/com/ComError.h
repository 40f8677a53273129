#pragma once

#include "platform/Error.h"
#include "platform/Export.h"

namespace zv::com {

// Result codes a COM caller tells apart; the texts follow the platform's own messages.
namespace hresult {
inline constexpr int Fail = int(0x80004005);
inline constexpr int NoInterface = int(0x80004002);
inline constexpr int TypeMismatch = int(0x80020005);
inline constexpr int Overflow = int(0x8002000A);
inline constexpr int BadIndex = int(0x8002000B);
inline constexpr int ClassNotRegistered = int(0x80040154);
inline constexpr int InvalidClassString = int(0x800401F3);
inline constexpr int ModuleNotFound = int(0x8007007E);
inline constexpr int NoConnection = int(0x80040200);
} // namespace hresult

// A failed COM operation: the result code and the message of whoever failed (the host
// passes its own text through unchanged, and the outcome of a call to the server with it).
class ZV_PLATFORM_EXPORT ComError : public zv::Error
{
public:
    explicit ComError(const QString &message, int hresult = hresult::Fail,
                      CallOutcome outcome = CallOutcome::Refused);
    ~ComError() override;

    int hresult() const { return code(); }
};

} // namespace zv::com
