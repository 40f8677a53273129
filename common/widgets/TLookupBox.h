#pragma once

#include "common/zvCommonExport.h"

#include <QFrame>

#include <functional>

class QLineEdit;
class QPushButton;

namespace zv {

// A read-only text with a "..." button, for values chosen in a lookup dialog.
class ZV_COMMON_EXPORT TLookupBox : public QFrame
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TLookupBox *sender)>;

    explicit TLookupBox(QWidget *parent = nullptr);

    // The button's text; the button is as wide as it plus 5 pixels.
    QString Caption() const;
    void SetCaption(const QString &caption);
    QString Text() const;
    void SetText(const QString &text);
    // The edit's change and the button's click, reported with the box as sender; an empty
    // handler removes the routing.
    void SetOnChange(TNotifyEvent handler) { m_onChange = std::move(handler); }
    void SetOnClick(TNotifyEvent handler) { m_onClick = std::move(handler); }
    // Clicks the button.
    void Click();

    QLineEdit *Edit() const { return m_edit; }
    QPushButton *Button() const { return m_button; }

    QSize sizeHint() const override { return {121, 21}; }

private:
    QLineEdit *m_edit = nullptr;
    QPushButton *m_button = nullptr;
    TNotifyEvent m_onChange;
    TNotifyEvent m_onClick;
};

} // namespace zv
