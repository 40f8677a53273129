#pragma once

#include "SharedFixture.h"

#include <memory>

// A fake host and a clinical Control made on demand, ended and let go after each test.
template <class Control>
class ControlFixture : public SharedFixture
{
protected:
    void TearDown() override
    {
        if (control)
            control->Terminate();
        control.reset();
        SharedFixture::TearDown();
    }

    // Initialize, prepare and, unless told not to, Show, as the container runs them.
    Control &makeControl(bool show = true)
    {
        control = std::make_unique<Control>();
        control->Initialize();
        prepare(*control);
        if (show)
            control->Show();
        return *control;
    }
    // What a fixture does to a new control before it is shown.
    virtual void prepare(Control &) {}

    std::unique_ptr<Control> control;
};
