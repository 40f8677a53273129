#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace modShared {

class LookupBox;
struct SentReadBack;

// "Build Link": saves the page of the web-reference browser as a link of a clinical item.
class frmSaveLink : public QDialog
{
    Q_OBJECT
public:
    explicit frmSaveLink(QWidget *parent = nullptr);

    // Fills the form from the fields and shows it modally; returns when the user saved or left.
    void Execute();
    void LoadLinks();

    QString ItemName;
    QString ItemIEN;
    int LinkType = 0;
    QString LocationURL;
    QString LocationName;
    bool m_bRequireCACKey = false; // accepted; not used
    bool m_bAdded = false;

    QGroupBox *fraEdit = nullptr;
    QComboBox *cboType = nullptr;
    QList<QLabel *> lblItem;      // "lblItem(0)", "lblItem(1)"
    QList<QLineEdit *> txtItem;   // "txtItem(0)", "txtItem(1)"
    QList<QPushButton *> cmdItem; // "cmdItem(0)", "cmdItem(1)"
    QLineEdit *txtRef = nullptr;
    QPushButton *cmdSave = nullptr;
    QPushButton *cmdCancel = nullptr;
    // Kept out of view, as designed: the category and reference boxes and existing links.
    QComboBox *cboCat = nullptr;
    QComboBox *cboRef = nullptr;
    QGroupBox *fraLinkRef = nullptr;
    QListWidget *lstLinks = nullptr;
    QPushButton *cmdRemove = nullptr;

    // The IEN an item box holds for its text; empty when no item is chosen.
    QString itemTag(int Index) const;
    // The IEN of the text the item box holds.
    void setItemTag(int Index, const QString &Tag);

    void LoadCat();
    void LoadRef();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Lookup { Procedure, Diagnosis, General };

    void cboType_Click(int Index);
    // Each true when an item was chosen.
    bool cmdItem_Click(int Index);
    bool lookupDiagnosis(int Index);
    bool lookupProcedure(int Index);
    bool lookupGeneral(int Index);
    void cmdSave_Click();
    void cmdRemove_Click();
    // The "TAVWEB GET" argument for the links of Item.
    QString linksArgument(const QString &Item) const;
    void fillLinks(const QStringList &Records);
    // After a save whose reply was lost: whether the item's links hold one as Pieces (the
    // "TAVWEB SET" pieces) sent it, field by field.
    SentReadBack findLink(const QStringList &Pieces) const;
    // The names of the user's links filed in Category; Read false when the list could not be read.
    QStringList namesFiled(const QString &Category, bool *Read) const;
    void setItem(int Index, const QString &Text, const QString &Tag);

    Lookup m_lookup = Lookup::Procedure;
    int m_lookupMode = 0;
    QList<LookupBox *> m_itemBoxes; // owned by their boxes
};

} // namespace modShared
