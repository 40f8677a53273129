#pragma once

#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/records/RefusalSaveArgs.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace modShared {
class HistoricalEventFrame;
class LookupBox;
class HostedDate;
} // namespace modShared

namespace KepTavExams {

enum ExamEventType { EventCurrent = 0, EventHistorical = 1, EventRefusal = 2 };

// The results (or, for a refusal, the reasons) offered for an exam, after the empty entry.
QStringList ResultList(int EventType, const QString &ExamName);

// "Document an Exam": one exam on the active visit or of the past, or an exam the patient
// refused, recorded or changed on the server.
class frmAddExam : public QDialog
{
    Q_OBJECT
public:
    explicit frmAddExam(QWidget *parent = nullptr);

    int m_eEventType = EventCurrent;
    QString m_sVExamIEN; // the exam or refusal being changed; "" for a new entry
    QString m_sVisitIEN;
    QString m_sResult;
    QString m_sName; // the exam text as the exam box was entered
    bool m_bSaved = false; // a save was sent and not refused

    // The boxes' texts with the records they name.
    void setExam(const QString &Text, const QString &Ien);
    void setProvider(const QString &Text, const QString &Ien);
    void setLocation(const QString &Text, const QString &Ien);
    QString examIen() const;
    QString providerIen() const;
    QString locationIen() const;

    // The save arguments of an exam ("TAVVEXAM SET", 11 pieces) and of a refusal ("TAVREF SET"),
    // for the patient the form was opened for.
    QString VExamSaveArgs() const;
    QString RefusalArgs() const;

    // The row keys the control's list shows: after a lost reply only an entry that is none of
    // these is taken for the one this form stored.
    void setKnownEntries(const QStringList &Keys) { m_knownEntries = Keys; }
    // A save's reply was lost: the list is read again, for the server's event may have been
    // lost with the connection.
    bool readAgain() const { return m_readAgain; }

    // The patient and visit the form was opened for, taken when it is made.
    modShared::KeptContext &keptContext() { return m_kept; }

    QLineEdit *txtExam = nullptr;
    QPushButton *cmdExam = nullptr;
    QLabel *lblResult = nullptr;
    QComboBox *cboResult = nullptr;
    QPlainTextEdit *txtComment = nullptr;
    QLabel *lblCommentCount = nullptr; // how much of the comment's room it takes
    QLineEdit *txtProvider = nullptr;
    QPushButton *cmdProvider = nullptr;
    QGroupBox *fraType = nullptr;
    QList<QRadioButton *> optType; // "optType(0)" Current, "optType(1)" Historical, "optType(2)" Refusal
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QGroupBox *fraHistorical = nullptr;
    modShared::HostedDate *zvDatEvent = nullptr;
    QLineEdit *txtLocation = nullptr;
    QPushButton *cmdLocation = nullptr;
    QList<QRadioButton *> opt; // "opt(0)" Facility, "opt(1)" Other

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
    void ApplyEventType();
    // True when an exam was chosen.
    bool cmdExam_Click();
    void zvDatEvent_NewDateEntered();
    // The comment's length rule; the line breaks go afterwards, passed or not.
    bool checkComment(bool Quiet = false);
    void cmdOk_Click();
    void savedAndClose(const modShared::KeptContext &Kept);
    // A lost save that could not be read back: told, the form kept for an OK that looks first.
    void tellUnread(const QString &What, const modShared::KeptContext &Kept);
    modShared::RefusalSaveArgs refusalSaveArgs() const;
    static QString unclearText(const QString &What);

    // Closes once it told the user that the host holds another patient or visit.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
    modShared::LookupBox *m_exam = nullptr;
    modShared::LookupBox *m_provider = nullptr;
    modShared::HistoricalEventFrame *m_historical = nullptr;
    bool m_bActivated = false;
    bool m_saveUnsure = false; // a save's reply was lost and not found out since
    bool m_readAgain = false;
    QStringList m_knownEntries;
};

} // namespace KepTavExams
