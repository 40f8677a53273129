#pragma once

#include <QString>

// The desktop's announcement of the workstation's context: one session-bus signal, which
// other applications subscribe to. Its arguments are the message name ("Zovanti Domain
// Event - Clinical" or "Zovanti Event - Clinical"), the sender (the host window's id as 8
// upper-case hexadecimal digits) and the text ("^"-pieces: event, source, DFN, data).
namespace JOVContextAdapter {

inline constexpr char kBroadcastPath[] = "/org/zovanti/Clinical";
inline constexpr char kBroadcastInterface[] = "org.zovanti.Clinical.Context";
inline constexpr char kBroadcastSignal[] = "Notify";

inline const QString kDomainMessage = QStringLiteral("Zovanti Domain Event - Clinical");
inline const QString kEventMessage = QStringLiteral("Zovanti Event - Clinical");

// The longest text a receiver takes; a longer one is not sent.
inline constexpr int kMaxText = 255;

// Emits the signal, without waiting on any receiver; false when the text is too long or
// there is no session bus. The text is never logged: it names the patient.
bool Broadcast(const QString &Message, const QString &Sender, const QString &Text);

// The id of the process's main window (its main top-level window, not a dialog) as 8
// upper-case hexadecimal digits; "00000000" while it has none shown.
QString MainWindowHandle();

inline const QString kNoWindow = QStringLiteral("00000000");

} // namespace JOVContextAdapter
