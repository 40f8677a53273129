#pragma once

#include "Objects/shared/LostReply.h"
#include "Objects/shared/control/KeptContext.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace modShared {
class HostedDate;
class LookupBox;
}
namespace zv {
class SentFields;
}

namespace zvVaccination {

struct EntryFound;
struct SentEntry;

// "Add Vaccination": one current, historical or refused vaccination of the patient, set up
// by the caller's public fields and run by Execute. The procedure entry form of the visit
// services library uses the older variant, whose dose-override list and edit preselection
// differ and which has no dose override of its own.
class frmVaccination : public QDialog
{
    Q_OBJECT
public:
    enum class FormVariant { Current, Older };
    // DoseOverride code of "Forced Valid" ("Force Valid" in the older variant).
    static constexpr int ForcedValid = 9;

    explicit frmVaccination(FormVariant Variant = FormVariant::Current, QWidget *parent = nullptr);
    ~frmVaccination() override;

    // Prepares the form, shows it modally and gives true when an entry was saved.
    bool Execute();

    FormVariant formVariant() const { return m_variant; }
    // The record numbers the boxes stand for (their tags).
    QString vaccineTag() const { return m_vacTag; }
    QString providerTag() const;
    QString locationTag() const;
    // The last Execute ended because the host took another patient or visit, and said so.
    bool contextLost() const { return m_contextLost; }
    // The type chosen: 0 current, 1 historical, 2 refusal; -1 none.
    int GetEventType() const;
    // A save's reply was lost and the server could not be read since: the entry may be stored.
    bool mayHaveStored() const { return m_saveUnsure; }
    // The patient's entries a caller's list shows ("I^<entry>", "R^<refusal>"): after a lost
    // reply only an entry that is none of these is taken for the one this form stored. Without
    // them, a new entry's save reads them from the server first.
    void setKnownEntries(const QStringList &Keys)
    {
        m_knownEntries = Keys;
        m_knownEntriesRead = true;
    }

    QString m_sVisitIEN;
    QString m_sImmIEN;
    QString m_sImmName;
    QString m_sLot;
    QString m_sInjSite;
    QString m_sVolume;
    QString m_sVISDt;
    QString m_sReaction;
    QString m_sProvName;
    QString m_sProvIEN;
    QString m_sVIMMIEN;
    QString m_sVisitCat;
    bool m_bCancelled = false;
    QString m_sEventDate;
    QString m_sOverride; // not read by the older variant
    QString m_sLocName;
    QString m_sLocIEN;
    bool m_bCurrentOnly = false;

    QLineEdit *txtVac = nullptr;
    QPushButton *cmdVac = nullptr;
    QLabel *lblAdminBy = nullptr;
    QLineEdit *txtPrv = nullptr;
    QPushButton *cmdPrv = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdCancel = nullptr;
    QGroupBox *fraType = nullptr;
    QList<QRadioButton *> optType; // "optType(0)" Current, (1) Historical, (2) Refusal
    QGroupBox *fraCurrent = nullptr;
    QComboBox *cboLot = nullptr;
    QComboBox *cboSite = nullptr;
    QLineEdit *txtNumVol = nullptr;
    QWidget *udNumVol = nullptr;
    QToolButton *udNumVolUp = nullptr;
    QToolButton *udNumVolDown = nullptr;
    modShared::HostedDate *zvDatVis = nullptr;
    QGroupBox *fraHistorical = nullptr;
    modShared::HostedDate *zvDatEvent = nullptr;
    QGroupBox *fraLocation = nullptr;
    QLineEdit *txtLocation = nullptr;
    QPushButton *cmdLocation = nullptr;
    QList<QRadioButton *> opt; // "opt(0)" facility, "opt(1)" other
    QGroupBox *fraEdit = nullptr;
    QComboBox *cboReaction = nullptr;
    QComboBox *cboOverride = nullptr;

    // The fixed lists.
    static QStringList InjectionSites();
    static QList<std::pair<int, QString>> DoseOverrides(FormVariant Variant);

public Q_SLOTS:
    // Esc and the title-bar close are Cancel.
    void reject() override;

Q_SIGNALS:
    // A store's reply was lost: the lists showing the patient's immunizations are read again,
    // for the server's event may have been lost with the connection.
    void entriesMayHaveChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isEdit() const { return !m_sVIMMIEN.isEmpty(); }
    void createDates();
    void ResetImm();
    void LoadVaccination();
    bool ImmLookup(bool NoAutoReturn);
    void UpdateOK();
    void setDefaultButton(QPushButton *Button);
    void selectType(int Index);
    void selectExact(QComboBox *Combo, const QString &Text);
    void cancelWhileLoading();
    // False when the form must stop: it closed, its control ended, or the host holds another
    // patient or visit than the form was opened for (the user is told); a shown form closes.
    bool keepsContext(bool AfterPrepare = false);
    // The patient the form was opened for.
    QString patientText() const;

