#pragma once

#include "common/host/ILYS_SessionEvents.h"

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace modShared {

class HostedDate;
class LookupBox;

// "Database Query": fills a pick list the user may edit from the data of past visits, by
// provider or clinic and date range, with the family's QUERY procedure, waiting for it or
// in the background. The owner reads m_bCloned / m_bAsync after the form hides.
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

    void Form_Load();
    void lookup(LookupBox *Box, int Mode, const char *Procedure);
    void cmdOK_Click();
    void RPCCallback(zv::RpcHandle Handle, const QString &Data);
    void RPCCallbackError(zv::RpcHandle Handle, int ErrorCode, const QString &ErrorText);

    LookupBox *m_clinic = nullptr;
    LookupBox *m_provider = nullptr;
    std::shared_ptr<Sink> m_sink;
    zv::RpcHandle m_handle = 0;
    bool m_bLoaded = false;
};

} // namespace modShared
