#pragma once

#include <QDialog>
#include <QString>

class QPushButton;

namespace zv::grid {
class Grid;
}

namespace KepTavExams {

// "Exam Selection": every exam type the server knows, one of which the user picks; the text
// the caller passes selects the first exam beginning with it.
class frmExamLookup : public QDialog
{
    Q_OBJECT
public:
    enum Column { ColCode, ColExams, ColIen, ColumnCount };

    explicit frmExamLookup(QWidget *parent = nullptr);

    QString m_sLookupVal; // in: the text to find; "" for none
    QString m_sRecId;     // out: the chosen exam type's IEN; "" when none was chosen
    QString m_sRecName;   // out: its name

    zv::grid::Grid *fgExams = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadExams();
    void Form_Activate();
    void cmdOk_Click();

    bool m_activating = false; // the row being set is the typed text's, not the user's
};

} // namespace KepTavExams
