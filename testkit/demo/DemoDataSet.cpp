/*
 * Builds the content of the demo server and hands the modules that hold it to a broker server. The
 * constructor does the seeding: first the demo user, the clock and the site parameters, then the
 * registry, the templates and the workstations through three private helpers. The modules work on
 * one another through the references the header gives them, so a value set in m_site here is what
 * the template and service modules find there. objectFolder() supplies the default source path by
 * looking for the date library on disk. A server sees none of this until install() is called.
 */
#include "testkit/demo/DemoDataSet.h"

#include "platform/InstallPaths.h"
#include "testkit/demo/DemoRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace zv::testkit {

// The constructor registers the user with this same function, so a caller that signs on with
// accessCode() and verifyCode() matches the stored user without repeating the text.
QString DemoDataSet::accessCode()
{
    return QStringLiteral("DEMO1");
}

QString DemoDataSet::verifyCode()
{
    return QStringLiteral("DEMO1VC!");
}

// Seeds the modules in memory and touches no server. The parameters are defined before their
// values are set, and the three helpers run last because addTemplates() also writes to m_site.
DemoDataSet::DemoDataSet()
{
    SignonUser user;
    user.accessCode = accessCode();
    user.verifyCode = verifyCode();
    user.name = QStringLiteral("MANAGER,DEMO");
    m_signon.addUser(user);
    m_signon.setSignonText({QStringLiteral("Zovanti demonstration server: sample data only.")});
    // Typed relative dates ("T-3") count from the demo's day, as its records do.
    m_dates.setClock([] { return demo::now(); });

    m_site.defineParameter({QStringLiteral("XANQM SITE NAME"), QLatin1Char('F'), QStringLiteral("1;40"),
                            QStringLiteral("Site name"), QStringLiteral("The name shown for this site.")});
    // The timeout is in seconds and the third field carries its limits, 30 and 86400. The value
    // set further down, 900 (15 minutes), lies between them; keep it so when either changes.
    m_site.defineParameter({QStringLiteral("XANQM SESSION TIMEOUT"), QLatin1Char('N'), QStringLiteral("30:86400:"),
                            QStringLiteral("Session time-out (seconds)"),
                            QStringLiteral("Idle time before a session is closed.")});
    m_site.defineParameter({QStringLiteral("XANQM ALLOW BROADCAST"), QLatin1Char('Y'), QString(),
                            QStringLiteral("Allow broadcast messages"),
                            QStringLiteral("Whether administrators may broadcast messages.")});
    m_site.defineTemplate({QStringLiteral("XANQM SITE PARAMETERS"), QStringLiteral("SYS"),
                           {QStringLiteral("XANQM SITE NAME"), QStringLiteral("XANQM DEFAULT SOURCE"),
                            QStringLiteral("XANQM SESSION TIMEOUT"), QStringLiteral("XANQM ALLOW BROADCAST")}});
    m_site.defineParameter({QStringLiteral("QUNTMAG IMAGING ENABLED"), QLatin1Char('Y'), QString(),
                            QStringLiteral("Imaging enabled"), QStringLiteral("Whether the imaging functions are available.")});
    m_site.setValue(QStringLiteral("QUNTMAG IMAGING ENABLED"), QStringLiteral("SYS"), QStringLiteral("1"));
    m_site.setValue(QStringLiteral("XANQM SITE NAME"), QStringLiteral("SYS"), QStringLiteral("Demo Clinic"));
    m_site.setValue(QStringLiteral("XANQM SESSION TIMEOUT"), QStringLiteral("SYS"), QStringLiteral("900"));
    m_site.setValue(QStringLiteral("XANQM ALLOW BROADCAST"), QStringLiteral("SYS"), QStringLiteral("1"));
    // The folder is worked out once, here, and stored as plain text. Create the application object
    // before the data set, or the build's own library folder is not considered.
    m_site.setValue(QStringLiteral("XANQM DEFAULT SOURCE"), QStringLiteral("SYS"), objectFolder());

    addRegistry();
    addTemplates();
    addWorkstations();
    // Ties two members together so that vaccines are billed through the service module. m_services
    // is declared before m_vaccinations, so it is constructed first and destroyed last.
    m_vaccinations.billVaccinesTo(m_services);
}

