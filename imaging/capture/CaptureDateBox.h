#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace zv {
class TzvDateBox;
}

namespace zvImaging70 {

// The date box of a capture page: a typed date is applied when the box is left, and by the
// save when the box still holds typed text (a date typed and Save clicked at once); a text
// that is no date stops the save with the focus in the box.
class CaptureDateBox : public QObject
{
public:
    // Exit applies the box's text to the page; it is called only for text not yet applied.
    CaptureDateBox(zv::TzvDateBox *Box, std::function<void()> Exit);

    // The box's text as it stands counts as applied (after the page has shown a value in it).
    void Shown();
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
};

} // namespace zvImaging70
