#pragma once

#include "common/dates/DateFunctions.h"
#include "platform/com/EventConnection.h"
#include "platform/com/OleControl.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace zv {
class _tavZvDat;
class tavZvDatSink;
} // namespace zv

namespace modShared {

// A date entry control (ProgID "tavZvDate.tavZvDat") placed on a form: created by its class,
// never linked, with the properties the forms store it with, and its events on handlers.
class HostedDate : public QWidget
{
    Q_OBJECT
public:
    // The window background, as the forms store the control's BackColor.
    static constexpr const char *WindowBackColor = "-2147483643";

    explicit HostedDate(const QString &Name, QWidget *parent = nullptr);
    ~HostedDate() override;

    // Creates the control: date only, exact dates, no time required, empty. Raises
    // com::ComError when the class is not registered or the object is no date control.
    void create(bool PastOnly);
    bool isCreated() const { return bool(m_control); }
    std::shared_ptr<zv::_tavZvDat> control() const { return m_control; }

    // The box's text ("" without a control).
    QString value() const;
    // Written as the control reads it, MM/DD/YYYY, whatever the locale.
    void setValue(const QString &Text);
    void setDate(QDate Date);
    static QString DateText(QDate Date);
    // A date with its time, as the control shows one: MM/DD/YYYY h:mm AM/PM.
    void setDateTime(const QDateTime &Value);
    static QString DateTimeText(const QDateTime &Value);

    // The control's events.
    void setOnNewDateEntered(std::function<void()> Handler) { m_onNewDate = std::move(Handler); }
    void setOnReferenceDate(std::function<void(zv::TDateTime &)> Handler) { m_onReferenceDate = std::move(Handler); }
    // Relative dates ("T", "T-3") count from the server's clock, not this machine's.
    void countFromServerNow();
    // The focus moved from the control to Next, another widget of its window (not another
    // window coming to the front).
    void setOnLeft(std::function<void(QWidget *Next)> Handler);

private:
    void placeInTabOrder(QWidget *Control);

    zv::com::OleControlSite m_site;
    zv::com::EventConnection m_events;
    std::shared_ptr<zv::_tavZvDat> m_control;
    std::shared_ptr<zv::tavZvDatSink> m_sink;
    std::function<void()> m_onNewDate;
    std::function<void(zv::TDateTime &)> m_onReferenceDate;
    std::function<void(QWidget *)> m_onLeft;
    bool m_watchingFocus = false;
};

} // namespace modShared
