#pragma once

#include "imaging/zvImagingExport.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

namespace zvImaging70 {

class TWebDavConnection;

// One connection to one file address on an image share: download (GET), upload (PUT) and the
// creation of missing folders (MKCOL), over http or https only. Credentials go only to the
// share that asks for them (never before its challenge, never in the address, never across a
// redirect to another host), by Digest login, or by Basic login inside https alone; certificates
// are checked (a CA file may be named by a setting); connects and stalled transfers time out.
class ZV_IMAGING_EXPORT TWebDavClient
{
public:
    static constexpr long ConnectTimeoutMs = 10000;
    static constexpr long StallSeconds = 30;

    TWebDavClient(const QString &Address, const QString &UserName, const QString &Password);
    ~TWebDavClient();
    TWebDavClient(const TWebDavClient &) = delete;
    TWebDavClient &operator=(const TWebDavClient &) = delete;

    // The address with "/" separators and without any user or password written into it.
    const QString &Address() const { return m_address; }
    // True when the final answer (redirects followed) is below 300; the body is in Buffer.
    // With a connection, its kept handle serves the transfer when it belongs to the same share
    // and user (the connection and the answered challenge are reused).
    bool GetResource(TWebDavConnection *Connection = nullptr);
    // Creates the missing folders, then uploads Data; true when the answer is below 300.
    bool PutResource(const QByteArray &Data);
    // Creates the folders of the address that are missing. A share that gave no answer (down,
    // or stalled) is asked nothing more: its parent folders are not tried.
    bool EnsurePath();
    // Deletes the file; true when it is gone (404 and 410 too: it was never there, or went).
    bool DeleteResource();
    // Asks whether the file is there (HEAD): true for an answer below 300; false with the
    // status code 404 or 410 for a file that is not, and with no answer or another status
    // for a share that could not tell.
    bool HasResource();

    QByteArray &Buffer() { return m_buffer; }
    // The status of the last answer, 0 when none came.
    long StatusCode() const { return m_status; }
    // The last request got no answer at all (refused connection, time-out, stall): the share
    // is not answering, and a caller sends it nothing more for now.
    bool NoAnswer() const { return m_noAnswer; }
    // PutResource sent the file's request: the file may be on the share, even when it failed.
    bool PutSent() const { return m_putSent; }
    // The last answer's status line, or what went wrong on the way.
    const QString &ResponseText() const { return m_response; }
    // The share asked for the password over plain http by Basic login alone, and was refused
    // it; the response text says so.
    bool RefusedBasicLogin() const { return m_refusedBasic; }
    // Ends a transfer under way (from any thread): the call fails soon after.
    void Cancel() { m_cancelled.store(true); }
    // A stop owned by someone else (a transfer's Cancel), checked as Cancel is; it must outlive
    // the client's requests.
    void StopWith(const std::atomic<bool> *Stop) { m_stop = Stop; }
    // The last request was ended by Cancel or the stop, not by the share.
    bool Stopped() const { return m_stopped; }
    // The last request's share took the connection and then did not answer in time.
    bool TimedOut() const { return m_timedOut; }

    // "Software\Halvorn\zvImaging": the CA file https shares are checked against (empty: the
    // system's), and how many downloads run at once (1 to 16; unless set, 8 or the number of
    // cores when fewer).
    static QString CertificateFile();
    static int DownloadThreads();
    // How long a transfer the user waits on (an upload, a folder, a delete, a download a window
    // waits for) waits for a share that stopped sending (1 to 300 seconds, StallSeconds unless
    // set): a share that does not answer costs this once.
    static long WriteStallSeconds();
    // The CA file this client's transfers use, read once by the caller for many clients;
    // unless given, each transfer reads the setting.
    void UseCertificateFile(const QString &File) { m_certificateFile = File; }
    // The same for WriteStallSeconds: read on the main thread, the request runs on another.
    // Given, the client's downloads wait as long too (a download of the pool waits StallSeconds).
    void UseWriteStallSeconds(long Seconds) { m_writeStall = Seconds; }
    // How long this client's writes wait for a share that stopped sending.
    long WriteStall() const { return m_writeStall ? *m_writeStall : WriteStallSeconds(); }

private:
    enum class Method { Get, Put, MakeCol, Delete, Head };
    bool perform(Method method, const QString &address, const QByteArray *body, TWebDavConnection *connection = nullptr);
    bool ensureFolder(const QString &base, const QString &folder, bool climb);

    QString m_address;
    QString m_userName;
    QString m_password;
    QByteArray m_buffer;
    long m_status = 0;
    QString m_response;
    bool m_refusedBasic = false;
    bool m_noAnswer = false;
    bool m_putSent = false;
    bool m_stopped = false;
    bool m_timedOut = false;
    std::atomic<bool> m_cancelled{false};
    const std::atomic<bool> *m_stop = nullptr;
    std::optional<QString> m_certificateFile;
    std::optional<long> m_writeStall;
};

// What an upload came to beyond its result: MayBeStored, the file is on the share or may be
// (stored, or sent and not answered); Answered false, the share stopped answering.
struct UploadOutcome
{
    bool mayBeStored = false;
    bool answered = true;
    bool stopped = false; // the user stopped it (the transfer window's Cancel)
};

// The user name and password of the share of network location Location (the server's; the
// first location when empty). Throws when the server could not be asked.
struct ShareLogin
{
    QString user;
    QString password;
};
ZV_IMAGING_EXPORT ShareLogin ShareLoginOf(const QString &Location);

// What a download a window waits on came to, beyond its result.
struct FetchOutcome
{
    bool answered = true; // false: nothing answered (no connection, a time-out, a share that stopped sending)
    bool stopped = false; // the user stopped it (the transfer window's Cancel, or the window closed)
    QString response;     // the share's status line, or what went wrong on the way
    QString reason;       // why it failed, in words for the user
};

// These four run their request off the main thread, with the transfer window open
// (ShareTransfer); its Cancel ends the request, and Stopped (or UploadOutcome::stopped) says so.
// Uploads Data to Address with the first network location's credentials; on failure the error
// text names Name and the address.
ZV_IMAGING_EXPORT bool UploadResource(const QString &Name, const QString &Address, const QByteArray &Data,
                                      QString &Error, UploadOutcome *Outcome = nullptr);
// Deletes an uploaded file again (a save taken back) with the same credentials; true when it is
// gone. Answered false: the share did not answer.
ZV_IMAGING_EXPORT bool DeleteResource(const QString &Address, QString &Error, bool *Answered = nullptr,
                                      bool *Stopped = nullptr);
// Whether a file is on the share, with the same credentials. Answered false: the share did
// not answer (Unknown).
enum class ResourceState { Present, Absent, Unknown };
ZV_IMAGING_EXPORT ResourceState ProbeResource(const QString &Address, bool *Answered = nullptr, bool *Stopped = nullptr);
// Downloads the file at Address with Login into Data (What names it in the transfer window);
// true when the share answered below 300. Stopper: as ShareTransfer::Run's.
ZV_IMAGING_EXPORT bool FetchResource(const QString &What, const QString &Address, const ShareLogin &Login, QByteArray &Data,
                                     FetchOutcome &Outcome, std::function<void()> *Stopper = nullptr);

} // namespace zvImaging70
