/*
 * Lists the demo patients and lets the user pick one. The constructor fills the list, storing each
 * patient's DFN in its row, and preselects the row whose DFN was passed in; chosenDfn reads the
 * DFN back from the current row. OK is enabled only while a row is current.
 */
#include "host/DemoPatientDialog.h"

#include "testkit/demo/DemoRecords.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zvDemoHost {

namespace demo = zv::testkit::demo;

namespace {

// "2 years" or "7 months": how old a patient is today, as a chart shows it.
QString ageText(QDate born)
{
    // Counts whole months: born 20 March 2023, on 10 March 2025 the difference is 24, less one
    // because day 10 is before day 20, so "23 months"; ten days later it is "2 years".
    const QDate today = QDate::currentDate();
    int months = (today.year() - born.year()) * 12 + today.month() - born.month();
    if (today.day() < born.day())
        --months;
    if (months < 24)
        return QStringLiteral("%1 month%2").arg(months).arg(months == 1 ? QString() : QStringLiteral("s"));
    // Whole-number division drops the started year: 35 months still read "2 years".
    return QStringLiteral("%1 years").arg(months / 12);
}

} // namespace

DemoPatientDialog::DemoPatientDialog(int CurrentDfn, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectPatient"));
    setWindowTitle(QStringLiteral("Select Patient"));
    auto *prompt = new QLabel(QStringLiteral("&Patients of the demo data:"), this);
    lstPatients = new QListWidget(this);
    lstPatients->setObjectName(QStringLiteral("lstPatients"));
    prompt->setBuddy(lstPatients);
    for (const demo::Patient *p : demo::patients()) {
        auto *item = new QListWidgetItem(QStringLiteral("%1    %2    %3    born %4 (%5)")
                                             .arg(p->name, p->ssn, p->sex, p->dob.toString(QStringLiteral("MM/dd/yyyy")),
                                                  ageText(p->dob)),
                                         lstPatients);
        // The DFN travels with the row, so the choice doesn't depend on the row's text or place.
        item->setData(Qt::UserRole, p->dfn);
        if (p->dfn == CurrentDfn)
            lstPatients->setCurrentItem(item);
    }
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(lstPatients, 1);
    layout->addLayout(buttons);
    setTabOrder(lstPatients, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    lstPatients->setFocus();
    resize(560, 200);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstPatients, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(lstPatients, &QListWidget::currentItemChanged, this, [this] { cmdOK->setEnabled(lstPatients->currentItem()); });
    // The preselection above came before the connection, so its change signal reached nobody; the
    // button's first state has to be set here.
    cmdOK->setEnabled(lstPatients->currentItem());
}

int DemoPatientDialog::chosenDfn() const
{
    // Gives the current row after Cancel too, so a caller must look at the dialog's result first.
    const QListWidgetItem *item = lstPatients->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

} // namespace zvDemoHost
