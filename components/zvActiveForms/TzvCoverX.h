#pragma once

#include "common/host/ILYS_SessionEvents.h"
#include "common/mstrings/TaggedValue.h"
#include "components/zvActiveForms/TzvListViewX.h"

#include <memory>

namespace zv {
class ILYS_PatientEvents;
}

namespace zvActiveForms {

// A cover-sheet view of the host's current patient. It loads its list with StartLoad on a
// patient commit, on RefreshList and on UpdateDisplay; only the reply of the latest load is
// listed, an older one is dropped. The selected row's detail comes from LoadDetail.
// A failed load never reads as an empty list: the rows loaded earlier for the same patient
// and choices stay, others are cleared, and the status line says the load failed.
class TzvCoverX : public TzvListViewX
{
    Q_OBJECT
public:
    explicit TzvCoverX(QWidget *parent = nullptr);
    ~TzvCoverX() override;

    void Initialize() override;
    void RefreshList() override;
    // Loads the list again.
    virtual void UpdateDisplay();

    QString DetailTitle() const { return m_detailTitle; }
    void setDetailTitle(const QString &title);

    // What the host's listeners deliver.
    void PatientCommitted();
    void RPCCallback(zv::RpcHandle Handle, const QString &Data);
    void RPCCallbackError(zv::RpcHandle Handle, int ErrorCode, const QString &ErrorText);

    // The sink the view gives the session for its calls and events.
    std::shared_ptr<zv::ILYS_SessionEvents> sessionSink() const { return m_sessionSink; }
    // The handle of the load under way; 0 when none.
    zv::RpcHandle loadingHandle() const { return m_loading; }
    // The last load failed: the status line says so.
    bool isLoadFailed() const { return m_loadFailed; }

protected:
    // The host's current patient.
    static int DFN();
    // A FileMan date as the views show it; empty when the text is no date.
    static QString DateOf(const QString &FMDate);
    // Replaces the detail memo's lines with the reply of a detail call.
    void LoadDetailLines(const QString &RPC, const zv::TaggedValueList &Args);

    // What the rows depend on besides the call itself: the patient, and a view's own choices
    // (its filters). Rows of another key are cleared when a load starts.
    virtual QString LoadKey();
    // Starts the list call with sessionSink() and returns its handle.
    virtual zv::RpcHandle StartLoad() = 0;
    // Fills DetailView with the detail of row Index.
    virtual void LoadDetail(int Index) = 0;
    void ShowDetail(int Index) override;
    void DestroyEvent() override;

private:
    void release();
    void abortLoad();
    // A load under Key failed for Reason: the rows stay only when they are Key's.
    void loadFailed(const QString &Key, const QString &Reason);
    void setLoadFailed(bool failed);

    QString m_detailTitle;
    zv::RpcHandle m_loading = 0;
    QString m_loadingKey; // the key of the load under way
    QString m_shownKey;   // the key of the rows shown; empty when they are nobody's
    bool m_loadFailed = false;
    std::shared_ptr<zv::ILYS_PatientEvents> m_patientSink;
    std::shared_ptr<zv::ILYS_SessionEvents> m_sessionSink;
    bool m_contextRegistered = false;
};

} // namespace zvActiveForms
