/*
 * Combines a Qt check box with the shared steps for bound fields, holding the current codes, the
 * codes last loaded and the state on entry.
 */
#pragma once

#include "broker/fileman/TFMBoundControl.h"
#include "broker/fileman/TFMValidator.h"

#include <QCheckBox>
#include <QPointer>

namespace zv {

// A check box for a field with two coded values; grayed (when allowed) files "@".
class TFMCheckBox : public QCheckBox, public TFMBoundControl
{
    Q_OBJECT

public:
    explicit TFMCheckBox(QWidget *parent = nullptr);

    TFMValidator *FMValidator() const { return m_validator; }
    void SetFMValidator(TFMValidator *validator) { m_validator = validator; }
    QString FMValueChecked;
    QString FMValueUnchecked;

    // Follows loading and committing, not clicking: between a click and the commit it still holds
    // the earlier code.
    QString InternalValue;
    QString ExternalValue;
    // Set by LoadValue and left alone by CommitValue.
    QString LoadedInternal;
    QString LoadedExternal;
    bool EntryState = false;

    // Remembers the state on entry.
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
    QPointer<TFMValidator> m_validator;
};

} // namespace zv
