#pragma once

#include "common/dates/DateFunctions.h"
#include "controls/dates/TzvDateEdit.h"
#include "controls/zvControlsExport.h"

#include <functional>

class QToolButton;

namespace zv {

// A free-text date box: whatever is typed is read by the server ("T+1", "NOW", "5 JAN 2004
// 14:05"); the "..." button opens the date-time dialog. The value is a FileMan date.
class ZV_CONTROLS_EXPORT TzvDateBox : public TzvDateEdit
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TzvDateBox *sender)>;

    explicit TzvDateBox(QWidget *parent = nullptr);

    bool AllowFutureDates() const { return m_allowFutureDates; }
    void SetAllowFutureDates(bool allow) { m_allowFutureDates = allow; }
    // Date only: clears RequireTime and drops the value's time; a change shows the value
    // again unless the user has typed since it was shown.
    bool DateOnly() const { return m_dateOnly; }
    void SetDateOnly(bool dateOnly);
    // Requiring a time clears DateOnly.
    bool RequireTime() const { return m_requireTime; }
    void SetRequireTime(bool require);

    // Reading converts the current text through the server (0 for an empty text) and keeps
    // the result as the value; writing shows the value.
    TFMDate FMDateTime();
    void SetFMDateTime(TFMDate value);
    TDateTime DateTime();
    void SetDateTime(TDateTime value);

    // The first failed check, empty when the entry is acceptable (an empty text is):
    // "Invalid Date/Time", "Time Required", "Time not Allowed", "Future Dates not Allowed".
    void Validate(QString &message);
    // Valid and not empty.
    bool IsValid();
    // "NOW" after the dialog's Now or for the typed text now; else the relative text of the
    // typed date; empty for an empty or rejected text.
    void GetRelativeTime(QString &text);

    // The borderless, compact look of a field inside a template.
    void SetTemplateField(bool templateField);
    bool TemplateField() const { return m_templateField; }

    // The text's change (the user's or the box's own).
    void SetOnChange(TNotifyEvent handler) { m_onChange = std::move(handler); }

    // Opens the date-time dialog on the box's date.
    void ButtonClick();
    QToolButton *Button() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateText();
    void Change();
    void placeButton();

    bool m_allowFutureDates = true;
    bool m_dateOnly = false;
    bool m_requireTime = false;
    TFMDate m_fmDateTime = 0;
    QString m_displayPattern = QStringLiteral("dd-mmm-yyyy hh:nn|dd-mmm-yyyy");
    bool m_nowChosen = false;
    bool m_showingValue = false;  // UpdateText is setting the text
    bool m_textShowsValue = true; // the text is the value's, not typed since
    bool m_templateField = false;
    QToolButton *m_button = nullptr;
    int m_normalButtonWidth = 0; // the box's height when it was made
    int m_buttonWidth = 0;
    TNotifyEvent m_onChange;
};

} // namespace zv
