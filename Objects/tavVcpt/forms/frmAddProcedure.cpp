/*
 * Builds the procedure entry dialog and runs its fields. One page serves CPT and ICD procedures,
 * another transaction codes, and opt_Click shows the one that applies. A caller fills the fields
 * and m_sDx first; the first show then loads the visit's diagnoses and ticks the one m_sDx names.
 * A LookupBox pairs the text of a coded box with the key of the chosen entry, and the lookup
 * handlers return whether one was chosen. The m_syncing and m_loadingDx flags keep paired controls
 * from answering changes the code itself makes.
 */
#include "Objects/tavVcpt/forms/frmAddProcedure.h"

#include "Objects/shared/records/VPovRecord.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/shared/forms/lookups/frmLookupProcedure.h"
#include "common/mstrings/Delimiters.h"
#include "platform/ui/Guard.h"
#include "platform/ui/PaletteColours.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace KepTavVCPT {

using namespace modShared;

namespace {

const QString frmAddProcedureModule = QStringLiteral("frmAddProcedure");
using zv::crlf;

// Upper end of the anesthesia time's bar; a larger number in the box leaves the bar where it was.
const int AnesthesiaTimeMax = 999;

// The buddy gives the caption's "&" letter its effect: Alt with that letter moves the focus to the
// box.
QLabel *buddyLabel(const QString &caption, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

QPushButton *lookupButton(const char *name, QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedWidth(TwipsToPixels(parent, 375));
    return button;
}

QLineEdit *lineBox(const char *name, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// An up-down beside its box: up raises the value.
QScrollBar *upDown(const char *name, int min, int max, QLineEdit *buddy, QWidget *parent)
{
    auto *bar = new QScrollBar(Qt::Vertical, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(min, max);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    // The two inversions belong together: the first puts the maximum at the top of the bar, the
    // second turns the keys and the wheel round to match.
    bar->setInvertedAppearance(true);
    bar->setInvertedControls(true);
    // As low as the text box beside it, the bar serves as a pair of arrows rather than a bar to
    // drag.
    bar->setFixedHeight(buddy->sizeHint().height());
    return bar;
}

// A read-only detail of the chosen transaction code.
QLabel *detailLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Server text is shown literally; with the default automatic format a detail holding tags
    // could be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAutoFillBackground(true);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setBackgroundRole(QPalette::ToolTipBase);
    label->setForegroundRole(QPalette::WindowText);
    zv::ui::keepTextColour(*label, zv::ui::headingColour(), QPalette::WindowText, QPalette::ToolTipBase);
    label->setMinimumWidth(TwipsToPixels(parent, 1500));
    return label;
}

const char *const cptNote = "(NOTE: If the Procedure is not selected it defaults to 00099 - Uncoded CPT Code)";
const char *const icdNote = "(NOTE: If the Procedure is not selected it defaults to .9999 - Uncoded Operation)";

// The diagnoses' names in proper case; where two or more read alike, each names what tells it
// apart from the others: its code, else its narrative, else its entry number.
QStringList diagnosisLabels(const QList<VPovRecord> &Records)
{
    QStringList names;
    for (const VPovRecord &record : Records)
        names << ProperCase(record.icdName);
    // The labels are a copy, so names stays undecorated. The loop below compares names, and a
    // suffix written into them would stop later diagnoses from matching the ones already labelled.
    QStringList labels = names;
    // Tried in this order, so the most familiar detail wins. The entry number comes last because
    // it is used even if the earlier details fail to separate the group.
    const std::function<QString(const VPovRecord &)> details[] = {
        [](const VPovRecord &r) { return r.icdCode; },
        [](const VPovRecord &r) { return ProperCase(r.narrative); },
        [](const VPovRecord &r) { return QStringLiteral("entry ") + r.vpovIen; },
    };
    for (qsizetype i = 0; i < names.size(); ++i) {
        QList<qsizetype> alike;
        for (qsizetype j = 0; j < names.size(); ++j) {
            if (EqualsNoCase(names[i], names[j]))
                alike << j;
        }
        if (alike.size() < 2)
            continue;
        // Picks the first detail that differs for the whole group. Two diagnoses named "Pain" with
        // the same code give one distinct code for two entries, so the code is passed over;
        // narratives "Left" and "Right" give two, and the labels become "Pain (Left)" and "Pain
        // (Right)".
        for (const auto &detail : details) {
            QStringList seen;
            for (qsizetype j : alike) {
                const QString d = detail(Records[j]);
                // An empty detail is not counted, so a detail that even one of the group lacks
                // cannot be the one chosen, unless it is the last.
                if (!d.isEmpty() && !seen.contains(d, Qt::CaseInsensitive))
                    seen << d;
            }
            if (seen.size() == alike.size() || &detail == &details[std::size(details) - 1]) {
                labels[i] = names[i] + QStringLiteral(" (") + detail(Records[i]) + QLatin1Char(')');
                break;
            }
        }
    }
    return labels;
}

} // namespace

// The starting values are set before the signals are connected, so building the form runs none of
// its change handlers and shows no message. A new default belongs above the connections for the
// same reason.
frmAddProcedure::frmAddProcedure(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddProcedure"));
    setWindowTitle(QStringLiteral("Add Procedure for Current Visit"));
    // CustomizeWindowHint turns off the default title bar buttons, which leaves the title and the
    // close button named here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The save strip.
    fraSave = new QFrame(this);
    fraSave->setObjectName(QStringLiteral("fraSave"));
    cmdOK = new QPushButton(QStringLiteral("&Save"), fraSave);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), fraSave);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Alt+P is the procedure box's.
    chkPrimary = new QCheckBox(QStringLiteral("P&rincipal Procedure"), fraSave);
    chkPrimary->setObjectName(QStringLiteral("chkPrimary"));
    chkPrimary->setChecked(true);

