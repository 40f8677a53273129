#pragma once

#include "common/components/tavZvDatEvents.h"
#include "common/zvCommonExport.h"

#include <functional>

namespace zv {

// A tavZvDatEvents sink that calls the handlers a host sets; events without a handler do
// nothing. Hold it in a shared_ptr and advise it (com::EventConnection). A handler that
// refers to its form should hold it in a QPointer: the control may outlive the form.
class ZV_COMMON_EXPORT tavZvDatSink : public tavZvDatEvents
{
public:
    ~tavZvDatSink() override;

    void setOnChange(std::function<void()> handler) { m_change = std::move(handler); }
    void setOnNewDateEntered(std::function<void()> handler) { m_newDateEntered = std::move(handler); }
    void setOnMouseMove(std::function<void(qint16 &, qint16 &, float &, float &)> handler)
    {
        m_mouseMove = std::move(handler);
    }
    void setOnReferenceDate(std::function<void(TDateTime &)> handler) { m_referenceDate = std::move(handler); }

    void Change() override;
    void NewDateEntered() override;
    void MouseMove(qint16 &Button, qint16 &Shift, float &x, float &y) override;
    void ReferenceDate(TDateTime &RefDate) override;

private:
    std::function<void()> m_change;
    std::function<void()> m_newDateEntered;
    std::function<void(qint16 &, qint16 &, float &, float &)> m_mouseMove;
    std::function<void(TDateTime &)> m_referenceDate;
};

} // namespace zv
