#pragma once

#include <QString>

// Reports shown through the host's print service.
namespace modShared {

// The host's report window for Text under Title, 80 characters wide; a failure (no print
// service, or the service refuses) is shown as "Error displaying requested report: " + Title.
void ShowReport(const QString &Text, const QString &Title);
// "TAVUTL GETRPT" for the visit, shown titled "Visit Detail"; nothing for a blank Visit.
void VisitDetail(const QString &Visit);

} // namespace modShared
