#pragma once

#include "common/dates/DateFunctions.h"

#include <QObject>
#include <QString>

#include <functional>

namespace zv {
class TzvDateBox;
}

namespace zvImaging70 {

// The date box of a capture page: a typed date is applied when the box is left, and by the
// save when the box still holds typed text (a date typed and Save clicked at once); a text
// that is no date stops the save with the focus in the box. The pages file a day: a typed
// time ("T-1@14:00", "12/15/2026 14:00") is read and dropped, and the box shows the day, so
// what it shows is what it takes back.
class CaptureDateBox : public QObject
{
public:
    // Exit applies the box's text to the page; it is called only for text not yet applied.
    CaptureDateBox(zv::TzvDateBox *Box, std::function<void()> Exit);

    // The server's reading of the box's text, the day alone: 0 for an empty text, 0 or less
    // for one it cannot read. A time after a blank ("12/15/2026 14:00") is read as after "@".
    zv::TFMDate Read() const;
    // Shows the day of Value (nothing for 0); the box's text counts as applied.
    void Show(zv::TFMDate Value);
    // The typed text stays in view and counts as applied, as Value (0 when it is no date).
    void KeepText(zv::TFMDate Value);
    // Applies typed text not yet applied.
    void Settle();
    // True when the box holds a date, or nothing while a date is not Required; otherwise says
    // '"13/45/2024" is not a valid date.' and puts the focus in the box.
    bool Check(bool Required);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool typed() const;

    zv::TzvDateBox *m_box; // the page's, which owns this
    std::function<void()> m_exit;
    QString m_shown;
    zv::TFMDate m_value = 0; // of m_shown
};

} // namespace zvImaging70
