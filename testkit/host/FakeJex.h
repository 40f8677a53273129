#pragma once

#include "common/host/IJEX.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace zv::testkit {

// The host's interface manager: records the controls it was asked to bring forward.
class FakeJex : public IJEX
{
public:
    void ActivateControl(QWidget *Control) override { m_activated << QPointer<QWidget>(Control); }

    const QList<QPointer<QWidget>> &activated() const { return m_activated; }

private:
    QList<QPointer<QWidget>> m_activated;
};

} // namespace zv::testkit
