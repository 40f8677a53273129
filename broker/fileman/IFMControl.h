#pragma once

#include <QString>
#include <QStringList>

namespace zv {

class TFMFieldObj;
class TParamItem;

// What a control bound to a FileMan field offers its gets and filer components.
class IFMControl
{
public:
    virtual ~IFMControl() = default;

    // Puts the control's filing line (and word-processing lines) under entry number n.
    virtual void AddFilerEntry(TParamItem &item, int n) = 0;
    // On leaving the control: checks the edited value and registers it with the filer.
    virtual void CommitValue() = 0;
    // Shows value; with nullptr, the control's own field from its gets component.
    virtual void LoadValue(const TFMFieldObj *value) = 0;
    virtual bool HasRequiredValue() = 0;
    virtual QString GetDisplayName() = 0;
    // Finds and keeps the control's own help entry in the reply of a gets call.
    virtual void LoadFieldHelp(const QStringList &reply) = 0;
    virtual void SetRecordIENS(const QString &iens) = 0;
};

} // namespace zv
