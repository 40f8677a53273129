#pragma once

#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/PatientGridControl.h"
#include "Objects/tavProceduresViewer/HistoricalServiceRecord.h"

#include <QString>
#include <QStringList>

#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;

namespace modShared {
class KeptContext;
}

namespace KepTavProceduresViewer {

// The source name the control gives its error reports.
inline const QString tavProcViewModule = QStringLiteral("tavProcView");

// The historical services control: the services of the patient's past visits under one
// service type, newest visit first, the active visit's rows in blue; a service given elsewhere
// is recorded through frmAddProcedure, an entry deleted, or copied onto the active visit.
// Its Edit is never shown.
class tavProcView : public modShared::PatientGridControl
{
    Q_OBJECT
public:
    using enum HistoricalServiceRecord::Column;

    explicit tavProcView(QWidget *parent = nullptr);

    bool AllowAddProcedure() const { return m_bAllowAddProcedure; }
    void setAllowAddProcedure(bool Value) { m_bAllowAddProcedure = Value; }
    // Hides Add, Delete and Add to Current Visit.
    void setHideButtons(bool Value) override;

    // The rows keep their colours until the next load; only the commands follow.
    void EncounterCommitted() override;

    void LoadGrid();
    void UpdateControls() override;

    // The commands by their index (buttons and menu items alike).
    void cmd_Click(int Index);
    void cmdAddProcedure_Click();

    QString eventPrefix() const { return m_patientNames.prefix(); }

    QLabel *lbl = nullptr;
    QComboBox *cboType = nullptr;
    QPushButton *cmdAddProcedure = nullptr;
    QAction *mnuAddProcedure = nullptr;

private:
    void SetupGrid() override;
    void cboType_Click();
    void followPatient(int Dfn) override { m_patientNames.follow(Dfn); }
    // Any name of the patient's prefix counts, not only the four registered.
    bool isOwnEvent(const QString &EventType) const override { return m_patientNames.hasPrefix(EventType); }
    void loadEntries() override { LoadGrid(); }
    void controlTerminated() override;
    void layoutControls() override;

    // Commands (tavProcViewCommands.cpp).
    void Add() override;
    void Edit() override;
    void Delete() override;
    // The entries of the CPT entry Cpt on the command's visit, read with no box; none when the
    // read failed, *Unread then saying why (" (reason)", or "").
    std::optional<QStringList> visitEntriesOf(const modShared::KeptContext &Kept, const QString &Cpt,
                                              QString *Unread = nullptr) const;
    // After the lost reply of an entry added to the visit: a new entry of the code there that
    // holds every field the step sent (the code, the narrative, the user as provider) tells
    // that it went; the user hears what stands.
    void settleLostAdd(const modShared::KeptContext &Kept, const QString &Cpt, const QString &Narrative,
                       const QString &Named, const QStringList &Before);
    // The list's argument after the patient's DFN, and whole.
    QString listAfterPatient() const;
    QString listArgument(int Dfn) const;

    bool m_bAllowAddProcedure = true;
    // "TKC.<DFN>." + CPT, TC, PRC and DEN while a patient is selected.
    modShared::ContextEventNames m_patientNames;
};

} // namespace KepTavProceduresViewer
