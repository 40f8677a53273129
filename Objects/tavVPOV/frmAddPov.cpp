/*
 * Builds the dialog that adds or edits one visit diagnosis and runs it from start to result.
 * Execute is the way in: it fixes patient and visit, fills the fields from the caller's values,
 * then saves at once or shows the form, and m_bOK tells it how that ended. On the first show
 * Form_Activate reads an existing entry back by m_sVpovIen and spreads it over the fields. The
 * diagnosis and the injury cause each pair a visible text with a record number, and the two have
 * to change together. The injury fields follow chkInjury.
 */
#include "Objects/tavVPOV/frmAddPov.h"

#include "Objects/shared/records/VPovRecord.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/forms/lookups/DiagnosisLookup.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "Objects/tavVPOV/frmAddIcdEd.h"
#include "common/components/_tavZvDat.h"
#include "common/mstrings/Delimiters.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace KepTavVPOV {

using namespace modShared;

namespace {

const QString frmAddPovModule = QStringLiteral("frmAddPov");
using zv::caret;

// Escape (Cancel) and Tab leave the box: the key filters below only keep characters out.
bool leavesTheBox(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
}

// The codes they save are the save's (frmAddPovSave.cpp).
const char *const modifiers[] = {"Consider", "Doubtful", "Follow Up", "Maybe", "Rule Out",
                                 "Probable", "Resolved", "Suspect", "Status Post"};

// The position of a text becomes its item data in cboCause, "Alcohol Related" being 2, so
// inserting or reordering entries changes the number each one carries. Form_Activate finds a
// stored cause by its text in capitals.
const char *const causes[] = {"", "Hospital Acquired", "Alcohol Related", "Battered Child", "Employment Related",
                              "Domestic Violence Related"};

// Form_Activate finds a stored place by the letter in front, so each text must go on starting with
// a letter of its own. The blank entry stays first because that search begins at index 1.
const char *const places[] = {"",
                              "A - Home Inside",
                              "B - Home Outside",
                              "C - Farm",
                              "D - School",
                              "E - Industrial Premises",
                              "F - Recreational Area",
                              "G - Street/Highway",
                              "H - Public Building",
                              "I - Resident Institution",
                              "J - Hunting/Fishing",
                              "K - Other",
                              "L - Unknown"};

// An injury diagnosis: a numeric code above 799.9 and below 1000.
bool isInjuryCode(const QString &code)
{
    // Text that is not a plain number, such as "V70.0", leaves ok false and is no injury. Both
    // limits lie outside the range: 800.0 and 999.9 count, 799.9 and 1000 do not.
    bool ok = false;
    const double value = code.trimmed().toDouble(&ok);
    return ok && value > 799.9 && value < 1000;
}

// A date box's text as a date: "mm/dd/yyyy", or the first day of a partial "mm/yyyy" or "yyyy".
QDate dateOf(const QString &text)
{
    // The text has to fit a format as a whole, and Qt sets a missing month or day to 1, so
    // "05/2019" becomes 05/01/2019. If no format fits, the result is an invalid date, which
    // callers must test before comparing.
    for (const char *format : {"MM/dd/yyyy", "M/d/yyyy", "MM/yyyy", "M/yyyy", "yyyy"}) {
        const QDate d = QDate::fromString(text, QString::fromLatin1(format));
        if (d.isValid())
            return d;
    }
    return {};
}

QString dateText(QDate date)
{
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

// The server's clock decides what today is; the local clock stands in only when there is no
// session.
QDate serverToday()
{
    return HostSession ? zv::com::fromOleDate(HostSession->ServerNow()).date() : zv::ui::clock().today();
}

} // namespace

// Lays out the fields empty and connects them. The date boxes get their controls later, in
// Form_Load, and an existing entry's values arrive in Form_Activate.
frmAddPov::frmAddPov(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddPov"));
    setWindowTitle(QStringLiteral("Add POV for Current Visit"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    newDiagnosisBox(this, txtIcd, cmdIcd);
    lblNoICD = new QLabel(QStringLiteral("(NOTE: If the  ICD is not selected it defaults to .9999 - Uncoded Diagnosis) "), this);
    lblNoICD->setObjectName(QStringLiteral("lblNoICD"));
    lblNoICD->setWordWrap(true);
    txtNarrative = new QPlainTextEdit(this);
    txtNarrative->setObjectName(QStringLiteral("txtNarrative"));
    txtNarrative->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNarrative->setTabChangesFocus(true);
    txtNarrative->setFixedHeight(TwipsToPixels(this, 900));
    pvDat = new HostedDate(QStringLiteral("pvDat"), this);
    txtStage = new QLineEdit(this);
    txtStage->setObjectName(QStringLiteral("txtStage"));
    txtStage->setAlignment(Qt::AlignCenter);
    txtStage->setFixedWidth(TwipsToPixels(this, 400));
    scStage = new QScrollBar(Qt::Vertical, this);
    scStage->setObjectName(QStringLiteral("scStage"));
    // A stage is a single digit, and 0 stands for no stage: scStage_Change shows it as an empty
    // box.
    scStage->setRange(0, 9);
    // Up raises the stage, as on the designed spin bar.
    scStage->setInvertedAppearance(true);
    scStage->setInvertedControls(true);
    scStage->setFixedHeight(txtStage->sizeHint().height());
    // One stop, read "Stage, spin button, 2": the arrows are part of the box.
    zv::ui::readAsSpinBox(txtStage, scStage);
    cboModifier = new QComboBox(this);
    cboModifier->setObjectName(QStringLiteral("cboModifier"));
    chkInjury = new QCheckBox(QStringLiteral("PO&V is Injury Related"), this);
    chkInjury->setObjectName(QStringLiteral("chkInjury"));

    fraInjury = new QGroupBox(this);
    fraInjury->setObjectName(QStringLiteral("fraInjury"));
    pvDatInjury = new HostedDate(QStringLiteral("pvDatInjury"), fraInjury);
    pvDat->setMinimumWidth(TwipsToPixels(this, 1700));
    pvDatInjury->setMinimumWidth(TwipsToPixels(this, 1700));
    cboPlace = new QComboBox(fraInjury);
    cboPlace->setObjectName(QStringLiteral("cboPlace"));
    optFirst << new QRadioButton(QStringLiteral("&First Visit"), fraInjury) << new QRadioButton(QStringLiteral("Re-Visit"), fraInjury);
    for (int i = 0; i < 2; ++i)
        optFirst[i]->setObjectName(QStringLiteral("optFirst(%1)").arg(i));
    txtCause = new QLineEdit(fraInjury);
    txtCause->setObjectName(QStringLiteral("txtCause"));
    txtCause->setAccessibleName(QStringLiteral("Cause of injury"));
    // The box cannot be typed in, because a cause counts only together with the record number the
    // lookup gives. setCause writes both.
    txtCause->setReadOnly(true);
    cmdInjuryCause = new QPushButton(QStringLiteral("..."), fraInjury);
    cmdInjuryCause->setObjectName(QStringLiteral("cmdInjuryCause"));
    cmdInjuryCause->setFixedWidth(TwipsToPixels(this, 375));
    zv::ui::nameAsLookupOf(cmdInjuryCause, txtCause);
    cmdClearCause = new QPushButton(fraInjury);
    cmdClearCause->setObjectName(QStringLiteral("cmdClearCause"));
    cmdClearCause->setToolTip(QStringLiteral("Clear the injury cause"));
    cmdClearCause->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    cmdClearCause->setFixedWidth(TwipsToPixels(this, 255));
    cmdClearCause->setVisible(false);
    cboCause = new QComboBox(fraInjury);
    cboCause->setObjectName(QStringLiteral("cboCause"));

    cmdOK = new QPushButton(QStringLiteral("&Save"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    chkPrimary = new QCheckBox(QStringLiteral("&Primary Diagnosis"), this);
    chkPrimary->setObjectName(QStringLiteral("chkPrimary"));
    chkPL = new QCheckBox(QStringLiteral("&Add to Problem List"), this);
    chkPL->setObjectName(QStringLiteral("chkPL"));
    cmdEd = new QPushButton(QStringLiteral("&Education..."), this);
    cmdEd->setObjectName(QStringLiteral("cmdEd"));

    // Layout: the entry rows on the left, the buttons in a column on the right.
    auto *injury = new QGridLayout(fraInjury);
    injury->addWidget(buddyLabel(QStringLiteral("Injury &Date"), pvDatInjury, fraInjury), 0, 0);
    injury->addWidget(pvDatInjury, 0, 1);
    injury->addWidget(buddyLabel(QStringLiteral("P&lace"), cboPlace, fraInjury), 0, 2);
    injury->addWidget(cboPlace, 0, 3);
    auto *visits = new QHBoxLayout;
    visits->addWidget(optFirst[0]);
    visits->addWidget(optFirst[1]);
    visits->addStretch(1);
    injury->addLayout(visits, 1, 1, 1, 3);
    injury->addWidget(buddyLabel(QStringLiteral("Injury ca&used by"), cmdInjuryCause, fraInjury), 2, 0);
    auto *causeRow = new QHBoxLayout;
    causeRow->addWidget(txtCause, 1);
    causeRow->addWidget(cmdClearCause);
    causeRow->addWidget(cmdInjuryCause);
    injury->addLayout(causeRow, 2, 1, 1, 3);
    injury->addWidget(buddyLabel(QStringLiteral("Associated with"), cboCause, fraInjury), 3, 0);
    injury->addWidget(cboCause, 3, 1, 1, 3);
    injury->setColumnStretch(3, 1);

    auto *entries = new QGridLayout;
    entries->addWidget(buddyLabel(QStringLiteral("&ICD"), txtIcd, this), 0, 0);
    entries->addLayout(boxWithButton(txtIcd, cmdIcd, -1), 0, 1, 1, 3);
    entries->addWidget(lblNoICD, 1, 1, 1, 3);
    entries->addWidget(buddyLabel(QStringLiteral("&Narrative"), txtNarrative, this), 2, 0, Qt::AlignTop);
    entries->addWidget(txtNarrative, 2, 1, 1, 3);
    entries->addWidget(buddyLabel(QStringLiteral("Date of &Onset"), pvDat, this), 3, 0);
    entries->addWidget(pvDat, 3, 1);
    auto *stageRow = new QHBoxLayout;
    stageRow->addWidget(buddyLabel(QStringLiteral("S&tage"), txtStage, this));
    stageRow->addWidget(txtStage);
    stageRow->addWidget(scStage);
    stageRow->setSpacing(2);
    entries->addLayout(stageRow, 3, 2, 1, 2, Qt::AlignLeft);
    entries->addWidget(buddyLabel(QStringLiteral("&Modifier"), cboModifier, this), 4, 0);
    entries->addWidget(cboModifier, 4, 1);
    entries->addWidget(chkInjury, 5, 0, 1, 4);
    entries->addWidget(fraInjury, 6, 0, 1, 4);
    entries->setColumnStretch(1, 1);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addSpacing(TwipsToPixels(this, 120));
    buttons->addWidget(chkPrimary);
    buttons->addWidget(chkPL);
    buttons->addSpacing(TwipsToPixels(this, 120));
    buttons->addWidget(cmdEd);
    buttons->addStretch(1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(entries, 1);
    layout->addLayout(buttons);

    for (const char *modifier : modifiers)
        cboModifier->addItem(QString::fromLatin1(modifier));
    // The blank entry lets the user take back a modifier. At the start not even the blank is
    // selected, and the text is empty either way.
    cboModifier->insertItem(0, QString());
    cboModifier->setCurrentIndex(-1);
    // The index goes in as item data, so the entry's number can be had without comparing texts.
    for (int i = 0; i < int(std::size(causes)); ++i)
        cboCause->addItem(QString::fromLatin1(causes[i]), i);
    cboCause->setCurrentIndex(-1);
    for (const char *place : places)
        cboPlace->addItem(QString::fromLatin1(place));
    cboPlace->setCurrentIndex(-1);
    fraInjury->setEnabled(false);

    chainTabOrder({txtIcd, cmdIcd, txtNarrative, pvDat, txtStage, cboModifier, chkInjury, pvDatInjury, cboPlace, optFirst[0],
                   optFirst[1], txtCause, cmdClearCause, cmdInjuryCause, cboCause, cmdOK, cmdCancel, chkPrimary, chkPL, cmdEd});
    // The default button follows the work: the diagnosis lookup first, cmdOK once the narrative
    // changes, and the cause lookup while the cause box has the focus or has just changed.
    cmdIcd->setDefault(true);

    // The narrative goes into a "^" argument; no "^" or line break gets into it.
    guardArgumentText(txtNarrative);
    m_icdBox = new LookupBox(txtIcd, cmdIcd, [this] { return cmdIcd_Click(); });
    // Text that names no diagnosis would only be sent as a code nobody chose.
    m_icdBox->setNoChoice(LookupBox::NoChoice::Empties);
    txtIcd->installEventFilter(this);
    txtNarrative->installEventFilter(this);
    txtStage->installEventFilter(this);
    txtCause->installEventFilter(this);

    using zv::ui::guarded;
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdEd, &QPushButton::clicked, this, guarded([this](bool) { cmdEd_Click(); }));
    connect(cmdInjuryCause, &QPushButton::clicked, this, guarded([this](bool) { cmdInjuryCause_Click(); }));
    connect(cmdClearCause, &QPushButton::clicked, this, guarded([this](bool) { setCause(QString(), QString()); }));
    // The clicked signal comes from the user; setChecked in code does not send it. Code that
    // checks the box and wants the injury defaults has to call chkInjury_Click itself.
    connect(chkInjury, &QCheckBox::clicked, this, guarded([this](bool) { chkInjury_Click(); }));
    // A place picked by the user marks the injury as a first visit. Form_Activate selects a stored
    // place in code, which does not send activated, so this rule does not touch the stored visit
    // kind.
    connect(cboPlace, qOverload<int>(&QComboBox::activated), this, guarded([this](int) { setVisitKind(0); }));
    connect(scStage, &QScrollBar::valueChanged, this, guarded([this](int value) { scStage_Change(value); }));
    connect(txtNarrative, &QPlainTextEdit::textChanged, this, [this] { cmdOK->setDefault(true); });
    // The record number belongs to the text it was set with, so any change of the text drops it.
    // The clear button shows only while there is something to clear.
    connect(txtCause, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_sCauseTag.clear();
        cmdInjuryCause->setDefault(true);
        cmdClearCause->setVisible(!text.isEmpty());
    });
}

frmAddPov::~frmAddPov() = default;

QString frmAddPov::icdTag() const
{
    return m_icdBox->key();
}

// Sets text and record number in one step, so the key does not outlive the diagnosis it was chosen
// for. Two empty strings clear both.
void frmAddPov::setIcd(const QString &Text, const QString &Tag)
{
    m_icdBox->set(Text, Tag);
    txtIcd->setCursorPosition(0);
}

// The order matters. A changed text fires textChanged, whose handler clears m_sCauseTag, so the
// number has to be stored afterwards; stored first, it would be lost at once.
void frmAddPov::setCause(const QString &Text, const QString &Tag)
{
    txtCause->setText(Text);
    m_sCauseTag = Tag;
}

// Creates the two date controls, so it must run before anything is written to them; Execute calls
// it ahead of filling the form. m_bLoaded keeps a second call from creating them again.
void frmAddPov::Form_Load()
{
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    try {
        pvDat->create(true);
        pvDat->control()->SetExactOnly(false);
        pvDat->setOnNewDateEntered([this] { pvDat_NewDateEntered(); });
        pvDatInjury->create(true);
        pvDatInjury->control()->SetExactOnly(false);
        pvDatInjury->setOnNewDateEntered([this] { pvDatInjury_NewDateEntered(); });
        pvDat->countFromServerNow();
        pvDatInjury->countFromServerNow();
        fraInjury->setEnabled(false);
    } catch (...) {
        ReportError(frmAddPovModule, QStringLiteral("Form_Load"));
    }
}

// An empty sVpovIEN means a new entry, a filled one an edit. The result is true only if the save
// set m_bOK; it is false when editing is not allowed, no visit is ready, the context changed or
// the form was destroyed while open. The arguments are references, and two may change on the way:
// sIcd can be replaced by the server's text, and bAutoAdd is turned off for an injury.
bool frmAddPov::Execute(QString &sNarrative, QString &sIcd, QString &sVpovIEN, QString &sICDIEN, bool &bAutoAdd, bool &bPrim)
{
    bool result = false;
    try {
        // The patient and visit of the row the user chose: the host may move on behind the
        // Prepare below and while the form is open.
        m_kept.retake();
        if (!CanEdit(false))
            return false;
        const bool ready = PrepareEncounter(12);
        if (!m_kept.goOnAfterPrepare(QStringLiteral("the form was being opened")))
            return false;
        if (!ready) {
            ErrorBox(QStringLiteral("Cannot add the POV because an active visit has not been selected."),
                     QStringLiteral("Active Visit Not Selected"));
            return false;
        }
        Form_Load();
        txtNarrative->setPlainText(sNarrative);
        m_icdBox->set(sIcd, sICDIEN);
        m_sVpovIen = sVpovIEN;
        chkPrimary->setChecked(bPrim);
        if (!sICDIEN.isEmpty())
            m_sIcdIen = sICDIEN;
        // Any value other than "1", an empty one included, means a lexicon search.
        // cmdInjuryCause_Click chooses its kind of search by this.
        m_bUseLexicon = GetUserParam(QStringLiteral("PovLookup-Opt"), QString()) != QLatin1String("1");

        // The code stands before " - ": "850.0 - Concussion" gives "850.0". Without any text, code
        // and description are asked from the server by the diagnosis number, and sIcd then holds
        // that description for the lines below.
        QString code = GetPiece(sIcd, QStringLiteral(" - "), 1);
        if (!code.isEmpty()) {
            m_sICDcode = code;
        } else {
            const QString reply = RunRPC(QStringLiteral("TAVVPOV GETCODE"), sICDIEN);
            code = GetPiece(reply, caret, 1);
            m_sICDcode = code;
            sIcd = GetPiece(reply, caret, 2);
        }
        // An injury is not added unattended: the form is shown so that its date, place and cause
        // can be entered. The box is only checked here; the defaults that go with it are filled by
        // chkInjury_Click when Form_Activate runs.
        if (isInjuryCode(code)) {
            chkInjury->setChecked(true);
            setIcd(sIcd.isEmpty() ? sNarrative : sIcd, sICDIEN);
            bAutoAdd = false;
        }
        if (!sVpovIEN.isEmpty())
            setWindowTitle(QStringLiteral("Edit POV"));

        // The automatic way saves without showing the form first, so Form_Activate does not run
        // before the save, which works with the values set above.
        if (bAutoAdd) {
            AutoAddPov();
        } else {
            // The form can be destroyed while it runs modally. The pointer is null then, and no
            // member may be read any more, so the method returns at once.
            QPointer<frmAddPov> self(this);
            zv::ui::runModal(*this);
            if (!self)
                return false;
        }
        if (m_bOK) {
            // Set before the problem list is touched, so an error there still reports the
            // diagnosis as saved.
            result = true;
            // The problem list comes after the save, so a diagnosis that was canceled does not get
            // onto it.
            if (chkPL->isChecked())
                addToProblemList();
        } else if (m_bDiagnosisStored) {
            tellLeftUndone();
        }
    } catch (...) {
        hide();
        ReportError(frmAddPovModule, QStringLiteral("AddPOV"));
    }
    return result;
}

void frmAddPov::AutoAddPov()
{
    cmdOK_Click();
}

// The flag is set near the end of Form_Activate, so an activation that ended early runs again at
// the next show.
void frmAddPov::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_bActivated)
        zv::ui::guard([this] { Form_Activate(); });
}

// First applies the injury rule, then lays a stored entry over it. The other way round, the rule
// would replace the stored injury date with today or, with the box unchecked, empty the stored
// cause and place. For a new entry only the rule and the focus remain to be done.
void frmAddPov::Form_Activate()
{
    try {
        // The injury rule runs once with the box as Execute left it.
        chkInjury_Click();
        if (!m_sVpovIen.isEmpty()) {
            const int visit = m_kept.VisitIEN();
            // Visit 88 and entry 12 are asked for as "88^12", and only the first line of the reply
            // is used. The visit is the kept one, not the host's present one.
            const QString line =
                GetPiece(RunRPCText(QStringLiteral("TAVVPOV GET"), QString::number(visit) + caret + m_sVpovIen),
                         QStringLiteral("\r\n"), 1);
            if (line.isEmpty())
                return;
            const VPovRecord r = VPovRecord::fromLine(line);
            // For an existing entry the server's priority replaces the bPrim that the caller gave
            // to Execute.
            chkPrimary->setChecked(r.priority == QLatin1String("PRIMARY"));
            // The injury rule above may have put today here, and an entry stored without an injury
            // date must not seem to have one.
            pvDatInjury->setValue(QString());
            if (!r.injuryDate.isEmpty() || !r.injuryCause.isEmpty()) {
                // Checked in code, so chkInjury_Click does not run and its defaults stay out of
                // the way of the stored values. For the same reason the group has to be enabled by
                // hand.
                chkInjury->setChecked(true);
                fraInjury->setEnabled(true);
                pvDatInjury->setValue(r.injuryDate);
                // Text and record number come joined by "~": "FALL~321" shows FALL and keeps 321
                // as the number.
                if (!r.injuryCause.isEmpty())
                    setCause(GetPiece(r.injuryCause, QStringLiteral("~"), 1), GetPiece(r.injuryCause, QStringLiteral("~"), 2));
                if (!r.injuryPlace.isEmpty()) {
                    // The letter stands behind the "~", and only its first character is compared:
                    // "HOME INSIDE~A" selects "A - Home Inside". A place without a letter selects
                    // nothing.
                    const QString letter = GetPiece(r.injuryPlace, QStringLiteral("~"), 2);
                    for (int i = 1; i < cboPlace->count(); ++i) {
                        if (!letter.isEmpty() && cboPlace->itemText(i).startsWith(letter.at(0))) {
                            cboPlace->setCurrentIndex(i);
                            break;
                        }
                    }
                }
            }
            if (!r.cause.isEmpty()) {
                for (int i = 0; i < cboCause->count(); ++i) {
                    // Only the list's text is turned into capitals, so the stored value has to be
                    // in capitals already: "ALCOHOL RELATED" selects index 2. A value that matches
                    // nothing leaves the box unselected. The modifier below is found in the same
                    // way.
                    if (cboCause->itemText(i).toUpper() == r.cause) {
                        cboCause->setCurrentIndex(i);
                        break;
                    }
                }
            }
            if (!r.modifier.isEmpty()) {
                for (int i = 0; i < cboModifier->count(); ++i) {
                    if (cboModifier->itemText(i).toUpper() == r.modifier) {
                        cboModifier->setCurrentIndex(i);
                        break;
                    }
                }
            }
            // Any other value leaves the two buttons as the injury rule set them.
            if (r.visitKind == QLatin1String("FIRST VISIT"))
                optFirst[0]->setChecked(true);
            else if (r.visitKind == QLatin1String("REVISIT"))
                optFirst[1]->setChecked(true);
            if (!r.onsetDate.isEmpty())
                pvDat->setValue(r.onsetDate);
            if (!r.stage.isEmpty())
                txtStage->setText(r.stage);
        }
        m_bActivated = true;
        // The focus goes to what is likely still open: the cause for an injury, the narrative for
        // an existing entry, the diagnosis for a new one. Entering the cause box also makes its
        // lookup the default button.
        if (chkInjury->isChecked())
            txtCause->setFocus();
        else if (!m_sVpovIen.isEmpty())
            txtNarrative->setFocus();
        else
            txtIcd->setFocus();
    } catch (...) {
        ReportError(frmAddPovModule, QStringLiteral("Form_Activate"));
    }
}

// Checking the box gives today's date and a first visit as defaults; unchecking it empties every
// injury field, so no injury data stays behind a cleared box. Each call with the box checked sets
// the date to today again, so code that must keep entered data tests the box before calling.
void frmAddPov::chkInjury_Click()
{
    const bool on = chkInjury->isChecked();
    fraInjury->setEnabled(on);
    if (on) {
        pvDatInjury->setDate(zv::ui::clock().today());
        setVisitKind(0);
    } else {
        setVisitKind(-1);
        pvDatInjury->setValue(QString());
        setCause(QString(), QString());
        cboPlace->setCurrentIndex(-1);
        cboCause->setCurrentIndex(-1);
    }
}

// Index 0 is the first visit and 1 the re-visit; a negative one clears both.
void frmAddPov::setVisitKind(int Index)
{
    if (Index < 0) {
        // Qt does not let the checked button of an exclusive group be unchecked from code, so
        // exclusiveness is switched off for that moment and then restored.
        for (QRadioButton *b : optFirst) {
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
        return;
    }
    optFirst[Index]->setChecked(true);
}

// Returns true only when a diagnosis was chosen. An injury cause picked by mistake goes to the
// cause box and returns false, because the diagnosis is still to be selected.
bool frmAddPov::cmdIcd_Click()
{
    QPointer<frmLookupPov> lookup;
    bool chosen = false;
    try {
        lookup = new frmLookupPov(this);
        // A visit number below 1 counts as no visit, and the lookup then gets the server's today
        // instead of a visit date.
        const bool noVisit = !HostEncounter || HostEncounter->VisitIEN() < 1;
        prepareDiagnosisLookup(*lookup, txtIcd->text(),
                               dateText(noVisit ? serverToday() : zv::com::fromOleDate(HostEncounter->VisitDate()).date()),
                               DiagnosisSearch::AsUserChose, InjuryCodes::Offered);
        if (!runDiagnosisLookup(lookup))
            return false;
        const QString recId = lookup->m_sRecId;
        // An empty number and "0" both mean that nothing was chosen.
        if (!recId.isEmpty() && recId != QLatin1String("0")) {
            if (lookup->m_sICDcode.startsWith(QLatin1Char('E'))) {
                // Copied because the warning is shown after the lookup has been deleted.
                const QString code = lookup->m_sICDcode;
                // Checking the box fills its defaults; injury data already entered stays.
                if (!chkInjury->isChecked()) {
                    chkInjury->setChecked(true);
                    chkInjury_Click();
                }
                setCause(lookup->m_sName, recId);
                // The diagnosis box is emptied, key included, so the cause cannot be taken for the
                // diagnosis when saving.
                setIcd(QString(), QString());
                txtIcd->setFocus();
                delete lookup.data();
                WarningBox(QStringLiteral("The ICD code selected (") + code
                               + QStringLiteral(") is an injury cause. To add a POV you must still select a diagnosis."),
                           QStringLiteral("Injury Cause Code Selected"));
                return false;
            }
            setIcd(lookup->m_sName, recId);
            chosen = true;
            m_sIcdIen = recId;
            m_sICD = lookup->m_sName;
            m_sICDcode = lookup->m_sICDcode;
            m_sLexCode = lookup->m_sLexCode;
            // No more than the narrative holds: a save never asks to cut what the lookup wrote.
            txtNarrative->setPlainText(lookup->m_sNarrative.left(NarrativeLength));
            if (isInjuryCode(m_sICDcode)) {
                if (!chkInjury->isChecked()) {
                    chkInjury->setChecked(true);
                    chkInjury_Click();
                }
                txtCause->setFocus();
                // This has to follow chkInjury_Click, whose default is a first visit: a newly
                // picked injury diagnosis ends up on Re-Visit.
                setVisitKind(1);
            }
        } else if (icdTag().isEmpty() && lookup->m_bCancel) {
            // Reached only after a cancel with no diagnosis held; one chosen earlier stays in the
            // box.
            m_icdBox->clear();
            txtIcd->setFocus();
        }
        delete lookup.data();
        cmdOK->setDefault(true);
        return chosen;
    } catch (...) {
        delete lookup.data();
        ReportError(frmAddPovModule, QStringLiteral("cmdIcd_Click"));
        return false;
    }
}

// Offers injury causes only. A choice replaces the cause, marks a first visit and moves on to the
// place. Closing the lookup without a choice clears the cause, while canceling it keeps the one
// already there.
void frmAddPov::cmdInjuryCause_Click()
{
    QPointer<frmLookupPov> lookup;
    try {
        lookup = new frmLookupPov(this);
        lookup->setWindowTitle(QStringLiteral("Injury Cause"));
        prepareDiagnosisLookup(*lookup, txtCause->text(),
                               dateText(HostEncounter ? zv::com::fromOleDate(HostEncounter->VisitDate()).date() : serverToday()),
                               m_bUseLexicon ? DiagnosisSearch::Lexicon : DiagnosisSearch::IcdCode, InjuryCodes::Only);
        if (!runDiagnosisLookup(lookup))
            return;
        if (!lookup->m_sRecId.isEmpty()) {
            setCause(lookup->m_sName, lookup->m_sRecId);
            setVisitKind(0);
            cboPlace->setFocus();
        } else if (!lookup->m_bCancel) {
            setCause(QString(), QString());
        }
        delete lookup.data();
        cmdInjuryCause->setDefault(true);
    } catch (...) {
        delete lookup.data();
        ReportError(frmAddPovModule, QStringLiteral("cmdInjuryCause_Click"));
    }
}

void frmAddPov::cmdEd_Click()
{
    // The education goes to the patient this form is for.
    if (!m_kept.goOnOnce())
        return;
    // The key is asked for and not the text, because typed text alone names no diagnosis.
    if (icdTag().isEmpty()) {
        WarningBox(QStringLiteral("You must first select the ICD diagnosis that you wish to document."),
                   QStringLiteral("Diagnosis Missing"));
        return;
    }
    // The education form runs modally and may be gone when the call returns; the QPointer is null
    // then, and deleting null does nothing.
    QPointer<frmAddIcdEd> form = new frmAddIcdEd(this);
    // Loaded here and not left to the first show, so the form takes its patient right after
    // goOnOnce has confirmed the context, with no window opened in between.
    form->Form_Load();
    form->setIcd(txtIcd->text(), icdTag());
    zv::ui::runModal(*form);
    delete form.data();
}

// Corrects the onset date instead of refusing it: a future date becomes today and one before the
// birth becomes the birth date. Only values with a slash are compared, so a bare year stays as
// typed, and a partial "06/1980" is compared as June 1.
void frmAddPov::pvDat_NewDateEntered()
{
    try {
        const QString value = pvDat->value();
        if (!value.contains(QLatin1Char('/')))
            return;
        const QDate entered = dateOf(value);
        if (entered.isValid() && entered > serverToday()) {
            ErrorBox(QStringLiteral("The date cannot be in the future."), QStringLiteral("Invalid Future Date"));
            pvDat->setDate(zv::ui::clock().today());
        }
        const QDate dob = HostPatient ? zv::com::fromOleDate(HostPatient->DOB()).date() : QDate();
        // A birth date of 0 stands for none, yet it converts to a valid day in 1899, so the number
        // is tested as well as the date.
        if (entered.isValid() && dob.isValid() && HostPatient->DOB() != 0 && entered < dob) {
            ErrorBox(QStringLiteral("The date cannot be before the patient's birth date."), QStringLiteral("Invalid Before DOB"));
            pvDat->setDate(dob);
        }
    } catch (...) {
        ReportError(frmAddPovModule, QStringLiteral("pvDat_NewDateEntered"));
    }
}

// Holds the injury date to the same birth date rule as the onset date: an earlier one is replaced
// by the birth date, and a value without a slash is left as it is.
void frmAddPov::pvDatInjury_NewDateEntered()
{
    try {
        const QString value = pvDatInjury->value();
        if (!value.contains(QLatin1Char('/')))
            return;
        const QDate entered = dateOf(value);
        const QDate dob = HostPatient ? zv::com::fromOleDate(HostPatient->DOB()).date() : QDate();
        if (entered.isValid() && dob.isValid() && HostPatient->DOB() != 0 && entered < dob) {
            ErrorBox(QStringLiteral("The date cannot be before the patient's birth date."), QStringLiteral("Invalid Before DOB"));
            pvDatInjury->setDate(dob);
        }
    } catch (...) {
        ReportError(frmAddPovModule, QStringLiteral("pvDatInjury_NewDateEntered"));
    }
}

void frmAddPov::txtNarrative_LostFocus()
{
    const QString text = txtNarrative->toPlainText();
    if (text.isEmpty())
        return;
    const QString single = Translate(text, QStringLiteral("\r\n"), QString());
    // Written back only if something was removed, because setPlainText moves the cursor, drops the
    // undo history and fires textChanged, which makes cmdOK the default button.
    if (single != text)
        txtNarrative->setPlainText(single);
}

// Copies the arrows' value into the box: 3 shows "3" and 0 empties it. While eventFilter moves the
// bar to match a typed digit, m_bUpdatingStage keeps this from writing the text as well.
void frmAddPov::scStage_Change(int Value)
{
    if (m_bUpdatingStage)
        return;
    txtStage->setText(Value == 0 ? QString() : QString::number(Value));
}

// Returning true swallows a key, while passing the event to the base class lets it reach the box.
// Only typing is filtered here; the other branches keep track of texts and of the default button.
bool frmAddPov::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtIcd && event->type() == QEvent::FocusIn) {
        m_sICD = txtIcd->text();
    } else if (watched == txtCause && event->type() == QEvent::FocusIn) {
        txtCause->selectAll();
        cmdInjuryCause->setDefault(true);
        m_sCauseText = txtCause->text();
    } else if (watched == txtNarrative && event->type() == QEvent::FocusOut) {
        // Nothing is tidied on the way to Cancel, since the text is about to be dropped.
        if (QApplication::focusWidget() != cmdCancel)
            zv::ui::guard([this] { txtNarrative_LostFocus(); });
    } else if (watched == txtNarrative && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys without text, such as the arrows, and Ctrl combinations, such as paste, are let
        // through, so this test covers plain typing only.
        if (!text.isEmpty() && !(key->modifiers() & Qt::ControlModifier) && !leavesTheBox(key)) {
            // A "^" goes on to the narrative's argument guard, which takes it out without
            // leaving two blanks where it stood between them.
            const ushort c = text.at(0).unicode();
            // Backspace (8) and the characters 32 to 126 pass. Enter (13) and an accented letter
            // such as é (233) are swallowed.
            if (c != 8 && (c < 32 || c > 126))
                return true;
        }
    } else if (watched == txtStage && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if ((key->modifiers() & Qt::ControlModifier) || leavesTheBox(key))
            return QDialog::eventFilter(watched, event);
        // isDigit also accepts the digits of other scripts, so the limit of 128 leaves only 0 to
        // 9.
        if (text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128) {
            const int digit = text.at(0).digitValue();
            m_bUpdatingStage = true;
            scStage->setValue(digit);
            m_bUpdatingStage = false;
            // The digit replaces the whole text and is not appended: with 2 in the box, typing 3
            // gives 3, and typing 0 empties it.
            txtStage->setText(digit == 0 ? QString() : text);
            return true;
        }
        if (text == QLatin1String("."))
            return QDialog::eventFilter(watched, event);
        // Every other key, Backspace too; moving about the box stays possible.
        if (!text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace KepTavVPOV