    // The code-set strip.
    fraOpt = new QFrame(this);
    fraOpt->setObjectName(QStringLiteral("fraOpt"));
    lblCodeSet = new QLabel(QStringLiteral("CodeSet"), fraOpt);
    lblCodeSet->setObjectName(QStringLiteral("lblCodeSet"));
    const char *const options[] = {"CPT Code", "ICD Procedure Code", "Transaction Code"};
    // A position in this loop is the index opt_Click receives, and the code set constants index
    // the same list, so the captions must stay in the order of those constants. Sharing the parent
    // fraOpt makes the buttons exclusive.
    for (int i = 0; i < 3; ++i) {
        auto *option = new QRadioButton(QString::fromLatin1(options[i]), fraOpt);
        option->setObjectName(QStringLiteral("opt(%1)").arg(i));
        opt << option;
    }
    opt[0]->setChecked(true);

    // The procedure page.
    fra0 = new QFrame(this);
    fra0->setObjectName(QStringLiteral("fra(0)"));
    txtCPT = lineBox("txtCPT", fra0);
    cmdCPT = lookupButton("cmdCPT", fra0);
    lblNoICD = new QLabel(QString::fromLatin1(cptNote), fra0);
    lblNoICD->setObjectName(QStringLiteral("lblNoICD"));
    lblNoICD->setWordWrap(true);
    txtNarrative = new QPlainTextEdit(fra0);
    txtNarrative->setObjectName(QStringLiteral("txtNarrative"));
    txtNarrative->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNarrative->setTabChangesFocus(true);
    txtNarrative->setFixedHeight(TwipsToPixels(this, 615));
    lstDx = new QListWidget(fra0);
    lstDx->setObjectName(QStringLiteral("lstDx"));
    lstDx->setAccessibleName(QStringLiteral("Diagnosis"));
    lstDx->setFixedHeight(TwipsToPixels(this, m_dxTwips));
    txNumQty = lineBox("txNumQty", fra0);
    txNumQty->setMaxLength(2);
    txNumQty->setAlignment(Qt::AlignRight);
    txNumQty->setFixedWidth(TwipsToPixels(this, 450));
    // Digits only, typed or pasted.
    txNumQty->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), txNumQty));
    txNumQty->setText(QStringLiteral("1"));
    // The bar's range is also the rule for the quantity: txNumQty_Change reads its limits from
    // here. A higher maximum needs a longer text box too, since two digits end at 99.
    udNumQty = upDown("udNumQty", 1, 99, txNumQty, fra0);
    udNumQty->setValue(1);
    lblQty = buddyLabel(QStringLiteral("&Quantity"), txNumQty, fra0);
    lblQty->setObjectName(QStringLiteral("lblQty"));

    fraMods = new QGroupBox(fra0);
    fraMods->setObjectName(QStringLiteral("fraMods"));
    for (int i = 0; i < 2; ++i) {
        txtMod << lineBox(i == 0 ? "txtMod(0)" : "txtMod(1)", fraMods);
        cmdMod << lookupButton(i == 0 ? "cmdMod(0)" : "cmdMod(1)", fraMods);
        cmdMod[i]->setToolTip(QStringLiteral("Display Modifiers to Select"));
    }

    fraIcd = new QGroupBox(fra0);
    fraIcd->setObjectName(QStringLiteral("fraIcd"));
    txtPrv = lineBox("txtPrv", fraIcd);
    cmdPrv = lookupButton("cmdPrv", fraIcd);
    cmdPrv->setToolTip(QStringLiteral("Display Providers to Select"));
    chkInfection = new QCheckBox(QStringLiteral("Infection"), fraIcd);
    chkInfection->setObjectName(QStringLiteral("chkInfection"));
    txtAnesth = lineBox("txtAnesth", fraIcd);
    cmdAnesth = lookupButton("cmdAnesth", fraIcd);
    cmdAnesth->setToolTip(QStringLiteral("Display Providers to Select"));
    txNumAnesthTime = lineBox("txNumAnesthTime", fraIcd);
    txNumAnesthTime->setAlignment(Qt::AlignRight);
    txNumAnesthTime->setFixedWidth(TwipsToPixels(this, 600));
    txNumAnesthTime->setText(QStringLiteral("0"));
    udNumAnesthTime = upDown("udNumAnesthTime", 0, AnesthesiaTimeMax, txNumAnesthTime, fraIcd);

    // The transaction page.
    fra2 = new QFrame(this);
    fra2->setObjectName(QStringLiteral("fra(2)"));
    txtTran = lineBox("txtTran", fra2);
    cmdTran = lookupButton("cmdTran", fra2);
    lblSvrClass = detailLabel("lblSvrClass", fra2);
    lblCptName = detailLabel("lblCptName", fra2);
    lblMod = detailLabel("lblMod", fra2);
    lblRevn = detailLabel("lblRevn", fra2);
    lblCAN = detailLabel("lblCAN", fra2);
    lblCharge = detailLabel("lblCharge", fra2);
    lblDept = detailLabel("lblDept", fra2);

    // Layout.
    auto *saveStrip = new QVBoxLayout(fraSave);
    saveStrip->setContentsMargins(0, 0, 0, 0);
    saveStrip->addWidget(cmdOK);
    saveStrip->addWidget(cmdCancel);
    saveStrip->addSpacing(TwipsToPixels(this, 120));
    saveStrip->addWidget(chkPrimary);
    saveStrip->addStretch(1);

    auto *optStrip = new QHBoxLayout(fraOpt);
    optStrip->setContentsMargins(0, 0, 0, 0);
    optStrip->addWidget(lblCodeSet);
    for (QRadioButton *option : opt)
        optStrip->addWidget(option);
    optStrip->addStretch(1);

    auto *mods = new QGridLayout(fraMods);
    mods->addWidget(buddyLabel(QStringLiteral("&1st Modifier:"), txtMod[0], fraMods), 0, 0);
    mods->addWidget(txtMod[0], 0, 1);
    mods->addWidget(cmdMod[0], 0, 2);
    mods->addWidget(buddyLabel(QStringLiteral("&2nd Modifier:"), txtMod[1], fraMods), 1, 0);
    mods->addWidget(txtMod[1], 1, 1);
    mods->addWidget(cmdMod[1], 1, 2);
    mods->setColumnStretch(1, 1);
    mods->setRowStretch(2, 1);

    auto *icd = new QGridLayout(fraIcd);
    icd->addWidget(new QLabel(QStringLiteral("Operating Prov"), fraIcd), 0, 0);
    icd->addWidget(txtPrv, 0, 1);
    icd->addWidget(cmdPrv, 0, 2);
    icd->addWidget(chkInfection, 1, 1);
    icd->addWidget(new QLabel(QStringLiteral("Anesthesiologist"), fraIcd), 2, 0);
    icd->addWidget(txtAnesth, 2, 1);
    icd->addWidget(cmdAnesth, 2, 2);
    icd->addWidget(new QLabel(QStringLiteral("Anesthesia Time"), fraIcd), 3, 0);
    auto *timeRow = new QHBoxLayout;
    timeRow->setSpacing(2);
    timeRow->addWidget(txNumAnesthTime);
    timeRow->addWidget(udNumAnesthTime);
    timeRow->addStretch(1);
    icd->addLayout(timeRow, 3, 1, 1, 2);
    icd->setColumnStretch(1, 1);

    auto *procedure = new QGridLayout(fra0);
    procedure->setContentsMargins(0, 0, 0, 0);
    procedure->addWidget(buddyLabel(QStringLiteral("&Procedure"), txtCPT, fra0), 0, 0);
    auto *cptRow = new QHBoxLayout;
    cptRow->addWidget(txtCPT, 1);
    cptRow->addWidget(cmdCPT);
    procedure->addLayout(cptRow, 0, 1, 1, 2);
    procedure->addWidget(lblNoICD, 1, 1, 1, 2);
    procedure->addWidget(buddyLabel(QStringLiteral("&Narrative"), txtNarrative, fra0), 2, 0, Qt::AlignTop);
    procedure->addWidget(txtNarrative, 2, 1, 1, 2);
    procedure->addWidget(buddyLabel(QStringLiteral("&Diagnosis"), lstDx, fra0), 3, 0, Qt::AlignTop);
    auto *dxColumn = new QVBoxLayout;
    dxColumn->addWidget(lstDx);
    auto *qtyRow = new QHBoxLayout;
    qtyRow->setSpacing(2);
    qtyRow->addWidget(lblQty);
    qtyRow->addWidget(txNumQty);
    qtyRow->addWidget(udNumQty);
    qtyRow->addStretch(1);
    dxColumn->addLayout(qtyRow);
    dxColumn->addStretch(1);
    procedure->addLayout(dxColumn, 3, 1);
    // The two groups share one place; the code set shows one of them.
    procedure->addWidget(fraMods, 3, 2, Qt::AlignTop);
    procedure->addWidget(fraIcd, 3, 2, Qt::AlignTop);
    procedure->setColumnStretch(1, 1);
    procedure->setColumnStretch(2, 1);

    auto *transaction = new QGridLayout(fra2);
    transaction->setContentsMargins(0, 0, 0, 0);
    transaction->addWidget(buddyLabel(QStringLiteral("&Transaction Code:"), txtTran, fra2), 0, 0);
    auto *tranRow = new QHBoxLayout;
    tranRow->addWidget(txtTran, 1);
    tranRow->addWidget(cmdTran);
    transaction->addLayout(tranRow, 0, 1, 1, 3);
    const std::pair<const char *, QLabel *> left[] = {{"Service Classification:", lblSvrClass},
                                                      {"CPT:", lblCptName},
                                                      {"CPT Modifier:", lblMod},
                                                      {"Revenue Code:", lblRevn}};
    const std::pair<const char *, QLabel *> right[] = {{"CAN:", lblCAN}, {"Charge:", lblCharge}, {"Department:", lblDept}};
    int row = 1;
    for (const auto &[caption, label] : left) {
        transaction->addWidget(new QLabel(QString::fromLatin1(caption), fra2), row, 0);
        transaction->addWidget(label, row++, 1);
    }
    row = 1;
    for (const auto &[caption, label] : right) {
        transaction->addWidget(new QLabel(QString::fromLatin1(caption), fra2), row, 2);
        transaction->addWidget(label, row++, 3);
    }
    transaction->setColumnStretch(1, 1);
    transaction->setColumnStretch(3, 1);
    // The details take rows 1 to 4; the empty row 5 absorbs the spare height so that they stay
    // together at the top.
    transaction->setRowStretch(5, 1);

    auto *pages = new QVBoxLayout;
    pages->addWidget(fraOpt);
    pages->addWidget(fra0, 1);
    pages->addWidget(fra2, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(pages, 1);
    layout->addWidget(fraSave);

    // The tab chain is built from neighbouring pairs of this list, so a new control goes in at the
    // place where the user should reach it. Qt passes over hidden controls, which lets one chain
    // serve all three code sets.
    QWidget *const order[] = {
        opt[0],    opt[1],    opt[2],                                                  // code set
        txtCPT,    cmdCPT,    txtNarrative, lstDx,     txNumQty,                        // procedure page
        txtMod[0], cmdMod[0], txtMod[1],    cmdMod[1],                                  // modifiers
        txtPrv,    cmdPrv,    chkInfection, txtAnesth, cmdAnesth, txNumAnesthTime,      // ICD procedure
        txtTran,   cmdTran,                                                             // transaction page
        cmdOK,     cmdCancel, chkPrimary,                                               // save strip
    };
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Enter starts the procedure lookup at first. Once the CPT lookup has run, or the narrative
    // has changed, the default moves to the Save button.
    cmdCPT->setDefault(true);

    // Texts that end up in "^" arguments carry no "^" or line break, typed or pasted.
    guardArgumentText(txtNarrative);
    guardArgumentText(txNumAnesthTime);
    guardArgumentText(txtTran);
    // The function given to a box runs its lookup and returns true only when an entry was chosen,
    // after writing that entry's text and key back through the matching set method.
    m_cptBox = new LookupBox(txtCPT, cmdCPT, [this] { return cmdCPT_Click(); });
    for (int i = 0; i < 2; ++i)
        m_modBoxes << new LookupBox(txtMod[i], cmdMod[i], [this, i] { return cmdMod_Click(i); });
    m_prvBox = new LookupBox(txtPrv, cmdPrv, [this] { return cmdPrv_Click(); });
    m_anesthBox = new LookupBox(txtAnesth, cmdAnesth, [this] { return cmdAnesth_Click(); });
    m_tranBox = new LookupBox(txtTran, cmdTran, [this] { return cmdTran_Click(); });
    // A modifier or provider left or saved naming nobody goes.
    for (LookupBox *box : {m_modBoxes[0], m_modBoxes[1], m_prvBox, m_anesthBox})
        box->setNoChoice(LookupBox::NoChoice::Empties);
    for (QWidget *box : QList<QWidget *>{txtCPT, txtNarrative})
        box->installEventFilter(this);

    using zv::ui::guarded;
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    for (int i = 0; i < 3; ++i) {
        // A change of option raises toggled twice, for the button going off and for the one coming
        // on. Acting on the checked one alone lays the page out once.
        connect(opt[i], &QRadioButton::toggled, this, guarded([this, i](bool checked) {
                    if (checked)
                        opt_Click(i);
                }));
    }
    connect(txtNarrative, &QPlainTextEdit::textChanged, this, guarded([this] { cmdOK->setDefault(true); }));
    // A click anywhere on a row ticks it through lstDx_Click, while itemChanged catches ticks made
    // from the keyboard, which raise no click.
    connect(lstDx, &QListWidget::itemClicked, this, guarded([this](QListWidgetItem *item) { lstDx_Click(item); }));
    connect(lstDx, &QListWidget::itemDoubleClicked, this, guarded([this](QListWidgetItem *item) { lstDx_Click(item); }));
    connect(lstDx, &QListWidget::itemChanged, this, guarded([this](QListWidgetItem *item) { lstDx_ItemChanged(item); }));
    connect(txNumQty, &QLineEdit::textChanged, this, guarded([this](const QString &) { txNumQty_Change(); }));
    connect(udNumQty, &QScrollBar::valueChanged, this, guarded([this](int value) { udNumQty_Change(value); }));
    connect(txNumAnesthTime, &QLineEdit::textChanged, this, guarded([this](const QString &) { txNumAnesthTime_Change(); }));
    // While the value is coming from the box the text is left alone; otherwise typing "007" would
    // be rewritten as "7" in the middle of the entry.
    connect(udNumAnesthTime, &QScrollBar::valueChanged, this, guarded([this](int value) {
                if (!m_syncingAnesthTime)
                    txNumAnesthTime->setText(QString::number(value));
            }));

    // The CPT option was checked before its signal was connected, so its page has to be laid out
    // by a direct call.
    opt_Click(CptCode);
    // The twip sizes are minimums: larger fonts or longer captions raise the size hint, and the
    // form then opens at that size.
    resize(qMax(TwipsToPixels(this, 8835), sizeHint().width()), qMax(TwipsToPixels(this, 3735), sizeHint().height()));
}

