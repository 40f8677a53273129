#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace zv::grid {
class Grid;
}

namespace modShared {

class LookupBox;

// "Education Topic Selection": one education topic, found in the category tree, by name, or
// as the topic the server keeps for a diagnosis or procedure paired with a generic topic.
// The selector with pick lists of the education library derives from it.
class frmLookupEd2 : public QDialog
{
    Q_OBJECT
public:
    // Lookup options (also the user parameter "VPatED-LookupOpt").
    enum LookupOption : qint16 { CategoryList = 0, NameLookup = 1, DiseaseTopic = 2, PickList = 3, ProcedureTopic = 4 };

    explicit frmLookupEd2(QWidget *parent = nullptr);

    // Switches to the name lookup.
    void cmdSearch_Click();

    QString m_sRecId;        // in: a topic to preselect; out: the chosen topic, "" for none
    QString m_sName;         // out
    qint16 m_iLookupOpt = 0; // in: the option to start with; out: the option confirmed
    QString m_sIcdIen;       // in, and written back by a diagnosis lookup
    QString m_sICD;
    QString m_sCPTien; // in
    QString m_sCPT;    // in
    bool m_bRequireCACKey = false;

    QToolButton *cmdCat = nullptr;
    QToolButton *cmdSearch = nullptr;
    QToolButton *cmdDx = nullptr;
    QToolButton *cmdPx = nullptr;
    QList<QRadioButton *> opt; // by lookup option; "opt(3)" belongs to the pick-list selector
    zv::grid::Grid *fgEd = nullptr;     // the category tree
    zv::grid::Grid *fgEDList = nullptr; // the name list
    QLineEdit *txtSearch = nullptr;
    QFrame *fraDxTopic = nullptr;
    QLabel *lblDx = nullptr;
    QGroupBox *fraDx = nullptr;
    QList<QLabel *> lblICD; // "lblICD(0)", "lblICD(1)"
    QLineEdit *txtIcd = nullptr;
    QPushButton *cmdIcd = nullptr;
    QListWidget *lstDx = nullptr;
    QGroupBox *fraTopic = nullptr;
    QListWidget *lstTopic = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdStandard = nullptr;

    // The IEN txtIcd's text stands for; empty while typed and not looked up.
    QString icdKey() const;

    // The display name of a topic line: Proper(category) "-" Proper(short name).
    static QString TopicDisplayName(const QString &Record);
    // The short name of a topic name (the part after its own prefix and "-").
    static QString TopicShortName(const QString &Name);
    // A "-"-joined topic name in proper case: at most nine parts, up to the first empty one.
    static QString ProperTopicName(const QString &Name);
    // The reply naming the education topic the server finds or makes for a diagnosis or a
    // procedure and a topic item (Rpc "TAVVPED SETDXTOP" or "TAVVPED SETPXTOP", Pair
    // "<code>^<topic item>"). It makes the topic only once, so a lost reply is asked for again.
    // None when no reply came or the server refused: the user has been told.
    static std::optional<QString> PairedTopic(const QString &Rpc, const QString &Pair);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The module named in error reports.
    virtual QString moduleName() const;
    // The first activation: the lists, then the set-up of m_iLookupOpt.
    virtual void Activate();
    // The set-up routine of a lookup option; false when it has none.
    virtual bool runSetup(int Option);
    // A click on option button Index.
    virtual void opt_Click(int Index);
    virtual void cmdOK_Click();
    // The option written to m_iLookupOpt and "VPatED-LookupOpt" on a confirmation.
    virtual qint16 confirmedOption() const;
    // The selected option button's index, -1 when none.
    int selectedOption() const;
    // LoadEd got the topic list (neither empty nor an error reply), before filling the lists.
    virtual void typesLoaded(const QString &Reply) { Q_UNUSED(Reply); }

    void LoadEd();
    void cmdCat_Click();
    void cmdDx_Click();
    void cmdPx_Click();
    // True when a code was chosen.
    bool cmdIcd_Click();
    void cmdStandard_Click();
    // Ends a set-up: selects the option's button without running its click.
    void selectOption(int Option);
    void setIcd(const QString &Text, const QString &Key);

    // Where the pick-list selector adds its own mode button, option button and panel.
    QHBoxLayout *m_modeButtons = nullptr;
    QHBoxLayout *m_optionButtons = nullptr;
    QVBoxLayout *m_listArea = nullptr;

    bool m_bActivated = false;
    bool m_bSuppressEvents = false;

private:
    void setupEntry(bool Procedure);
    void loadTopics();
    // False when the dialog stays open (entries missing, the call failed or was refused).
    bool confirmEntry(const QString &Rpc, const QString &Missing, const QString &MissingTitle);
    void lstDx_Click();
    void fgEd_DblClick(int Row);
    bool fgEd_KeyDown(int Key);
    bool txtSearch_KeyDown(int Key, Qt::KeyboardModifiers Modifiers);
    void txtSearch_KeyUp(int Key);

    LookupBox *m_icdBox = nullptr;
};

} // namespace modShared
