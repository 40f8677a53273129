#pragma once

#include "common/host/ILYS_SessionEvents.h"

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace modShared {
namespace pickLists {
struct ItemsSnapshot;
}

class HostedDate;
class LookupBox;

// "Database Query": fills a pick list the user may edit from the data of past visits, by
// provider or clinic and date range, with the family's QUERY procedure, waiting for it or
// in the background. The owner reads m_bCloned / m_bAsync after the form hides. While one of
// the form's own boxes is open (isAsking) its holder must not delete it: it says when it is
// done (doneAsking).
class frmFilter : public QDialog
{
    Q_OBJECT
public:
    explicit frmFilter(QWidget *parent = nullptr);
    // A call still pending is abandoned: nobody is left to receive its answer.
    ~frmFilter() override;

    QString m_sRpcRoutine = QStringLiteral("TAVICDPR");
    int m_iTo = 0;           // in: the target to preselect; out: the target chosen
    bool m_bUseAsync = false;
    bool m_bAsync = false;   // a background query runs
    bool m_bCloned = false;  // a query has ended

    // Abandons the pending background call, if any; the flags stay as they are.
    void AbortAsync();
    // Lets the pending background call, if any, run on without this form (its owner is
    // closing): its end is still announced, the notice or the error shown as the form would.
    // The form no longer abandons it when it goes.
    void detachAsync();
    // True while a box or form of the form's own is open: the notice of a query's end, a lookup.
    bool isAsking() const { return m_asking > 0; }
    // The pending call's handle, 0 for none.
    zv::RpcHandle pendingHandle() const { return m_handle; }

    QComboBox *cboTo = nullptr;
    HostedDate *pvDatFrom = nullptr;
    HostedDate *pvDatTo = nullptr;
    QPushButton *cmdClinic = nullptr;
    QLineEdit *txtClinic = nullptr;
    QPushButton *cmdPrv = nullptr;
    QLineEdit *txtPrv = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    QString clinicIen() const;
    QString providerIen() const;
    void setClinic(const QString &Name, const QString &Ien);
    void setProvider(const QString &Name, const QString &Ien);

public Q_SLOTS:
    void reject() override;

Q_SIGNALS:
    // The last of the form's own boxes has closed and the form is done with what it showed.
    void doneAsking();

protected:
    void showEvent(QShowEvent *event) override;

    // What a form fitted to one family changes: the module its errors are reported under, the
    // procedure of its loading step, the pieces sent after the seven common ones (each with
    // its leading "^"), and the notice of a finished background query.
    virtual QString moduleName() const;
    virtual QString loadProcedure() const;
    virtual QString extraQueryPieces() const;
    virtual QString finishedText() const;

private:
    class Sink;
    friend class Sink;
    class Asking;
    friend class Asking;

    void Form_Load();
    // The general lookup of Box; its failures are reported as Procedure's.
    bool lookup(LookupBox *Box, const char *Procedure);
    void cmdOK_Click();
    // Whether a query Name into the chosen target may start: after one whose start or reply
    // was lost and could not be told, only when the user says so. Target: the list's name.
    bool mayStartQuery(const QString &Name, const QString &Target);
    // A query whose start or reply was lost: the target's items, against Before, tell what
    // stands; the user is told, and the form ends as after a query.
    void queryLost(const QString &Name, const QString &Target, const pickLists::ItemsSnapshot &Before);
    void RPCCallback(zv::RpcHandle Handle, const QString &Data);
    void RPCCallbackError(zv::RpcHandle Handle, int ErrorCode, const QString &ErrorText);

    LookupBox *m_clinic = nullptr;
    LookupBox *m_provider = nullptr;
    std::shared_ptr<Sink> m_sink;
    zv::RpcHandle m_handle = 0;
    int m_asking = 0;
    bool m_bLoaded = false;
};

} // namespace modShared