frmAddProcedure::~frmAddProcedure() = default;

// CPT is the fallback: it is the answer whenever neither of the other two options is checked.
int frmAddProcedure::codeSet() const
{
    if (opt[IcdProcedureCode]->isChecked())
        return IcdProcedureCode;
    if (opt[TransactionCode]->isChecked())
        return TransactionCode;
    return CptCode;
}

// Checking a button that is already checked raises no toggled signal, so in that case opt_Click is
// called directly. Either way the page is laid out exactly as for a click by the user.
void frmAddProcedure::selectCodeSet(int Index)
{
    if (opt[Index]->isChecked())
        opt_Click(Index);
    else
        opt[Index]->setChecked(true);
}

// Lays the form out for a code set by showing and hiding alone. Texts and keys entered under
// another code set stay in their boxes, so whoever reads the fields has to go by codeSet() and not
// by which boxes are filled.
void frmAddProcedure::opt_Click(int Index)
{
    const bool transaction = Index == TransactionCode;
    fra0->setVisible(!transaction);
    fra2->setVisible(transaction);
    chkPrimary->setVisible(!transaction);
    if (!transaction) {
        const bool cpt = Index == CptCode;
        fraMods->setVisible(cpt);
        fraIcd->setVisible(!cpt);
        lblQty->setVisible(cpt);
        txNumQty->setVisible(cpt);
        udNumQty->setVisible(cpt);
        // Without the quantity row below it, the list can be taller for an ICD procedure. At 96
        // dots per inch the heights are 64 pixels for CPT and 94 for ICD; fitDiagnosisList treats
        // them as minimums.
        m_dxTwips = cpt ? 960 : 1410;
        fitDiagnosisList();
        lblNoICD->setText(QString::fromLatin1(cpt ? cptNote : icdNote));
    }
    (transaction ? static_cast<QWidget *>(txtTran) : txtCPT)->setFocus();
}

