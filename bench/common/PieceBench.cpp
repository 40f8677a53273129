// Piece over a large reply and an M-collation sort, each beside a plain baseline on the
// same data: a memchr scan of the reply's bytes (as they came off the wire, and as the
// program holds them), and std::sort with operator<. The goals: the sort by MCompare within
// 1.5 times the plain sort, and Piece on the last record within 1.2 times memchr over the
// same UTF-16, under the compiler the build uses.
//
// Measured under clang 14 -O2 (CPU time, medians of six to eight interleaved repetitions, four
// runs on a shared 8-core machine): the sort 1.07 to 1.17 times (2.28 to 2.83 before the fast
// path for two string values), Piece 1.11 to 1.16 times. MCompare runs 150 million
// instructions in the sort (622 before) to operator<'s 90; zvCommon20 built by GCC 12 (144
// million) or with -O3 (150) was no faster in time, so the build keeps its compiler and flags.
// Half of the sort's time either way is the first read of each name, which both sides pay.
// Measured again beside the other goals (clang 14, CPU time, medians of six interleaved
// repetitions, two runs at a load of 10): the sort 93.9 ms against 91.1 and 106 against 104,
// 1.02 to 1.03 times; Piece 27.7 ms against 24.2 and 28.6 against 25.2, 1.13 to 1.14 times:
// both met.
// On an otherwise idle 8-core machine (clang 14, medians of six interleaved repetitions): Piece
// with CR LF 1.31 to 1.36 times memchr while each record was searched for afresh (a loop end
// mispredicted for each of the records of varying length); walking the delimiter's first
// character block by block, 8.45 ms against 8.89 and 8.39 against 8.87, 0.95 times; the sort
// 36.1 ms against 32.7 and 34.2 against 31.1, 1.10 times: both met.

#include "common/mstrings/Compare.h"
#include "common/mstrings/MFunctions.h"
#include "platform/text/WireCodec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kRecords = 1000000;
constexpr int kNames = 100000;

const char *const kSurnames[] = {"SMITH", "JOHNSON", "WILLIAMS", "BROWN", "JONES", "GARCIA",
                                 "MILLER", "DAVIS", "RODRIGUEZ", "MARTINEZ", "HERNANDEZ", "LOPEZ",
                                 "GONZALEZ", "WILSON", "ANDERSON", "THOMAS", "TAYLOR", "MOORE",
                                 "JACKSON", "MARTIN", "LEE", "PEREZ", "THOMPSON", "WHITE"};
const char *const kGiven[] = {"JAMES", "MARY", "ROBERT", "PATRICIA", "JOHN", "JENNIFER",
                              "MICHAEL", "LINDA", "DAVID", "ELIZABETH", "WILLIAM", "BARBARA"};

struct Reply
{
    QString text;            // as the program holds it
    QByteArray wire;         // the same reply as it came off the wire
    QStringList records;     // the same reply split into lines
    QList<QByteArray> wireRecords;
};

const Reply &reply()
{
    static const Reply r = [] {
        Reply out;
        std::mt19937 rng(42);
        QString text;
        text.reserve(qsizetype(kRecords) * 64);
        for (int i = 1; i <= kRecords; ++i) {
            const QString record = QString::number(i) + u'^' + QLatin1String(kSurnames[rng() % 24]) + u','
                + QLatin1String(kGiven[rng() % 12]) + u'^' + QString::number(2400101 + int(rng() % 900000))
                + QLatin1String("^M^CLINIC ") + QString::number(rng() % 50) + u'^' + QString::number(rng() % 100000);
            out.records.append(record);
            text += record;
            if (i < kRecords)
                text += u"\r\n";
        }
        out.text = text;
        out.wire = zv::text::toWire(text);
        for (const QString &record : std::as_const(out.records))
            out.wireRecords.append(zv::text::toWire(record));
        return out;
    }();
    return r;
}

// The n-th CR LF record of the bytes, found with memchr.
QByteArrayView memchrRecord(QByteArrayView bytes, int n)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    int counter = 1;
    const char *start = p;
    while (true) {
        const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
        if (!cr)
            return counter == n ? QByteArrayView(start, end - start) : QByteArrayView();
        if (cr + 1 < end && cr[1] == '\n') {
            if (counter == n)
                return QByteArrayView(start, cr - start);
            ++counter;
            start = cr + 2;
            p = cr + 2;
        } else {
            p = cr + 1;
        }
    }
}

