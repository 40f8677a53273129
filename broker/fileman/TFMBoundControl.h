#pragma once

#include "broker/fileman/IFMControl.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFMHelp.h"
#include "broker/fileman/TFMHelpObj.h"

#include <QPointer>
#include <QString>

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

protected:
    virtual QWidget *widget() = 0;
    // After the platform's own handling of the focus coming in.
    void enterControl();
    // Before the platform's own handling of the focus going out.
    void leaveControl();
    // Warns that a required value was removed (a single button).
    void warnRequired(const QString &text);

    // Set while a value is loaded, so that loading is never taken for a user's change.
    bool m_loading = false;

private:
    QPointer<TFMGets> m_gets;
    QPointer<TFMFiler> m_filer;
    QPointer<TFMHelp> m_help;
    bool m_modified = false;
};

} // namespace zv
