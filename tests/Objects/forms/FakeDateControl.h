#pragma once

#include "common/components/DateClassIds.h"
#include "common/components/_tavZvDat.h"
#include "common/components/tavZvDatEvents.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/OleControl.h"

#include <QDate>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

// A stand-in for the date entry control, registered under its ProgID in the test process:
// it keeps its properties, accepts only empty texts and MM/DD/YYYY dates (as the control
// would, after normalising; with "h:mm AM" after them unless it takes dates only), and fires
// its events when the test says so.
class FakeDateControl : public zv::com::IOleControl, public zv::_tavZvDat, public zv::com::IConnectionPointContainer
{
public:
    QWidget *controlWidget(QWidget *parent) override
    {
        if (!m_box) {
            m_box = new QLineEdit(parent);
            m_box->setObjectName(QStringLiteral("txtDate"));
            m_box->setText(m_value);
        }
        return m_box;
    }
    void controlShow() override { ++shown; }
    void controlTerminate() override { ++terminated; }

    bool DateOnly() override { return m_dateOnly; }
    void SetDateOnly(bool v) override { m_dateOnly = v; }
    bool RequireTime() override { return m_requireTime; }
    void SetRequireTime(bool v) override { m_requireTime = v; }
    QString BackColor() override { return m_backColor; }
    void SetBackColor(const QString &v) override { m_backColor = v; }
    bool Enabled() override { return m_enabled; }
    void SetEnabled(bool v) override { m_enabled = v; }
    QString Value() override { return m_value; }
    void SetValue(const QString &v) override
    {
        writes << v;
        const QString text = v == QLatin1String("0") ? QString() : v;
        const bool dateTime = !m_dateOnly && QLocale::c().toDateTime(text, QStringLiteral("MM/dd/yyyy h:mm AP")).isValid();
        if (!text.isEmpty() && !dateTime && !QDate::fromString(text, QStringLiteral("MM/dd/yyyy")).isValid()) {
            refused << v;
            return;
        }
        setShown(text);
    }
    bool ExactOnly() override { return m_exactOnly; }
    void SetExactOnly(bool v) override { m_exactOnly = v; }
    bool PastOnly() override { return m_pastOnly; }
    void SetPastOnly(bool v) override { m_pastOnly = v; }
    bool HasTime() override { return m_value.contains(QLatin1Char(':')); }
    bool Validated() override { return true; }

    std::shared_ptr<zv::com::IConnectionPoint> findConnectionPoint(const QUuid &iid) override
    {
        return iid == zv::tavZvDatEvents::iid() ? m_events : nullptr;
    }

    // The user entered (or picked) a date.
    void enter(const QString &text)
    {
        setShown(text);
        m_events->forEach([](zv::tavZvDatEvents &sink) { sink.NewDateEntered(); });
    }
    // What the host answers for the reference day (0 when unanswered).
    zv::TDateTime askReferenceDate()
    {
        zv::TDateTime ref(0);
        m_events->forEach([&](zv::tavZvDatEvents &sink) { sink.ReferenceDate(ref); });
        return ref;
    }
    qsizetype sinkCount() const { return m_events->sinkCount(); }

    QStringList writes;  // every text written to Value
    QStringList refused; // those it refused
    int shown = 0;
    int terminated = 0;

private:
    void setShown(const QString &text)
    {
        m_value = text;
        if (m_box)
            m_box->setText(text);
    }

    QPointer<QLineEdit> m_box;
    QString m_value;
    QString m_backColor = QStringLiteral("0");
    bool m_dateOnly = false;
    bool m_requireTime = true;
    bool m_enabled = false;
    bool m_exactOnly = false;
    bool m_pastOnly = true;
    std::shared_ptr<zv::com::ConnectionPoint<zv::tavZvDatEvents>> m_events =
        std::make_shared<zv::com::ConnectionPoint<zv::tavZvDatEvents>>();
};

// Registers FakeDateControl for its lifetime and keeps the controls it made, in order.
class FakeDateClass
{
public:
    FakeDateClass()
    {
        zv::com::ClassRegistry::instance().registerClass(
            zv::dateids::tavZvDatClass(), zv::dateids::tavZvDatProgId(),
            std::make_shared<zv::com::FunctionClassFactory>([this] {
                auto control = std::make_shared<FakeDateControl>();
                made.push_back(control);
                return zv::com::UnknownPtr(std::static_pointer_cast<zv::com::IOleControl>(control));
            }));
    }
    ~FakeDateClass() { zv::com::ClassRegistry::instance().revokeClass(zv::dateids::tavZvDatClass()); }

    std::vector<std::shared_ptr<FakeDateControl>> made;
};