// The loading waits for the first show because callers set m_sDx and the code set after
// construction. The flag is raised before the loading starts, so a second show, even one during
// the server call, does not load again and lose the user's tick.
void frmAddProcedure::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_bActivated) {
        m_bActivated = true;
        zv::ui::guard([this] { Form_Activate(); });
    }
}

// The focus is set after the diagnoses have loaded, in the box of the page on view, so the user
// can start typing at once.
void frmAddProcedure::Form_Activate()
{
    try {
        LoadDX();
        if (opt[TransactionCode]->isChecked())
            txtTran->setFocus();
        else
            txtCPT->setFocus();
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("Form_Activate"));
    }
}

// Fills the list in two passes. The records are all read first, because a label depends on whether
// another diagnosis has the same name; then each becomes a row with a check box. The list is
// cleared before the call, so an empty reply or a server error leaves it empty, while a failed
// preparation leaves it untouched.
void frmAddProcedure::LoadDX()
{
    try {
        // Prepare is a door: a form closed behind it, or of a control let go, loads nothing.
        if (!PrepareEncounter(12) || m_kept.ownerGone())
            return;
        lstDx->clear();
        const QString reply = RunRPCText(QStringLiteral("TAVVPOV GET"), m_kept.VisitIEN());
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        // Building and ticking rows raises itemChanged. With the flag up lstDx_ItemChanged ignores
        // that, and the scope guard lowers it again even when an exception ends the load.
        m_loadingDx = true;
        const auto done = qScopeGuard([this] { m_loadingDx = false; });
        QList<VPovRecord> records;
        for (const QString &line : ReplyRecords(reply)) {
            // An empty line ends the list, and lines after it are not read.
            if (line.isEmpty())
                break;
            records << VPovRecord::fromLine(line);
        }
        const QStringList labels = diagnosisLabels(records);
        for (qsizetype i = 0; i < records.size(); ++i) {
            const VPovRecord &record = records[i];
            auto *item = new QListWidgetItem(labels[i], lstDx);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // The IEN travels with the row as a number, and checkedDiagnosis turns it back into
            // text. The label cannot serve for this, since it is display text that may carry a
            // suffix.
            item->setData(Qt::UserRole, qint64(ToLongDefault(record.icdIen, 0)));
            // The grid's Diagnosis cell holds the diagnosis's ICD IEN, or its name where the
            // server sent no IEN.
            const bool checked = !m_sDx.isEmpty()
                && (EqualsNoCase(m_sDx, ProperCase(record.icdName)) || (!record.icdIen.isEmpty() && m_sDx == record.icdIen));
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        }
        fitDiagnosisList();
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("LoadDX"));
    }
}

