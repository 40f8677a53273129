#include "Objects/tavExams/frmExamLookup.h"

#include "Objects/shared/control/GridColumn.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/records/RecordReply.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace KepTavExams {

using namespace modShared;

namespace {

const QString frmExamLookupModule = QStringLiteral("frmExamLookup");

const GridColumn typeColumns[frmExamLookup::ColumnCount] = {
    {QStringLiteral("Code"), 800},
    {QStringLiteral("Exams"), 2000},
    {QStringLiteral("IEN"), 0, {}, true},
};

// One exam type of "TAVVEXAM GETTYPES": IEN, name, code.
struct ExamTypeRecord
{
    static ExamTypeRecord fromLine(QStringView Line)
    {
        const RecordPieces p(Line);
        return {{p[3], p[2], p[1]}};
    }
    QStringList columns;
};

} // namespace

frmExamLookup::frmExamLookup(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmExamLookup"));
    setWindowTitle(QStringLiteral("Exam Selection"));
    fgExams = new zv::grid::Grid(this);
    fgExams->setObjectName(QStringLiteral("fgExams"));
    fgExams->setAccessibleName(QStringLiteral("Exams"));
    fgExams->setEditable(false);
    fgExams->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgExams->setSelectionMode(QAbstractItemView::SingleSelection);
    SetUpGridColumns(*fgExams, typeColumns);
    // The exams' names take the room the codes leave: fitted to their texts, the columns
    // left a blank strip at the right.
    fgExams->setExtendLastCol(true);
    cmdOK = newButton(this, "cmdOK", QStringLiteral("&Select"));
    cmdCancel = newButton(this, "cmdCancel", QStringLiteral("&Cancel"));
    cmdOK->setDefault(true);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 6, 6);
    layout->addWidget(fgExams, 1);
    layout->addLayout(buttons);
    setFixedSize(TwipsToPixels(this, 6900), TwipsToPixels(this, 5220));
    // The focus alone chooses no exam: after "You must select an exam." the grid has it with
    // no row current, so the next Select warns again instead of returning the first exam.
    keepFocusFromChoosing(fgExams);

    using zv::ui::guarded;
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOk_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(fgExams, &zv::grid::Grid::cellClicked, this, [this](int, int) { cmdOK->setDefault(true); });
    // A row the user marks with the keys is chosen as much as a clicked one: Return selects it.
    // The row the typed text finds at activation is the program's, and Cancel stays the default.
    connect(fgExams, &zv::grid::Grid::currentCellChanged, this, [this](int row, int) {
        if (!m_activating && fgExams->isDataRow(row))
            cmdOK->setDefault(true);
    });
    connect(fgExams, &zv::grid::Grid::cellDoubleClicked, this, guarded([this](int row, int) {
                if (row > 0)
                    cmdOk_Click();
            }));

    try {
        LoadExams();
    } catch (...) {
        ReportError(frmExamLookupModule, QStringLiteral("Form_Load"));
    }
}

void frmExamLookup::LoadExams()
{
    try {
        const QString reply = RunRPCText(QStringLiteral("TAVVEXAM GETTYPES"), QString());
        // An error reply is shown, not offered as an exam to choose.
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        for (const ExamTypeRecord &record : ReadReplyRecords<ExamTypeRecord>(reply))
            fgExams->addRow(record.columns);
        if (fgExams->rows() > 1)
            fgExams->sort(ColExams, zv::grid::SortOrder::StringAscending);
        fgExams->autoSize(ColCode, ColExams);
        fgExams->setRow(-1);
    } catch (...) {
        ReportError(frmExamLookupModule, QStringLiteral("LoadExams"));
    }
}

void frmExamLookup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    zv::ui::guard([this] { Form_Activate(); });
}

void frmExamLookup::Form_Activate()
{
    // Enter cancels until the user picks a row; the keys start in the list, where an arrow
    // picks one.
    cmdCancel->setDefault(true);
    fgExams->setFocus();
    if (m_sLookupVal.isEmpty())
        return;
    // Without a match no exam is chosen, whatever row the focus made current.
    const int row = fgExams->findRowPrefix(m_sLookupVal, ColExams);
    {
        const QScopedValueRollback activating(m_activating, true);
        fgExams->setRow(row > 0 ? row : -1);
    }
    if (row > 0)
        fgExams->showRow(row);
}

void frmExamLookup::cmdOk_Click()
{
    try {
        const int row = fgExams->row();
        if (row <= 0) {
            WarningBox(QStringLiteral("You must select an exam."), QStringLiteral("Exam not Selected"));
            fgExams->setFocus();
            return;
        }
        m_sRecId = fgExams->textMatrix(row, ColIen);
        m_sRecName = fgExams->textMatrix(row, ColExams);
        accept();
    } catch (...) {
        ReportError(frmExamLookupModule, QStringLiteral("cmdOk_Click"));
    }
}

} // namespace KepTavExams
