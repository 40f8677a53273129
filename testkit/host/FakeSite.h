/*
 * Answers the site questions of ILYS_Site from three plain values that a test sets beforehand.
 * Until a setter is called the names are null strings and the number is 0.
 */
#pragma once

#include "common/host/ILYS_Site.h"

namespace zv::testkit {

// The host's site as a test sets it.
class FakeSite : public ILYS_Site
{
public:
    QString DomainName() override { return m_domainName; }
    QString FacilityName() override { return m_facilityName; }
    int FacilityIEN() override { return m_facilityIEN; }

    void setDomainName(const QString &name) { m_domainName = name; }
    void setFacilityName(const QString &name) { m_facilityName = name; }
    void setFacilityIEN(int ien) { m_facilityIEN = ien; }

private:
    QString m_domainName;
    QString m_facilityName;
    int m_facilityIEN = 0;
};

} // namespace zv::testkit