// Field n of a "^" record, found with memchr.
QByteArrayView memchrField(QByteArrayView bytes, int n)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    for (int i = 1; i < n; ++i) {
        const char *hat = static_cast<const char *>(std::memchr(p, '^', size_t(end - p)));
        if (!hat)
            return {};
        p = hat + 1;
    }
    const char *hat = static_cast<const char *>(std::memchr(p, '^', size_t(end - p)));
    return QByteArrayView(p, (hat ? hat : end) - p);
}

void BM_PieceLastRecord(benchmark::State &state)
{
    const QString &text = reply().text;
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::Piece(text, u"\r\n", kRecords));
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_MemchrLastRecord(benchmark::State &state)
{
    const QByteArray &wire = reply().wire;
    for (auto _ : state)
        benchmark::DoNotOptimize(memchrRecord(wire, kRecords));
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_PieceFieldOfEachRecord(benchmark::State &state)
{
    const QStringList &records = reply().records;
    for (auto _ : state) {
        for (const QString &record : records)
            benchmark::DoNotOptimize(zv::Piece(record, u'^', 3));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_PieceViewFieldOfEachRecord(benchmark::State &state)
{
    const QStringList &records = reply().records;
    for (auto _ : state) {
        for (const QString &record : records)
            benchmark::DoNotOptimize(zv::PieceView(record, u'^', 3));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_MemchrFieldOfEachRecord(benchmark::State &state)
{
    const QList<QByteArray> &records = reply().wireRecords;
    for (auto _ : state) {
        for (const QByteArray &record : records)
            benchmark::DoNotOptimize(memchrField(record, 3));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The same scans over the program's own UTF-16 text: memchr for the low byte of the
// delimiter, so both sides read the same memory (the data here is ASCII, so every hit is one).
QByteArrayView utf16Bytes(const QString &text)
{
    return QByteArrayView(reinterpret_cast<const char *>(text.constData()), text.size() * 2);
}

QByteArrayView memchrRecordUtf16(QByteArrayView bytes, int n)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    int counter = 1;
    const char *start = p;
    while (true) {
        const char *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
        if (!cr)
            return counter == n ? QByteArrayView(start, end - start) : QByteArrayView();
        if (cr + 2 < end && cr[2] == '\n') {
            if (counter == n)
                return QByteArrayView(start, cr - start);
            ++counter;
            start = cr + 4;
            p = cr + 4;
        } else {
            p = cr + 2;
        }
    }
}

void BM_MemchrLastRecordUtf16(benchmark::State &state)
{
    const QByteArrayView bytes = utf16Bytes(reply().text);
    for (auto _ : state)
        benchmark::DoNotOptimize(memchrRecordUtf16(bytes, kRecords));
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_MemchrFieldOfEachRecordUtf16(benchmark::State &state)
{
    const QStringList &records = reply().records;
    for (auto _ : state) {
        for (const QString &record : records)
            benchmark::DoNotOptimize(memchrField(utf16Bytes(record), 3));
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

const std::vector<QString> &names()
{
    static const std::vector<QString> n = [] {
        std::vector<QString> out;
        std::mt19937 rng(7);
        out.reserve(kNames);
        for (int i = 0; i < kNames; ++i) {
            // One subscript value per name, quoted because names hold commas.
            out.push_back(u'"' + QLatin1String(kSurnames[rng() % 24]) + u',' + QLatin1String(kGiven[rng() % 12])
                          + u' ' + QChar(u'A' + int(rng() % 26)) + QString::number(rng() % 1000) + u'"');
        }
        return out;
    }();
    return n;
}

void BM_SortNamesByMCompare(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<QString> v = names();
        std::sort(v.begin(), v.end(), [](const QString &a, const QString &b) { return zv::MCompare(a, b) < 0; });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

void BM_SortNamesPlain(benchmark::State &state)
{
    for (auto _ : state) {
        std::vector<QString> v = names();
        std::sort(v.begin(), v.end());
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kNames);
}

} // namespace

BENCHMARK(BM_PieceLastRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrLastRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrLastRecordUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PieceFieldOfEachRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PieceViewFieldOfEachRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrFieldOfEachRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrFieldOfEachRecordUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortNamesByMCompare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortNamesPlain)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
