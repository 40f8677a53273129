#pragma once

#include "testkit/broker/DateParserModule.h"
#include "testkit/broker/FileIndexModule.h"
#include "testkit/broker/FileManModule.h"
#include "testkit/broker/LoopbackBrokerServer.h"
#include "testkit/broker/ObjectRegistryModule.h"
#include "testkit/broker/SessionModule.h"
#include "testkit/broker/ShutdownModule.h"
#include "testkit/broker/SignonModule.h"
#include "testkit/broker/SiteModule.h"
#include "testkit/broker/TemplateModule.h"
#include "testkit/demo/DemoDiagnosisModule.h"
#include "testkit/demo/DemoEducationModule.h"
#include "testkit/demo/DemoExamModule.h"
#include "testkit/demo/DemoFrameworkModule.h"
#include "testkit/demo/DemoHistoricalServiceModule.h"
#include "testkit/demo/DemoIcdPickListModule.h"
#include "testkit/demo/DemoServiceModule.h"
#include "testkit/demo/DemoSuperBillModule.h"
#include "testkit/demo/DemoVaccinationModule.h"
#include "testkit/demo/DemoHealthFactorModule.h"
#include "testkit/demo/DemoImagingModule.h"
#include "testkit/demo/DemoPersonalHistoryModule.h"
#include "testkit/demo/DemoProblemModule.h"

#include <QString>

namespace zv::testkit {

// The fixture data a new user meets in the demo server: one user, site parameters with their
// template, an object registry with categories, keys and dependencies, templates with
// defaults at the system and a division, the demo patients' records (DemoRecords.h), and two
// virtual workstations the monitor and the shutdown page can work with.
// Keep the object alive as long as the server.
class DemoDataSet
{
public:
    // The demo user's sign-on codes (see the README).
    static QString accessCode();
    static QString verifyCode();
    // The default source path: the build's library folder, which holds the date service's
    // library (the registry's zvDate.zvDates) and the shared library it requires.
    static QString objectFolder();

    DemoDataSet();
    void install(LoopbackBrokerServer &server);

    SiteModule &site() { return m_site; }
    FileManModule &fileMan() { return m_fileMan; }
    ObjectRegistryModule &registry() { return m_registry; }
    TemplateModule &templates() { return m_templates; }
    DemoEducationModule &education() { return m_education; }
    DemoDiagnosisModule &diagnoses() { return m_diagnoses; }
    DemoServiceModule &services() { return m_services; }
    DemoHistoricalServiceModule &historicalServices() { return m_historicalServices; }
    DemoVaccinationModule &vaccinations() { return m_vaccinations; }
    DemoProblemModule &problems() { return m_problems; }
    DemoHealthFactorModule &healthFactors() { return m_healthFactors; }
    DemoPersonalHistoryModule &personalHistory() { return m_personalHistory; }
    DemoExamModule &exams() { return m_exams; }
    DemoImagingModule &imaging() { return m_imaging; }
    SessionModule &sessions() { return m_sessions; }
    DemoFrameworkModule &framework() { return m_framework; }
    ShutdownModule &shutdown() { return m_shutdown; }

private:
    void addRegistry();
    void addTemplates();
    void addWorkstations();

    SignonModule m_signon;
    SiteModule m_site;
    FileManModule m_fileMan;
    FileIndexModule m_index{m_fileMan};
    ObjectRegistryModule m_registry{m_fileMan};
    TemplateModule m_templates{m_fileMan, m_site};
    DemoEducationModule m_education;
    DemoDiagnosisModule m_diagnoses;
    DemoServiceModule m_services{m_site, m_diagnoses};
    DemoHistoricalServiceModule m_historicalServices{m_services};
    DemoVaccinationModule m_vaccinations;
    DemoSuperBillModule m_superBills{m_diagnoses, m_services, m_vaccinations, m_education};
    DemoIcdPickListModule m_icdPickLists{m_diagnoses};
    DemoHealthFactorModule m_healthFactors;
    DemoProblemModule m_problems{m_site};
    DemoPersonalHistoryModule m_personalHistory; // after the vaccinations: it serves refusals they do not
    DemoExamModule m_exams; // after the personal history: it serves the exam form's refusals
    SessionModule m_sessions{m_signon};
    DemoFrameworkModule m_framework;
    DemoImagingModule m_imaging;
    ShutdownModule m_shutdown{m_signon};
    DateParserModule m_dates;
};

} // namespace zv::testkit
