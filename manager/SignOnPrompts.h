#pragma once

#include "platform/ui/Prompts.h"

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace zv {
class TzvRPCBroker;
}

namespace zvManager {

// In force while the broker signs zvManager on: the sign-on form's box for a call that met
// the connection's loss (the bare socket error) and its box of the server's login refusal are
// held back, as the utility tells both in its own words (what was being done and what can be
// done now). Every other question goes to the handler it replaced, which it restores when it
// goes.
class SignOnPrompts : public zv::ui::PromptHandler
{
public:
    explicit SignOnPrompts(zv::TzvRPCBroker &broker);
    ~SignOnPrompts() override;
    SignOnPrompts(const SignOnPrompts &) = delete;
    SignOnPrompts &operator=(const SignOnPrompts &) = delete;

    int message(const zv::ui::MessageRequest &request) override;
    int runModal(QDialog &dialog) override;
    QStringList chooseFiles(const zv::ui::FileRequest &request) override;
    void showModeless(QWidget &window) override;
    zv::ui::PrintRange choosePrint(const zv::ui::PrintRequest &request) override;
    void beep() override;

    // How many boxes were held back.
    int heldBack() const { return m_held; }
    // The login message of the server's refusal whose box was held back; empty when none.
    const QString &refusal() const { return m_refusal; }

private:
    zv::TzvRPCBroker &m_broker;
    zv::ui::PromptHandler &m_next;
    zv::ui::PromptHandler *m_replaced = nullptr;
    int m_held = 0;
    QString m_refusal;
};

} // namespace zvManager
