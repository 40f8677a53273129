#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zv::grid {
class Grid;
}

namespace modShared {

// The lookup modes (rows of the lookup's table), by name: the one place callers take them from.
inline constexpr int ImmunizationMode = 0;
inline constexpr int SkinTestMode = 1;
inline constexpr int LabTestMode = 2;
inline constexpr int MeasurementMode = 3;
inline constexpr int RadiologyExamMode = 4;
inline constexpr int ExamMode = 5;
inline constexpr int DrugMode = 6;
inline constexpr int DiagnosticProcedureMode = 7;
inline constexpr int ClinicMode = 8;
inline constexpr int DisciplineMode = 9;
inline constexpr int HospLocMode = 10;
inline constexpr int ProviderMode = 11;
inline constexpr int DiagnosisMode = 12;
inline constexpr int LocationMode = 14;
inline constexpr int CptMode = 15;
inline constexpr int ModifierMode = 18;
inline constexpr int TransactionCodeMode = 19;
inline constexpr int HealthFactorMode = 20;
inline constexpr int VendorMode = 21;
inline constexpr int EducationTopicMode = 22;
inline constexpr int IcdProcedureMode = 23;
inline constexpr int PatientMode = 24;

// "Lookup Utility": picks one entry of a server file in one of 25 lookup modes.
class frmLookup : public QDialog
{
    Q_OBJECT
public:
    explicit frmLookup(QWidget *parent = nullptr);

    // Screen "*" keeps the mode's own screen; any other text (also "") replaces it. True
    // unless the user cancelled or the query failed; m_sRecId "" means nothing was chosen.
    bool RunQuery(int RefTable, const QString &Param, bool AutoReturn, const QString &Screen);

    QString m_sRecId;
    QString m_sName;

    QLineEdit *txtSearch = nullptr;
    QPushButton *cmdSearch = nullptr;
    QPushButton *cmdSelect = nullptr;
    QPushButton *cmdCancel = nullptr;
    zv::grid::Grid *fgLookup = nullptr;

    bool resultsShown() const { return m_resultsShown; }

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetLookupMode(int Mode);
    void LoadGrid(const QStringList &Records);
    void HideResults();
    void ShowResults();
    void takeRow(int Row, bool AutoReturn);
    void cmdSearch_Click();
    void cmdSelect_Click();

    QLabel *m_lblSearch = nullptr;
    QLabel *m_lblSelect = nullptr;

    int m_mode = 0;
    QString m_caption;
    QString m_file;
    QString m_rpc;
    QString m_screen;
    QString m_fields;
    QString m_index;
    QString m_limit;
    QString m_columnSpec;
    bool m_allowEmpty = true;
    bool m_cancelled = false;
    bool m_resultsShown = false;
    QString m_value;
    QString m_argument;
};

} // namespace modShared
