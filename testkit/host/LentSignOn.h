#pragma once

#include "common/session/SignOnOffer.h"
#include "testkit/host/FakeSession.h"

namespace zv::testkit {

// The program's sign-on lent for one test, as zvDemoHost lends its own: a box that says the
// connection is gone offers "Sign On Again", which signs the fake session on (connection state
// 1) when Connects, or fails as a cancelled sign-on. Taken back when it goes. Signs counts the
// sign-ons asked for.
class LentSignOn
{
public:
    LentSignOn(FakeSession &Session, bool Connects = true)
    {
        SetSignOnAgainHandler([this, &Session, Connects](QWidget *) {
            ++m_signs;
            if (Connects)
                Session.setConnectionState(1);
            return Connects;
        });
    }
    ~LentSignOn() { SetSignOnAgainHandler(nullptr); }
    LentSignOn(const LentSignOn &) = delete;
    LentSignOn &operator=(const LentSignOn &) = delete;

    int signs() const { return m_signs; }

private:
    int m_signs = 0;
};

} // namespace zv::testkit
