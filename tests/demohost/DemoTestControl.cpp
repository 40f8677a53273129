// A small hosted control for the demo host's tests, standing in for a clinical control: it
// acquires the host objects through its shared services, lists the patient's education
// topics and reloads when the patient's education event arrives or the host commits another
// patient.

#include "DemoTestControlInterfaces.h"

#include "Objects/shared/modShared.h"
#include "Objects/shared/forms/FormText.h"
#include "common/host/ILYS_PatientEvents.h"
#include "common/host/ILYS_SessionEvents.h"
#include "common/session/zvInit.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"
#include "platform/com/OleControl.h"
#include "platform/ui/Guard.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Shows the current patient's education topics in a list and keeps them current. Showing the
// control creates two sinks and registers them with the host session; a committed patient change
// leads to followPatient, which swaps the event registration and reloads, while a server event
// leads to heard, which reloads if it concerns the followed patient. Both sinks hold the control
// weakly, and the shared services taken in the constructor are given back in controlTerminate.
class Control;

// The control's sink for server events: a small object that reaches the control while it lives.
class EventSink : public zv::ILYS_SessionEvents
{
public:
    // The control owns its sinks, so a strong pointer back would form a cycle and keep both alive.
    explicit EventSink(std::weak_ptr<Control> control) : m_control(std::move(control)) {}
    void RPCCallback(zv::RpcHandle, const QString &) override {}
    void RPCCallbackError(zv::RpcHandle, int, const QString &) override {}
    void EventCallback(const QString &EventType, const QString &EventStub) override;

private:
    std::weak_ptr<Control> m_control;
};

// The control's sink for the host's patient changes: it follows the patient committed.
class PatientSink : public zv::ILYS_PatientEvents
{
public:
    explicit PatientSink(std::weak_ptr<Control> control) : m_control(std::move(control)) {}
    QString Pending(bool) override { return {}; }
    void Committed() override;
    void Canceled() override {}

private:
    std::weak_ptr<Control> m_control;
};

class Control : public zv::com::IOleControl, public IDemoTestControl
{
public:
    Control()
    {
        // The shared objects come first: the later calls through modShared work on them.
        // controlTerminate holds the matching ReleaseObjects.
        modShared::InitObjects(true);
        modShared::CheckSecurity(QStringLiteral("TAV DISABLE PAT EDU EDITING"), QString());
    }

    // Builds the widget once and returns the same one on later calls. The parent owns it; if the
    // parent destroys it, the QPointer turns null and the next call builds a new one.
    QWidget *controlWidget(QWidget *parent) override
    {
        if (m_widget)
            return m_widget;
        m_widget = new QWidget(parent);
        m_widget->setObjectName(QStringLiteral("demoTestControl"));
        auto *title = new QLabel(QStringLiteral("Education (test control)"), m_widget);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        m_patient = new QLabel(m_widget);
        // Plain text, so that a name containing markup characters is shown as it stands.
        m_patient->setTextFormat(Qt::PlainText);
        m_list = new QListWidget(m_widget);
        m_list->setObjectName(QStringLiteral("lstEvents"));
        m_list->setAccessibleName(QStringLiteral("Events"));
        auto *layout = new QVBoxLayout(m_widget);
        layout->addWidget(title);
        layout->addWidget(m_patient);
        layout->addWidget(m_list, 1);
        return m_widget;
    }

    void controlShow() override
    {
        // weak_from_this yields nothing until a shared_ptr owns the object, so the sinks are made
        // here and not in the constructor.
        const std::weak_ptr<Control> self = std::dynamic_pointer_cast<Control>(weak_from_this().lock());
        m_sink = std::make_shared<EventSink>(self);
        m_patientSink = std::make_shared<PatientSink>(self);
        if (modShared::HostSession)
            modShared::HostSession->RegisterContextSink(m_patientSink);
        // Must follow the creation of m_sink, which followPatient registers for the patient's
        // event.
        followPatient();
    }