// Tries the candidates in order and takes the first that really holds the date library: the
// build's folder, the installed components' folder, and then a fixed path. A program in /work/bin,
// for example, looks for /work/lib/zvDate.so first.
QString DemoDataSet::objectFolder()
{
    // The build puts the component libraries beside the programs' folder, an installation in
    // the components' folder; the date service the registry offers tells which.
    const QString date = QStringLiteral("/zvDate.so");
    // applicationDirPath() needs an application object. Without one it gives an empty string, and
    // the path below would become "/../lib", a folder of the system.
    if (QCoreApplication::instance()) {
        const QString built = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib")).canonicalPath();
        // canonicalPath() gives an empty string for a folder that does not exist. Without the
        // first test the search would go on for "/zvDate.so" in the root directory.
        if (!built.isEmpty() && QFileInfo::exists(built + date))
            return built;
    }
    const QString installed = QDir(install::componentFolder()).canonicalPath();
    if (!installed.isEmpty() && QFileInfo::exists(installed + date))
        return installed;
    // This last choice is returned without a look at the disk, so callers can get a folder that
    // does not exist here. The ward workstation's component rows name the same folder.
    return QStringLiteral("/opt/zovanti/objects");
}

// Adds the categories, keys and objects first and ties them together afterwards: the lists at the
// end refer to all three by name, so a renamed entry must be changed in both places.
void DemoDataSet::addRegistry()
{
    // "Scheduling" and the key "XANQ PROGRAMMER" are given to no object below, so the registry
    // also holds a category and a key without members.
    for (const char *name : {"Clinical", "Imaging", "Framework", "Scheduling"})
        m_registry.addCategory(QString::fromLatin1(name));
    for (const char *name : {"XANQ ADMIN", "XANQ PROGRAMMER", "TAV PROVIDER"})
        m_registry.addKey(QString::fromLatin1(name));

    // An object is a set of pairs of field number and value, with its program ID under ".01". The
    // pairs need not stand in numeric order. Field "3" names zvDate.so, the very file
    // objectFolder() searches for, so the two names must stay equal.
    m_registry.addObject({{QStringLiteral(".01"), QStringLiteral("zvDate.zvDates")},
                          {QStringLiteral(".5"), QStringLiteral("{0283B091-C511-470E-8749-08FFEBDE7E81}")},
                          {QStringLiteral("1"), QStringLiteral("Date service")},
                          {QStringLiteral("2"), QStringLiteral("2.1.0.12")},
                          {QStringLiteral("3"), QStringLiteral("zvDate.so")},
                          {QStringLiteral("12"), QStringLiteral("1")},
                          {QStringLiteral("10"), QStringLiteral("libzvCommon20.so;2.0.0.1")},
                          {QStringLiteral("99"), QStringLiteral("Date conversions and the date dialogs.\n\n"
                                                                "Used by every clinical control.")},
                          {QStringLiteral("98"), QStringLiteral("Dates are parsed on the server (XANQMRPC STRTODAT).")}});
    // Field "8" gives the properties with their types and field "9" values for some of them:
    // Caption has a type but no value.
    m_registry.addObject({{QStringLiteral(".01"), QStringLiteral("zvPatPhoto.PatientPhoto")},
                          {QStringLiteral(".5"), QStringLiteral("{0B7A5C2E-93D4-4F61-8E2B-5A6C7D8E9F01}")},
                          {QStringLiteral("1"), QStringLiteral("Patient photo")},
                          {QStringLiteral("2"), QStringLiteral("1.4.2.0")},
                          {QStringLiteral("3"), QStringLiteral("zvPatPhoto.ocx")},
                          {QStringLiteral("4"), QStringLiteral("120")},
                          {QStringLiteral("5"), QStringLiteral("100")},
                          {QStringLiteral("12"), QStringLiteral("1")},
                          {QStringLiteral("14"), QStringLiteral("0")},
                          {QStringLiteral("8"), QStringLiteral("ShowBorder=BOOL\nCaption=TEXT\nPhotoSize=INT")},
                          {QStringLiteral("9"), QStringLiteral("ShowBorder=1\nPhotoSize=2")},
                          {QStringLiteral("23"), QStringLiteral("PatientPhoto")},
                          {QStringLiteral("99"), QStringLiteral("Shows the patient's photograph from the imaging server.")}});
    m_registry.addObject({{QStringLiteral(".01"), QStringLiteral("zvLauncher.Launcher")},
                          {QStringLiteral("1"), QStringLiteral("Program launcher")},
                          {QStringLiteral("2"), QStringLiteral("3.0.1.7")},
                          {QStringLiteral("3"), QStringLiteral("zvLauncher.exe")},
                          {QStringLiteral("17"), QStringLiteral("1")},
                          {QStringLiteral("99"), QStringLiteral("Starts the programs of the Tools menu.")}});
    // The barest of the four objects: it has no ".5" field, and none of the lists below mentions
    // it, so it shows how an object without categories, keys or dependencies looks.
    m_registry.addObject({{QStringLiteral(".01"), QStringLiteral("XAN_Frame.Session")},
                          {QStringLiteral("1"), QStringLiteral("Framework session")},
                          {QStringLiteral("2"), QStringLiteral("1.1.2.0")},
                          {QStringLiteral("3"), QStringLiteral("xanframe.dll")},
                          {QStringLiteral("15"), QStringLiteral("1")}});

    m_registry.setList(QStringLiteral("zvDate.zvDates"), ObjectRegistryModule::categoriesSubfile(),
                       {QStringLiteral("Clinical"), QStringLiteral("Framework")});
    m_registry.setList(QStringLiteral("zvPatPhoto.PatientPhoto"), ObjectRegistryModule::categoriesSubfile(),
                       {QStringLiteral("Clinical"), QStringLiteral("Imaging")});
    m_registry.setList(QStringLiteral("zvPatPhoto.PatientPhoto"), ObjectRegistryModule::keysSubfile(),
                       {QStringLiteral("TAV PROVIDER")});
    // The photo control depends on the date service, which is registered above under exactly this
    // program ID.
    m_registry.setList(QStringLiteral("zvPatPhoto.PatientPhoto"), ObjectRegistryModule::usesSubfile(),
                       {QStringLiteral("zvDate.zvDates")});
    m_registry.setList(QStringLiteral("zvLauncher.Launcher"), ObjectRegistryModule::keysSubfile(),
                       {QStringLiteral("XANQ ADMIN")});
}