// Sizes the list to its rows, with m_dxTwips as the least height. Take rows of 18 pixels, a frame
// of 2 in all and a least height of 64: three rows need 56 and the list stays at 64, five need 92
// and get it, and twelve are held to eight rows, 146. It runs after a load and after a change of
// code set, the two things that alter its inputs.
void frmAddProcedure::fitDiagnosisList()
{
    constexpr int kMostRows = 8; // beyond, the list scrolls
    const int frame = 2 * lstDx->frameWidth();
    const int rows = std::min(lstDx->count(), kMostRows);
    const int rowsHeight = rows > 0 ? lstDx->sizeHintForRow(0) * rows + frame : 0;
    lstDx->setFixedHeight(std::max(TwipsToPixels(this, m_dxTwips), rowsHeight));
    // Room for the scroll bar is added only when the rows exceed the limit, so that the bar does
    // not cover the end of the longest label.
    const int scrollBar = lstDx->count() > kMostRows ? lstDx->verticalScrollBar()->sizeHint().width() : 0;
    const int longest = lstDx->count() > 0 ? lstDx->sizeHintForColumn(0) : 0;
    // The width is a minimum and is capped at 10080 twips, seven inches, so one very long name
    // cannot push the form across the screen.
    lstDx->setMinimumWidth(std::min(longest + frame + scrollBar + 4, TwipsToPixels(this, 10080)));
}

