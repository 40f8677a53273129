#pragma once

#include "broker/TParamValue.h"
#include "manager/SignOnWords.h"
#include "platform/ui/Prompts.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTabWidget;
class QTextEdit;
class QTreeWidget;

namespace zv {
class TzvRPCBroker;
namespace settings {
class RegistryStore;
}
} // namespace zv

namespace zvManager {

// The server parameter that holds the default source path.
inline const QString kDefaultSourceParameter = QStringLiteral("XANQM DEFAULT SOURCE");
// The utility's key of the current user's registry (target folders, the window's place).
inline const QString kManagerKey = QStringLiteral("Software\\Halvorn\\zvManager");

// The services every frame of the management utility shares: the broker and the calls and
// settings built on it.
class TdmodShared : public QObject
{
    Q_OBJECT

public:
    explicit TdmodShared(QObject *parent = nullptr);
    ~TdmodShared() override;

    zv::TzvRPCBroker &RPCBroker() { return *m_broker; }

    void SharedListCall(const QString &procedure, const std::vector<zv::TParamValue> &values, QStringList &list);
    QStringList &SharedList() { return m_sharedList; }

    // False when the server's answer shows a version this utility cannot work with (or it
    // refused the call); a reply lost with the connection is no answer: that error is raised.
    bool CheckServerVersion();
    QString GetParameter(const QString &name, const QString &entity, bool extended = false);
    // Returns false when the server refused the value (shown as an error unless quiet; its
    // reason goes to *refusal when given). A stored value is announced by parameterSaved, so
    // every place showing it reads it again; a stored default source path is read back
    // (ReadDefaultSourcePath) before that.
    bool SetParameter(const QString &name, const QString &value, const QString &entity, bool quiet,
                      QString *refusal = nullptr);
    // A value is on file, stored by SetParameter or found by the read-back after a lost reply:
    // a default source path is read back first, then parameterSaved is announced.
    void ParameterStored(const QString &name);

    // Session lists: caption user, then station, session, process and login time; the
    // session number is the row's data.
    // The columns of a session list: the numbers and the login time as wide as they need,
    // User and Station sharing the room that leaves.
    static void SetSessionColumns(QTreeWidget *list);
    void LoadSessions(QTreeWidget *list, const QString &eventName);
    void AddSessionLine(QTreeWidget *list, const QString &line);
    void RemoveSessionLine(QTreeWidget *list, const QString &line);
    int FindSessionItem(QTreeWidget *list, const QString &session, bool select);
    void UpdateSessionCount(QTreeWidget *list);

    // The default source path as last read from the server. Each new value is passed on,
    // with the trusted sources of the broker's settings, to the rule that decides where an
    // update may register or run files from; until then nothing is registered or run.
    const QString &DefaultSourcePath() const { return m_defaultSource; }
    void SetDefaultSourcePath(const QString &path);
    // Reads the path from the server (no entity) and passes it on.
    QString ReadDefaultSourcePath();

    // Kinds: 0 object registration file, 1 template registration file, 2 all files.
    bool PromptForFile(QString &fileName, int kind, const QString &title, bool save);

    // Printing on the print service's current printer, after the print dialog. With
    // SetPrintSelection(true) the dialog offers "selection" and starts on it.
    void SetPrintSelection(bool selectionPossible) { m_printSelection = selectionPossible; }
    // The range the user chose; once confirmed, the printer's document title is the title.
    zv::ui::PrintRange ExecutePrintDialog(const QString &title);
    void PrintListView(QTreeWidget *list, const QString &title);
    void PrintRichEdit(QTextEdit *edit, const QString &title);

    QString ServerKeyText();
    QString ReadTargetFolder();
    void WriteTargetFolder(const QString &folder);
    bool GetTargetFolder(bool ask);

    // Right-click on a page control's tabs: a menu of its pages by caption.
    void TabMouseUp(QTabWidget *pages, Qt::MouseButton button, const QPoint &position);

    static bool IsCompatibleVersion(const QString &versionLine);
    // The login message of a sign-on reply that refuses logins (state 2), else empty.
    static QString LoginsRefusedMessage(const QStringList &authReply);

    // The login message with which the server refused the last sign-on (its state 2: logins
    // disabled, or a shutdown that blocks them); empty when it was not refused so.
    const QString &SignOnRefusal() const { return m_signOnRefusal; }
    // A change of the Shutdown page that makes the server refuse sign-ons: what the words of a
    // refused sign-on name as having taken.
    LoginChange loginChange() const { return m_loginChange; }
    void setLoginChange(LoginChange change) { m_loginChange = change; }
    // A page has told the refusal's words already (the main form's box then only ends).
    bool isRefusalTold() const { return m_refusalTold; }
    void setRefusalTold(bool told) { m_refusalTold = told; }

Q_SIGNALS:
    void parameterSaved(const QString &name);

private:
    std::unique_ptr<zv::TzvRPCBroker> m_broker;
    QStringList m_sharedList;
    QString m_defaultSource;
    std::unique_ptr<zv::settings::RegistryStore> m_classesRoot;
    std::unique_ptr<zv::settings::RegistryStore> m_currentUser;
    bool m_printSelection = false;
    QString m_signOnRefusal;
    LoginChange m_loginChange = LoginChange::None;
    bool m_refusalTold = false;
};

} // namespace zvManager
