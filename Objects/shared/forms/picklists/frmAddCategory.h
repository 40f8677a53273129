#pragma once

#include "Objects/shared/forms/SentReadBack.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace modShared {

class LookupBox;

// "Add Category" / "Edit Category": one pick-list category of the family m_sRpcRoutine, with
// its hospital location, clinic, provider, discipline and managers.
class frmAddCategory : public QDialog
{
    Q_OBJECT
public:
    explicit frmAddCategory(QWidget *parent = nullptr);

    QString m_sRpcRoutine;
    int m_lCat = 0;   // in: the category to edit, 0 for a new one; out: its IEN after a save
    int m_lOwner = 0; // in: the owner of the category being edited

    // The five boxes: each shows a name and carries the chosen entry's IEN (the name box the
    // category's own). The text first, then the IEN.
    void setCategory(const QString &Name, const QString &Ien);
    void setHospLoc(const QString &Name, const QString &Ien);
    void setClinic(const QString &Name, const QString &Ien);
    void setProvider(const QString &Name, const QString &Ien);
    void setDiscipline(const QString &Name, const QString &Ien);
    QString categoryIen() const { return m_catIen; }
    QString hospLocIen() const;
    QString clinicIen() const;
    QString providerIen() const;
    QString disciplineIen() const;
    // Only the category fields in view (a new category proposed by an import).
    void ShowCategoryFieldsOnly();
    // Whether the dialog was left while a save whose reply was lost could not be told stored:
    // its caller's list shows what the server holds.
    bool isSaveUnclear() const { return m_unclearSent.has_value(); }
    // What the caller sends once the category stands ("the 12 items of file 'asthma.csv'"):
    // named, with the form's own manager step, while a lost save cannot be told.
    void setLaterSteps(const QStringList &Steps) { m_laterSteps = Steps; }

    QLineEdit *txtCat = nullptr;
    QLineEdit *txtHospLoc = nullptr;
    QPushButton *cmdHospLoc = nullptr;
    QLineEdit *txtClinic = nullptr;
    QPushButton *cmdClinic = nullptr;
    QLineEdit *txtPrv = nullptr;
    QPushButton *cmdPrv = nullptr;
    QLineEdit *txtDisc = nullptr;
    QPushButton *cmdDisc = nullptr;
    QWidget *fraManagers = nullptr;
    QLabel *lblManagers = nullptr;
    QListWidget *lstManagers = nullptr;
    QList<QPushButton *> cmdManagers; // "cmdManagers(0)" Add, "cmdManagers(1)" Delete
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Activate();
    void LoadMgr();
    void fillManagers(const QStringList &Records);
    // After a manager's add (Added) or removal whose reply was lost: tells what the server
    // lists for Manager, named What, and shows its list.
    void lostManagerStep(const QString &Manager, const QString &What, bool Added);
    // A box looked up in Mode; its failures are reported as Procedure's.
    LookupBox *lookupBox(QLineEdit *Edit, QPushButton *Button, int Mode, const char *Procedure);
    void cmdOK_Click();
    // After a save whose reply was lost: whether the server holds every field Sent (the save's
    // pieces) asked for, with its number in Saved. No box.
    SentReadBack findSaved(const QStringList &Sent, int &Saved) const;
    // A lost save that cannot be told: says so, naming the steps Later not sent; the form stays.
    // True when the user signed on from the box (signed off, it offers that).
    bool tellSaveUnclear(const QString &What, const QStringList &Later);
    // The user who saved becomes one of the category's managers; false when that is not done
    // and the dialog stays open.
    bool makeUserManager(const QString &Name, const QString &User);
    void cmdManagers_Click(int Index);
    void addManager();
    void deleteManager();

    LookupBox *m_hospLoc = nullptr;
    LookupBox *m_clinic = nullptr;
    LookupBox *m_provider = nullptr;
    LookupBox *m_discipline = nullptr;
    QString m_catIen;
    bool m_bActivated = false;
    std::optional<QStringList> m_unclearSent; // what a save sent whose reply was lost and not found out since
    QStringList m_laterSteps;
};

} // namespace modShared
