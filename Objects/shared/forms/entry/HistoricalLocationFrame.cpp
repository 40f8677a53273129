/*
 * Makes the widgets of a historical date-and-place block and writes each pointer into the form's
 * own members through the references in Fields. Every frame is made before its children, because
 * they take the pointer just stored as their parent. The date box gets its control separately,
 * from createEventDate, which needs the HostedDate built here. The option buttons are not
 * connected to anything here.
 */
#include "Objects/shared/forms/entry/HistoricalLocationFrame.h"

#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/entry/TextLimit.h"
#include "common/components/_tavZvDat.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace modShared {
namespace {

QGroupBox *newFrame(QWidget *Parent, const QString &Name, FrameLook Look)
{
    auto *frame = new QGroupBox(Parent);
    frame->setObjectName(Name);
    frame->setFlat(Look == FrameLook::Flat);
    return frame;
}

QGridLayout *newGrid(QGroupBox *Frame, FrameLook Look)
{
    auto *layout = new QGridLayout(Frame);
    // A boxed frame keeps the style's margins, which hold its contents clear of the border.
    if (Look == FrameLook::Flat)
        layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

HistoricalLocationLabels newHistoricalLocationFrame(QWidget *Parent, FrameLook Look, const HistoricalLocationFields &Fields)
{
    HistoricalLocationLabels labels;
    Fields.fraHistorical = newFrame(Parent, QStringLiteral("fraHistorical"), Look);
    Fields.zvDatEvent = new HostedDate(QStringLiteral("zvDatEvent"), Fields.fraHistorical);
    labels.lblEventDate = buddyLabel(QStringLiteral("E&vent Date"), Fields.zvDatEvent, Fields.fraHistorical);
    labels.lblEventDate->setObjectName(QStringLiteral("lblEventDate"));
    // Nested in fraHistorical, so hiding or showing the outer frame takes the location part along.
    Fields.fraLocation = newFrame(Fields.fraHistorical, QStringLiteral("fraLocation"), Look);
    Fields.txtLocation = new QLineEdit(Fields.fraLocation);
    Fields.txtLocation->setObjectName(QStringLiteral("txtLocation"));
    limitLineText(Fields.txtLocation, OutsideLocationLimit);
    labels.lblLocation = buddyLabel(QStringLiteral("&Location"), Fields.txtLocation, Fields.fraLocation);
    labels.lblLocation->setObjectName(QStringLiteral("lblLocation"));
    Fields.cmdLocation =
        ellipsisButton(QStringLiteral("cmdLocation"), QStringLiteral("Display Locations to Select"), Fields.fraLocation);
    // The buttons are appended, so the list must arrive empty: the names and the checked state
    // below go to items 0 and 1.
    Fields.opt << new QRadioButton(QStringLiteral("&Facility"), Fields.fraLocation)
               << new QRadioButton(QStringLiteral("&Other"), Fields.fraLocation);
    for (int i = 0; i < 2; ++i)
        Fields.opt[i]->setObjectName(QStringLiteral("opt(%1)").arg(i));
    Fields.opt[0]->setChecked(true);

    QGridLayout *locationLayout = newGrid(Fields.fraLocation, Look);
    locationLayout->addWidget(labels.lblLocation, 0, 0);
    locationLayout->addWidget(Fields.txtLocation, 0, 1);
    locationLayout->addWidget(Fields.cmdLocation, 0, 2);
    auto *places = new QHBoxLayout;
    places->addWidget(Fields.opt[0]);
    places->addWidget(Fields.opt[1]);
    places->addStretch();
    // Row 1, from column 1 across two columns: the options stand under the text box and its
    // button, clear of the caption.
    locationLayout->addLayout(places, 1, 1, 1, 2);
    QGridLayout *historicalLayout = newGrid(Fields.fraHistorical, Look);
    historicalLayout->addWidget(labels.lblEventDate, 0, 0);
    historicalLayout->addWidget(Fields.zvDatEvent, 0, 1);
    // The empty third column takes the spare width, so the date box is not stretched while
    // fraLocation spans all three columns.
    historicalLayout->setColumnStretch(2, 1);
    historicalLayout->addWidget(Fields.fraLocation, 1, 0, 1, 3);
    Fields.fraHistorical->hide();
    return labels;
}

void createEventDate(HostedDate *Date, std::function<void()> NewDate)
{
    // create comes first: control() is null before it, and it sets exact dates only, which the
    // next line takes back.
    Date->create(true);
    Date->control()->SetExactOnly(false);
    // May follow create, since the event sink looks the handler up each time the control announces
    // a date.
    Date->setOnNewDateEntered(std::move(NewDate));
    Date->countFromServerNow();
}

} // namespace modShared
