/*
 * Small rules the vaccination calls share, and the numbering of new entries. The date readers
 * return an error text and put the date in a parameter they reset first, so a caller checks the
 * text before the date and takes an invalid date without an error as an empty field. The post
 * functions put everything into the event's name and send no data with it. next() takes no lock
 * itself, so a handler must already hold the state's mutex.
 */
#include "testkit/demo/DemoVaccinationState.h"

#include "testkit/demo/DemoSupport.h"

#include <algorithm>

namespace zv::testkit {

namespace vaccination {

const demo::Patient *patientOf(const QString &text)
{
    return demo::patientOf(demo::ienOf(text));
}

int historicalVisit(int entry)
{
    // Entry 101 gets visit 9101, for example.
    return 9000 + entry;
}

QString ageAt(const demo::Patient &patient, QDate day)
{
    // Born 20 May 2015, a patient is 9 - 1 = 8 on 19 May 2024 and 9 from the next day on.
    int years = day.year() - patient.dob.year();
    if (QDate(day.year(), patient.dob.month(), patient.dob.day()) > day)
        --years;
    return QString::number(years);
}

const demo::Visit &visitOf(int visit)
{
    // A number that is no open visit falls back to the first demo visit, so a result does not
    // prove that the visit exists.
    const demo::Visit *open = demo::openVisit(visit);
    return open ? *open : demo::visit;
}

QString reasonName(int reason)
{
    switch (reason) {
    case 1: return QStringLiteral("ANAPHYLAXIS");
    case 3: return QStringLiteral("FEVER");
    case 4: return QStringLiteral("VOMITING");
    case 5: return QStringLiteral("IRRITABILITY");
    case 10: return QStringLiteral("OTHER REACTION");
    default: return {};
    }
}

QString readPastDate(const QString &text, const QString &what, QDate &date)
{
    date = QDate();
    if (text.isEmpty())
        return {};
    date = demo::readDate(text);
    if (!date.isValid())
        return what + QStringLiteral(" is not a date.");
    // Today itself passes. On this error date still holds the future day, not an invalid one.
    if (date > demo::today())
        return what + QStringLiteral(" cannot be in the future.");
    return {};
}

QString readPastPartialDate(const QString &text, const QString &what, demo::PartialDate &date)
{
    date = demo::PartialDate{};
    if (text.isEmpty())
        return {};
    date = demo::readPartialDate(text);
    if (!date.isValid())
        return what + QStringLiteral(" is not a date.");
    // A month or a year is no single day to compare with today, so PartialDate decides.
    if (date.isFuture(demo::today()))
        return what + QStringLiteral(" cannot be in the future.");
    return {};
}

QString partialDateText(QDate first, demo::PartialDate::Precision precision)
{
    return demo::PartialDate{first, precision}.text();
}

void postSkinTest(const RpcContext &call, int patient, bool refusal)
{
    const QString dfn = QString::number(patient);
    call.server.postEvent(refusal ? QStringLiteral("REFUSAL.") + dfn + QStringLiteral(".SKIN TEST")
                                  : QStringLiteral("TKC.") + dfn + QStringLiteral(".SK"),
                          QString());
}

void postVaccination(const RpcContext &call, int patient, const QString &kind)
{
    const QString dfn = QString::number(patient);
    call.server.postEvent(kind == QLatin1String("TKC") ? QStringLiteral("TKC.") + dfn + QStringLiteral(".IMM")
                                                       : kind + QLatin1Char('.') + dfn + QStringLiteral(".IMMUNIZATION"),
                          QString());
}

} // namespace vaccination

int DemoVaccinationModule::State::next()
{
    // The counter rises before the check, and a number used in any of the five collections is
    // skipped, so one number never stands for two kinds of entry. It only counts up here, so a
    // deleted entry's number does not come back.
    do {
        ++last;
    } while (vaccinations.contains(last) || refusals.contains(last) || skinRefusals.contains(last)
             || skinTests.contains(last)
             || std::any_of(contraindications.cbegin(), contraindications.cend(),
                            [this](const vaccination::Contraindication &c) { return c.ien == last; }));
    return last;
}

} // namespace zv::testkit
