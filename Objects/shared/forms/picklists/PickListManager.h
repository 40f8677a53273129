#pragma once

#include "common/session/SentFields.h"

#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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
        QString loadProcedure;       // the name a failed loading of the items is reported under
        QString exchangeFilter;      // the exchange files' filter in the file dialogs
        QString exchangeSuffix;      // and their extension, without the dot
        bool askOnRefusedImport = false; // a refused line of an import asks whether to go on
        QString listName = QStringLiteral("pick list"); // what the messages call one of its lists
    };
    // An exchange file's reader and writer: false, with the reason in *Error, on failure.
    using FileReader = std::function<bool(const QString &, QList<QStringList> &, QString *)>;
    using FileWriter = std::function<bool(const QString &, const QList<QStringList> &, QString *)>;

    ~PickListManager() override;

    int m_iDefaultCat = 0; // the pick list to show first; follows the list made current by edits

    void LoadCats();
    // Fills the items grid from the pick list on view: emptied by clearItems, a row a record
    // by itemRow, then itemsLoaded; a failure is reported under the kind's loadProcedure.
    void LoadItems();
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
        int recordCol = 0;      // the column of the item's record IEN, sent with a delete
        int itemCol = 0;        // the column of the item's own IEN
        QList<int> nameCols{1}; // the columns that name the item to the user, the first with text
        int freqCol = 0;        // the column of its frequency
    };
    // Called by the manager's constructor once its controls stand: connects the shared parts
    // and the command buttons, found under the names every manager gives them (cmdEditCat,
    // cmdAdd, cmdRename, cmdDelete, cmdTKC, cmdQuery, cmdFreq, cmdImport, cmdExport).
    void attach(const Parts &parts);

    virtual void SetupGrid() = 0;
    // The commands each manager does its own way.
    virtual void cmdAdd_Click() = 0;
    virtual void cmdRename_Click() = 0;
    virtual void cmdQuery_Click() = 0;
    virtual void cmdExport_Click() = 0;
    virtual void cmdImport_Click() = 0;
    // Empties the items grid before a load; SetupGrid unless the manager says otherwise.
    virtual void clearItems();
    // Before a command reads or sends: signed off, one box says Cannot and offers the sign-on
    // (true: the command stops). Connected again with a load skipped meanwhile, the lists are
    // read now and the command stops too, so that the user acts on what the server holds.
    bool stoppedWhileGone(const QString &Cannot = QString());
    // The items grid's cells for one GETITEMS record.
    virtual QStringList itemRow(const QString &Record) const = 0;
    // After the rows are in, redraw still off and events held: sizes, order, the current row.
    virtual void itemsLoaded() = 0;
    // The user declined to make a first pick list. The window stays open, its lists empty.
    virtual void firstCategoryDeclined();
    // The fields an add's SETITEM Argument sends, by the names the user knows, and what one
    // GETITEMS record shows of them: a lost add is on file only as a new item holding them all.
    // By default none: a new item of the record tells.
    virtual zv::SentFields addedFields(const QString &Argument) const;
    virtual zv::HeldFields heldFields(const QString &Record) const;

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
    // none when there are no pick lists or the call failed or was refused.
    std::optional<QString> fetchItems();
    // Makes the row of the item ItemIen current; none when it is gone.
    void selectItem(const QString &ItemIen);
    // Add: one SETITEM with Argument into pick list Cat, then the items loaded again with the
    // new one current; What names the item to the user ("the ICD code 786.2"). When RecordIen
    // names a record already on the list, its row is made current first and Question (titled
    // Title) must be answered Yes. A reply lost on the way is read back from the list's items:
    // the user is told whether the item stands, and a record whose add could not be told is
    // asked about as a duplicate at its next add. False when nothing is known to be added:
    // declined, refused, failed, not to be told, or the window went meanwhile.
    bool addItem(int Cat, const QString &Argument, const QString &What, const QString &RecordIen,
                 const QString &Question, const QString &Title);
    // Rename or edit: runs Form, an item's own form, then loads the items again with the item
    // ItemIen current (read once the form is done); nothing when the window went meanwhile.
    void runItemForm(QDialog &Form, const QString &ItemIen);
    // Selects entry Index of the pick lists without loading its items.
    void setCatQuietly(int Index);
    // False when no pick list is on view; throws when the manager reports that.
    bool requireCat();
    // Query: Hold makes the query form the panel holds, with the manager's own settings; it is
    // shown, then its background run starts or the form is let go. Nothing without a pick list.
    void runQuery(const std::function<frmFilter *()> &Hold, const QString &Procedure);
    // Export: the lines Collect gives (every column of the items grid without one; a false
    // Collect writes nothing), read before the user names the file under Caption; they are
    // written by Write, and Saved with the file's name is told in a box titled SavedTitle.
    void exportFile(const QString &Caption, const FileWriter &Write, const QString &Saved, const QString &SavedTitle,
                    const std::function<bool(QList<QStringList> &)> &Collect = {});
    // Import: the exchange file the user picks under Caption, read by Read before anything is
    // made; a new pick list the user names (ProposedName of the file at first); one SETITEM a
    // line after the titles, its argument made by Item from the new list and the line's cells
    // (carets and line breaks taken out). Then the items are loaded again and, with Imported,
    // Imported + the file + "' were imported." is told, or how many were when not all.
    void importFile(const QString &Caption, const FileReader &Read, const std::function<QString(const QString &)> &ProposedName,
                    const std::function<QString(const QString &, const QStringList &)> &Item, const QString &Imported);
    // Reports the exception being handled under this manager's module.
    void reportError(const QString &Procedure) const;

    bool m_bSuppressEvents = false;

private:
    // An item as the list holds it: its record and its own IEN.
    struct ItemKey
    {
        QString record;
        QString item;
    };
    // The new pick list an import fills, ItemsStep naming what the import then sends.
    int addImportList(const QString &ProposedName, const QString &ItemsStep);
    // Sends the lines after the header row; how many the server took, nothing once the manager
    // went meanwhile. Lost is set when a line's reply was lost (not counted: it may be stored).
    std::optional<qsizetype> importLines(const QList<QStringList> &Lines,
                                         const std::function<QString(const QStringList &)> &Argument, bool &Lost);
    // Clears the items grid and fills it from Reply, a GETITEMS reply for the pick list on view
    // (read now when none is given).
    void loadItems(const std::optional<QString> &Reply);
    // Pick list Cat's GETITEMS reply read with no box; none when the read failed or was refused.
    std::optional<QString> readItems(int Cat) const;
    QList<ItemKey> keysOf(const QString &Reply) const;
    // Pick list Cat's items: the grid's when it shows that list as last read, else read again.
    std::optional<QList<ItemKey>> listedItems(int Cat);
    // The items grid shows Reply when it is pick list Cat's and Cat is on view, else what the
    // list on view holds now.
    void showItemsRead(int Cat, const std::optional<QString> &Reply);
    // After a lost add: whether the item stands, read from the list (Before: what it held).
    bool settleLostAdd(int Cat, const QString &Argument, const QString &What, const QString &RecordIen, bool Again,
                       const std::optional<QList<ItemKey>> &Before);
    // The name the pick list Cat shows under ("" when it is not listed).
    QString catName(int Cat) const;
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
    bool m_loadSkipped = false; // a load asked for while signed off, owed at the next command
    int m_itemsCat = 0;         // the pick list the grid shows as last read; 0: none, or the read failed
    QSet<QString> m_unsureAdds; // "list^record" of adds whose lost reply could not be read back
};

} // namespace modShared
