#pragma once

#include "broker/fileman/TFMBoundControl.h"
#include "broker/fileman/TFMValidator.h"

#include <QLineEdit>
#include <QPointer>

namespace zv {

// A one-line edit bound to one FileMan field, checked by the server when it is left.
class TFMEdit : public QLineEdit, public TFMBoundControl
{
    Q_OBJECT

public:
    explicit TFMEdit(QWidget *parent = nullptr);

    TFMValidator *FMValidator() const { return m_validator; }
    void SetFMValidator(TFMValidator *validator) { m_validator = validator; }

    QString InternalValue;
    QString ExternalValue;
    QString LoadedInternal;
    QString LoadedExternal;
    QString EntryText;

    // Assigns the text as a set-text message would: the value is committed afterwards.
    void SetText(const QString &text);
    virtual bool ValidateValue();

    // Remembers the text on entry, which an invalid or removed value returns to.
    void DoEnter() override;

    void AddFilerEntry(TParamItem &item, int n) override;
    void CommitValue() override;
    void LoadValue(const TFMFieldObj *value) override;
    bool HasRequiredValue() override;

protected:
    QWidget *widget() override { return this; }
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void onTextChanged(const QString &text);

    QPointer<TFMValidator> m_validator;
};

} // namespace zv
