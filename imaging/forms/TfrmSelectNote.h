#pragma once

#include "imaging/zvImagingExport.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;

namespace zvImaging70 {

// The patient's progress notes, limited, filtered and sorted, with the chosen note's text;
// returns the chosen note's line (number ^ title ^ date ^ ... ^ author ^ ... ^ count).
class ZV_IMAGING_EXPORT TfrmSelectNote : public QDialog
{
    Q_OBJECT

public:
    // True with the note's line on OK; False and "" otherwise.
    static bool Execute(QString &Data);

    explicit TfrmSelectNote(QWidget *parent = nullptr);

    // Asks the server for the notes of the filter and limit and lists them sorted.
    void RefreshList();
    // The chosen note's line; "" when none.
    QString SelectedNote() const;

    enum Context { Signed = 1, Unsigned = 2, Uncosigned = 3, ByAuthor = 4 };

    QStringList Notes;
    int MaxCount = 100;
    int NoteContext = Signed;
    qint64 AuthorID = 0;
    QString AuthorName;
    int SortColumn = 1;
    bool SortAscending = false;

    QToolButton *btnLast50 = nullptr;
    QToolButton *btnLast100 = nullptr;
    QToolButton *btnNoLimit = nullptr;
    QToolButton *btnSigned = nullptr;
    QToolButton *btnUnsigned = nullptr;
    QToolButton *btnUncosigned = nullptr;
    QToolButton *btnByAuthor = nullptr;
    QLabel *lblFilter = nullptr;
    QTreeWidget *lvNotes = nullptr;
    QSplitter *splNote = nullptr;
    QLabel *lblNote = nullptr;
    QPlainTextEdit *memNote = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void btnLastClick(QToolButton *Button, int Count);
    void btnFilterClick(QToolButton *Button, int Context);
    void btnByAuthorClick();
    void lvNotesColumnClick(int Column);
    void lvNotesSelectItem();
    void sortNotes();
    // Leaves at most Button down among the buttons of its group.
    static void keepOneDown(QToolButton *Button, const QList<QToolButton *> &Group);

    QList<QToolButton *> m_limits;
    QList<QToolButton *> m_filters;
};

} // namespace zvImaging70
