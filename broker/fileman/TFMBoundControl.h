#pragma once

#include "broker/fileman/IFMControl.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFMHelp.h"
#include "broker/fileman/TFMHelpObj.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace zv {

enum TCntrlOption : unsigned { coValOnExit = 1 };

// What the four bound controls share: the field they show, the components they work with,
// and the entering and leaving steps around each control's own handling.
class TFMBoundControl : public IFMControl
{
public:
    virtual ~TFMBoundControl();

    QString FMFile;
    QString FMField;
    bool FMRequired = false;
    QString FMDisplayName;
    unsigned FMCtrlOptions = 0;
    QString RecordIENS;
    std::optional<TFMHelpObj> HelpEntry;

    TFMGets *FMGets() const { return m_gets; }
    void SetFMGets(TFMGets *gets);
    TFMFiler *FMFiler() const { return m_filer; }
    void SetFMFiler(TFMFiler *filer);
    TFMHelp *FMHelp() const { return m_help; }
    void SetFMHelp(TFMHelp *help) { m_help = help; }

    bool FMModified() const { return m_modified; }
    void SetFMModified(bool modified);

    QString GetDisplayName() override { return FMDisplayName; }
    void LoadFieldHelp(const QStringList &reply) override;
    void SetRecordIENS(const QString &iens) override;

    // The focus steps, also reachable without a window system. A control that keeps its
    // value on entry overrides DoEnter and calls this one after.
    virtual void DoEnter();
    virtual void DoExit();

protected:
    virtual QWidget *widget() = 0;
    // After the platform's own handling of the focus coming in.
    void guardedEnter();
    // Before the platform's own handling of the focus going out.
    void guardedExit();
    // Warns that a required value was removed (a single button).
    void warnRequired(const QString &text);

    // The control's own field in its gets component, if any.
    const TFMFieldObj *ownFieldValue() const;
    // The value to load: the one given or, with nullptr, the control's own field.
    const TFMFieldObj *valueToLoad(const TFMFieldObj *value) const { return value ? value : ownFieldValue(); }
    // "file^field^iens^", the start of the control's filing line.
    QString filerHead() const;
    // A change is registered with the filer on leaving only when asked for and made.
    bool isCommitDue() const { return (FMCtrlOptions & coValOnExit) && FMModified() && FMFiler(); }
    // Word-processing controls: loaded required text may not be emptied; restore puts the
    // loaded lines back. Otherwise a due change is registered with the filer.
    void commitWPText(bool isEmpty, const std::function<void(const TFMFieldObj &loaded)> &restore);

    // Set while a value is loaded, so that loading is never taken for a user's change.
    bool m_loading = false;

private:
    QPointer<TFMGets> m_gets;
    QPointer<TFMFiler> m_filer;
    QPointer<TFMHelp> m_help;
    bool m_modified = false;
};

} // namespace zv
