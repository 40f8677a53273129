/*
 * Stands in for the server behind a long list in the tests. The constructor builds a sorted set of
 * records, answer() cuts one page out of it on either side of a start text, and serve() logs the
 * request and feeds that page to an engine or a list box. The result is the same on each run, so
 * tests can name exact records and indexes. The fill and reverseAscending settings are read at
 * each request and may be changed between requests.
 */
#pragma once

#include "controls/lists/LongListEngine.h"
#include "controls/lists/TzvListBox.h"
#include "platform/text/AsciiCase.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace zv::testkit {

// A server file as a long list's owner sees it: records "IEN^NAME^FORM" sorted by name
// (ascending, case-blind), answered a page at a time as the server's list calls do.
class SortedOwner
{
public:
    // One logged call, in the order received. Tests read these to see how often the list asked and
    // with what start text.
    struct Request
    {
        QString start;
        int direction = 0;
        int insertAt = 0;
    };
    // ByForDataUse hands over the page in one call. ByAddAndInsert passes single records, added
    // for a forward page and inserted for a reverse one.
    enum Fill { ByForDataUse, ByAddAndInsert };

    explicit SortedOwner(int count = 5000, int answerSize = 44)
        : m_answerSize(answerSize)
    {
        static const char *const stems[] = {
            "ACETAMINOPHEN", "ACYCLOVIR", "ALBUTEROL", "ALLOPURINOL", "AMIODARONE", "AMLODIPINE",
            "AMOXICILLIN", "ASPARAGINASE", "ASPIRIN", "ATENOLOL", "ATORVASTATIN", "AZITHROMYCIN",
            "BACLOFEN", "BENAZEPRIL", "BISOPROLOL", "BUMETANIDE", "BUPROPION", "BUSPIRONE", "CAPTOPRIL",
            "CARBAMAZEPINE", "CARVEDILOL", "CEFAZOLIN", "CEPHALEXIN", "CETIRIZINE", "CIPROFLOXACIN",
            "CITALOPRAM", "CLONAZEPAM", "CLONIDINE", "CLOPIDOGREL", "DIAZEPAM", "DICLOFENAC", "DIGOXIN",
            "DILTIAZEM", "DOXYCYCLINE", "ENALAPRIL", "ESCITALOPRAM", "ESOMEPRAZOLE", "FAMOTIDINE",
            "FENOFIBRATE", "FLUCONAZOLE", "FLUOXETINE", "FUROSEMIDE", "GABAPENTIN", "GLIPIZIDE",
            "GLYBURIDE", "HALOPERIDOL", "HEPARIN", "HYDRALAZINE", "IBUPROFEN", "INSULIN", "ISONIAZID",
            "KETOROLAC", "LABETALOL", "LAMOTRIGINE", "LEVOFLOXACIN", "LEVOTHYROXINE", "LISINOPRIL",
            "LORAZEPAM", "LOSARTAN", "MELOXICAM", "METFORMIN", "METOPROLOL", "METRONIDAZOLE",
            "MONTELUKAST", "MORPHINE", "NAPROXEN", "NIFEDIPINE", "NITROFURANTOIN", "NITROGLYCERIN",
            "OLANZAPINE", "OMEPRAZOLE", "ONDANSETRON", "OXYCODONE", "PANTOPRAZOLE", "PAROXETINE",
            "PENICILLIN", "PHENYTOIN", "PRAVASTATIN", "PREDNISONE", "PROPRANOLOL", "QUETIAPINE",
            "RAMIPRIL", "RANITIDINE", "RISPERIDONE", "SERTRALINE", "SIMVASTATIN", "SPIRONOLACTONE",
            "SULFAMETHOXAZOLE", "TAMSULOSIN", "TERAZOSIN", "TRAMADOL", "TRAZODONE", "VALSARTAN",
            "VANCOMYCIN", "VENLAFAXINE", "VERAPAMIL", "WARFARIN", "ZIDOVUDINE", "ZINC", "ZOLPIDEM"};
        const int stemCount = int(std::size(stems));
        struct Rec
        {
            QString name;
            int ien;
        };
        QList<Rec> recs;
        for (int i = 0; i < count; ++i) {
            // There are 100 stems, so the strength rises by 5 after each 100 records: 5000 records
            // give every stem the strengths 0005 to 0250. The zero padding makes text order agree
            // with numeric order; unpadded, "10" would sort before "5".
            const QString strength = QString::number((i / stemCount) * 5 + 5).rightJustified(4, u'0');
            // 7919 shares no factor with 100000, so the numbers stay distinct for up to 100000
            // records while following no name order: record 0 gets 7000, record 1 gets 14919.
            recs.append({QString::fromLatin1(stems[i % stemCount]) + u' ' + strength + QStringLiteral("MG"), 7000 + (i * 7919) % 100000});
        }
        // Sorting has to use the same comparison as less(), because answer() runs binary searches
        // over the names.
        std::sort(recs.begin(), recs.end(), [](const Rec &a, const Rec &b) { return text::asciiCompareNoCase(a.name, b.name) < 0; });
        for (const Rec &r : recs) {
            // Names and records are filled side by side, so one index fits both: a position found
            // in names picks the record to send.
            names.append(r.name);
            records.append(QStringLiteral("%1^%2^TAB").arg(r.ien).arg(r.name));
        }
    }