// Stores four templates, then the entries that defaults can be attached to, and last the defaults
// themselves. The controls in the templates carry program IDs that addRegistry() has registered.
void DemoDataSet::addTemplates()
{
    // Wraps a body in the XML frame of a template and gives it as four lines. The name is passed
    // twice at each call, as the key and for the NAME attribute, and both must agree. Nothing is
    // escaped, so a name or body with "&" or a quotation mark in the wrong place would break the
    // XML.
    const auto xml = [](const QString &name, const QString &body) {
        return QStringList{QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
                           QStringLiteral("<Template NAME=\"") + name + QStringLiteral("\" VERSION=\"1\">"), body,
                           QStringLiteral("</Template>")};
    };
    m_templates.setTemplate(QStringLiteral("%CLINIC STANDARD"),
                            xml(QStringLiteral("%CLINIC STANDARD"),
                                QStringLiteral("  <Page Caption=\"Cover Sheet\"><Control ProgID=\"zvDate.zvDates\"/></Page>")));
    m_templates.setTemplate(QStringLiteral("%IMAGING"),
                            xml(QStringLiteral("%IMAGING"),
                                QStringLiteral("  <Page Caption=\"Images\"><Control ProgID=\"zvPatPhoto.PatientPhoto\"/></Page>")));
    m_templates.setTemplate(QStringLiteral("$DEMO PERSONAL"),
                            xml(QStringLiteral("$DEMO PERSONAL"), QStringLiteral("  <Page Caption=\"My Page\"/>")));
    m_templates.setTemplate(QStringLiteral("TRAINING"), xml(QStringLiteral("TRAINING"), QStringLiteral("  <Page Caption=\"Practice\"/>")));

    // Only this item's return value is kept, because the division's default below is filed under
    // the entry number that addItem() hands out.
    const QString north = m_templates.addItem(QStringLiteral("4"), QStringLiteral("NORTH CLINIC"));
    m_templates.addItem(QStringLiteral("4"), QStringLiteral("SOUTH CLINIC"));
    m_templates.addItem(QStringLiteral("44"), QStringLiteral("WARD 2"));
    m_templates.addItem(QStringLiteral("44"), QStringLiteral("RADIOLOGY"));
    m_templates.addItem(QStringLiteral("49"), QStringLiteral("MEDICINE"));
    m_templates.addItem(QStringLiteral("8930"), QStringLiteral("PHYSICIAN"));
    m_templates.addItem(QStringLiteral("200"), QStringLiteral("DEMO,USER"));
    m_site.setValue(TemplateModule::defaultParameter(), QStringLiteral("SYS"), QStringLiteral("%CLINIC STANDARD"));
    // The backquote marks an entry number instead of a name: if addItem() returned "1", the level
    // is "DIV.`1". North Clinic thus has a default of its own beside the system's.
    m_site.setValue(TemplateModule::defaultParameter(), QStringLiteral("DIV.`") + north, QStringLiteral("%IMAGING"));
}

