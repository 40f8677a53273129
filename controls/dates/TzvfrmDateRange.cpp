/*
 * Builds a small fixed-size dialog with two date boxes and lets it close with OK only when both
 * boxes validate. The caller fills the public widgets before running it and reads them afterwards.
 */
#include "controls/dates/TzvfrmDateRange.h"

#include "common/utility/Utility.h"
#include "controls/dates/TzvDateBox.h"
#include "platform/ui/Guard.h"

#include <QLabel>
#include <QPushButton>

namespace zv {

namespace {

QLabel *label(QWidget *parent, const char *name, const QString &caption, int left, int top)
{
    auto *lbl = new QLabel(caption, parent);
    lbl->setObjectName(QLatin1String(name));
    lbl->setTextFormat(Qt::PlainText);
    lbl->move(left, top);
    lbl->adjustSize();
    return lbl;
}

} // namespace

TzvfrmDateRange::TzvfrmDateRange(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("zvfrmDateRange"));
    setWindowTitle(QStringLiteral("Date Range"));
    setFixedSize(274, 132);

    lblInstruct = label(this, "lblInstruct", QStringLiteral("Select a date range:"), 8, 8);
    lblInstruct->setWordWrap(true);
    lblInstruct->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Replaces the size the helper fitted to the caption, so a longer instruction wraps within 258
    // pixels, the 274 of the form less 8 on each side.
    lblInstruct->setGeometry(8, 8, 258, 29);
    lblStart = label(this, "lblStart", QStringLiteral("Begin Date"), 8, 40);
    lblStop = label(this, "lblStop", QStringLiteral("End Date"), 145, 40);

    dtStart = new TzvDateBox(this);
    dtStart->setObjectName(QStringLiteral("dtStart"));
    dtStart->setGeometry(8, 58, 121, 24);
    dtStop = new TzvDateBox(this);
    dtStop->setObjectName(QStringLiteral("dtStop"));
    dtStop->setGeometry(145, 58, 121, 24);
    lblStart->setBuddy(dtStart);
    lblStop->setBuddy(dtStop);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(114, 103, 72, 24);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(195, 103, 72, 24);
    // Without this, Cancel would become the default button when focused, and Enter would press it
    // instead of OK.
    btnCancel->setAutoDefault(false);

    setTabOrder(dtStart, dtStop);
    setTabOrder(dtStop, btnOK);
    setTabOrder(btnOK, btnCancel);

    connect(btnOK, &QPushButton::clicked, this, ui::guarded(this, &TzvfrmDateRange::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TzvfrmDateRange::btnOKClick()
{
    // Start is checked first and the loop ends at the first message, so the user sees one error at
    // a time, with the focus put on the box at fault.
    for (auto [box, word] : {std::pair{dtStart, "Start"}, std::pair{dtStop, "Stop"}}) {
        QString message;
        box->Validate(message);
        if (!message.isEmpty()) {
            ShowError(message, QLatin1String(word) + QStringLiteral(" Date Error"));
            box->setFocus();
            return;
        }
    }
    accept();
}

} // namespace zv
