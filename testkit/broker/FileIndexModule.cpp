/*
 * Lists the entries of a top-level file sorted by name, as bare names or as IEN^name. The handler
 * installed on the server reads the file number and the names-only switch, then runs indexLines
 * inside withStore on the store shared with the given FileManModule.
 */
#include "testkit/broker/FileIndexModule.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zv::testkit {

FileIndexModule::FileIndexModule(const FileManModule &fileMan)
    : m_fileMan(fileMan)
{
}

QStringList FileIndexModule::indexLines(const FileManStore &store, const QString &file, bool namesOnly)
{
    static const QStringList nameFiles{QStringLiteral("19930.2"), QStringLiteral("19930.21"), QStringLiteral("19.1")};
    // A subfile has a parent and is answered like an unknown file, with no lines.
    const FileManFile *f = store.file(file);
    if (!f || !f->parent.isEmpty())
        return {};
    const FileManEntries *entries = store.findEntries(file, {});
    if (!entries)
        return {};
    const FileManField *name = f->field(QStringLiteral(".01"));
    std::vector<std::pair<QString, int>> rows;
    for (const auto &[ien, record] : entries->records) {
        const QString value = record.values.value(QStringLiteral(".01"));
        // The external form is both sorted and shown; without a .01 definition the stored value is
        // used.
        rows.emplace_back(name ? store.externalValue(*name, value) : value, ien);
    }
    // Equal names keep the order in which the records were read.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto &a, const auto &b) { return fileManCollate(a.first, b.first) < 0; });
    const bool bare = namesOnly || nameFiles.contains(file);
    QStringList lines;
    for (const auto &[text, ien] : rows)
        lines << (bare ? text : QString::number(ien) + QLatin1Char('^') + text);
    return lines;
}

void FileIndexModule::install(LoopbackBrokerServer &server)
{
    server.setHandler(QStringLiteral("XANQMRPC GETIDX"), [fileMan = m_fileMan](const RpcContext &call) mutable {
        const QString file = call.request.paramText(1);
        const bool namesOnly = call.request.paramText(2) == QLatin1String("1");
        return RpcReply::lines(
            fileMan.withStore([&](FileManStore &store) { return indexLines(store, file, namesOnly); }));
    });
}

} // namespace zv::testkit
