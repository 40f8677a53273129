#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

// What the demo server's clinical modules share: reading "^" arguments, writing list and
// error replies as the server does, handlers several modules serve together, and the file
// lookup of "TAVUTL DICLKUP".
namespace zv::testkit::demo {

// Piece n (from 1) of a "^" text; empty beyond its end.
QString piece(const QString &text, int n);
// A reply of records, each ended with CR LF as the server ends them.
RpcReply lines(const QStringList &records);
// The server's refusal: a negative code, "^" and the message.
RpcReply errorReply(const QString &message, int code = 1);
// A whole number above 0, or 0.
int ienOf(const QString &text);
// Each demo patient's open visit is the one visit of that patient that takes new data.
bool isOpenVisit(int visit);
// The DFN of the open visit's patient; 0 for any other visit.
int patientOfVisit(int visit);
// The refusal of a save whose visit is not the open visit or whose DFN is not its patient's;
// empty when both are right.
QString openVisitError(const QString &visit, const QString &dfn);

// FileMan's day number of a date (YYYMMDD), and the date text the server writes.
QString fileManDay(QDate date);
QString dateText(QDate date);
// A date as the clinical forms send it (a date text, or a FileMan date); invalid when it is
// neither.
QDate readDate(const QString &text);
// A date that may be imprecise, as a date box that takes partial dates gives it ("MM/DD/YYYY",
// "MM/YYYY", "YYYY") or as FileMan keeps it (YYYMMDD, the day or the month and day 00).
struct PartialDate
{
    enum Precision { Day, Month, Year };
    QDate first; // its first day; invalid when the text is no date
    Precision precision = Day;

    bool isValid() const { return first.isValid(); }
    // Not before today's month or year, as far as it is known.
    bool isFuture(QDate today) const;
    // "MM/DD/YYYY", "MM/YYYY" or "YYYY".
    QString text() const;
};
PartialDate readPartialDate(const QString &text);

// Serves rpc from a module's state under the state's lock; f gets the state and the call's
// first parameter.
template <class State>
void serveLocked(LoopbackBrokerServer &server, const std::shared_ptr<State> &state, const QString &rpc,
                 std::function<RpcReply(State &, const QString &, const RpcContext &)> f)
{
    server.setHandler(rpc, [state, f](const RpcContext &call) {
        std::lock_guard lock(state->mutex);
        return f(*state, call.request.paramText(1), call);
    });
}

// Under mutex, what make gives for each of entries that keep takes, in their order: what the
// demo host reads of a module's state.
template <class Entries, class Keep, class Make>
auto selectLocked(std::mutex &mutex, const Entries &entries, Keep keep, Make make)
{
    using Entry = std::remove_cvref_t<decltype(*std::cbegin(entries))>;
    std::lock_guard lock(mutex);
    QList<std::decay_t<std::invoke_result_t<Make &, const Entry &>>> out;
    for (const Entry &entry : entries) {
        if (keep(entry))
            out << make(entry);
    }
    return out;
}

// What a module's install() calls for each of its calls: handle(rpc, f) serves rpc as
// serveLocked does.
template <class State>
auto lockedHandlers(LoopbackBrokerServer &server, std::shared_ptr<State> state)
{
    return [&server, state](const QString &rpc, std::function<RpcReply(State &, const QString &, const RpcContext &)> f) {
        serveLocked(server, state, rpc, std::move(f));
    };
}

// The same for modules that read the first parameter by its "^" pieces.
template <class State>
auto lockedPieceHandlers(LoopbackBrokerServer &server, std::shared_ptr<State> state)
{
    return [&server, state](const QString &rpc, std::function<RpcReply(State &, const QStringList &, const RpcContext &)> f) {
        serveLocked<State>(server, state, rpc, [f = std::move(f)](State &st, const QString &arg, const RpcContext &call) {
            return f(st, arg.split(QLatin1Char('^')), call);
        });
    };
}

// Installs a handler for rpc that answers what serve answers and hands every other call to
// the handler installed for rpc before it (so modules share "TAVUTL DICLKUP" and
// "TAVUTL VFDEL", each serving its own files).
void chainHandler(LoopbackBrokerServer &server, const QString &rpc,
                  std::function<std::optional<RpcReply>(const RpcContext &call)> serve);

// A chained "TAVUTL VFDEL" (argument "visit file^entry") for the visit files of one module:
// f gets the state, under its lock, the file and the entry number.
template <class State>
void serveVisitFileDelete(LoopbackBrokerServer &server, std::shared_ptr<State> state, QStringList files,
                          std::function<RpcReply(State &, const QString &file, int ien, const RpcContext &)> f)
{
    chainHandler(server, QStringLiteral("TAVUTL VFDEL"),
                 [state, files = std::move(files), f = std::move(f)](const RpcContext &call) -> std::optional<RpcReply> {
                     const QString arg = call.request.paramText(1);
                     const QString file = piece(arg, 1);
                     if (!files.contains(file))
                         return std::nullopt;
                     std::lock_guard lock(state->mutex);
                     return f(*state, file, ienOf(piece(arg, 2)), call);
                 });
}

// One entry of a file the general lookup reads: its IEN and its fields by field number.
struct FileEntry
{
    int ien = 0;
    QHash<QString, QString> fields;
};

// A file for "TAVUTL DICLKUP" (argument: 1 file, 2 value, 5 limit, 6 index, 7 screen,
// 9 fields). It answers "IEN^.01^field^field...", the fields asked for in their order, for
// the entries one of whose search fields begins with the value in upper case; "`IEN" finds
// one entry by number. Screens of the form "field'=value" and "field=value" are
// applied; another screen is read by the file's own test, or passes.
struct FileTable
{
    QString number;
    QList<FileEntry> entries;
    std::function<bool(const FileEntry &entry, const QString &screen)> screen;
    QStringList searchFields{QStringLiteral(".01"), QStringLiteral(".02")};

    RpcReply lookup(const QStringList &arguments) const;
    const FileEntry *find(int ien) const;
};

// A chained "TAVUTL DICLKUP" that serves these files.
void serveFiles(LoopbackBrokerServer &server, QList<FileTable> files);

} // namespace zv::testkit::demo
