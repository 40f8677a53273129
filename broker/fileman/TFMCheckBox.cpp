/*
 * Keeps a check box in step with a field's coded value. Loading turns the stored code into a
 * state, a user's click marks the control as modified, and committing turns the state back into a
 * code and registers the control with its filer, which later asks it for the line to file.
 */
#include "broker/fileman/TFMCheckBox.h"

#include "broker/TParamItem.h"
#include "broker/fileman/TFMFieldObj.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFMValidator.h"
#include "common/mstrings/CanonicNumber.h"

namespace zv {

TFMCheckBox::TFMCheckBox(QWidget *parent)
    : QCheckBox(parent)
{
    // Qt emits clicked for a user's action but not for setCheckState, so loading a value does not
    // count as a change.
    connect(this, &QCheckBox::clicked, this, [this] { SetFMModified(true); });
}

void TFMCheckBox::focusInEvent(QFocusEvent *event)
{
    QCheckBox::focusInEvent(event);
    guardedEnter();
}

void TFMCheckBox::focusOutEvent(QFocusEvent *event)
{
    guardedExit();
    QCheckBox::focusOutEvent(event);
}

void TFMCheckBox::DoEnter()
{
    EntryState = isChecked();
    TFMBoundControl::DoEnter();
}

void TFMCheckBox::CommitValue()
{
    if (!isCommitDue())
        return;
    switch (checkState()) {
    case Qt::Checked:
        InternalValue = FMValueChecked;
        ExternalValue = text();
        break;
    case Qt::PartiallyChecked:
        InternalValue = QStringLiteral("@");
        break;
    case Qt::Unchecked:
        InternalValue = FMValueUnchecked;
        break;
    }
    FMFiler()->AddChangedControl(this);
}

void TFMCheckBox::LoadValue(const TFMFieldObj *value)
{
    value = valueToLoad(value);
    if (!value)
        return;
    const QString v = value->InternalValue;
    if (v == FMValueChecked) {
        setCheckState(Qt::Checked);
        EntryState = true;
    } else {
        EntryState = false;
        // With the codes "Y" and "N", a stored "U" shows as grayed on a tristate box and as
        // unchecked on a two-state one.
        setCheckState(isTristate() && v != FMValueUnchecked ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    RecordIENS = value->IENS();
    InternalValue = v;
    LoadedInternal = v;
    LoadedExternal = value->ExternalValue;
    ExternalValue = LoadedExternal;
}

bool TFMCheckBox::HasRequiredValue()
{
    return !FMRequired || !InternalValue.isEmpty();
}

void TFMCheckBox::AddFilerEntry(TParamItem &item, int n)
{
    // The entry is keyed by n, under which the filer reads the line back.
    item.SetValue({CanonicNumber(n)}, filerHead() + InternalValue);
}

} // namespace zv