    void optType_Click(int Index);
    void cmdVac_Click();
    // The "..." of the provider and location boxes: the box then shows its pair, so a
    // cancelled lookup brings the last choice back.
    bool cmdPrv_Click();
    bool cmdLocation_Click();
    void opt_Click(int Index);
    void cmdCancel_Click();
    void cmdAdd_Click();
    bool txtNumVol_Validate();
    void udNumVol_UpClick();
    void udNumVol_DownClick();
    void zvDatEvent_NewDateEntered();
    void zvDatVis_NewDateEntered();
    void txtLocation_Change();
    // The record's own lot in an edit, "(Lot Not Specified)" for none, never the vaccine's default.
    void selectRecordLot();

    // Saving (cmdAdd_Click): the reaction's contraindication first, then the entry. A reply
    // lost on either is looked for on the server, and a second OK sends only what is not there.
    bool reactionChanged() const;
    bool saveContraindication();
    void saveEntry(int Type, bool EditFrame);
    SentEntry sentEntry(int Type, const zv::SentFields &Fields) const;
    void markStored(const QString &Key, const QString &Reaction);
    modShared::ReadBack readBackContraindication(int Reason, const QString &Key) const;
    void closeSaved();
    // The one place a save whose reply was lost ends, from what the read-back found (by the
    // save or by the next OK): the words for the patient the form was opened for, and whether
    // the form closes as saved, stays for OK, or closes because the host holds another patient.
    // With the session gone its box offers the sign-on, and signed on it reads Sent back again.
    void endLostSave(const EntryFound &Found, const QString &What, const SentEntry &Sent);
    // The words: the entry ("the MMR vaccination"), a contraindication, what stands after a
    // failure, and what the user is told when the host took another patient.
    QString entryName() const;
    QString contraindicationName(const QString &Reaction) const;
    QString storedReactionsText() const;
    QString standingText() const;
    QString nothingSaved() const;
    QString unclearText(const QString &What) const;
    QString contraindicationUnclearText(const QString &Contraindication) const;
    // What stands after a lost reply of What, as one sentence (KeptContext::standing): with the
    // contraindications stored before, and for a contraindication, the vaccination not sent.
    QString stands(modShared::ReadBack Found, const QString &What) const;
    QString contraindicationStands(modShared::ReadBack Found, const QString &Contraindication) const;
    // After Cancel: what an earlier, failed OK left stored.
    void tellCancelLeaves();
    // A box after a lost reply; Done: what was sent is on file. Stands names what the server
    // holds should the host hold another patient before or behind the box; true then (the form
    // can send nothing more).
    bool tell(const QString &Text, bool Done, const QString &Stands);
    // After a lost reply of What while the session is gone: nothing can be read back or sent
    // until the next sign-on. The box says so (More, what was not sent) and offers the
    // sign-on; the form stays open with its entries. True when the user signed on from it.
    bool tellWhileGone(const QString &What, const QString &More = QString());
    // OK while the session is gone: it stops at once, saying what cannot be told or sent now.
    // True when the user signed on from the box and OK goes on (an earlier step to look for).
    bool goOnWhileGone();

    FormVariant m_variant;
    QString m_vacTag;
    modShared::LookupBox *m_prvBox = nullptr; // owned by txtPrv
    modShared::LookupBox *m_locBox = nullptr; // owned by txtLocation
    bool m_loadComplete = false;
    bool m_shown = false;          // Execute has put the form on screen
    bool m_lookupOpen = false;     // a lookup form is up; leaving the box is no edit
    QStringList m_contraindicationsStored; // "<vaccine>^<reason>" stored by this Execute
    QStringList m_contraindicationsUnsure; // "<vaccine>^<reason>" whose reply was lost, not found out
    // The entries of the same vaccine and reason the server listed before each was sent; none
    // when the list could not be read.
    QHash<QString, std::optional<QList<int>>> m_contraindicationsBefore;
    QStringList m_storedReactions;         // the reactions stored, to name them
    bool m_saveUnsure = false;             // the entry's reply was lost, not found out
    QStringList m_knownEntries;
    bool m_knownEntriesRead = false; // m_knownEntries holds the patient's entries before the store
    modShared::KeptContext m_kept{this};
    bool m_contextLost = false;
};

} // namespace zvVaccination
