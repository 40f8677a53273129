#pragma once

#include "Objects/tavZvDate/DateEntryText.h"

#include <QString>
#include <QWidget>

#include <memory>

class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace zv {
class TzvxBalloon;
}

namespace KepTavZvDate {

class tavZvDatEventSource;

// The date entry control's window and behaviour: the date box txtDate, which takes digits
// and separators, completes and checks dates and steps their fields with the arrow keys, and
// the "..." button cmdDate, which opens the date service's calendar.
class tavZvDatForm : public QWidget
{
    Q_OBJECT

public:
    explicit tavZvDatForm(std::shared_ptr<tavZvDatEventSource> events, QWidget *parent = nullptr);
    ~tavZvDatForm() override;

    bool DateOnly() const { return m_flags.DateOnly; }
    void SetDateOnly(bool value);
    bool RequireTime() const { return m_flags.RequireTime; }
    void SetRequireTime(bool value);
    bool ExactOnly() const { return m_flags.ExactOnly; }
    void SetExactOnly(bool value) { m_flags.ExactOnly = value; }
    bool PastOnly() const { return m_flags.PastOnly; }
    void SetPastOnly(bool value) { m_flags.PastOnly = value; }
    // The box's background as the decimal text of an OLE colour number.
    QString BackColor() const;
    // Raises com::ComError for a text that is no colour number.
    void SetBackColor(const QString &value);
    bool EntryEnabled() const;
    void SetEntryEnabled(bool value);
    QString Value() const;
    void SetValue(const QString &value);
    bool HasTime() const;
    bool Validated() const { return m_validated; }

    QLineEdit *txtDate = nullptr;
    QPushButton *cmdDate = nullptr;

private:
    friend class DateTextBox;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // Validation: true with text replaced by its normal form; false after the error box and
    // the restore of the last accepted text.
    bool ValidateText(QString &text);
    void RejectEntry(const QString &message, const QString &title);
    void RestoreLastAccepted();
    QDate GetReferenceDay();
    // The check on leaving the box or pressing Enter; false when the text was refused.
    bool CheckEntry();
    void ReturnFocus();

    void txtDateChange();
    bool txtDateKeyPress(QKeyEvent *event);
    bool txtDateArrowKey(int key);
    void txtDateEnter();
    void cmdDateClick();
    void setBoxText(const QString &text);
    // A key the box does not take: a beep and a tip under the box saying how a date is typed,
    // shown until the box holds a whole date, is emptied or loses the focus.
    void SignDroppedKey(QChar c);
    // The tip under the box on how a date is typed, headed Caption.
    void ShowKeyTip(const QString &Caption);
    void HideKeyTip();

    std::shared_ptr<tavZvDatEventSource> m_events;
    DateEntryFlags m_flags;
    zv::TDateTime m_currentDate;
    QString m_lastAccepted;
    bool m_validated = false;
    quint32 m_backColor = 0;
    bool m_checking = false;
    zv::TzvxBalloon *m_keyTip = nullptr; // a child of txtDate, made on the first dropped key
};

} // namespace KepTavZvDate
