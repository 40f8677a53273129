/*
 * Answers two questions about the items a patient may refuse: which file a refusal type draws on,
 * and what an item of that file is called. A type's name leads to a file number, and that number
 * with an IEN leads to a name. Vaccines, exams and skin tests are looked up in the coding lists,
 * the other items in small tables built here. Two types may share a file: "LAB" and "PAP SMEAR"
 * both lead to 60.
 */
#include "testkit/demo/DemoRefusalItems.h"

#include "testkit/demo/DemoCodes.h"

#include <QHash>

#include <tuple>

namespace zv::testkit::demo {

namespace {

// The refusal types as sent, each with the file its items come from.
const QHash<QString, QString> refusalTypeFiles{
    {QStringLiteral("EKG"), QStringLiteral("9999999.68")},      {QStringLiteral("EXAM"), QStringLiteral("9999999.15")},
    {QStringLiteral("IMMUNIZATION"), QStringLiteral("9999999.14")}, {QStringLiteral("LAB"), QStringLiteral("60")},
    {QStringLiteral("MAMMOGRAM"), QStringLiteral("71")},        {QStringLiteral("MEASUREMENTS"), QStringLiteral("9999999.07")},
    {QStringLiteral("MEDICATION/DRUG"), QStringLiteral("50")},  {QStringLiteral("PAP SMEAR"), QStringLiteral("60")},
    {QStringLiteral("RADIOLOGY EXAM"), QStringLiteral("71")},   {QStringLiteral("SKIN TEST"), QStringLiteral("9999999.28")},
};

FileTable namedFile(const char *number, const QList<std::pair<int, const char *>> &names)
{
    // The name goes into field .01 and no .02 is set, which is why refusalItemName falls back to
    // .01 for these files.
    FileTable file{QString::fromLatin1(number), {}, {}};
    for (const auto &[ien, name] : names)
        file.entries.append({ien, {{QStringLiteral(".01"), QString::fromLatin1(name)}}});
    return file;
}

} // namespace

QString refusalItemFile(const QString &type)
{
    // The match is exact, case included: "Lab" gets the same empty string as an unknown type.
    return refusalTypeFiles.value(type);
}

const QList<FileTable> &refusalItemFiles()
{
    // Built once, on the first call, and kept until the program ends, so a caller may hold on to
    // the reference.
    static const QList<FileTable> files = [] {
        QList<FileTable> out{
            namedFile("9999999.68", {{6801, "EKG 12 LEAD"}, {6802, "EKG RHYTHM STRIP"}, {6803, "SPIROMETRY"}}),
            namedFile("60", {{6001, "HEMOGLOBIN A1C"}, {6002, "LIPID PANEL"}, {6003, "PAP SMEAR"}, {6004, "GLUCOSE"}}),
            namedFile("71", {{7101, "MAMMOGRAM BILATERAL"}, {7102, "CHEST 2 VIEWS"}, {7103, "ANKLE 3 VIEWS"}}),
            namedFile("50", {{5001, "METFORMIN 500MG TAB"}, {5002, "LISINOPRIL 10MG TAB"}, {5003, "ASPIRIN 81MG TAB"}}),
        };
        FileTable measurements{QStringLiteral("9999999.07"), {}, {}};
        for (const auto &[ien, code, name] : {std::tuple{701, "BP", "BLOOD PRESSURE"}, std::tuple{702, "WT", "WEIGHT"},
                                               std::tuple{703, "HT", "HEIGHT"}})
            measurements.entries.append(
                {ien, {{QStringLiteral(".01"), QString::fromLatin1(code)}, {QStringLiteral(".02"), QString::fromLatin1(name)}}});
        out << measurements;
        return out;
    }();
    return files;
}

QString refusalItemName(const QString &file, int ien)
{
    // Vaccines have a type of their own, so they can't share the coded lookup below.
    if (file == QLatin1String("9999999.14")) {
        const Vaccine *v = vaccineByIen(ien);
        return v ? v->name : QString();
    }
    if (file == QLatin1String("9999999.15") || file == QLatin1String("9999999.28")) {
        const Coded *c = codedByIen(file == QLatin1String("9999999.15") ? exams() : skinTests(), ien);
        return c ? c->name : QString();
    }
    for (const FileTable &table : refusalItemFiles()) {
        if (table.number != file)
            continue;
        // Item 701 of file 9999999.07 answers "BLOOD PRESSURE" from its .02, item 5001 of file 50
        // "METFORMIN 500MG TAB" from its .01.
        const FileEntry *entry = table.find(ien);
        if (!entry)
            return {};
        // A measurement is named by its .02, its .01 being the code.
        return entry->fields.value(QStringLiteral(".02"), entry->fields.value(QStringLiteral(".01")));
    }
    return {};
}

} // namespace zv::testkit::demo
