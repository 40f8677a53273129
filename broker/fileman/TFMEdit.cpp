/*
 * Ties the text of a line edit to a server-checked field value. Typing sets the modified flag, and
 * committing sends the text through the validator: an accepted value is shown in its external form
 * and registered with the filer, a refused one gives way to the text held on entry. While
 * m_loading is set, text put in by loading or committing is neither taken for typing nor committed
 * again.
 */
#include "broker/fileman/TFMEdit.h"

#include "broker/TParamItem.h"
#include "broker/fileman/TFMFieldObj.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFMValidator.h"
#include "common/mstrings/CanonicNumber.h"

namespace zv {

TFMEdit::TFMEdit(QWidget *parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &TFMEdit::onTextChanged);
}

void TFMEdit::onTextChanged(const QString &text)
{
    // Compared with the entry text rather than simply set: from "abc", typing "abcd" gives true
    // and deleting the "d" gives false again.
    if (!m_loading)
        SetFMModified(text != EntryText);
}

void TFMEdit::SetText(const QString &text)
{
    setText(text);
    CommitValue();
}

void TFMEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    guardedEnter();
}

void TFMEdit::focusOutEvent(QFocusEvent *event)
{
    guardedExit();
    QLineEdit::focusOutEvent(event);
}

void TFMEdit::DoEnter()
{
    EntryText = text();
    TFMBoundControl::DoEnter();
}

bool TFMEdit::ValidateValue()
{
    if (!m_validator)
        return false;
    m_validator->SetupValidator(FMFile, RecordIENS, text(), FMField);
    if (!m_validator->Validate())
        return false;
    InternalValue = m_validator->ValidatorValues.value(0);
    ExternalValue = m_validator->ValidatorValues.value(1);
    return true;
}

void TFMEdit::CommitValue()
{
    if (m_loading || !isCommitDue() || !m_validator)
        return;
    bool ok = false;
    const QString typed = text();
    // Only removing a value that was there on entry warns here; a field that was already empty on
    // entry goes on to the validator.
    if ((typed.isEmpty() || typed == QLatin1String("@")) && FMRequired && !EntryText.isEmpty()) {
        QString message = QStringLiteral("A value");
        if (!FMDisplayName.isEmpty())
            message += QStringLiteral(" for ") + FMDisplayName;
        warnRequired(message + QStringLiteral(" is required"));
    } else if (ValidateValue()) {
        ok = true;
    }
    if (ok) {
        m_loading = true;
        setText(ExternalValue);
        m_loading = false;
        FMFiler()->AddChangedControl(this);
        return;
    }
    if (m_validator && !m_validator->Errors.empty())
        m_validator->DisplayErrors(this);
    m_loading = true;
    setText(EntryText);
    m_loading = false;
    // With the flag cleared the restored text is no longer due, so leaving again without typing
    // commits nothing.
    SetFMModified(false);
    setFocus(Qt::OtherFocusReason);
}

void TFMEdit::LoadValue(const TFMFieldObj *value)
{
    value = valueToLoad(value);
    if (!value)
        return;
    m_loading = true;
    RecordIENS = value->IENS();
    setText(value->ExternalValue);
    InternalValue = value->InternalValue;
    LoadedInternal = InternalValue;
    // Read back from the widget because a line edit may shorten what it is given, as with a
    // maximum length.
    LoadedExternal = text();
    ExternalValue = LoadedExternal;
    m_loading = false;
}

bool TFMEdit::HasRequiredValue()
{
    return !FMRequired || !InternalValue.isEmpty();
}

void TFMEdit::AddFilerEntry(TParamItem &item, int n)
{
    item.SetValue({CanonicNumber(n)}, filerHead() + InternalValue);
}

} // namespace zv
