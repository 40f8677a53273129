#pragma once

#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/PatientGridControl.h"
#include "Objects/tavExams/ExamRecord.h"

#include <QString>
#include <QStringList>

class QLabel;

namespace KepTavExams {

class frmAddExam;

// The source name the control gives its error reports.
inline const QString tavExamsModule = QStringLiteral("tavExams");

// The exams control: the patient's exams and exam refusals in one list, newest first, the
// active visit's exams in blue; an exam or refusal is added, changed or deleted through the
// exam form.
class tavExams : public modShared::PatientGridControl
{
    Q_OBJECT
public:
    using enum ExamRecord::Column;

    explicit tavExams(QWidget *parent = nullptr);

    void LoadExams();
    void UpdateControls() override;

    // The commands by their index (buttons and menu items alike).
    void mnuCmd_Click(int Index);

    QStringList eventNames() const { return m_examNames.names() + m_refusalNames.names(); }

    QLabel *lbl2 = nullptr; // "lbl(2)"

private:
    void followPatient(int Dfn) override;
    bool isOwnEvent(const QString &EventType) const override;
    void loadEntries() override { LoadExams(); }
    void Add() override;
    void Edit() override;
    void Delete() override;
    // Runs an add or edit form; after a lost reply the list is read again, for the server's
    // event may have been lost with the connection.
    void runForm(frmAddExam &Form);

    // "TKC.<DFN>.XAM" and "REFUSAL.<DFN>.EXAM", for DFN 0 too.
    modShared::ContextEventNames m_examNames;
    modShared::ContextEventNames m_refusalNames;
};

} // namespace KepTavExams
