#include "Objects/tavImmunization/frmContra.h"

#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookupImm.h"
#include "Objects/shared/modShared.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"

#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace KepTavImmunization {

using namespace modShared;

namespace {

const QString frmContraModule = QStringLiteral("frmContra");

} // namespace

frmContra::frmContra(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmContra"));
    setWindowTitle(QStringLiteral("Enter Patient Contraindication"));

    txtImm = new QLineEdit(this);
    txtImm->setObjectName(QStringLiteral("txtImm"));
    Label1 = buddyLabel(QStringLiteral("Vaccine"), txtImm, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmdImm = ellipsisButton(QStringLiteral("cmdImm"), QStringLiteral("List Immunizations to Select"), this);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    arial.setBold(true);
    cmdImm->setFont(arial);
    fg = new zv::grid::Grid(this);
    fg->setObjectName(QStringLiteral("fg"));
    fg->setAccessibleName(QStringLiteral("Contraindication reasons"));
    fg->setEditable(false);
    cmdOK = newButton(this, QStringLiteral("cmdOK"), QStringLiteral("&Add"));
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"));

    try {
        fg->setRows(1);
        fg->setCols(2);
        fg->setFixedCols(0);
        fg->setHeaders({QStringLiteral("IEN"), QStringLiteral("Contraindication Reason")});
        fg->setColHidden(0, true);
        fg->setSelectionBehavior(QAbstractItemView::SelectRows);
        fg->setSelectionMode(QAbstractItemView::SingleSelection);
        fg->horizontalHeader()->setStretchLastSection(true);
    } catch (...) {
        ReportError(frmContraModule, QStringLiteral("Form_Load"));
    }

    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(txtImm, 1);
    top->addWidget(cmdImm);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto *grid = new QGridLayout(this);
    grid->addLayout(top, 0, 0);
    grid->addWidget(fg, 1, 0);
    grid->addLayout(buttons, 0, 1, 2, 1);
    setFixedSize(TwipsToPixels(this, 6600), TwipsToPixels(this, 3600));
    cmdImm->setDefault(true);
    setTabOrder(txtImm, cmdImm);
    setTabOrder(cmdImm, fg);
    setTabOrder(fg, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // "..." and Enter search the typed text; leaving the box with typed text, or a save, looks
    // it up, and text that then names no vaccine goes.
    // No reason is chosen by the focus alone; any row the user makes current, by mouse or
    // keyboard, makes "&Add" the default, so Enter adds it instead of looking up again.
    keepFocusFromChoosing(fg);
    m_imm = new LookupBox(txtImm, cmdImm, [this] { return cmdImm_Click(); });
    m_imm->setNoChoice(LookupBox::NoChoice::Empties);
    connect(cmdOK, &QPushButton::clicked, this, zv::ui::guarded([this](bool) { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, zv::ui::guarded([this](bool) { reject(); }));
    connect(fg, &zv::grid::Grid::cellClicked, this, [this](int, int) { cmdOK->setDefault(true); });
    connect(fg, &zv::grid::Grid::currentCellChanged, this, [this](int row, int) {
        if (row > 0)
            cmdOK->setDefault(true);
    });
    connect(fg, &zv::grid::Grid::cellDoubleClicked, this, zv::ui::guarded([this](int row, int) {
                if (row > 0)
                    cmdOK_Click();
            }));
}

QString frmContra::vaccineTag() const
{
    return m_imm->key();
}

QString frmContra::chosenReason() const
{
    const int row = fg->row();
    return row > 0 ? fg->textMatrix(row, 0) : QString();
}

QString frmContra::vaccineText() const
{
    return txtImm->text();
}

QString frmContra::chosenReasonText() const
{
    const int row = fg->row();
    return row > 0 ? fg->textMatrix(row, 1) : QString();
}

bool frmContra::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        zv::ui::guard([this] { Form_Activate(); });
    return handled;
}

void frmContra::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    zv::ui::guard([this] { Form_Activate(); });
}

void frmContra::Form_Activate()
{
    // Showing and activating come together: one fetch for both. A failed one is asked again
    // only after the user acted (a lookup of the form closed): its own error box deactivates
    // the form and activates it again as it closes, which would ask again without end.
    if (m_loaded || m_activating || !m_fetchArmed)
        return;
    m_activating = true;
    m_fetchArmed = false;
    try {
        const QString reply = RunRPCText(QStringLiteral("TAVVIMM GETCONT"), QString());
        if (reply.isEmpty() || CheckRPCError(reply, QString())) {
            m_activating = false;
            return;
        }
        fg->setRows(1);
        for (const QString &line : ReplyRecords(reply)) {
            const QString reason = GetPiece(line, zv::caret, 2);
            if (reason.isEmpty())
                continue;
            fg->addRow({GetPiece(line, zv::caret, 1), ProperCase(reason)});
        }
        fg->setCol(1);
        if (fg->rows() > 1)
            fg->sort(1, zv::grid::SortOrder::GenericAscending);
        // No reason is chosen for the user.
        fg->setRow(-1);
        m_loaded = true;
        txtImm->setFocus();
    } catch (...) {
        ReportError(frmContraModule, QStringLiteral("Form_Activate"));
    }
    m_activating = false;
}

bool frmContra::cmdImm_Click()
{
    QPointer<frmContra> self(this);
    bool found = false;
    QPointer<frmLookupImm> lookup;
    try {
        // An unchanged pick is dropped with its text, so the lookup starts empty; typed text
        // (the pick already gone with the change) is the search.
        if (!m_imm->key().isEmpty())
            m_imm->clear();
        lookup = new frmLookupImm(this);
        const bool chosen = lookup->RunQuery(txtImm->text(), false);
        if (!self)
            return false;
        if (chosen && !lookup->m_sRecId.isEmpty()) {
            m_imm->set(lookup->m_sName, lookup->m_sRecId);
            found = true;
            fg->setFocus();
        } else if (chosen) {
            m_imm->clear();
        }
        delete lookup.data();
    } catch (...) {
        if (self)
            delete lookup.data();
        ReportError(frmContraModule, QStringLiteral("cmdImm_Click"));
    }
    // The user acted: reasons that failed to come are asked for again, once.
    if (self && !m_loaded && isVisible() && !ControlEnded(this)) {
        m_fetchArmed = true;
        zv::ui::guard([this] { Form_Activate(); });
    }
    return found;
}

void frmContra::cmdOK_Click()
{
    // Typed vaccine text is looked up first, as leaving the box would.
    if (!settleLookupBoxes(this))
        return;
    if (m_imm->key().isEmpty()) {
        WarningBox(QStringLiteral("You must first select the vaccine related to the contraindication."),
                   QStringLiteral("Specify Vaccine"));
        return;
    }
    if (fg->row() > 0) {
        QPointer<frmContra> self(this);
        const bool close = !m_store || m_store();
        if (self && close && isVisible())
            accept();
        return;
    }
    WarningBox(QStringLiteral("You must first select the contraindication that you wish to add."),
               QStringLiteral("Specify Item to Add"));
}

void frmContra::reject()
{
    fg->setRow(0);
    QDialog::reject();
}

} // namespace KepTavImmunization
