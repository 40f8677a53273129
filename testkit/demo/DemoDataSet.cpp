#include "testkit/demo/DemoDataSet.h"

namespace zv::testkit {

QString DemoDataSet::accessCode()
{
    return QStringLiteral("DEMO1");
}

QString DemoDataSet::verifyCode()
{
    return QStringLiteral("DEMO1VC!");
}

DemoDataSet::DemoDataSet()
{
    SignonUser user;
    user.accessCode = accessCode();
    user.verifyCode = verifyCode();
    m_signon.addUser(user);
    m_signon.setSignonText({QStringLiteral("Zovanti demonstration server: sample data only.")});

    m_site.defineParameter({QStringLiteral("XANQM SITE NAME"), QLatin1Char('F'), QStringLiteral("1;40"),
                            QStringLiteral("Site name"), QStringLiteral("The name shown for this site.")});
    m_site.defineParameter({QStringLiteral("XANQM SESSION TIMEOUT"), QLatin1Char('N'), QStringLiteral("30:86400:"),
                            QStringLiteral("Session time-out (seconds)"),
                            QStringLiteral("Idle time before a session is closed.")});
    m_site.defineParameter({QStringLiteral("XANQM ALLOW BROADCAST"), QLatin1Char('Y'), QString(),
                            QStringLiteral("Allow broadcast messages"),
                            QStringLiteral("Whether administrators may broadcast messages.")});
    m_site.defineTemplate({QStringLiteral("XANQM SITE PARAMETERS"), QStringLiteral("SYS"),
                           {QStringLiteral("XANQM SITE NAME"), QStringLiteral("XANQM DEFAULT SOURCE"),
                            QStringLiteral("XANQM SESSION TIMEOUT"), QStringLiteral("XANQM ALLOW BROADCAST")}});
    m_site.setValue(QStringLiteral("XANQM SITE NAME"), QStringLiteral("SYS"), QStringLiteral("Demo Clinic"));
    m_site.setValue(QStringLiteral("XANQM SESSION TIMEOUT"), QStringLiteral("SYS"), QStringLiteral("900"));
    m_site.setValue(QStringLiteral("XANQM ALLOW BROADCAST"), QStringLiteral("SYS"), QStringLiteral("1"));
    m_site.setValue(QStringLiteral("XANQM DEFAULT SOURCE"), QStringLiteral("SYS"), QStringLiteral("/opt/zovanti/objects"));

    m_fileMan.withStore([](FileManStore &store) {
        FileManFile registry;
        registry.number = QStringLiteral("19930.2");
        registry.name = QStringLiteral("OBJECT REGISTRY");
        registry.fields = {FileManField::freeText(QStringLiteral(".01"), QStringLiteral("PROGID"), true),
                           FileManField::freeText(QStringLiteral("1"), QStringLiteral("NAME")),
                           FileManField::set(QStringLiteral("12"), QStringLiteral("ALLOW MULTIPLE"),
                                             {{QStringLiteral("1"), QStringLiteral("YES")},
                                              {QStringLiteral("0"), QStringLiteral("NO")}}),
                           FileManField::wordProcessing(QStringLiteral("99"), QStringLiteral("GENERAL INFO"))};
        store.defineFile(registry);
        const QString date = store.addRecord(QStringLiteral("19930.2"), {},
                                             {{QStringLiteral(".01"), QStringLiteral("zvDate.zvDates")},
                                              {QStringLiteral("1"), QStringLiteral("Date service")},
                                              {QStringLiteral("12"), QStringLiteral("0")}});
        store.setText(QStringLiteral("19930.2"), date, QStringLiteral("99"),
                      {QStringLiteral("Date conversions and the date dialogs.")});
        store.addRecord(QStringLiteral("19930.2"), {},
                        {{QStringLiteral(".01"), QStringLiteral("zvPatPhoto.PatientPhoto")},
                         {QStringLiteral("1"), QStringLiteral("Patient photo")},
                         {QStringLiteral("12"), QStringLiteral("1")}});
        store.addRecord(QStringLiteral("19930.2"), {},
                        {{QStringLiteral(".01"), QStringLiteral("zvLauncher.Launcher")},
                         {QStringLiteral("1"), QStringLiteral("Program launcher")},
                         {QStringLiteral("12"), QStringLiteral("1")}});
    });
}

void DemoDataSet::install(LoopbackBrokerServer &server)
{
    server.installModule(m_signon);
    server.installModule(m_site);
    server.installModule(m_fileMan);
    server.installModule(m_education);
}

} // namespace zv::testkit
