#pragma once

#include <QDialog>

#include <exception>
#include <utility>

namespace zv {

// Carries a failure out of a form's handler to the code that ran the form: the handler's
// exception closes the form as cancelled and is raised again once the modal run returns, so
// broker errors reach the sign-on as they would from a plain call.
class DeferredError
{
public:
    template <class F>
    void run(QDialog &form, F &&f)
    {
        try {
            std::forward<F>(f)();
        } catch (...) {
            m_error = std::current_exception();
            form.reject();
        }
    }

    void rethrow()
    {
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
    }

private:
    std::exception_ptr m_error;
};

} // namespace zv
