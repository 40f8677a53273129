#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QPushButton;

namespace zv::grid {
class Grid;
}

namespace modShared {

class AsyncQueryPanel;
class frmFilter;

// What every pick-list manager window does the same way around its own items grid: the pick
// lists the user may edit, the first-category question, the item rows it acts on, delete,
// frequency reset, copy, the category forms, the background query's run, and what closing
// does to that query and to the window's own dialogs. A manager adds its columns, texts and
// the calls of its own routine.
class PickListManager : public QDialog
{
    Q_OBJECT
public:
    // What tells one manager from another beyond its columns.
    struct Kind
    {
        QString routine;             // the server routine the calls are named after
        QString module;              // the module name of its error reports
        QString catsSuffix;          // after the argument that asks GETCATS for the lists the user may edit
        int cloneList = 0;           // the copy form's kind of pick list
        QString rowTitle;            // the title of the "choose a row first" warnings
        QString noListError;         // with text: a command without a pick list reports it; else it stops quietly
        bool reloadAfterRefusedReset = false;
        bool exitKeepsQuery = false; // Exit and Esc leave a running query on; only the title bar aborts it
    };

    ~PickListManager() override;

    int m_iDefaultCat = 0; // the pick list to show first; follows the list made current by edits

    void LoadCats();
    // Fills the items grid from the pick list on view.
    virtual void LoadItems() = 0;
    // The pick list on view, 0 for none.
    int currentCat() const;
    // The running background query's form, null when none runs.
    frmFilter *runningQuery() const;

public Q_SLOTS:
    void done(int result) override;

Q_SIGNALS:
    // The background query no longer runs: it ended, was cancelled or was let go.
    void queryEnded();

protected:
    PickListManager(Kind kind, QWidget *parent);

    struct Parts
    {
        QComboBox *cats = nullptr;
        zv::grid::Grid *items = nullptr;
        AsyncQueryPanel *queryPanel = nullptr;
        int recordCol = 0; // the column of the item's record IEN, sent with a delete
        int itemCol = 0;   // the column of the item's own IEN
        QPushButton *editCat = nullptr;
        QPushButton *remove = nullptr;
        QPushButton *copy = nullptr;
        QPushButton *freq = nullptr;
    };
    // Called by the manager's constructor once its controls stand: connects the shared parts.
    void attach(const Parts &parts);

    virtual void SetupGrid() = 0;
    // The user declined to make a first pick list. The window stays open, its lists empty.
    virtual void firstCategoryDeclined();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    const Kind &kind() const { return m_kind; }
    AsyncQueryPanel *queryPanel() const { return m_parts.queryPanel; }
    // The items grid's current item row, -1 for none.
    int currentRow() const;
    // The current item row; -1, after telling the user to choose the entry to Action first,
    // when there is none.
    int requireRow(const QString &Action) const;
    // The GETITEMS reply for the pick list on view, the first one made current when none is;
    // empty when there are no pick lists or the call failed or was refused.
    QString fetchItems();
    // Makes the row of the item ItemIen current; none when it is gone.
    void selectItem(const QString &ItemIen);
    // Selects entry Index of the pick lists without loading its items.
    void setCatQuietly(int Index);
    // False when no pick list is on view; throws when the manager reports that.
    bool requireCat();
    // Query: Hold makes the query form the panel holds, with the manager's own settings; it is
    // shown, then its background run starts or the form is let go. Nothing without a pick list.
    void runQuery(const std::function<frmFilter *()> &Hold, const QString &Procedure);
    // Import: the new pick list the user makes for an exchange file's items, named after the
    // file at first; it is then the list on view. 0 when the user cancelled or the window went.
    int addImportList(const QString &ProposedName);
    // Import: one SETITEM per line after the titles, its argument made by Argument from the
    // line's cells (carets and line breaks taken out). A failed call ends it, and so does a
    // refusal unless AskOnRefusal and the user goes on. False when the window went meanwhile.
    bool importLines(const QList<QStringList> &Lines, const std::function<QString(const QStringList &)> &Argument,
                     bool AskOnRefusal);
    // Reports the exception being handled under this manager's module.
    void reportError(const QString &Procedure) const;

    bool m_bSuppressEvents = false;

private:
    void Form_Activate();
    void catChosen();
    void cmdDelete_Click();
    void cmdFreq_Click();
    void cmdTKC_Click();
    void cmdEditCat_Click();

    Kind m_kind;
    Parts m_parts;
    bool m_bActivated = false;
    bool m_bClosing = false; // the title bar: closing, not Exit
};

} // namespace modShared
