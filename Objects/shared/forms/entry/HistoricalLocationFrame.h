#pragma once

#include <QList>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace modShared {

class HostedDate;

// The form's own members that the historical frame of the vaccination and skin test entries fills.
struct HistoricalLocationFields
{
    QGroupBox *&fraHistorical;
    HostedDate *&zvDatEvent;
    QGroupBox *&fraLocation;
    QLineEdit *&txtLocation;
    QPushButton *&cmdLocation;
    QList<QRadioButton *> &opt; // "opt(0)" Facility, "opt(1)" Other
};

// The captions beside the event date and the location box.
struct HistoricalLocationLabels
{
    QLabel *lblEventDate = nullptr;
    QLabel *lblLocation = nullptr;
};

// Boxed frames draw their border; flat ones neither border nor margins.
enum class FrameLook { Boxed, Flat };

// Builds "fraHistorical" on Parent, hidden: "E&vent Date" with "zvDatEvent", and "fraLocation"
// in it: "&Location" with "txtLocation", its "..." button "cmdLocation", and the "&Facility"
// or "&Other" place, Facility chosen.
HistoricalLocationLabels newHistoricalLocationFrame(QWidget *Parent, FrameLook Look, const HistoricalLocationFields &Fields);

// Makes the event date control: a past date, a month or a year alone allowed, relative dates
// counted from the server's clock; NewDate runs for each date the control announces.
void createEventDate(HostedDate *Date, std::function<void()> NewDate);

} // namespace modShared
