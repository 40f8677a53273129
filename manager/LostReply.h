#pragma once

#include <QString>

#include <functional>

class QWidget;

// A store, delete or send of the management utility whose reply was lost after the broker
// reconnected (zv::CallOutcome::Unknown): the server may have done it. The command reads back
// what the step would have changed, decides from that, and tells the user what stands; it
// never sends the step again by itself. The words are those of the data-entry controls.
namespace zvManager {

// What the read-back found.
enum class ReadBack {
    Found,      // the server holds what the step would have made
    Missing,    // it was read and holds no such thing
    Unreadable, // the read failed too: nothing can be told
};

// True inside a catch block whose failure may have been done on the server.
bool ReplyLost();
// Runs a read-back; any failure of it makes the answer Unreadable.
ReadBack ReadBackQuietly(const std::function<ReadBack()> &read);
inline ReadBack FoundIf(bool found)
{
    return found ? ReadBack::Found : ReadBack::Missing;
}

// What names the entry: "the registration of zvDate.zvDates", "the template %CLINIC".
QString LostStoreText(ReadBack found, const QString &what);
// Found means still on file.
QString LostDeleteText(ReadBack found, const QString &what);
// A message or request that leaves no trace to read: it may have gone, and is not sent again.
QString LostSendText(const QString &what);
QString LostReplyTitle();
// The box of a read-back: information when the step took, a warning otherwise.
void TellLostStore(ReadBack found, const QString &what, QWidget *parent = nullptr);
void TellLostDelete(ReadBack found, const QString &what, QWidget *parent = nullptr);
void TellLost(const QString &text, bool took, QWidget *parent = nullptr);

} // namespace zvManager
