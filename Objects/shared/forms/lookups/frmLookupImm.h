#pragma once

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zv::grid {
class Grid;
}

namespace modShared {

// "Vaccine Selection": picks a vaccine among all active ones or those with a lot on record.
class frmLookupImm : public QDialog
{
    Q_OBJECT
public:
    explicit frmLookupImm(QWidget *parent = nullptr);

    // True when a vaccine was chosen (a single match is taken unless NoAutoReturn); false on
    // Cancel or when the server answered with an error.
    bool RunQuery(const QString &LookupValue, bool NoAutoReturn);

    QString m_sRecId;
    QString m_sName;

    QGroupBox *fraSearch = nullptr;
    QLineEdit *txtSearch = nullptr;
    QPushButton *cmdSearch = nullptr;
    QRadioButton *optShow0 = nullptr; // "opt(0)": all active vaccines
    QRadioButton *optShow1 = nullptr; // "opt(1)": with a lot number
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
    void LoadGrid(const QStringList &Records);
    void showResults(bool shown);
    void cmdSearch_Click();
    void cmdSelect_Click();
    void optionChosen(int Index);
    void moveTo(int Row);

    QLabel *m_lblSelect = nullptr;
    bool m_cancelled = false;
    bool m_guard = false;
    bool m_resultsShown = false;
};

} // namespace modShared
