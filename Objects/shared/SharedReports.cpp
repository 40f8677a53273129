#include "Objects/shared/SharedReports.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "platform/Error.h"

namespace modShared {

void ShowReport(const QString &Text, const QString &Title)
{
    try {
        if (!HostPrint)
            throw zv::Error(QStringLiteral("Unable to access print service object."));
        HostPrint->ReportText(Text, Title, QString(), QString(), QString(), 80, true, true);
    } catch (...) {
        ErrorBox(QStringLiteral("Error displaying requested report: ") + Title + QStringLiteral("\r\n")
                     + CurrentErrorText(),
                 QStringLiteral("System Error"));
    }
}

void VisitDetail(const QString &Visit)
{
    try {
        if (Visit.trimmed().isEmpty())
            return;
        // A failed call has shown its own box; the empty report is still shown, as the
        // report window is where the user looks for the visit.
        const QString report = RunRPCText(QStringLiteral("TAVUTL GETRPT"), Visit);
        ShowReport(report, QStringLiteral("Visit Detail"));
    } catch (...) {
        ReportError(QStringLiteral("modShared"), QStringLiteral("VisitDetail"));
    }
}

} // namespace modShared
