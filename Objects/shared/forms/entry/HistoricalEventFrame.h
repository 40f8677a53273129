#pragma once

#include <QGroupBox>
#include <QList>
#include <QString>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace modShared {

class HostedDate;
class LookupBox;

// The "Historical" frame of an education event entry: the event date, and the location, a
// facility chosen through the location lookup or another place typed as free text.
class HistoricalEventFrame : public QGroupBox
{
    Q_OBJECT
public:
    // What choosing "Other" does to the location's "..." button.
    enum class OtherPlace { HidesLookup, DisablesLookup };

    HistoricalEventFrame(OtherPlace Other, QWidget *parent);

    HostedDate *pvDatEvent = nullptr;
    QLineEdit *txtLocation = nullptr;
    QPushButton *cmdLocation = nullptr;
    QList<QRadioButton *> opt; // "opt(0)" Facility, "opt(1)" Other
    LookupBox *location() const { return m_location; }

    // The Facility option's caption, as the user's parameter names it.
    void applyFacilityCaption();
    // The date box's value holds a date and the location has a text.
    bool hasDateAndLocation() const;
    // The event date as a FileMan date without time; "" for an empty box.
    QString eventDateFM() const;

private:
    void opt_Click(int Index);

    OtherPlace m_other;
    LookupBox *m_location = nullptr;
};

} // namespace modShared
