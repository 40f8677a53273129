#pragma once

#include "Objects/shared/control/KeptContext.h"
#include "Objects/tavRepHist/StoredRecord.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace modShared {
class LookupBox;
}

namespace KEPtavRepHist {

// "Update Birth Measurements": a child's birth weight (pounds and ounces, kilograms or grams),
// birth order, feeding ages and mother or guardian, stored per patient.
class frmPediatric : public QDialog
{
    Q_OBJECT
public:
    explicit frmPediatric(QWidget *parent = nullptr);
    ~frmPediatric() override;

    // The unit labels; pounds and ounces read "(lbs oz)" until a key sets them.
    static QString PoundsLabel() { return QStringLiteral("(lbs-oz)"); }
    static QString KilogramsLabel() { return QStringLiteral("(kg)"); }
    static QString GramsLabel() { return QStringLiteral("(grams)"); }

    // The checks of the boxes' texts (trimmed, upper case); an empty text passes.
    static bool IsValidWeight(const QString &UnitLabel, const QString &Text);
    static bool IsValidBirthOrder(const QString &Text);
    static bool IsValidFeedingAge(const QString &Text);
    // The weight as sent: upper case, the unit letter of the label added; empty stays empty.
    static QString WeightPiece(const QString &UnitLabel, const QString &Text);

    QString m_sIEN; // not read: birth measurements belong to the patient
    StoredRecord m_stored{QStringLiteral("TAVBMSR")};

    QList<QLineEdit *> txt; // "txt(0)" weight, "txt(1)" order, "txt(2)"-"txt(4)" feeding ages
    QLabel *lblWt = nullptr;
    QLineEdit *txtPat = nullptr;
    QPushButton *cmdPat = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdCancel = nullptr;

    modShared::LookupBox *motherBox() const { return m_mother; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
    void LoadData();
    bool checkBox(int Box);
    void cmdAdd_Click();
    // What OK stores: "TAVBMSR SET"'s seven pieces.
    QString SaveArgument() const;
    // After a save: the weight's unit is the one the next opening shows.
    void keepWeightUnit(const QString &Weight);

    modShared::LookupBox *m_mother = nullptr;
    // The patient and visit it was opened for; another committed meanwhile closes it.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
};

} // namespace KEPtavRepHist