// Describes two signed-on workstations as plain text tables. The second piece of a page is the key
// under which its rows are stored, and the pieces from the fourth on are the column headings.
void DemoDataSet::addWorkstations()
{
    VirtualWorkstation ward;
    ward.session = 2101;
    ward.user = QStringLiteral("NURSE,ALICE");
    ward.station = QStringLiteral("WARD-3A");
    ward.process = QStringLiteral("31544");
    ward.pages = {QStringLiteral("Environment^ENV^Environment of the workstation^Name^Value"),
                  QStringLiteral("Components^OBJECTS^Loaded components^ProgID^Version^Source"),
                  QStringLiteral("Context^CONTEXT^Shared context^Item^Value")};
    ward.rows[QStringLiteral("ENV")] = {QStringLiteral("Computer^WARD-3A"), QStringLiteral("Division^North Clinic"),
                                        QStringLiteral("Host^zvDemoHost 1.0"), QStringLiteral("Screen^1920 x 1080")};
    ward.rows[QStringLiteral("OBJECTS")] = {QStringLiteral("zvDate.zvDates^1.2.0.4^/opt/zovanti/objects/zvDate.so"),
                                            QStringLiteral("KepTavPatientEd.tavPatEd^2.0.1.17^/opt/zovanti/objects/KepTavPatientEd.so")};
    ward.rows[QStringLiteral("CONTEXT")] = {QStringLiteral("Patient^DEMO,PATIENT (42)"), QStringLiteral("Encounter^Clinic visit, today 09:30"),
                                            QStringLiteral("User^NURSE,ALICE")};
    // The first line of a trace gives its kind and title, and the details follow after CR LF line
    // ends.
    ward.traces = {QStringLiteral("RPC: TAV PATED GETLIST\r\nParams: 42^1\r\n____Result\r\n3 lines"),
                   QStringLiteral("EVENT: PATIENT CHANGED\r\nDEMO,PATIENT (42)"),
                   QStringLiteral("RPC: TAV PATED SAVE\r\nParams: 42^DIET^GOOD\r\n____Result\r\n1"),
                   QStringLiteral("CONTEXT: ENCOUNTER\r\nClinic visit, today 09:30")};
    m_sessions.addWorkstation(ward);

    VirtualWorkstation desk;
    desk.session = 2102;
    desk.user = QStringLiteral("CLERK,BOB");
    desk.station = QStringLiteral("FRONT-DESK");
    desk.process = QStringLiteral("31610");
    desk.pages = {QStringLiteral("Environment^ENV^Environment of the workstation^Name^Value"),
                  QStringLiteral("Locks^LOCKS^Locks held^Lock^Since")};
    desk.rows[QStringLiteral("ENV")] = {QStringLiteral("Computer^FRONT-DESK"), QStringLiteral("Division^North Clinic")};
    desk.rows[QStringLiteral("LOCKS")] = {QStringLiteral("^XANQ(\"APPT\",42)^09:12")};
    desk.traces = {QStringLiteral("RPC: XANQ APPT LIST\r\nParams: TODAY")};
    m_sessions.addWorkstation(desk);
}

// Installs every member module; a module added to the class needs its line here too. The order is
// not quite the header's: m_framework is declared before m_imaging but installed after it.
void DemoDataSet::install(LoopbackBrokerServer &server)
{
    server.installModule(m_signon);
    server.installModule(m_site);
    server.installModule(m_fileMan);
    server.installModule(m_index);
    server.installModule(m_registry);
    server.installModule(m_templates);
    server.installModule(m_education);
    server.installModule(m_diagnoses);
    server.installModule(m_services);
    server.installModule(m_historicalServices);
    server.installModule(m_vaccinations);
    server.installModule(m_superBills);
    server.installModule(m_icdPickLists);
    server.installModule(m_healthFactors);
    server.installModule(m_problems);
    // Personal history and exams both serve refusals, so they keep their place after the
    // vaccinations, and the exams theirs after the personal history.
    server.installModule(m_personalHistory);
    server.installModule(m_exams);
    server.installModule(m_sessions);
    server.installModule(m_imaging);
    server.installModule(m_framework); // after the imaging: both serve notes
    server.installModule(m_shutdown);
    server.installModule(m_dates);
}

} // namespace zv::testkit
