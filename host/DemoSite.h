/*
 * Answers site questions straight from the demo record, keeping no state.
 */
#pragma once

#include "common/host/ILYS_Site.h"
#include "testkit/demo/DemoRecords.h"

namespace zvDemoHost {

// The demo data set's site.
class DemoSite : public zv::ILYS_Site
{
public:
    // Were this empty, CaptureDebts would neither read nor write its file.
    QString DomainName() override { return zv::testkit::demo::site.domainName; }
    QString FacilityName() override { return zv::testkit::demo::site.facilityName; }
    int FacilityIEN() override { return zv::testkit::demo::site.facilityIen; }
};

} // namespace zvDemoHost
