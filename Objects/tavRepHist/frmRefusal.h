#pragma once

#include "Objects/shared/control/KeptContext.h"
#include "Objects/tavRepHist/StoredRecord.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace modShared {
class LookupBox;
class HostedDate;
} // namespace modShared

namespace KEPtavRepHist {

// "Enter Refusal" / "Edit Refusal": that the patient refused an item of one of ten kinds,
// with the date and a comment.
class frmRefusal : public QDialog
{
    Q_OBJECT
public:
    explicit frmRefusal(QWidget *parent = nullptr);
    ~frmRefusal() override;

    // A refusal type's entry in the list, "" for none; its name as the server stores it
    // ("MEASUREMENTS" for Measurement).
    static QString SavedTypeName(const QString &Type);
    // The list entry a stored type name stands for: the one saved under that name, else the
    // first whose name occurs in it; -1 for none.
    static int TypeForStoredName(const QString &Stored);
    // The item lookup mode of a type (0 for Immunization, which has its own lookup).
    static int LookupMode(const QString &Type);

    QString m_sRefusalIen; // in: the refusal to edit, "" for a new one
    bool m_bAdded = false; // out: saved
    StoredRecord m_stored{QStringLiteral("TAVREF")}; // in: the refusals the control lists

    QListWidget *lstRefusals = nullptr;
    QLabel *lblItem = nullptr;
    QLineEdit *txtItem = nullptr;
    QPushButton *cmdItem = nullptr;
    modShared::HostedDate *datRefused = nullptr;
    QPlainTextEdit *txtRefComment = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    modShared::LookupBox *itemBox() const { return m_item; }
    bool isLoaded() const { return m_bLoaded; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
    void LoadRef();
    void lstRefusals_ItemCheck(QListWidgetItem *Item);
    // True when an item was chosen.
    bool cmdItem_Click();
    void txtItem_Change();
    void datRefused_NewDateEntered();
    bool txtRefComment_Validate();
    void cmdOK_Click();
    // What OK stores: RefusalSaveArgs of the entries (the type only when it is checked).
    QString SaveArgument() const;
    QListWidgetItem *chosenType() const;

    modShared::LookupBox *m_item = nullptr;
    // The patient and visit it was opened for; another committed meanwhile closes it.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
    bool m_bLoaded = false;
    bool m_checking = false;
    bool m_lookupOpen = false;
};

} // namespace KEPtavRepHist
