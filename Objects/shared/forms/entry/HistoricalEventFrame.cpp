/*
 * Builds the group box that takes a past event's date and place, and reads both back for the form.
 * The constructor hands the location box and its "..." button to one LookupBox, which keeps the
 * key of a chosen facility. A click on a place option goes through opt_Click, which decides
 * whether that key survives and whether the button can be used. The date box is only placed here:
 * until HostedDate::create has run, its value reads as empty and so does the event date.
 */
#include "Objects/shared/forms/entry/HistoricalEventFrame.h"

#include "Objects/shared/SharedParams.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/entry/TextLimit.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "platform/ui/Guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace modShared {

HistoricalEventFrame::HistoricalEventFrame(OtherPlace Other, QWidget *parent)
    : QGroupBox(QStringLiteral("Historical"), parent)
    , m_other(Other)
{
    setObjectName(QStringLiteral("fraHistorical"));
    pvDatEvent = new HostedDate(QStringLiteral("pvDatEvent"), this);
    txtLocation = new QLineEdit(this);
    txtLocation->setObjectName(QStringLiteral("txtLocation"));
    limitLineText(txtLocation, OutsideLocationLimit);
    cmdLocation = ellipsisButton(QStringLiteral("cmdLocation"), QStringLiteral("Display Locations to Select"), this);
    m_location = new LookupBox(txtLocation, cmdLocation, LocationMode);
    // "..." on a chosen facility starts a fresh search.
    m_location->setChosenSearch(LookupBox::ChosenSearch::ClearsFirst);
    for (int i = 0; i < 2; ++i) {
        auto *o = new QRadioButton(i == 0 ? QStringLiteral("&Facility") : QStringLiteral("&Other"), this);
        o->setObjectName(QStringLiteral("opt(%1)").arg(i));
        opt << o;
    }
    // Both options share this frame as parent, so Qt keeps them exclusive: checking one clears the
    // other.
    opt[0]->setChecked(true);

    auto *layout = new QGridLayout(this);
    layout->addWidget(buddyLabel(QStringLiteral("Event &Date"), pvDatEvent, this), 0, 0);
    layout->addWidget(pvDatEvent, 0, 1);
    layout->addWidget(buddyLabel(QStringLiteral("Loca&tion"), txtLocation, this), 1, 0);
    auto *locationRow = new QHBoxLayout;
    locationRow->setSpacing(2);
    locationRow->addWidget(txtLocation, 1);
    locationRow->addWidget(cmdLocation);
    layout->addLayout(locationRow, 1, 1);
    auto *places = new QHBoxLayout;
    places->addWidget(opt[0]);
    places->addWidget(opt[1]);
    places->addStretch(1);
    layout->addLayout(places, 2, 1);

    // clicked is not emitted by setChecked, so code that checks an option itself leaves the
    // lookup's choice and the "..." button as they were.
    for (int i = 0; i < 2; ++i)
        connect(opt[i], &QRadioButton::clicked, this, zv::ui::guarded([this, i](bool) { opt_Click(i); }));
}

void HistoricalEventFrame::applyFacilityCaption()
{
    opt[0]->setText(GetUserParam(QStringLiteral("Caption-Facility"), QStringLiteral("&Facility")));
}

bool HistoricalEventFrame::hasDateAndLocation() const
{
    // The slash is the whole test for a date: "03/01/2024" passes, an empty box or a bare "2024"
    // does not. The location counts by its text alone, with or without a key.
    return pvDatEvent->value().contains(QLatin1Char('/')) && !txtLocation->text().isEmpty();
}

QString HistoricalEventFrame::eventDateFM() const
{
    // Cuts at the first blank, so "03/01/2024 2:30 PM" is converted as "03/01/2024".
    const QString date = pvDatEvent->value().section(QLatin1Char(' '), 0, 0);
    return date.isEmpty() ? QString() : DateToFMDate(date, false);
}

void HistoricalEventFrame::opt_Click(int Index)
{
    // The text stays: with "Other" the place is free text without an IEN, and a facility's
    // name is looked up.
    if (Index == 1 || m_location->key().isEmpty())
        m_location->forgetChoice();
    // A hidden button gives its room in the row to the text box; a disabled one keeps its place.
    if (m_other == OtherPlace::HidesLookup)
        cmdLocation->setVisible(Index == 0);
    else
        cmdLocation->setEnabled(Index == 0);
}

} // namespace modShared
