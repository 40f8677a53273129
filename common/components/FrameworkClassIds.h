/*
 * Pairs a fixed class identifier with a ProgID text for each framework component, so that code can
 * name a component by either without repeating the literal. The functions hold no state and build
 * their value from a literal on each call, so they can be called in any order and from any thread.
 * The two functions of a pair share the start of their name and must keep describing the same
 * component.
 */
#pragma once

#include <QString>
#include <QUuid>

// Class identifiers and ProgIDs of the framework components the workstation host creates.
// The user context object's are the host's (common/host/HostClassIds.h).
namespace zv::frameworkids {

// QUuid parses the text at run time. Malformed text still compiles and gives a null identifier, so
// a slip in a digit or brace is not caught by the build.
inline QUuid alertsClass() { return QUuid(QStringLiteral("{09C3EEF7-591F-4529-96D3-7E7B90B0D4F5}")); }
inline QString alertsProgId() { return QStringLiteral("JOVAlerts.Alerts"); }
inline QUuid medListClass() { return QUuid(QStringLiteral("{F76FC2D9-4837-4F0A-A411-015D985AB1E6}")); }
inline QString medListProgId() { return QStringLiteral("JOVMedList.MedList"); }
inline QUuid visitsClass() { return QUuid(QStringLiteral("{71CABD3B-EA1A-47FD-ADE0-0039D97A6ED1}")); }
inline QString visitsProgId() { return QStringLiteral("JOVVisits.Visits"); }
inline QUuid crisesClass() { return QUuid(QStringLiteral("{9D8BA58A-66EB-4246-9FF2-F6C252D0F467}")); }
inline QString crisesProgId() { return QStringLiteral("JOVCrises.Crises"); }
inline QUuid remindersClass() { return QUuid(QStringLiteral("{F50C0969-8453-407D-AE42-F7326FC7833C}")); }
inline QString remindersProgId() { return QStringLiteral("JOVReminders.Reminders"); }
inline QUuid labOrdersClass() { return QUuid(QStringLiteral("{CE4EB1BE-71EF-427E-ABAF-1257685A4624}")); }
inline QString labOrdersProgId() { return QStringLiteral("JOVLabOrders.LabOrders"); }
inline QUuid consultOrdersClass() { return QUuid(QStringLiteral("{4C369EA9-584D-4638-AF26-F1E90CF53B0F}")); }
inline QString consultOrdersProgId() { return QStringLiteral("JOVConsultOrders.ConsultOrders"); }

inline QUuid cwadClass() { return QUuid(QStringLiteral("{4BF06C7D-9E61-4F2E-B910-4793BDB0BD3C}")); }
inline QString cwadProgId() { return QStringLiteral("JOVCWAD.CWAD"); }
inline QUuid patPhotoClass() { return QUuid(QStringLiteral("{A03F898E-D8D3-4817-8E4B-009D61B55327}")); }
// The part before the dot does not follow one pattern: this one and the launcher's start with zv,
// the others with JOV. Take the text from these functions and don't compose it from a component's
// name.
inline QString patPhotoProgId() { return QStringLiteral("zvPatPhoto.PatPhoto"); }
inline QUuid ptDetailClass() { return QUuid(QStringLiteral("{DE053ED3-6390-455F-AE98-B43820D726F6}")); }
inline QString ptDetailProgId() { return QStringLiteral("JOVPtDetail.PtDetail"); }
inline QUuid launcherClass() { return QUuid(QStringLiteral("{A09EFD91-9666-4826-B89C-8A257AA843A0}")); }
inline QString launcherProgId() { return QStringLiteral("zvLauncher.Launcher"); }
inline QUuid contextAdapterClass() { return QUuid(QStringLiteral("{7F143231-80B7-431B-B1D6-55D80ED2F795}")); }
inline QString contextAdapterProgId() { return QStringLiteral("JOVContextAdapter.ContextAdapter"); }

// The base's event interface the controls name as their default source.
inline QUuid formEventsIID() { return QUuid(QStringLiteral("{22B66C08-9A90-45DF-A14D-8BA327F6D706}")); }

} // namespace zv::frameworkids
