#pragma once

#include "common/update/FileVersion.h"
#include "manager/IManagerFrame.h"
#include "manager/LostReply.h"
#include "manager/ObjectRegistrationFile.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zv {
class TFMCheckBox;
class TFMEdit;
class TFMFiler;
class TFMFindOne;
class TFMGets;
class TFMLister;
class TFMMemo;
class TFMValidator;
class TFMValueList;
class TzvFileDragDrop;
namespace ui {
class Timer;
}
} // namespace zv

namespace zvManager {

// The "Object Registry" page: the server's registry of framework objects (file 19930.2)
// next to the COM registration of this machine; objects are edited, filed, deleted, copied
// from the local registration, retrieved from the repository, exported and imported.
class TfrObjectRegistry : public QWidget, public IManagerFrame
{
    Q_OBJECT

public:
    // The nodes of the filter tree, by position.
    enum FilterNode {
        fnRegistry, fnFramework, fnLocal, fnInsertable, fnVersionIndependent, fnOcx, fnDll, fnExe, fnCount
    };

    TfrObjectRegistry(const FrameContext &context, QWidget *parent = nullptr);
    ~TfrObjectRegistry() override;

    bool MayClose() override { return ConfirmDiscard(); }
    void ServerEvent(const QString &, const QString &) override {}
    void Deactivate() override {}
    void Activate() override;
    void Reset() override;

    bool ValidProgID(const QString &text, bool quiet);
    bool RegisterNewObject(const QString &progId = {});
    bool ConfirmDiscard();
    void ResetChanges();
    QString SelectedProgID() const;
    void FillCheckList(QListWidget *list, const QStringList *names);
    QStringList CheckedNames(const QListWidget *list) const;
    void FMFilerModified();

    void LoadObjects();
    // Shows the selected object; a user choice also makes it the current object.
    void ObjectChosen(bool userChoice);
    void RefreshClicked();
    void RefreshAllClicked();
    void ApplyClicked();
    void DeleteClicked();
    void CopyClicked();
    void UnregisterClicked();
    void RetrieveClicked();
    void PrintClicked();
    void UpdateVersionNumbers();
    // Steps through the list (-1 or +1) to the next object whose local version differs.
    void StepVersionDifference(int step);

    void NewClicked();
    void ImportClicked();
    void ExportClicked();
    void ImportObject(const QString &fileName);
    // What the controls show, as a registration file holds it.
    ObjectRegistration CurrentRegistration() const;

    // The filter tree's check on a node, as a click sets it.
    void SetFilterNode(int node, bool checked);
    unsigned FilterBits() const { return m_filterBits; }
    zv::ui::Timer *FilterTimer() const { return m_filterTimer; }

    bool isLoaded() const { return m_loaded; }
    const QString &CurrentProgID() const { return m_currentProgID; }
    const QString &CurrentCLSID() const { return m_currentCLSID; }
    QString DefaultSourcePath() const;

    // Left side.
    QLabel *lblObjects = nullptr;
    QToolButton *btnPriorDifference = nullptr;
    QToolButton *btnNextDifference = nullptr;
    QListWidget *lboxObjects = nullptr;
    QTreeWidget *tvFilter = nullptr;
    QPushButton *btnRefreshAll = nullptr;
    // Right side.
    QStackedWidget *pnlRight = nullptr;
    QLabel *lblSelect = nullptr;
    QWidget *pnlDetails = nullptr;
    QGroupBox *gboxCOM = nullptr;
    QLineEdit *edtLocalProgID = nullptr;
    QLineEdit *edtLocalVersion = nullptr;
    QLineEdit *edtLocalSource = nullptr;
    QPushButton *btnCopy = nullptr;
    QPushButton *btnUnregister = nullptr;
    QGroupBox *gboxSettings = nullptr;
    QTabWidget *pgSettings = nullptr;
    QToolButton *btnRefresh = nullptr;
    QToolButton *btnApply = nullptr;
    QToolButton *btnDelete = nullptr;
    QToolButton *btnRetrieve = nullptr;
    QToolButton *btnPrint = nullptr;
    // Bound controls.
    zv::TFMEdit *edtProgID = nullptr;
    zv::TFMEdit *edtName = nullptr;
    zv::TFMEdit *edtVersion = nullptr;
    zv::TFMEdit *edtSource = nullptr;
    zv::TFMEdit *edtHeight = nullptr;
    zv::TFMEdit *edtWidth = nullptr;
    zv::TFMEdit *edtCLSID = nullptr;
    zv::TFMCheckBox *chkMultiple = nullptr;
    zv::TFMCheckBox *chkDisable = nullptr;
    zv::TFMCheckBox *chkSideBySide = nullptr;
    zv::TFMCheckBox *chkRegress = nullptr;
    zv::TFMCheckBox *chkHidden = nullptr;
    zv::TFMCheckBox *chkDotNet = nullptr;
    zv::TFMCheckBox *chkAllKeys = nullptr;
    zv::TFMCheckBox *chkService = nullptr;
    zv::TFMCheckBox *chkPropEdit = nullptr;
    zv::TFMValueList *vlProperties = nullptr;
    QToolButton *btnPropertyUp = nullptr;
    QToolButton *btnPropertyDown = nullptr;
    QToolButton *btnPropertyDelete = nullptr;
    zv::TFMMemo *memPropInit = nullptr;
    zv::TFMMemo *memRequired = nullptr;
    zv::TFMMemo *memAliases = nullptr;
    zv::TFMMemo *memGeneralInfo = nullptr;
    zv::TFMMemo *memTechnicalInfo = nullptr;
    QListWidget *clbCategories = nullptr;
    QListWidget *clbUses = nullptr;
    QListWidget *clbKeys = nullptr;
    QAction *mnuShowAllCategories = nullptr;
    QAction *mnuShowAllObjects = nullptr;
    QAction *mnuShowAllKeys = nullptr;
    QAction *mnuUpdateVersions = nullptr;
    // FileMan components.
    zv::TFMFindOne *FMFinder = nullptr;
    zv::TFMFiler *FMFiler = nullptr;
    zv::TFMValidator *FMValidator = nullptr;
    zv::TFMGets *FMGets = nullptr;
    zv::TFMLister *FMLister = nullptr;
    zv::TzvFileDragDrop *FileDragDrop = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct RetrievedFile
    {
        QString name;
        QString flags;
        QString version; // the one the registry lists; empty when none
        bool required = false; // a line of Required Files, not the object's own file
    };

