/*
 * Lets the user pick a date on a calendar and a time from two lists, two buttons or a text field.
 * The text field alone holds the time: lists and buttons write into it, and btnOKClick parses it.
 * Because those writes fire change signals, m_settingLists mutes the list handlers while code
 * moves rows, and m_listUpdate stops a time written from the lists from clearing them. m_nowChosen
 * holds from a click on Now until the date or time is changed. Modes are set before the dialog
 * runs, and the result is read after it is accepted.
 */
#include "controls/dates/TzvfrmDtTm.h"

#include "common/utility/Utility.h"
#include "controls/dates/DateRoutines.h"
#include "controls/dates/DateTimeText.h"
#include "controls/dates/TzvCalendar.h"
#include "platform/ui/Guard.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace zv {

namespace {

// Margin around a layout of 397 by 221 pixels. The helper below adds it to left and top, so a part
// given left 10 sits at x 17.
constexpr int kBorder = 7;

template <class W>
W *place(W *widget, QWidget *parent, const char *name, int left, int top, int width, int height)
{
    widget->setParent(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left + kBorder, top + kBorder, width, height);
    return widget;
}

QToolButton *arrowButton(QWidget *parent, const char *name, const QString &glyph, const QString &tip, int left)
{
    auto *button = place(new QToolButton, parent, name, left, 10, 18, 22);
    button->setText(glyph);
    button->setToolTip(tip);
    button->setAccessibleName(tip); // read out, a glyph says nothing
    button->setAutoRaise(true);
    // Paging through months leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption, int left, int top, int width,
                        int height)
{
    auto *button = place(new QPushButton(caption), parent, name, left, top, width, height);
    // Keeps a focused button from taking over as default, so Enter still means OK.
    button->setAutoDefault(false);
    return button;
}

// True for an empty text too, so the caller has to rule that out first.
bool onlyZerosAndColons(const QString &text)
{
    for (QChar c : text) {
        if (c != u'0' && c != u':')
            return false;
    }
    return true;
}

} // namespace