    // The page of records after (direction 1) or before (-1) start; a reverse page comes in
    // descending order, as the server sends it, unless reverseAscending is set.
    QStringList answer(const QString &start, int direction) const
    {
        QStringList out;
        if (direction > 0) {
            // upper_bound skips a name equal to start, so a list that continues from its last
            // record does not get that record again. An empty start sorts before all names and
            // gives the first page.
            const auto it = std::upper_bound(names.cbegin(), names.cend(), start, less);
            for (auto i = it - names.cbegin(); i < names.size() && out.size() < m_answerSize; ++i)
                out.append(records.at(i));
        } else {
            // lower_bound finds the first name not below start, and the page begins one before it,
            // so an equal name is left out here too. If nothing sorts lower, the index is -1 and
            // the page is empty.
            const auto it = std::lower_bound(names.cbegin(), names.cend(), start, less);
            for (auto i = it - names.cbegin() - 1; i >= 0 && out.size() < m_answerSize; --i)
                out.append(records.at(i));
            if (reverseAscending)
                std::reverse(out.begin(), out.end());
        }
        return out;
    }

    void serve(LongListEngine &engine, const QString &start, int direction, int insertAt)
    {
        // The request is logged before the list is filled, so it is on record even when the answer
        // turns out empty.
        requests.append({start, direction, insertAt});
        const QStringList page = answer(start, direction);
        if (fill == ByForDataUse) {
            engine.ForDataUse(page);
        } else if (direction > 0) {
            for (const QString &r : page)
                engine.add(r);
        } else {
            // Inserting at one fixed index pushes the earlier records down, so a descending page
            // ends up ascending in the list. An ascending page would end up reversed, so
            // reverseAscending belongs with ByForDataUse.
            for (const QString &r : page)
                engine.insert(insertAt, r);
        }
    }

    // Does the same for the list box, whose methods are spelled Add and Insert; a change to one
    // overload is needed in the other as well.
    void serve(TzvListBox &box, const QString &start, int direction, int insertAt)
    {
        requests.append({start, direction, insertAt});
        const QStringList page = answer(start, direction);
        if (fill == ByForDataUse) {
            box.ForDataUse(page);
        } else if (direction > 0) {
            for (const QString &r : page)
                box.Add(r);
        } else {
            for (const QString &r : page)
                box.Insert(insertAt, r);
        }
    }

    int answerSize() const { return m_answerSize; }

    QStringList names;
    QStringList records;
    QList<Request> requests;
    Fill fill = ByForDataUse;
    bool reverseAscending = false;

private:
    static bool less(const QString &a, const QString &b) { return text::asciiCompareNoCase(a, b) < 0; }

    int m_answerSize;
};

} // namespace zv::testkit
