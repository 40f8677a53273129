#include "manager/SignOnPrompts.h"

#include "broker/TzvRPCBroker.h"
#include "manager/TdmodShared.h"

namespace zvManager {

SignOnPrompts::SignOnPrompts(zv::TzvRPCBroker &broker)
    : m_broker(broker)
    , m_next(zv::ui::prompts())
{
    m_replaced = zv::ui::setPromptHandler(this);
}

SignOnPrompts::~SignOnPrompts()
{
    zv::ui::setPromptHandler(m_replaced);
}

int SignOnPrompts::message(const zv::ui::MessageRequest &request)
{
    // Given up under the sign-on: whatever the form says now is the lost call's error.
    const bool lost = !m_broker.Connected() && m_broker.lastLoss().reason != zv::TConnectionLoss::None;
    // The sign-on's own reply is in hand only while it runs (the broker's state is put back
    // afterwards): its refusal is taken here.
    const QString refusal = TdmodShared::LoginsRefusedMessage(m_broker.Results());
    const bool refused = !refusal.isEmpty() && request.text.trimmed() == refusal;
    if (refused)
        m_refusal = refusal;
    if (lost || refused) {
        ++m_held;
        return zv::ui::IDOK;
    }
    return m_next.message(request);
}

int SignOnPrompts::runModal(QDialog &dialog)
{
    return m_next.runModal(dialog);
}

QStringList SignOnPrompts::chooseFiles(const zv::ui::FileRequest &request)
{
    return m_next.chooseFiles(request);
}

void SignOnPrompts::showModeless(QWidget &window)
{
    m_next.showModeless(window);
}

zv::ui::PrintRange SignOnPrompts::choosePrint(const zv::ui::PrintRequest &request)
{
    return m_next.choosePrint(request);
}

void SignOnPrompts::beep()
{
    m_next.beep();
}

} // namespace zvManager