    void createLeftSide(QWidget *parent);
    void createDetails(QWidget *parent);
    QWidget *createGeneralPage();
    QWidget *createSpecialPage();
    QWidget *createPropertiesPage();
    QListWidget *createCheckList(const QString &name, const QString &indexFile, const QString &subfile,
                                 const QString &saveProcedure, QAction *showAll);
    zv::TFMMemo *createMemo(const QString &name, const QString &field, const QString &displayName);
    void bindEdit(zv::TFMEdit *edit, const QString &field, const QString &displayName, bool required);
    void bindCheckBox(zv::TFMCheckBox *box, const QString &field);
    void connectSignals();

    struct RefusedList
    {
        QListWidget *list = nullptr;
        QStringList checked;
        QString reason;
        bool lost = false;    // no reply came: nothing to correct, only to save again
        bool notSent = false; // not sent while an earlier step's outcome is not known
    };

    void refreshAll();
    // Checks every entry the user changed before anything is filed; false (and one message
    // naming each refused entry) when the server refuses one.
    bool settleEntries();
    bool isRegistered(const QString &progId) const;
    bool isRegisteredOnServer(const QString &progId);
    void reloadCaches();
    void scanLocalRegistry();
    void prepareNewObject();
    // Saves each list the server knows; the ones it refused, with the reason. What the
    // read-back after a lost reply found goes to lostNotes. A list whose outcome cannot be told
    // stops the lists after it (their captions go to notSent); it is read back before the next
    // Apply sends it again.
    QList<RefusedList> saveLists(const QString &iens, QStringList &lostNotes, QStringList &notSent);
    // The filing's outcome cannot be told now: the lists not sent are named and every entry is
    // kept; the next Apply reads the record first, or the sign-on from the box does.
    void tellFilingUnsettled(const QString &iens, const QString &progId);
    // Signed on from that box: the record is read back at once, the page shows what is on file
    // (the lists not sent kept as checked, every entry when the filing is not on file) and says
    // what was found.
    void readBackFilingSignedOn(const QString &iens, const QString &progId);
    // The captions of the changed lists, as a step is named ("the Security list").
    QStringList changedListSteps() const;
    // After a lost reply of the filing: whether the server holds what was sent; an added
    // record's number goes to added.
    ReadBack readBackFiling(const QString &iens, const QString &progId, QString *added);
    // After a lost reply of a list's save: whether the list on file is the one sent.
    ReadBack readBackList(QListWidget *list, const QString &iens, const QStringList &checked);
    QList<QListWidget *> checkLists() const;
    bool anyListChanged() const;
    void selectProgID(const QString &progId);
    void clearObjectList();
    void listSelectionChanged();
    void checkListItemChanged(QListWidget *list, QListWidgetItem *item);
    void toggleShowAll(QListWidget *list);
    void filterItemChanged(QTreeWidgetItem *item);
    void filterTimerFired();
    void setEditValue(zv::TFMEdit *edit, const QString &value);
    void updatePrintButton();
    // Notes a retrieved file whose stamped version differs from the listed one. False, with
    // the step that failed and what stands in stopped, when the file was not retrieved.
    bool retrieveFile(const RetrievedFile &file, QStringList &versionNotes, QString &stopped);
    static std::optional<zv::TVersion> stampedVersion(const QString &fileName);
    // In the order they are retrieved: the required files (the libraries the object's file
    // needs) first, then the object's own file.
    QList<RetrievedFile> filesToRetrieve() const;
    QStringList propertyLines() const;
    void ensurePropertyRow();
    void propertyEnter(int row, int column);
    void pruneEmptyProperty(int row);
    void moveProperty(int step);
    void deleteProperty();
    void printLines(const QStringList &lines, const QString &title);

    FrameContext m_context;
    zv::ui::Timer *m_filterTimer = nullptr;
    QMenu *m_checkListMenu = nullptr;
    QString m_currentProgID;
    QString m_currentCLSID;
    QString m_shownProgID;        // the chosen object the page shows (empty: none)
    bool m_loaded = false;
    bool m_refreshing = false;
    bool m_filling = false;       // the frame fills a check list or the filter tree
    bool m_selecting = false;     // the frame selects in the objects list
    unsigned m_filterBits = 1u << fnRegistry;
    unsigned m_loadedFilter = 0;
    int m_inFlight = 0;           // server work under way; the filter timer waits for it
    // A filing or a list save of this object sent with no answer and not read back since.
    QString m_unsettledProgID;
    bool m_unsettledFiling = false;
    QList<QListWidget *> m_unsettledLists;
};

} // namespace zvManager
