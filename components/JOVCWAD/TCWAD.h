#pragma once

#include "common/host/ILYS_SessionEvents.h"
#include "components/zvActiveForms/TzvButtonFormX.h"

#include <memory>

class QLabel;

namespace zv {
class ILYS_PatientEvents;
}

namespace JOVCWAD {

// The postings tile: the letters of the kinds of postings the current patient has; a click
// opens "Patient Postings". With PopupFlags the patient's record flags open as soon as the
// patient is chosen. It follows patient changes and the "REFRESH" and "GMRA.<DFN>" events.
class TCWAD : public zvActiveForms::TzvButtonFormX
{
    Q_OBJECT
public:
    TCWAD();
    ~TCWAD() override;

    void Initialize() override;
    // "Postings: Crisis Note, Warning": the kinds the letters stand for, read out.
    QString accessibleText() const override;

    bool AllowPrint() const { return m_allowPrint; }
    void setAllowPrint(bool value) { m_allowPrint = value; }
    bool PopupFlags() const { return m_popupFlags; }
    // Switched on while no record-flags window is open, the flags are looked up at once.
    void setPopupFlags(bool value);
    // The open record-flags window; 0 when none.
    int flagWindow() const { return m_flagWindow; }
    // The last look-up of the postings failed: the tile says so instead of "No Postings".
    bool isLoadFailed() const { return m_loadFailed; }

    // What the host's listeners deliver.
    void PatientCommitted();
    void EventCallback(const QString &EventType, const QString &EventStub);

    QLabel *lblPostings = nullptr;

protected:
    void ClickEvent() override;
    void DestroyEvent() override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void RefreshPostings(bool FromEvent);
    // Subscribes "GMRA.<DFN>" of the patient instead of the last one's (none without a patient).
    void followPatientEvent(int dfn);
    void showNotLoaded(const QString &Reason);
    void closeFlagWindow();
    void release();

    bool m_allowPrint = false;
    bool m_popupFlags = false;
    bool m_loadFailed = false;
    int m_flagWindow = 0;
    QString m_eventName;
    bool m_registered = false;
    std::shared_ptr<zv::ILYS_PatientEvents> m_patientSink;
    std::shared_ptr<zv::ILYS_SessionEvents> m_sessionSink;
};

} // namespace JOVCWAD
