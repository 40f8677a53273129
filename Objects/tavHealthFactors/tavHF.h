#pragma once

#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/PatientGridControl.h"
#include "Objects/tavHealthFactors/HealthFactorRecord.h"

#include <QString>

class QLabel;

namespace KepTavHealthFactors {

class frmAddHF;

// The source name the control gives its error reports.
inline const QString tavHFModule = QStringLiteral("tavHF");

// The health factors control: the patient's health factors with their category, visit date and
// comment, the active visit's rows in blue; a factor is added to the active visit, changed or
// deleted through the health factor form.
class tavHF : public modShared::PatientGridControl
{
    Q_OBJECT
public:
    using enum HealthFactorRecord::Column;

    explicit tavHF(QWidget *parent = nullptr);

    void LoadGrid();
    // The colours follow every encounter change, and so does Add, which needs a ready visit.
    void HighlightVisitRows() override;
    void UpdateControls() override;

    // The commands by their index (buttons and menu items alike).
    void mnuCmd_Click(int Index);

    QString eventName() const { return m_patientNames.name(); }

    QLabel *lbl0 = nullptr; // "lbl(0)"

private:
    void followPatient(int Dfn) override { m_patientNames.follow(Dfn); }
    // The patient's name exactly, letter case too.
    bool isOwnEvent(const QString &EventType) const override { return m_patientNames.isName(EventType); }
    void loadEntries() override { LoadGrid(); }
    void Add() override;
    void Edit() override;
    void Delete() override;
    // Runs the form, and reads the list again after a save whose reply was lost.
    void runForm(frmAddHF &Form);

    // "TKC.<DFN>.HF", for DFN 0 too.
    modShared::ContextEventNames m_patientNames;
};

} // namespace KepTavHealthFactors
