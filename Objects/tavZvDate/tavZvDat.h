#pragma once

#include "common/components/_tavZvDat.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/OleControl.h"

#include <QPointer>

#include <memory>

namespace KepTavZvDate {

class tavZvDatEventSource;
class tavZvDatForm;

// The date entry control as its hosts see it: the properties of _tavZvDat, its window for
// the host's form, and its events on a connection point. The window goes with the object.
class tavZvDat : public zv::_tavZvDat, public zv::com::IOleControl, public zv::com::IConnectionPointContainer
{
public:
    tavZvDat();
    ~tavZvDat() override;

    bool DateOnly() override;
    void SetDateOnly(bool Value) override;
    bool RequireTime() override;
    void SetRequireTime(bool Value) override;
    QString BackColor() override;
    void SetBackColor(const QString &Value) override;
    bool Enabled() override;
    void SetEnabled(bool Value) override;
    QString Value() override;
    void SetValue(const QString &Value) override;
    bool ExactOnly() override;
    void SetExactOnly(bool Value) override;
    bool PastOnly() override;
    void SetPastOnly(bool Value) override;
    bool HasTime() override;
    bool Validated() override;

    QWidget *controlWidget(QWidget *parent) override;
    void controlShow() override;
    void controlTerminate() override;

    std::shared_ptr<zv::com::IConnectionPoint> findConnectionPoint(const QUuid &iid) override;

private:
    // Raises com::ComError once the host destroyed the window.
    tavZvDatForm &form() const;

    std::shared_ptr<tavZvDatEventSource> m_events;
    QPointer<tavZvDatForm> m_form;
    bool m_placed = false;
};

} // namespace KepTavZvDate