// Gives the IEN of the first ticked row as text, or an empty text when nothing is ticked. Stopping
// at the first is enough because the click and change handlers keep at most one tick.
QString frmAddProcedure::checkedDiagnosis() const
{
    for (int i = 0; i < lstDx->count(); ++i) {
        const QListWidgetItem *item = lstDx->item(i);
        if (item->checkState() == Qt::Checked)
            return QString::number(item->data(Qt::UserRole).toLongLong());
    }
    return {};
}

// Makes the clicked row the only ticked one, whichever part of it was hit. A click on the check
// box of a ticked row first unticks it and then ends here, which ticks it again, so the mouse
// moves the tick but does not remove it; the keyboard can.
void frmAddProcedure::lstDx_Click(QListWidgetItem *Item)
{
    try {
        if (!Item)
            return;
        m_loadingDx = true;
        const auto done = qScopeGuard([this] { m_loadingDx = false; });
        for (int i = 0; i < lstDx->count(); ++i)
            lstDx->item(i)->setCheckState(lstDx->item(i) == Item ? Qt::Checked : Qt::Unchecked);
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("lstDx_Click"));
    }
}

void frmAddProcedure::lstDx_ItemChanged(QListWidgetItem *Item)
{
    // A tick from the keyboard clears the others too: one diagnosis at most.
    if (m_loadingDx || Item->checkState() != Qt::Checked)
        return;
    // Changing the other rows raises itemChanged again from inside this handler; the flag makes
    // those nested calls return at once.
    m_loadingDx = true;
    const auto done = qScopeGuard([this] { m_loadingDx = false; });
    for (int i = 0; i < lstDx->count(); ++i) {
        if (lstDx->item(i) != Item)
            lstDx->item(i)->setCheckState(Qt::Unchecked);
    }
}

// Keeps the quantity within the bar's range while the user types. Emptying the box counts as 0,
// which is below the minimum of 1, so the user gets the message and the box goes back to 1.
void frmAddProcedure::txNumQty_Change()
{
    const int value = txNumQty->text().toInt(); // 0 for an empty box
    if (value > udNumQty->maximum()) {
        ErrorBox(QStringLiteral("The quantity cannot be greater than ") + QString::number(udNumQty->maximum()),
                 QStringLiteral("Quantity Too High"));
        txNumQty->setText(QString::number(udNumQty->maximum()));
        return;
    }
    if (value < udNumQty->minimum()) {
        ErrorBox(QStringLiteral("The quantity cannot be less than ") + QString::number(udNumQty->minimum()),
                 QStringLiteral("Quantity Too Low"));
        // Setting the text runs this handler again with the allowed value, and that inner call
        // moves the bar. The outer call must therefore stop here, since its own value is still the
        // rejected one.
        txNumQty->setText(QString::number(udNumQty->minimum()));
        return;
    }
    // The flag keeps udNumQty_Change from writing the number back: "05" moves the bar to 5 and the
    // box still reads "05".
    m_syncingQty = true;
    udNumQty->setValue(value);
    m_syncingQty = false;
}

// Arrow presses reach the box through here. The new text then runs txNumQty_Change, which sets the
// bar to the value it already has, so the exchange ends there.
void frmAddProcedure::udNumQty_Change(int Value)
{
    if (!m_syncingQty)
        txNumQty->setText(QString::number(Value));
}

