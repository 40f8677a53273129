#pragma once

#include "testkit/broker/LoopbackBrokerServer.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

namespace zv::testkit {

// The immunization part of the demo server: the vaccination form's "TAVVIMM" LOADIMM, LOT,
// SET, DEL and SETCONT, the immunization record's GET (with the forecast the server works out
// in the background, "#212" until it was asked for so), PRIPRV, PRINT, PROFILE, SETREG,
// GETCASE, GETCONT and DELCONT, refusals of vaccines and skin tests ("TAVREF" SET and DEL),
// the skin tests of the super-bill and the skin test history ("TAVVSK" GET, SET and DEL), and
// the general lookups of vaccines, reactions and skin tests. The first patient's open visit
// starts with the influenza vaccination its services show; she also has a historical Td, a
// contraindication and an earlier skin test read elsewhere. The child has two rotavirus doses
// given elsewhere and a PPD placed at his open visit, not yet read. A change posts
// "TKC.<DFN>.IMM", "REFUSAL.<DFN>.IMMUNIZATION", "CONTRAINDICATION.<DFN>.IMMUNIZATION",
// "TKC.<DFN>.SK" or "REFUSAL.<DFN>.SKIN TEST".
class DemoServiceModule;

class DemoVaccinationModule : public BrokerHandlerModule
{
public:
    DemoVaccinationModule();

    // A new vaccination given at an open visit files its vaccine's CPT code among the visit's
    // services, and takes it away when deleted (DemoServiceModule::fileVaccineService).
    // Services is kept: it must outlive the module.
    void billVaccinesTo(DemoServiceModule &Services);

    void install(LoopbackBrokerServer &server) override;

    struct Immunization
    {
        int ien = 0;
        int visit = 0; // 0 for a historical event
        int vaccine = 0;
        QString lot;      // the lot's entry, "0" for none specified
        QString reaction; // the reaction's entry
        QDate informationSheet; // the date of the information sheet given
    };
    QList<Immunization> immunizations(int visit) const;
    // The patient's contraindications: entry, vaccine and reason.
    struct Contraindicated
    {
        int ien = 0;
        int vaccine = 0;
        int reason = 0;
    };
    QList<Contraindicated> contraindications(int dfn) const;
    // The inactive reason of the patient's case data ("m", "t", "d", "p", "n", "i"; "" while active).
    QString caseReason(int dfn) const;
    // The visit's skin tests: entry and skin test IENs.
    QList<std::pair<int, int>> skinTests(int visit) const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zv::testkit
