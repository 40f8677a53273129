#pragma once

#include "components/zvActiveForms/LiveObjects.h"
#include "platform/com/ComError.h"
#include "platform/com/OleControl.h"

#include <QPointer>
#include <QString>

namespace zvActiveForms {

// A framework control as its host sees it: the COM object holding the control's form, which
// it makes and initialises when it is made. The form goes to the host's window on request;
// Terminate (or the object's release) runs the form's destroy handling. Interface is the
// control's default interface (one derived from zv::IzvBaseFormX).
template <class Form, class Interface>
class FormObject : public Interface, public zv::com::IOleControl
{
public:
    FormObject()
        : m_form(new Form)
    {
        try {
            m_form->Initialize();
        } catch (...) {
            delete m_form.data();
            throw;
        }
    }
    ~FormObject() override
    {
        if (!m_form)
            return;
        m_form->Terminate();
        // A form never placed on a host window has no parent to delete it.
        if (!m_placed)
            delete m_form.data();
    }

    bool Visible() override { return form().isVisible(); }
    void SetVisible(bool Value) override { form().setVisible(Value); }
    bool Enabled() override { return form().isEnabled(); }
    void SetEnabled(bool Value) override { form().setEnabled(Value); }
    QString HelpFile() override { return form().HelpFile(); }
    void SetHelpFile(const QString &Value) override { form().setHelpFile(Value); }

    QWidget *controlWidget(QWidget *parent) override
    {
        Form &f = form();
        if (!m_placed) {
            f.setParent(parent);
            m_placed = true;
        }
        return &f;
    }
    void controlShow() override {}
    void controlTerminate() override
    {
        if (m_form)
            m_form->Terminate();
    }

protected:
    // Raises com::ComError once the host destroyed the window.
    Form &form() const
    {
        if (!m_form)
            throw zv::com::ComError(QStringLiteral("The control's window is gone"), zv::com::hresult::Fail);
        return *m_form;
    }

private:
    QPointer<Form> m_form;
    bool m_placed = false;
    LiveObject m_live;
};

// The tile members of zv::IzvButtonFormX.
template <class Form, class Interface>
class ButtonFormObject : public FormObject<Form, Interface>
{
public:
    QString Caption() override { return this->form().Caption(); }
    void SetCaption(const QString &Value) override { this->form().setCaption(Value); }
    bool ThemeAware() override { return this->form().ThemeAware(); }
    void SetThemeAware(bool Value) override { this->form().setThemeAware(Value); }
};

// The button members of zv::IzvButtonX.
template <class Form, class Interface>
class ButtonObject : public FormObject<Form, Interface>
{
public:
    QString Caption() override { return this->form().Caption(); }
    void SetCaption(const QString &Value) override { this->form().setCaption(Value); }
    QImage Glyph() override { return this->form().Glyph(); }
    void SetGlyph(const QImage &Value) override { this->form().setGlyph(Value); }
    int Layout() override { return this->form().Layout(); }
    void SetLayout(int Value) override { this->form().setButtonLayout(Value); }
    int NumGlyphs() override { return this->form().NumGlyphs(); }
    void SetNumGlyphs(int Value) override { this->form().setNumGlyphs(Value); }
};

// The cover view members of zv::IzvCoverX.
template <class Form, class Interface>
class CoverObject : public FormObject<Form, Interface>
{
public:
    QString Layout() override { return this->form().Layout(); }
    void SetLayout(const QString &Value) override { this->form().setViewLayout(Value); }
    void RefreshList() override { this->form().RefreshList(); }
    QString DetailTitle() override { return this->form().DetailTitle(); }
};

} // namespace zvActiveForms