    void controlTerminate() override
    {
        try {
            // The exchange empties m_registered before the first call, so no name stays recorded
            // even if an unregistration throws.
            for (const QString &name : std::exchange(m_registered, {}))
                modShared::HostSession->UnregisterEvent(name, m_sink);
            if (m_patientSink)
                modShared::HostSession->UnregisterContextSink(m_patientSink);
        } catch (...) {
        }
        m_sink.reset();
        m_patientSink.reset();
        // Comes last, because the unregistrations above still go through the shared HostSession.
        modShared::ReleaseObjects();
    }

    // The patient's event instead of the last one's, the patient's name, the patient's list.
    void followPatient()
    {
        // Without a patient the number is 0, giving the event name TKC.0.PED.
        const int dfn = modShared::HostPatient ? modShared::HostPatient->DFN() : 0;
        const QString name = QStringLiteral("TKC.%1.PED").arg(dfn);
        // Going from patient 7 to 8 drops TKC.7.PED and registers TKC.8.PED. Committing the same
        // patient again leaves the registration alone but still reloads below.
        if (modShared::HostSession && name != m_eventName) {
            // removeOne is false on the first call, when nothing is registered yet, so nothing is
            // unregistered then.
            if (m_registered.removeOne(m_eventName))
                modShared::HostSession->UnregisterEvent(m_eventName, m_sink);
            modShared::HostSession->RegisterEvent(name, m_sink);
            m_registered << name;
        }
        m_eventName = name;
        if (m_patient)
            m_patient->setText(QStringLiteral("Patient: ") + patientName());
        load();
    }

    void heard(const QString &name)
    {
        // Recorded before the comparison, so eventsHeard also shows events that cause no reload.
        m_events << name;
        if (name == m_eventName)
            load();
    }

    zv::com::UnknownPtr servicesSession() override { return modShared::HostSession; }
    zv::com::UnknownPtr commonSession() override { return zv::zvSession(); }
    QString patientName() override { return zv::zvPatient()->PatientName(); }
    bool canEdit() override { return modShared::CanEdit(true); }
    QStringList rows() override { return m_rows; }
    QStringList eventsHeard() override { return m_events; }
    QStringList registeredNames() override { return m_registered; }
    // Returns the server's reply unchanged and does not reload; the list changes only with a later
    // event or patient change.
    QString save(const QString &argument) override
    {
        return modShared::RunRPC(QStringLiteral("TAVVPED SET"), argument);
    }

private:
    void load()
    {
        // Cleared before the call, so rows() is empty after an error reply instead of showing the
        // previous patient's topics.
        m_rows.clear();
        const int dfn = modShared::HostPatient ? modShared::HostPatient->DFN() : 0;
        const QString reply = modShared::RunRPCText(QStringLiteral("TAVVPED GET"), QString::number(dfn));
        if (modShared::CheckRPCError(reply, QString()))
            return;
        for (const QString &record : modShared::ReplyRecords(reply))
            m_rows << modShared::GetPiece(record, QStringLiteral("^"), 1);
        // The rows are kept even when no widget exists, so rows() does not depend on
        // controlWidget.
        if (m_list) {
            m_list->clear();
            m_list->addItems(m_rows);
        }
    }

    // Qt's parent owns these widgets; QPointer lets the code above test whether they still exist.
    QPointer<QWidget> m_widget;
    QPointer<QLabel> m_patient;
    QPointer<QListWidget> m_list;
    std::shared_ptr<EventSink> m_sink;
    std::shared_ptr<PatientSink> m_patientSink;
    QString m_eventName;
    // The names currently registered with m_sink, which controlTerminate must unregister.
    QStringList m_registered;
    QStringList m_rows;
    QStringList m_events;
};

void EventSink::EventCallback(const QString &EventType, const QString &)
{
    // The lock keeps the control alive during the call; once the control is gone, the event is
    // ignored.
    if (auto control = m_control.lock())
        control->heard(EventType);
}

void PatientSink::Committed()
{
    if (auto control = m_control.lock())
        zv::ui::guard([&] { control->followPatient(); });
}

} // namespace

ZV_COM_LIBRARY_ENTRY
{
    classes.addClass(demotestcontrol::controlClass(), demotestcontrol::controlProgId(), QStringLiteral("Demo Test Control"),
                     zv::com::makeClassFactory<Control>());
}
