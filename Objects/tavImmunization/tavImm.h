#pragma once

#include "Objects/shared/LostReply.h"
#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/PatientGridControl.h"
#include "common/host/ILYS_Session.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace zv::ui {
class Timer;
}

namespace modShared {
class KeptContext;
}

namespace zvVaccination {
class frmVaccination;
struct ImmunizationRecord;
} // namespace zvVaccination

namespace KepTavImmunization {

class frmContra;
using zvVaccination::ImmunizationRecord;

// The source name the control and its commands give their error reports.
inline const QString tavImmModule = QStringLiteral("tavImm");

// The immunization record control: the patient's forecast, contraindications, and a grid of
// vaccinations and refusals (the active visit's in blue), with the commands on them.
class tavImm : public modShared::PatientGridControl
{
    Q_OBJECT
public:
    // The grid's columns; those from "Group" on are hidden.
    enum Column {
        ColVaccine, ColVisitDate, ColAge, ColLocation, ColReaction, ColVolume, ColInjSite, ColLot, ColVisDate,
        ColAdminBy, ColGroup, ColImmIen, ColVimmIen, ColProviderIen, ColVisitIen, ColVisitCat, ColFullName,
        ColLocIen, ColLocked, ColOverride, ColumnCount
    };
    // How long a forecast that is still being worked out waits before it is asked for again.
    static constexpr int ForecastRetryMs = 3000;

    explicit tavImm(QWidget *parent = nullptr);
    ~tavImm() override;

    void setHideButtons(bool Value) override;
    bool UseTKCPlus() const { return m_bUseTKCPlus; }
    void setUseTKCPlus(bool Value) { m_bUseTKCPlus = Value; }
    bool LookupActiveLotsOnly() const;
    void setLookupActiveLotsOnly(bool Value);

    // The forecast's replies, through the session sink.
    void RPCCallback(zv::RpcHandle Handle, const QString &Data) override;
    void RPCCallbackError(zv::RpcHandle Handle, int ErrorCode, const QString &ErrorText) override;

    void LoadGrid();
    // Reloads keeping the user's header sort and selected row.
    void ReloadGrid() { RefreshGrid(); }
    void UpdateControls() override;
    void HighlightVisitRows() override;
    void AbortForecast();
    bool IsRefusalRow() const;

    // The commands (tavImmCommands.cpp): 0 Add, 1 Edit, 2 Delete; 0 record, 1 due letter,
    // 2 profile, 3 case data; contraindications 0 Add, 2 Delete.
    void mnuCmd_Click(int Index);
    void mnuVac_Click(int Index);
    void mnuContra_Click(int Index);
    void mnuVisitDetail_Click() override;
    void mnuWebRef_Click();

    QStringList eventNames() const { return m_patientEvents.names(); }
    bool isManager() const { return m_bIsManager; }
    zv::RpcHandle forecastHandle() const { return m_forecastHandle; }
    bool isForecastRetryPending() const;

    QLabel *lblWebRef = nullptr;
    QToolButton *cmdWebRef = nullptr;
    QGroupBox *fraForecast = nullptr;
    QListWidget *lstForecast = nullptr;
    QGroupBox *fraContra = nullptr;
    QList<QPushButton *> cmdContra; // "cmdContra(0)" Add, [1] "cmdContra(2)" Delete
    QListWidget *lstContra = nullptr;
    QGroupBox *fraImm = nullptr;
    QList<QPushButton *> cmdVac; // "cmdVac(0)" .. "cmdVac(3)"
    QMenu *mnuImmPopup = nullptr;
    QList<QAction *> mnuVac;
    QAction *mnuWebRef = nullptr;
    QMenu *mnuContraPopup = nullptr;
    QList<QAction *> mnuContra; // "mnuContra(0)" Add, [1] "mnuContra(2)" Delete

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showing() override;
    void followPatient(int Dfn) override;
    bool isOwnEvent(const QString &EventType) const override;
    void loadEntries() override { LoadGrid(); }
    // The forecast is abandoned and its retry stopped: no reply or tick reaches a control that ended.
    void controlTerminating() override { AbortForecast(); }
    void layoutControls() override;
    void LoadForecast();
    void ShowForecast(const ImmunizationRecord &Record, bool FromReply);
    void addVaccinationRow(const ImmunizationRecord &Record);
    void addRefusalRow(const ImmunizationRecord &Record);
    void fgData_MouseMove(int Row, int Col);
    int dfn() const;

    // Commands (tavImmCommands.cpp).
    void AddVaccination();
    void EditVaccination();
    void DeleteVaccination();
    void AddContraindication();
    // A contraindication store of the form whose reply was lost and that could not be read
    // back: the names it was sent with, and the patient's entries of them listed before it.
    struct LostContraindication
    {
        QString vaccine;
        QString reason;
        std::optional<QList<int>> before;
    };
    // The store behind the contraindication form's Add: true when the form may close. Lost
    // holds a store of it whose outcome is unknown, looked for before the same one is sent.
    bool StoreContraindication(modShared::KeptContext &Kept, frmContra &Form, std::optional<LostContraindication> &Lost);
    void DeleteContraindication();
    // The list reloads when a vaccination form could not find out what its save did.
    void followStores(zvVaccination::frmVaccination &Form);
    void ShowCaseData();
    // Marks the patient for the immunization registry; while the session is gone (or being
    // had back) it is owed, and sent by the first load once connected.
    void markForRegistry(int Dfn);
    // While the session is gone a command stops at once, saying so with the sign-on offered;
    // once connected, a load skipped meanwhile runs first. True when the command may go on.
    bool mayRunCommand();
    // A delete of the list entry Key ("I^", "R^", "C^" and its entry number) whose reply was
    // lost: Read finds out what stands, told in What's words. While the session is gone it
    // tells once signed on; until then a delete of it again sends nothing.
    void endLostDelete(const modShared::KeptContext &Kept, const QString &Key, const QString &What,
                       const QString &Check, const std::function<modShared::ReadBack(int Dfn)> &Read);
    // A delete of Key asked while the session is gone: the earlier delete's outcome, if it
    // was never told, is read once signed on.
    void deleteWhileGone(const QString &Key, const QString &What, const QString &Check,
                         const std::function<modShared::ReadBack(int Dfn)> &Read);

    bool m_bUseTKCPlus = false;
    bool m_bIsManager = false;
    zv::RpcHandle m_forecastHandle = 0;
    zv::ui::Timer *m_forecastRetry = nullptr;
    int m_tipRow = -1;
    int m_tipCol = -1;
    int m_registryOwed = 0; // the patient whose registry mark waits for the connection
    bool m_loadOwed = false;     // a load skipped while the session was gone
    int m_rowsFor = 0;           // the patient whose entries the lists show
    QStringList m_deletesUnsure; // entries whose delete the server never answered, by their keys

    // "TKC.<DFN>.IMM", "REFUSAL.<DFN>.IMMUNIZATION", "CONTRAINDICATION.<DFN>.IMMUNIZATION".
    modShared::ContextEventNames m_patientEvents;
    modShared::ContextEventNames m_refusalEvents;
    modShared::ContextEventNames m_contraEvents;
};

} // namespace KepTavImmunization