TzvfrmDtTm::TzvfrmDtTm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("zvfrmDtTm"));
    setWindowTitle(QStringLiteral("Select Date/Time"));

    bvlFrame = place(new QFrame, this, "bvlFrame", 0, 0, 317, 221);
    bvlFrame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    btnPrevYear = arrowButton(this, "btnPrevYear", QStringLiteral("\u00AB"), QStringLiteral("Previous year"), 10);
    btnPrevMonth = arrowButton(this, "btnPrevMonth", QStringLiteral("\u2039"), QStringLiteral("Previous month"), 26);
    lblDate = place(new QLabel, this, "lblDate", 45, 10, 124, 22);
    lblDate->setFrameStyle(QFrame::Box | QFrame::Plain);
    lblDate->setAlignment(Qt::AlignCenter);
    lblDate->setTextFormat(Qt::PlainText);
    lblDate->setAutoFillBackground(true);
    lblDate->setBackgroundRole(QPalette::Base);
    QFont bold = lblDate->font();
    bold.setBold(true);
    lblDate->setFont(bold);
    btnNextMonth = arrowButton(this, "btnNextMonth", QStringLiteral("\u203A"), QStringLiteral("Next month"), 167);
    btnNextYear = arrowButton(this, "btnNextYear", QStringLiteral("\u00BB"), QStringLiteral("Next year"), 183);

    calSelect = place(new TzvCalendar, this, "calSelect", 11, 31, 192, 160);

    edtTime = place(new QLineEdit, this, "edtTime", 210, 10, 96, 21);
    edtTime->setFont(bold);
    lstHour = place(new QListWidget, this, "lstHour", 210, 30, 54, 160);
    // The row number is the hour: lstMinuteClick reads the row, not the caption. Adding or
    // reordering rows would change the times written.
    for (int hour = 0; hour < 24; ++hour) {
        if (hour < 10)
            lstHour->addItem(QStringLiteral("  %1").arg(hour));
        else if (hour == 12)
            lstHour->addItem(QStringLiteral("12 --"));
        else
            lstHour->addItem(QString::number(hour));
    }
    // Each row stands for five minutes, so row 7 is :35. The dashes only mark the quarter hours,
    // and the row, not the caption, is read back.
    lstMinute = place(new QListWidget, this, "lstMinute", 266, 30, 40, 160);
    for (int minute = 0; minute < 60; minute += 5)
        lstMinute->addItem(QStringLiteral(":%1%2")
                               .arg(minute, 2, 10, QLatin1Char('0'))
                               .arg(minute % 15 == 0 ? QStringLiteral(" --") : QString()));
    // Small rows, so that the twelve minutes fit without a scroll bar.
    QFont small = lstHour->font();
    small.setPointSizeF(8);
    for (QListWidget *list : {lstHour, lstMinute}) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setFont(small);
        list->setUniformItemSizes(true);
        // Twelve rows of 13 pixels take 156 of the list's 160.
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSizeHint(QSize(0, 13));
    }

    btnOK = pushButton(this, "btnOK", QStringLiteral("OK"), 325, 8, 72, 21);
    btnOK->setDefault(true);
    btnCancel = pushButton(this, "btnCancel", QStringLiteral("Cancel"), 325, 37, 72, 21);
    btnToday = pushButton(this, "btnToday", QStringLiteral("Today"), 10, 192, 42, 17);
    btnNow = pushButton(this, "btnNow", QStringLiteral("Now"), 210, 192, 36, 17);
    btnMidnight = pushButton(this, "btnMidnight", QStringLiteral("Midnight"), 248, 192, 58, 17);
    for (QPushButton *small : {btnToday, btnNow, btnMidnight}) {
        QFont f = small->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        small->setFont(f);
    }
    setFixedSize(397 + 2 * kBorder, 221 + 2 * kBorder);
    // Comes after all parts are placed and the size is fixed, because it shifts those parts and
    // adds to the current width.
    fitDateLabel();

    setTabOrder(calSelect, edtTime);
    setTabOrder(edtTime, lstHour);
    setTabOrder(lstHour, lstMinute);
    setTabOrder(lstMinute, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, btnToday);
    setTabOrder(btnToday, btnNow);
    setTabOrder(btnNow, btnMidnight);

    // Enter on the calendar is the dialog's OK, as anywhere else in the form.
    if (auto *view = calSelect->findChild<QAbstractItemView *>())
        view->installEventFilter(this);

    calSelect->SetOnChange([this](TzvCalendar *) { calSelectChange(); });
    connect(btnPrevYear, &QToolButton::clicked, this, ui::guarded([this](bool) { moveCalendar(-12); }));
    connect(btnPrevMonth, &QToolButton::clicked, this, ui::guarded([this](bool) { moveCalendar(-1); }));
    connect(btnNextMonth, &QToolButton::clicked, this, ui::guarded([this](bool) { moveCalendar(1); }));
    connect(btnNextYear, &QToolButton::clicked, this, ui::guarded([this](bool) { moveCalendar(12); }));
    connect(btnToday, &QPushButton::clicked, this, ui::guarded(this, &TzvfrmDtTm::btnTodayClick));
    connect(btnNow, &QPushButton::clicked, this, ui::guarded(this, &TzvfrmDtTm::btnNowClick));
    connect(btnMidnight, &QPushButton::clicked, this, ui::guarded(this, &TzvfrmDtTm::btnMidnightClick));
    connect(btnOK, &QPushButton::clicked, this, ui::guarded(this, &TzvfrmDtTm::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A move to another row, by mouse or key, arrives through currentRowChanged; a click on the
    // row that is already current arrives only through itemClicked. A click on a new row runs the
    // handler twice, and the second run writes the same text again.
    connect(lstHour, &QListWidget::currentRowChanged, this, ui::guarded([this](int) { lstHourClick(); }));
    connect(lstHour, &QListWidget::itemClicked, this, ui::guarded([this](QListWidgetItem *) { lstHourClick(); }));
    connect(lstMinute, &QListWidget::currentRowChanged, this, ui::guarded([this](int) { lstMinuteClick(); }));
    connect(lstMinute, &QListWidget::itemClicked, this,
            ui::guarded([this](QListWidgetItem *) { lstMinuteClick(); }));
    connect(edtTime, &QLineEdit::textChanged, this, ui::guarded([this](const QString &) { edtTimeChange(); }));

    // Opens the hour list on the working day: with 6 on top, twelve rows show 6 to 17.
    lstHour->scrollToItem(lstHour->item(6), QAbstractItemView::PositionAtTop);
    m_listUpdate = false;
    // Fills the date label for the first time, as the calendar reports only later changes.
    calSelectChange();
}

void TzvfrmDtTm::fitDateLabel()
{
    // The label holds the longest date of any month ("September 30, 2028" in English) in its
    // bold font; where that needs more room than the layout gives, the calendar side widens
    // and everything right of the label moves along.
    const QFontMetrics metrics(lblDate->font());
    int needed = 0;
    // Day 28 exists in every month and has two digits, so it measures as a long date of that
    // month.
    for (int month = 1; month <= 12; ++month) {
        const QString longest = FormatDateTime(u"mmmm d, yyyy", TDateTime::fromDate(QDate(2028, month, 28)));
        needed = std::max(needed, metrics.horizontalAdvance(longest));
    }
    // Room for the frame on both sides and 8 pixels of air. With a widest text of 140 and a frame
    // of 1 this gives 150, so a label of 124 grows by 26.
    needed += 2 * lblDate->frameWidth() + 8;
    const int extra = needed - lblDate->width();
    if (extra <= 0)
        return;
    lblDate->resize(lblDate->width() + extra, lblDate->height());
    calSelect->resize(calSelect->width() + extra, calSelect->height());
    bvlFrame->resize(bvlFrame->width() + extra, bvlFrame->height());
    for (QWidget *part : std::initializer_list<QWidget *>{btnNextMonth, btnNextYear, edtTime, lstHour, lstMinute, btnNow,
                                                          btnMidnight, btnOK, btnCancel})
        part->move(part->x() + extra, part->y());
    setFixedSize(width() + extra, height());
}

// Call once per form, before it is shown: every call narrows it again. Hiding moves nothing by
// itself, so the frame, the buttons and the window are pulled in by 104 pixels, the time field's
// 96 plus 8. The hidden field still feeds btnOKClick and has to be empty for an answer without a
// time.
void TzvfrmDtTm::SetDateOnly()
{
    for (QWidget *part : std::initializer_list<QWidget *>{edtTime, lstHour, lstMinute, btnNow, btnMidnight})
        part->hide();
    const int narrower = edtTime->width() + 8;
    bvlFrame->resize(bvlFrame->width() - narrower, bvlFrame->height());
    btnOK->move(btnOK->x() - narrower, btnOK->y());
    btnCancel->move(btnOK->x(), btnCancel->y());
    setFixedSize(width() - narrower, height());
}

bool TzvfrmDtTm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Clicking the button takes the same path as the mouse, with the time checked before
            // the dialog closes. Returning true keeps the key from the calendar.
            btnOK->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            btnCancel->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TzvfrmDtTm::calSelectChange()
{
    lblDate->setText(FormatDateTime(u"mmmm d, yyyy", TDateTime::fromDate(calSelect->selectedDate())));
    m_nowChosen = false;
}

void TzvfrmDtTm::moveCalendar(int months)
{
    // addMonths falls back to the last day of a shorter month: one month after January 31 is
    // February 28 or 29.
    calSelect->setSelectedDate(calSelect->selectedDate().addMonths(months));
}

void TzvfrmDtTm::clearListSelections()
{
    // Setting a row to -1 fires currentRowChanged, which the flag makes both list handlers ignore.
    m_settingLists = true;
    for (QListWidget *list : {lstHour, lstMinute}) {
        list->setCurrentRow(-1);
        list->clearSelection();
    }
    m_settingLists = false;
}

void TzvfrmDtTm::btnTodayClick()
{
    calSelect->setSelectedDate(ServerToday().toQDate());
    // Needed besides clearing the field: a minute picked without an hour selects a row but writes
    // no text, and clearing an empty field reports no change that would reset the lists.
    clearListSelections();
    edtTime->clear();
}

void TzvfrmDtTm::btnNowClick()
{
    calSelect->setSelectedDate(ServerToday().toQDate());
    edtTime->setText(FormatDateTime(u"hh:nn", SessionNow()));
    // Set last: the two changes above clear it on their way.
    m_nowChosen = true;
}

void TzvfrmDtTm::btnMidnightClick()
{
    // Stands for the end of the selected day, not its start, so the date stays as it is. The text
    // change then clears both lists.
    edtTime->setText(QStringLiteral("23:59"));
}

void TzvfrmDtTm::lstHourClick()
{
    if (m_settingLists || lstHour->currentRow() < 0)
        return;
    // An hour alone means the full hour: picking 14 selects the :00 row and gives 14:00. A minute
    // picked earlier is kept. The flag stops the row change from calling lstMinuteClick, which is
    // called once below.
    if (lstMinute->currentRow() < 0) {
        m_settingLists = true;
        lstMinute->setCurrentRow(0);
        m_settingLists = false;
    }
    lstMinuteClick();
}

void TzvfrmDtTm::lstMinuteClick()
{
    if (m_settingLists || lstHour->currentRow() < 0 || lstMinute->currentRow() < 0)
        return;
    // Tells edtTimeChange that the text comes from the lists; otherwise it would clear the rows
    // just picked. Hour row 14 and minute row 7 give "14:35 ", whose trailing space btnOKClick
    // trims.
    m_listUpdate = true;
    edtTime->setText(QStringLiteral("%1:%2 ")
                         .arg(lstHour->currentRow(), 2, 10, QLatin1Char('0'))
                         .arg(lstMinute->currentRow() * 5, 2, 10, QLatin1Char('0')));
    m_listUpdate = false;
}

// Runs on every change of the text. A time typed or set by a button no longer matches the selected
// rows, so they are cleared; either way the answer stops being Now.
void TzvfrmDtTm::edtTimeChange()
{
    if (!m_listUpdate)
        clearListSelections();
    m_nowChosen = false;
}

void TzvfrmDtTm::btnOKClick()
{
    QString text = edtTime->text().trimmed();
    if (m_requireTime && text.isEmpty()) {
        ShowError(QStringLiteral("An entry for time is required."));
        edtTime->setFocus();
        return;
    }
    // A time of zero would read as no time at all; one second past midnight keeps it a time.
    if (!text.isEmpty() && onlyZerosAndColons(text))
        text = QStringLiteral("00:00:01");
    // Stays a null QTime when the field is empty, which is how an answer without a time is passed
    // on.
    QTime time;
    if (!text.isEmpty() && !TextToTime(text, time)) {
        ShowError(QStringLiteral("'%1' is not a valid time.").arg(text));
        edtTime->setFocus();
        return;
    }
    // Shows the text that was really used, trimmed or moved off zero. Writing it runs
    // edtTimeChange, which drops m_nowChosen, so the flag is saved and put back; without that, Now
    // pressed at 00:00 would lose its mark.
    if (edtTime->text() != text) {
        const bool now = m_nowChosen;
        edtTime->setText(text);
        m_nowChosen = now;
    }
    // Stored only after all checks have passed, and before accept ends the dialog and the caller
    // reads it.
    m_chosenTime = time;
    accept();
}

} // namespace zv
