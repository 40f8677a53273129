/*
 * Announces the session's context to other applications when it is created, when a patient is
 * committed and when the user's handle drops to 0. All announcements pass through NotifyOtherApps,
 * which adds the window id and the current DFN.
 */
#include "components/JOVContextAdapter/TContextAdapter.h"

#include "common/dates/DateFunctions.h"
#include "common/session/zvInit.h"
#include "components/JOVContextAdapter/ContextBroadcast.h"
#include "platform/com/Variant.h"

namespace JOVContextAdapter {

TContextAdapter::TContextAdapter()
    : m_window(MainWindowHandle())
{
    zv::zvSession()->SetProperty(QStringLiteral("CHART_HANDLE"), zv::com::Variant(m_window));
    NotifyOtherApps(QStringLiteral("BEG"), QString::number(zv::zvUser()->Handle()));
}

TContextAdapter::~TContextAdapter() = default;

void TContextAdapter::NotifyOtherApps(const QString &AppEvent, const QString &AppData)
{
    // Made before the host showed its window, the adapter looks for it again; the host's
    // session learns it too.
    if (m_window == kNoWindow) {
        m_window = MainWindowHandle();
        if (m_window != kNoWindow)
            zv::zvSession()->SetProperty(QStringLiteral("CHART_HANDLE"), zv::com::Variant(m_window));
    }
    const QString domain = zv::zvSite()->DomainName();
    const int dfn = zv::zvPatient()->DFN();
    // For XPT, DFN 42 and domain D the texts are "XPT^CHART;D^42^data" and, below,
    // "XPT^CHART^42^data".
    Broadcast(kDomainMessage, m_window,
              AppEvent + QStringLiteral("^CHART;") + domain + QLatin1Char('^') + QString::number(dfn) + QLatin1Char('^')
                  + AppData);
    Broadcast(kEventMessage, m_window,
              AppEvent + QStringLiteral("^CHART^") + QString::number(zv::zvPatient()->DFN()) + QLatin1Char('^') + AppData);
}

void TContextAdapter::PatientCommitted()
{
    const auto patient = zv::zvPatient();
    // Without a patient there is nothing to announce, so a commit that leaves none selected sends
    // no event.
    if (patient->DFN() < 1)
        return;
    const QString ssn = patient->SSN().remove(QLatin1Char('-'));
    const QString dob = zv::DateToFMDateStr(zv::TDateTime(patient->DOB()));
    // The data holds carets itself, so in the sent text it fills pieces 4 to 6: number without
    // dashes, birth date, name in capitals.
    NotifyOtherApps(QStringLiteral("XPT"), ssn + QLatin1Char('^') + dob + QLatin1Char('^') + patient->PatientName().toUpper());
}

void TContextAdapter::UserCommitted()
{
    // Other user commits, with a handle still set, send nothing.
    if (zv::zvUser()->Handle() == 0)
        NotifyOtherApps(QStringLiteral("END"), QString());
}

} // namespace JOVContextAdapter