// Moves the bar to follow the box and shows no message. An empty text, letters or 1000 leave the
// bar as it was and the text as typed, so the bar's value is not a reliable reading of the box.
void frmAddProcedure::txNumAnesthTime_Change()
{
    bool ok = false;
    const int value = txNumAnesthTime->text().toInt(&ok);
    if (!ok || value < 0 || value > AnesthesiaTimeMax)
        return;
    m_syncingAnesthTime = true;
    udNumAnesthTime->setValue(value);
    m_syncingAnesthTime = false;
}

QString frmAddProcedure::cptTag() const
{
    return m_cptBox->key();
}

// Text and key are set together so that the box does not show one procedure while holding the key
// of another. Two empty texts clear the choice.
void frmAddProcedure::setCpt(const QString &Text, const QString &Tag)
{
    m_cptBox->set(Text, Tag);
}

QString frmAddProcedure::modTag(int Index) const
{
    return m_modBoxes[Index]->key();
}

// Index is 0 for the first modifier and 1 for the second; it goes to the list unchecked.
void frmAddProcedure::setMod(int Index, const QString &Text, const QString &Tag)
{
    m_modBoxes[Index]->set(Text, Tag);
}

QString frmAddProcedure::prvTag() const
{
    return m_prvBox->key();
}

void frmAddProcedure::setPrv(const QString &Text, const QString &Tag)
{
    m_prvBox->set(Text, Tag);
}

QString frmAddProcedure::anesthTag() const
{
    return m_anesthBox->key();
}

void frmAddProcedure::setAnesth(const QString &Text, const QString &Tag)
{
    m_anesthBox->set(Text, Tag);
}

QString frmAddProcedure::tranTag() const
{
    return m_tranBox->key();
}

// Fills the box alone. The detail labels below it change in LoadTran, which needs its own call.
void frmAddProcedure::setTran(const QString &Text, const QString &Tag)
{
    m_tranBox->set(Text, Tag);
}

// Looks the typed text up in the code set on view. A lookup that fails or is destroyed leaves the
// box as it was, one that ends without an entry clears it, and a chosen entry fills it and returns
// true. The narrative is treated differently: a CPT choice replaces it, an ICD choice fills it
// only when it is empty.
bool frmAddProcedure::cmdCPT_Click()
{
    try {
        if (opt[IcdProcedureCode]->isChecked()) {
            QPointer<frmLookup> lookup = new frmLookup(this);
            // The lookup is a child of this form and can be destroyed with it while its query
            // runs. The QPointer notices that, which is why it is tested again after RunQuery and
            // before any result is read.
            const auto unload = qScopeGuard([&lookup] { delete lookup.data(); });
            if (!lookup->RunQuery(IcdProcedureMode, txtCPT->text(), false, QStringLiteral("*")) || !lookup)
                return false;
            if (lookup->m_sRecId.isEmpty()) {
                setCpt(QString(), QString());
                return false;
            }
            setCpt(lookup->m_sName, lookup->m_sRecId);
            // The name holds code and description: "47.09 - Other appendectomy" puts "Other
            // appendectomy" into the narrative, cut to the permitted length.
            if (txtNarrative->toPlainText().isEmpty())
                txtNarrative->setPlainText(GetPiece(lookup->m_sName, QStringLiteral(" - "), 2).left(NarrativeLength));
            return true;
        }
        QPointer<frmLookupProcedure> lookup = new frmLookupProcedure(this);
        const auto unload = qScopeGuard([&lookup] { delete lookup.data(); });
        if (!lookup->RunQuery(txtCPT->text(), true) || !lookup)
            return false;
        const bool chosen = !lookup->m_sRecId.isEmpty();
        if (chosen) {
            setCpt(lookup->m_sName, lookup->m_sRecId);
            m_sCPTien = lookup->m_sRecId;
            m_sCPT = lookup->m_sName;
            m_sCPTcode = lookup->m_sCPTcode;
            // No more than the narrative holds: a save never asks to cut what the lookup wrote.
            txtNarrative->setPlainText(lookup->m_sNarrative.left(NarrativeLength));
        } else {
            setCpt(QString(), QString());
        }
        // Set after an empty lookup as well, so the next Enter saves instead of opening the lookup
        // again.
        cmdOK->setDefault(true);
        return chosen;
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("cmdCPT_Click"));
        return false;
    }
}

// Serves both modifier boxes. It returns false both when the lookup fails, which keeps the present
// modifier, and when it ends without an entry, which clears it.
bool frmAddProcedure::cmdMod_Click(int Index)
{
    try {
        QPointer<frmLookup> lookup = new frmLookup(this);
        const auto unload = qScopeGuard([&lookup] { delete lookup.data(); });
        if (!lookup->RunQuery(ModifierMode, txtMod[Index]->text(), false, QStringLiteral("*")) || !lookup)
            return false;
        setMod(Index, lookup->m_sRecId.isEmpty() ? QString() : lookup->m_sName, lookup->m_sRecId);
        return !lookup->m_sRecId.isEmpty();
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("cmdMod_Click"));
        return false;
    }
}

