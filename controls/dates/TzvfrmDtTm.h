#pragma once

#include "controls/zvControlsExport.h"

#include <QDialog>
#include <QTime>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace zv {

class TzvCalendar;

// The date-time form: a month calendar with its own month and year arrows, a time text with
// hour and minute lists, and Today, Now and Midnight.
class ZV_CONTROLS_EXPORT TzvfrmDtTm : public QDialog
{
    Q_OBJECT

public:
    explicit TzvfrmDtTm(QWidget *parent = nullptr);

    // OK refuses an empty time while this is set.
    void SetRequireTime(bool require) { m_requireTime = require; }
    // Hides the time part and narrows the form.
    void SetDateOnly();
    // Whether "Now" made the current value (cleared by any later change).
    bool NowChosen() const { return m_nowChosen; }
    // The time OK accepted; invalid when the time text was empty.
    QTime ChosenTime() const { return m_chosenTime; }

    QFrame *bvlFrame = nullptr;
    QToolButton *btnPrevYear = nullptr;
    QToolButton *btnPrevMonth = nullptr;
    QLabel *lblDate = nullptr;
    QToolButton *btnNextMonth = nullptr;
    QToolButton *btnNextYear = nullptr;
    TzvCalendar *calSelect = nullptr;
    QLineEdit *edtTime = nullptr;
    QListWidget *lstHour = nullptr;
    QListWidget *lstMinute = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnToday = nullptr;
    QPushButton *btnNow = nullptr;
    QPushButton *btnMidnight = nullptr;

private:
    void fitDateLabel();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void calSelectChange();
    void moveCalendar(int months);
    void btnTodayClick();
    void btnNowClick();
    void btnMidnightClick();
    void lstHourClick();
    void lstMinuteClick();
    void edtTimeChange();
    void btnOKClick();
    void clearListSelections();

    bool m_requireTime = false;
    bool m_nowChosen = false;
    bool m_listUpdate = false;
    // Set while the lists are changed by the form itself rather than by the user.
    bool m_settingLists = false;
    QTime m_chosenTime;
};

} // namespace zv
