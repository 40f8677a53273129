#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/demo/DemoRecords.h"
#include "testkit/demo/DemoSupport.h"
#include "testkit/demo/DemoVaccinationModule.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <memory>
#include <mutex>

// What the vaccination module's calls share: the entries the demo server keeps, its state and
// the small rules several calls read alike.
namespace zv::testkit {

namespace vaccination {

struct Vaccination
{
    int dfn = demo::patient.dfn;
    int ien = 0;
    int visit = 0;
    int vaccine = 0;
    bool historical = false;
    int provider = 0;
    int location = 0;
    QString locationText;
    QDate eventDate; // the first day of a month or year given as such
    demo::PartialDate::Precision eventPrecision = demo::PartialDate::Day;
    QString lot;
    QString reaction;
    QDate informationSheet;
    QString doseOverride;
    QString site;
    QString volume;
};

struct Refusal
{
    int dfn = demo::patient.dfn;
    int ien = 0;
    int vaccine = 0; // the vaccine, or the skin test of a skin test refusal
    QDate date;
    demo::PartialDate::Precision precision = demo::PartialDate::Day;
    int provider = 0;
};

struct SkinTest
{
    int dfn = demo::patient.dfn;
    int ien = 0;
    int visit = 0; // 0 for a historical event
    int test = 0;
    int provider = 0;
    QString result; // "P", "N", "D", "O"; empty while pending
    QString reading;
    QDate readDate;
    int reader = 0;
    QString eventDate; // a historical event's date as entered ("05/2019" may be partial)
    int location = 0;
    QString outside; // an outside location's text
};

struct Contraindication
{
    int dfn = demo::patient.dfn;
    int ien = 0;
    int vaccine = 0;
    int reason = 0;
    QString day; // FileMan day of the visit it was entered at, or empty
};

// The patient's immunization registry case data, as "TAVVIMM SETREG" stores it.
struct CaseData
{
    QString manager;
    QString parent;
    QString other;
    bool active = true;
    QString inactiveDate;
    QString reason; // "m", "t", "d", "p", "n", "i"
    QString moved;
    QString risk;   // "0" to "4"
    QString mother; // "P", "N", "U"
};

// The demo patient a "^" piece names, or none.
const demo::Patient *patientOf(const QString &text);
// A historical event is kept on a historical visit of its own, as the server keeps it.
int historicalVisit(int entry);
// The patient's age in whole years on day.
QString ageAt(const demo::Patient &patient, QDate day);
// The open visit an entry of the patient was given at, for its date and place.
const demo::Visit &visitOf(int visit);
// The name of a contraindication reason; empty for a reason the server does not know.
QString reasonName(int reason);
// A date of the form: empty gives an invalid date and no error; a date that is none or lies
// in the future an error text.
QString readPastDate(const QString &text, const QString &what, QDate &date);
// The same for a date that may be a month and year or a year alone, as a date text or as
// FileMan keeps it (day, or month and day, 00).
QString readPastPartialDate(const QString &text, const QString &what, demo::PartialDate &date);
// The text the server writes for such a date: "MM/DD/YYYY", "MM/YYYY" or "YYYY".
QString partialDateText(QDate first, demo::PartialDate::Precision precision);
// "TKC.<DFN>.SK", or "REFUSAL.<DFN>.SKIN TEST" for a refusal.
void postSkinTest(const RpcContext &call, int patient, bool refusal);
// "TKC.<DFN>.IMM" for kind "TKC", otherwise "<kind>.<DFN>.IMMUNIZATION".
void postVaccination(const RpcContext &call, int patient, const QString &kind);

} // namespace vaccination

struct DemoVaccinationModule::State
{
    mutable std::mutex mutex;
    QMap<int, vaccination::Vaccination> vaccinations;
    QMap<int, vaccination::Refusal> refusals;
    QMap<int, vaccination::Refusal> skinRefusals;
    QList<vaccination::Contraindication> contraindications;
    QMap<int, vaccination::SkinTest> skinTests;
    QHash<int, vaccination::CaseData> caseData; // by DFN
    DemoServiceModule *services = nullptr; // where a vaccination given at a visit is billed
    // The forecast is worked out in the background: until it was asked for so, it reads #212.
    QSet<int> forecastReady; // the DFNs
    int last = 0;

    // The number of a new entry: past the numbers of the demo data.
    int next();
};

namespace vaccination {
using State = DemoVaccinationModule::State;
using VaccinationState = std::shared_ptr<State>;
// What every handler of the vaccination files reads its arguments and answers with.
using demo::errorReply;
using demo::ienOf;
using demo::lines;
using demo::piece;
} // namespace vaccination

} // namespace zv::testkit
