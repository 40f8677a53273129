#pragma once

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QDialog;

namespace modShared {

// The forms one control opened and that are still open, so that when the control ends it
// closes those and no other control's.
class OpenForms
{
public:
    enum CloseOrder { FirstOpenedFirst, LastOpenedFirst };

    explicit OpenForms(CloseOrder Order = FirstOpenedFirst);

    // Listed once; forms gone meanwhile leave the list.
    void add(QDialog *Form);
    void remove(QDialog *Form);
    // Lists Form while Show runs (Show puts it up and waits for it). False when this went away
    // meanwhile, with the control holding it; then nothing of the control may be touched.
    bool whileOpen(QDialog &Form, const std::function<void()> &Show);
    // Runs Form modally while listed: its result, or -1 when this went away meanwhile, when
    // the form went, or when closeAll ran meanwhile (the control ended).
    int run(QDialog &Form);
    // Cancels every form still open, in the close order; one that fails keeps no other open.
    void closeAll();
    // The forms listed and still open.
    qsizetype count() const;
    bool isClosed() const { return m_bClosed; }

private:
    CloseOrder m_order = FirstOpenedFirst;
    QList<QPointer<QDialog>> m_forms;
    bool m_bClosed = false;
    std::shared_ptr<char> m_alive = std::make_shared<char>(); // its weak copies see this go
};

} // namespace modShared