bool frmAddProcedure::cmdPrv_Click()
{
    try {
        QPointer<frmLookup> lookup = new frmLookup(this);
        const auto unload = qScopeGuard([&lookup] { delete lookup.data(); });
        if (!lookup->RunQuery(ProviderMode, txtPrv->text(), false, QStringLiteral("*")) || !lookup)
            return false;
        // The key decides: without one the name is dropped as well, so the box is left without a
        // provider instead of with a name that has no key.
        setPrv(lookup->m_sRecId.isEmpty() ? QString() : lookup->m_sName, lookup->m_sRecId);
        return !lookup->m_sRecId.isEmpty();
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("cmdPrv_Click"));
        return false;
    }
}

// Searches the same provider list as the operating provider, but writes to the anesthesia box.
bool frmAddProcedure::cmdAnesth_Click()
{
    try {
        QPointer<frmLookup> lookup = new frmLookup(this);
        const auto unload = qScopeGuard([&lookup] { delete lookup.data(); });
        if (!lookup->RunQuery(ProviderMode, txtAnesth->text(), false, QStringLiteral("*")) || !lookup)
            return false;
        setAnesth(lookup->m_sRecId.isEmpty() ? QString() : lookup->m_sName, lookup->m_sRecId);
        return !lookup->m_sRecId.isEmpty();
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("cmdAnesth_Click"));
        return false;
    }
}

bool frmAddProcedure::cmdTran_Click()
{
    try {
        QPointer<frmLookup> lookup = new frmLookup(this);
        const auto unload = qScopeGuard([&lookup] { delete lookup.data(); });
        if (!lookup->RunQuery(TransactionCodeMode, txtTran->text(), false, QStringLiteral("*")) || !lookup)
            return false;
        if (lookup->m_sRecId.isEmpty()) {
            setTran(QString(), QString());
            return false;
        }
        setTran(lookup->m_sName, lookup->m_sRecId);
        // The details are fetched only after the box holds the new code, and with the key read
        // back from it, so they belong to the code on view.
        LoadTran(tranTag());
        return true;
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("cmdTran_Click"));
        return false;
    }
}

// Fetches the details of a transaction code and spreads them over the labels by line position. An
// empty reply or a server error returns before any label is touched.
void frmAddProcedure::LoadTran(const QString &TransactionIen)
{
    try {
        const QString reply = RunRPCText(QStringLiteral("TAVVTC GETTC"), TransactionIen);
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        // A reply that ends in a line break splits into one piece too many: "a", "b" and an empty
        // third for two lines. Removing it keeps the line count in the message below correct.
        QStringList lines = reply.split(crlf);
        if (reply.endsWith(crlf))
            lines.removeLast();
        // Positions count from 0, so the highest, 18, needs the 19 lines the message speaks of.
        // The order here decides what a short reply still shows: 12 lines fill lblCAN from
        // position 10, then the missing position 18 ends the loop with the report.
        const std::pair<int, QLabel *> details[] = {{10, lblCAN},     {18, lblCharge}, {2, lblCptName}, {0, lblSvrClass},
                                                    {16, lblDept},    {4, lblMod},     {6, lblRevn}};
        for (const auto &[line, label] : details) {
            if (line >= lines.size()) {
                ReportError(frmAddProcedureModule, QStringLiteral("LoadTran"),
                            QStringLiteral("The server described the transaction code in %1 lines, not 19, so some of "
                                           "its details are not shown. Choose the code again; if this keeps happening, "
                                           "tell your system manager.")
                                .arg(lines.size()));
                return;
            }
            label->setText(lines.at(line));
        }
    } catch (...) {
        ReportError(frmAddProcedureModule, QStringLiteral("LoadTran"));
    }
}

// Watches two boxes: it notes the procedure text when the focus arrives from within the form, and
// it screens the keys of the narrative. Returning true swallows a key before the box sees it.
bool frmAddProcedure::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && movesFocusWithinForm(event)) {
        if (watched == txtCPT && type == QEvent::FocusIn)
            m_sCPT = txtCPT->text();
    } else if (watched == txtNarrative && type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl counts only without Alt, because AltGr can arrive as Ctrl and Alt together and is
        // used to type characters.
        if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier) {
            int code = key->key();
            zv::ui::guard([&] { HandleEditKeys(code, 2, txtNarrative); });
            // A code set to 0 marks the key as dealt with, so the text box must not act on it a
            // second time.
            if (code == 0)
                return true;
        }
        switch (key->key()) {
        // These keys carry control characters as their text, so without this exit the test below
        // would swallow them, and Backspace and Tab would stop working.
        case Qt::Key_Backspace:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
            return QDialog::eventFilter(watched, event);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter is dropped here, so it neither breaks the line in the narrative nor goes on to
            // press the form's default button.
            return true;
        default:
            break;
        }
        // A "^" goes on to the narrative's argument guard, which takes it out without leaving
        // two blanks where it stood between them.
        for (const QChar c : key->text()) {
            // Only printable ASCII, from the blank to "~", may be typed; "é" is swallowed. Arrow
            // keys have no text, so the loop does not touch them. Pasted text does not come
            // through here as keys.
            if (c.unicode() < u' ' || c.unicode() > u'~')
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace KepTavVCPT
