/*
 * Runs the dialog that records one skin test as a current test, a historical one or a refusal.
 * Execute fills the boxes either from a stored entry, when m_sVFileIEN is set, or from a test
 * picked first and the current encounter, and then shows the form modally. The chosen event type
 * decides the list of results, and type and result together decide which frames show and what Save
 * requires, which UpdateSave judges anew after changes. cmdAdd_Click turns the boxes into one
 * server call and closes the form on a good reply; a lost reply goes through a read-back first.
 * The flags m_settingUp and m_inReading keep values set by code from being handled as the user's,
 * and m_kept is asked again after steps that may let the patient change.
 */
#include "Objects/tavSkinTest/frmSkinTest.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/entry/HistoricalLocationFrame.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/entry/UpDown.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/records/RefusalSaveArgs.h"
#include "Objects/tavSkinTest/SkinTestReadBack.h"
#include "Objects/tavSkinTest/SkinTestSaveArgs.h"
#include "Objects/vaccination/EventDate.h"
#include "Objects/vaccination/StandingWords.h"
#include "Objects/vaccination/WhileGone.h"
#include "common/components/_tavZvDat.h"
#include "common/mstrings/Delimiters.h"
#include "platform/com/OleDate.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"
#include "common/session/SignOnOffer.h"
#include "Objects/shared/forms/entry/EntrySave.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace KepTavSkinTest {

using namespace modShared;

namespace {

const QString frmSkinTestModule = QStringLiteral("frmSkinTest");
const QString rangeMessage = QStringLiteral("The reading must be between 0 and 14 millimeters.");
const QString negativeMessage = QStringLiteral("If the result is negative, the reading must be less than 15 mm.");

// The frames made here group boxes that come and go together: hiding one hides its children
// without touching their own hidden state, which cboResults_Click relies on when it tests
// fraReading.
QGroupBox *container(QWidget *parent, const char *name)
{
    auto *box = new QGroupBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFlat(true);
    return box;
}

QString userName()
{
    return HostUser ? HostUser->Name() : QString();
}

// Gives the user's handle as text, because the IEN members and lookup keys are strings. With no
// host user both this and userName are empty, so a box filled from the pair has neither name nor
// key.
QString userIen()
{
    return HostUser ? QString::number(HostUser->Handle()) : QString();
}

// A reading as the platform reads a number: blanks around it allowed, "." the decimal point.
bool readNumber(const QString &text, double &value)
{
    // Accepts "5", "5.", ".5" and " -3 ", and refuses an empty text, a lone "-" or ".", "1.2.3"
    // and exponents. The validator on the reading box lets those refused signs through, so this
    // pattern is what decides.
    static const QRegularExpression number(QStringLiteral("^\\s*-?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    if (!number.match(text).hasMatch())
        return false;
    value = text.trimmed().toDouble();
    // A run of digits too long for a double converts to infinity, which is refused here before a
    // caller rounds it to an int.
    return std::isfinite(value);
}

} // namespace

// Builds the widgets and layouts first and connects the signals last, so that nothing set while
// building runs a handler. The two date boxes are only placed here; createDates brings their
// controls to life when the form is executed.
frmSkinTest::frmSkinTest(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSkinTest"));
    setWindowTitle(QStringLiteral("Add Skin Test"));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    arial.setBold(true);

    txtTest = new QLineEdit(this);
    txtTest->setObjectName(QStringLiteral("txtTest"));
    // The test cannot be typed: it changes only through the lookup in cmdTest_Click, which keeps
    // the name shown and m_sTestIEN in step.
    txtTest->setReadOnly(true);
    // Alt+S is Save's, and every letter of "Save" is taken in one event type or another.
    lblTest = buddyLabel(QStringLiteral("Skin &Test"), txtTest, this);
    lblTest->setObjectName(QStringLiteral("lblTest"));
    cmdTest = ellipsisButton(QStringLiteral("cmdTest"), QStringLiteral("Display skin tests to select"), this);
    zv::ui::nameAsLookupOf(cmdTest, txtTest);

    fraSkinTest = container(this, "fraSkinTest");
    txtPrv = new QLineEdit(fraSkinTest);
    txtPrv->setObjectName(QStringLiteral("txtPrv"));
    lblAdminBy = buddyLabel(QStringLiteral("&Administered By"), txtPrv, fraSkinTest);
    lblAdminBy->setObjectName(QStringLiteral("lblAdminBy"));
    lblAdminBy->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmdPrv = ellipsisButton(QStringLiteral("cmdPrv"), QStringLiteral("Display Providers to Select"), fraSkinTest);
    cboResults = new QComboBox(fraSkinTest);
    cboResults->setObjectName(QStringLiteral("cboResults"));
    lblResults = buddyLabel(QStringLiteral("R&esults"), cboResults, fraSkinTest);
    lblResults->setObjectName(QStringLiteral("lblResults"));

    cmdAdd = newButton(this, QStringLiteral("cmdAdd"), QStringLiteral("&Save"), QStringLiteral("Add skin test"));
    cmdAdd->setEnabled(false);
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QStringLiteral("Cancel adding skin test"));

    fraType = newEventTypeFrame(this, optType);
    fraType->setFlat(true);

    const HistoricalLocationLabels historical = newHistoricalLocationFrame(
        this, FrameLook::Flat, {fraHistorical, zvDatEvent, fraLocation, txtLocation, cmdLocation, opt});
    lblEventDate = historical.lblEventDate;
    lblLocation = historical.lblLocation;

    fraCurrent = container(this, "fraCurrent");
    fraReading = container(fraCurrent, "fraReading");
    txtNumRead = new QLineEdit(fraReading);
    txtNumRead->setObjectName(QStringLiteral("txtNumRead"));
    // Digits, "-" and "." only, typed or pasted; the reading rules judge the rest.
    txtNumRead->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), txtNumRead));
    txtNumRead->setMaximumWidth(txtNumRead->fontMetrics().horizontalAdvance(QStringLiteral("000000")));
    lblReading = buddyLabel(QStringLiteral("&Reading"), txtNumRead, fraReading);
    lblReading->setObjectName(QStringLiteral("lblReading"));
    udNumRead = new modShared::UpDown(0, 40, fraReading);
    udNumRead->setObjectName(QStringLiteral("udNumRead"));
    // Stepping leaves the focus (and the reading box's leave check) where it is.
    udNumRead->setFocusPolicy(Qt::NoFocus);
    lblMM = new QLabel(QStringLiteral("(mm)"), fraReading);
    lblMM->setObjectName(QStringLiteral("lblMM"));
    auto *readingLayout = new QHBoxLayout(fraReading);
    readingLayout->setContentsMargins(0, 0, 0, 0);
    readingLayout->setSpacing(0);
    readingLayout->addWidget(lblReading);
    readingLayout->addSpacing(6);
    readingLayout->addWidget(txtNumRead);
    readingLayout->addWidget(udNumRead);
    readingLayout->addSpacing(4);
    readingLayout->addWidget(lblMM);
    readingLayout->addStretch();
    zvDatRead = new HostedDate(QStringLiteral("zvDatRead"), fraCurrent);
    lblDateRead = buddyLabel(QStringLiteral("&Date Read"), zvDatRead, fraCurrent);
    lblDateRead->setObjectName(QStringLiteral("lblDateRead"));
    txtReader = new QLineEdit(fraCurrent);
    txtReader->setObjectName(QStringLiteral("txtReader"));
    lblReadingProv = buddyLabel(QStringLiteral("Reading &Provider"), txtReader, fraCurrent);
    lblReadingProv->setObjectName(QStringLiteral("lblReadingProv"));
    cmdReader = ellipsisButton(QStringLiteral("cmdReader"), QStringLiteral("Display Providers to Select"), fraCurrent);
    auto *currentLayout = new QGridLayout(fraCurrent);
    currentLayout->setContentsMargins(0, 0, 0, 0);
    currentLayout->addWidget(fraReading, 0, 0, 1, 2);
    currentLayout->addWidget(lblDateRead, 0, 2);
    currentLayout->addWidget(zvDatRead, 0, 3, 1, 2);
    currentLayout->addWidget(lblReadingProv, 1, 0);
    currentLayout->addWidget(txtReader, 1, 1, 1, 3);
    currentLayout->addWidget(cmdReader, 1, 4);
    // Stays hidden until an event type is selected; optType_Click and cboResults_Click decide from
    // then on.
    fraCurrent->hide();

    for (QPushButton *b : {cmdTest, cmdPrv, cmdLocation, cmdReader})
        b->setFont(arial);

    auto *skinLayout = new QGridLayout(fraSkinTest);
    skinLayout->setContentsMargins(0, 0, 0, 0);
    skinLayout->addWidget(lblAdminBy, 0, 0);
    skinLayout->addWidget(txtPrv, 0, 1);
    skinLayout->addWidget(cmdPrv, 0, 2);
    skinLayout->addWidget(lblResults, 1, 0);
    skinLayout->addWidget(cboResults, 1, 1, 1, 2);
    skinLayout->setColumnStretch(1, 1);

    auto *left = new QGridLayout;
    left->addWidget(lblTest, 0, 0);
    left->addWidget(txtTest, 0, 1);
    left->addWidget(cmdTest, 0, 2);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    left->addWidget(rule, 1, 0, 1, 3);
    left->addWidget(fraSkinTest, 2, 0, 1, 3);
    left->addWidget(fraCurrent, 3, 0, 1, 3);
    left->addWidget(fraHistorical, 4, 0, 1, 3);
    left->setColumnMinimumWidth(1, 240);
    left->setRowStretch(5, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(cmdAdd);
    right->addWidget(cmdCancel);
    right->addWidget(fraType);
    right->addStretch();
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(divider);
    layout->addLayout(right);
    // The dialog follows its size hint, so it grows and shrinks by itself as the frames are shown
    // and hidden, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    chainTabOrder({txtTest, cmdTest, txtPrv, cmdPrv, cboResults, txtNumRead, zvDatRead, txtReader, cmdReader, zvDatEvent,
                   txtLocation, cmdLocation, opt[0]});
    chainTabOrder({opt[1], cmdAdd, cmdCancel, optType[0]});

    // eventFilter acts when the focus leaves these boxes: a check of the reading, a check of the
    // result, or a fresh look at Save.
    for (QWidget *w : std::initializer_list<QWidget *>{txtPrv, txtReader, txtLocation, txtNumRead, cboResults})
        w->installEventFilter(this);
    // A cancelled lookup, by "...", on leaving or at a save, brings the last choice back. An
    // "Other" location is its text.
    m_prvBox = new LookupBox(txtPrv, cmdPrv, [this] {
        // The member m_prvBox is read when the lookup runs, not when the lambda is made, so it
        // already points to the finished box. The same holds for the two boxes below.
        return lookUpBox(ProviderMode, m_prvBox, m_sProvName, m_sProvIEN, QStringLiteral("cmdPrv_Click"));
    });
    m_readerBox = new LookupBox(txtReader, cmdReader, [this] {
        return lookUpBox(ProviderMode, m_readerBox, m_sReaderName, m_sReaderIEN, QStringLiteral("cmdReader_Click"));
    });
    m_locBox = new LookupBox(txtLocation, cmdLocation, [this] {
        return lookUpBox(LocationMode, m_locBox, m_sLocName, m_sLocIEN, QStringLiteral("cmdLocation_Click"));
    });
    for (LookupBox *box : {m_prvBox, m_readerBox, m_locBox})
        box->setNoChoice(LookupBox::NoChoice::RestoresChoice);

    using zv::ui::guarded;
    for (int i = 0; i < 3; ++i) {
        // A change of type toggles two buttons, the old one off and the new one on. Only the one
        // going on is handled, so optType_Click runs once for a change.
        connect(optType[i], &QRadioButton::toggled, this, guarded([this, i](bool on) {
                    if (on)
                        optType_Click(i);
                }));
    }
    // These use clicked, which setChecked does not emit, unlike toggled. Execute can thus check a
    // button without opt_Click clearing the location key it has just loaded; it sets the
    // visibility of cmdLocation itself for the same reason.
    for (int i = 0; i < 2; ++i)
        connect(opt[i], &QRadioButton::clicked, this, guarded([this, i](bool) { opt_Click(i); }));
    connect(cmdTest, &QPushButton::clicked, this, guarded([this](bool) { cmdTest_Click(); }));
    connect(cmdAdd, &QPushButton::clicked, this, guarded([this](bool) { cmdAdd_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, guarded([this](bool) { reject(); }));
    connect(cboResults, &QComboBox::currentIndexChanged, this, guarded([this](int) { cboResults_Click(); }));
    connect(txtNumRead, &QLineEdit::textChanged, this, guarded([this](const QString &) { txtNumRead_Change(); }));
    connect(udNumRead, &modShared::UpDown::valueChanged, this, guarded([this](int) { udNumRead_Change(); }));
    connect(txtLocation, &QLineEdit::textChanged, this, guarded([this](const QString &) { UpdateSave(); }));
}

frmSkinTest::~frmSkinTest() = default;

// Runs at each Execute, but isCreated lets each control be created and wired only once. It must
// come before Execute puts values into the date boxes.
void frmSkinTest::createDates()
{
    if (!zvDatEvent->isCreated()) {
        createEventDate(zvDatEvent, [this] { zvDatEvent_NewDateEntered(); });
        // A month and year, or a year alone, is no full date the control announces: leaving
        // the box runs the Save rule too.
        zvDatEvent->setOnLeft([this](QWidget *) { UpdateSave(); });
    }
    if (!zvDatRead->isCreated()) {
        zvDatRead->create(true);
        // Dates filled in by set-up do not run the Save rule, since the other boxes are not
        // complete yet; Execute runs it once at the end.
        zvDatRead->setOnNewDateEntered([this] {
            if (!m_settingUp)
                UpdateSave();
        });
        zvDatRead->countFromServerNow();
        zvDatRead->setOnLeft([this](QWidget *) { UpdateSave(); });
    }
}

// The caller fills the m_s members first when an entry is to be edited; an empty m_sVFileIEN means
// a new one. The lookup, the encounter preparation and the modal run can each let other events
// through, so self is tested after them before a member is touched.
void frmSkinTest::Execute()
{
    QPointer<frmSkinTest> self(this);
    // Nothing is read while the session is gone: the form opens once signed on again.
    if (SessionGone()) {
        TellNotConnected();
        return;
    }
    try {
        // The patient and visit the form is opened for are the ones its entry is stored for.
        m_kept.retake();
        m_settingUp = true;
        createDates();
        opt[0]->setText(GetUserParam(QStringLiteral("Caption-Facility"), QStringLiteral("&Facility")));
        udNumRead->setValue(0);
        if (!m_sVFileIEN.isEmpty()) {
            // The kind of a stored entry is worked out from its visit: no visit IEN means a
            // refusal, visit category "E" a historical test, and anything else a current one.
            int type = Current;
            if (m_sVisitIEN.isEmpty()) {
                zvDatEvent->setValue(m_sVisitDate);
                type = Refusal;
            } else if (m_sVisitCat == QLatin1String("E")) {
                zvDatEvent->setValue(m_sDateRead);
                type = Historical;
            } else {
                zvDatRead->setValue(DateTextKey(m_sDateRead) ? m_sDateRead : QString());
            }
            // A stored entry keeps its kind: the other two types cannot be chosen while it is
            // edited.
            for (int i = 0; i < 3; ++i)
                optType[i]->setEnabled(i == type);
            // The date boxes are filled before this call. Selecting the type runs
            // cboResults_Click, which puts today's date into an empty read date, so a stored date
            // has to be there already.
            selectType(type);
            fraHistorical->setEnabled(false);
            if (!m_sReading.isEmpty()) {
                double reading = 0;
                // The fraction is dropped, so a stored "12.7" shows as 12. Setting the up-down
                // carries the number on into the reading box through udNumRead_Change.
                if (readNumber(m_sReading, reading))
                    udNumRead->setValue(int(std::floor(reading)));
            }
        } else {
            // Cleared before the lookup so that the empty check after it tells a test chosen now
            // from one left over from an earlier run.
            m_sTestIEN.clear();
            m_sResults.clear();
            m_settingUp = false;
            // A new entry starts with the choice of a test. If none is chosen, or the patient or
            // visit no longer holds once the lookup closes, the form is not shown at all.
            if (!cmdTest_Click() || !self || m_sTestIEN.isEmpty() || !m_kept.goOn())
                return;
            m_settingUp = true;
            zvDatEvent->setValue(QString());
            m_sLocName.clear();
            m_sLocIEN.clear();
            m_sReaderName.clear();
            m_sReaderIEN.clear();
            m_sProvName = userName();
            m_sProvIEN = userIen();
            // The throw lands in the catch below, which reports it and leaves without showing the
            // form.
            if (!HostEncounter)
                throw std::runtime_error("There is no encounter to record the skin test on.");
            const bool ready = modShared::PrepareEncounter(12);
            if (!self || !m_kept.goOnAfterPrepare(QStringLiteral("this form was open")))
                return;
            // The encounter decides what a new entry can be. Without a ready visit, a current test
            // is ruled out but a refusal is still possible; with a category "E" visit only a
            // historical test is left, dated and placed from that visit; otherwise all three types
            // stay open and the form starts on a current test.
            if (!ready) {
                m_sVisitIEN.clear();
                optType[Current]->setEnabled(false);
                selectType(Historical);
            } else if (HostEncounter->VisitCategory() == QLatin1String("E")) {
                m_sVisitIEN = QString::number(m_kept.VisitIEN());
                optType[Current]->setEnabled(false);
                optType[Refusal]->setEnabled(false);
                selectType(Historical);
                zvDatEvent->setDate(zv::com::fromOleDate(HostEncounter->VisitDate()).date());
                m_sLocName = HostSite ? HostSite->FacilityName() : QString();
                m_sLocIEN = HostSite ? QString::number(HostSite->FacilityIEN()) : QString();
            } else {
                m_sVisitIEN = QString::number(m_kept.VisitIEN());
                selectType(Current);
            }
        }
        txtTest->setText(m_sTestName);
        // The boxes take name and key together. The key then decides between the two location
        // buttons: with one it is a facility and "..." shows, without one it is an outside place
        // in free text.
        m_locBox->set(m_sLocName, m_sLocIEN);
        (m_sLocIEN.isEmpty() ? opt[1] : opt[0])->setChecked(true);
        cmdLocation->setVisible(!m_sLocIEN.isEmpty());
        m_readerBox->set(m_sReaderName, m_sReaderIEN);
        m_prvBox->set(m_sProvName, m_sProvIEN);
        // The flag goes down only after the last box is filled, and UpdateSave then judges the
        // whole form once, in place of the changes that were passed over.
        m_settingUp = false;
        UpdateSave();
    } catch (...) {
        // Without this a failure half way would leave the flag up, and the date handlers would
        // ignore the user's entries the next time the form opens.
        m_settingUp = false;
        if (self)
            ReportError(frmSkinTestModule, QStringLiteral("Execute"));
        return;
    }
    // From here on an event date counts as entered by the user, and zvDatEvent_NewDateEntered
    // holds it against the birth date.
    m_shown = true;
    zv::ui::runModal(*this);
    if (!self)
        return;
    m_shown = false;
    hide();
}

// False means the form has already been told to close, so the caller must return at once and send
// nothing.
bool frmSkinTest::keepsContext()
{
    if (m_kept.goOn())
        return true;
    closeUnsaved();
    return false;
}

void frmSkinTest::closeUnsaved()
{
    // A message box or sign-on may have let the form close in the meantime; a form no longer on
    // screen is not rejected a second time.
    if (isVisible())
        reject();
}

void frmSkinTest::keyPressEvent(QKeyEvent *event)
{
    // Esc is not bound to Cancel here: a slip of the key would lose the entries.
    if (!takesEscape(event))
        QDialog::keyPressEvent(event);
}

// The buttons stand in the order of the EventType values, so the index of the checked one is the
// type. NoType comes back when none is checked.
frmSkinTest::EventType frmSkinTest::GetEventType() const
{
    for (int i = 0; i < 3; ++i) {
        if (optType[i]->isChecked())
            return EventType(i);
    }
    return NoType;
}

// Checking a button that is already checked emits no toggled signal, so in that case the handler
// is called directly. Without this, opening the form again on the same type would leave the old
// results and frames in place.
void frmSkinTest::selectType(int Index)
{
    if (optType[Index]->isChecked())
        optType_Click(Index);
    else
        optType[Index]->setChecked(true);
}

// The frames set here are a first step only: LoadResults at the end runs cboResults_Click, which
// may hide fraCurrent again. A new current test starts on PENDING, for example, and so shows no
// reading fields.
void frmSkinTest::optType_Click(int Index)
{
    const QString prefix = m_sVFileIEN.isEmpty() ? QStringLiteral("Add ") : QStringLiteral("Edit ");
    fraCurrent->setVisible(Index == Current);
    fraHistorical->setVisible(Index != Current);
    fraLocation->setVisible(Index == Historical);
    lblAdminBy->setText(Index == Current ? QStringLiteral("&Administered By") : QStringLiteral("&Documented By"));
    // Indexed by event type, so the order must match the EventType values.
    const char *const captions[] = {"Skin Test", "Historical Skin Test", "Skin Test Refusal"};
    setWindowTitle(prefix + QString::fromLatin1(captions[Index]));
    LoadResults();
}

void frmSkinTest::LoadResults()
{
    // Clearing and refilling would otherwise run cboResults_Click for each passing selection, with
    // effects such as filling in the read date. It is called once by hand when the list is
    // complete.
    const QSignalBlocker block(cboResults);
    cboResults->clear();
    switch (GetEventType()) {
    case Current:
        for (const char *r : {"PENDING", "POSITIVE", "NEGATIVE", "DOUBTFUL", "NO TAKE"})
            AddResult(QString::fromLatin1(r));
        break;
    case Historical:
        // The blank first line leaves a historical result unchosen: EnableSave has no rule for an
        // empty result, so Save stays off until a real one is picked.
        for (const char *r : {"", "POSITIVE", "NEGATIVE", "DOUBTFUL", "NO TAKE"})
            AddResult(QString::fromLatin1(r));
        break;
    case Refusal:
        AddResult(QStringLiteral("REFUSED"));
        break;
    case NoType:
        break;
    }
    // No result matched the entry's own, so the first one is taken; AddResult leaves the index at
    // -1 to signal this.
    if (cboResults->currentIndex() < 0 && cboResults->count() > 0)
        cboResults->setCurrentIndex(0);
    cboResults_Click();
}

// A combo box selects the first item added to an empty list by itself, and the second branch
// undoes that. With m_sResults "NEGATIVE" and a current test, PENDING is added and unselected,
// POSITIVE changes nothing, and NEGATIVE as the third item sets the index to 2.
void frmSkinTest::AddResult(const QString &Result)
{
    cboResults->addItem(Result);
    if (EqualsNoCase(Result, m_sResults))
        cboResults->setCurrentIndex(cboResults->count() - 1);
    else if (cboResults->count() == 1)
        cboResults->setCurrentIndex(-1);
}

// The text shown is itself the value the rules compare with, so a result reworded in LoadResults
// must be reworded in every comparison too.
QString frmSkinTest::result() const
{
    return cboResults->currentText();
}

// NO TAKE has no reading, so only the reading frame goes; PENDING has neither reading, date nor
// reader, so the whole current frame goes.
void frmSkinTest::cboResults_Click()
{
    const QString r = result();
    fraReading->setVisible(r != QLatin1String("NO TAKE"));
    fraCurrent->setVisible(GetEventType() == Current && r != QLatin1String("PENDING"));
    // isHidden tells whether the frame itself was hidden. isVisible would be false for every frame
    // while Execute sets up a form not yet on screen, and the date would then not be filled.
    if (!fraReading->isHidden() && zvDatRead->value().isEmpty() && GetEventType() == Current && r != QLatin1String("PENDING"))
        zvDatRead->setDate(zv::ui::clock().today());
    UpdateSave();
}

// Runs when the focus leaves the list, not at each change, so stepping through the results past
// NEGATIVE with a high reading brings up no message.
void frmSkinTest::cboResults_LostFocus()
{
    if (result() == QLatin1String("NEGATIVE") && udNumRead->value() > 14) {
        ErrorBox(negativeMessage, QStringLiteral("Invalid Result"));
        txtNumRead->setFocus();
    }
    UpdateSave();
}

// Makes a whole number from 0 to 40 of whatever the box holds and writes it back to the box and
// the up-down. A pasted "12.5" becomes 12 and "13.5" becomes 14, "55" becomes 40, and "-3" or an
// emptied box becomes 0.
void frmSkinTest::txtNumRead_Change()
{
    if (m_inReading)
        return;
    // Writing the corrected text below raises textChanged again; the flag stops that second run,
    // and the scope guard lowers it on every way out, an exception included.
    m_inReading = true;
    const auto done = qScopeGuard([this] { m_inReading = false; });
    const QString text = txtNumRead->text();
    double number = 0;
    if (!text.isEmpty() && !readNumber(text, number)) {
        ErrorBox(rangeMessage, QStringLiteral("Invalid Reading - [") + text + QLatin1Char(']'));
        number = 0;
    }
    // Whole millimetres, halves to even, within the up-down's range.
    int value = int(std::clamp(std::nearbyint(std::clamp(number, -1e6, 1e6)), double(udNumRead->minimum()),
                               double(udNumRead->maximum())));
    // A negative result allows at most 14 mm: with NEGATIVE chosen, a typed 20 gives the message
    // and becomes 14.
    if (result() == QLatin1String("NEGATIVE") && value > 14) {
        ErrorBox(negativeMessage, QStringLiteral("Invalid Reading"));
        value = 14;
    }
    const QString shown = QString::number(value);
    if (txtNumRead->text() != shown)
        txtNumRead->setText(shown);
    {
        // Blocked because udNumRead_Change would write the number back into the box that is being
        // handled.
        const QSignalBlocker block(udNumRead);
        udNumRead->setValue(value);
    }
    readingDefaults();
    UpdateSave();
}

// An arrow goes through the text box, so it meets the same rules as typing. With NEGATIVE and 14
// shown, the up arrow puts "15" in the box, txtNumRead_Change gives the message, and both box and
// up-down return to 14.
void frmSkinTest::udNumRead_Change()
{
    txtNumRead->setText(QString::number(udNumRead->value()));
    // An unchanged text runs no change: the rules run all the same.
    if (!m_inReading && txtNumRead->text() == QString::number(udNumRead->value()))
        readingDefaults();
    UpdateSave();
}

// Fills in today and the signed-on user as reader once there is a reading, and only where the
// boxes are empty, so what the user entered is kept. Setting up a new entry skips both; setting up
// a stored one can fill only the date.
void frmSkinTest::readingDefaults()
{
    if (m_settingUp && m_sVFileIEN.isEmpty())
        return;
    if (zvDatRead->value().isEmpty())
        zvDatRead->setDate(zv::ui::clock().today());
    // Set-up fills the reader from the entry after the reading.
    if (!m_settingUp && txtReader->text().isEmpty()) {
        m_sReaderName = userName();
        m_sReaderIEN = userIen();
        m_readerBox->set(m_sReaderName, m_sReaderIEN);
    }
}

// Returns false when the reading had to be refused, which tells eventFilter to bring the focus
// back. A box that was never filled is refused too, since an empty text is not a number.
bool frmSkinTest::txtNumRead_Validate()
{
    double number = 0;
    if (!readNumber(txtNumRead->text(), number)) {
        ErrorBox(rangeMessage, QStringLiteral("Invalid Reading"));
        udNumRead->setValue(0);
        return false;
    }
    if (result() == QLatin1String("NEGATIVE") && udNumRead->value() > 14) {
        ErrorBox(negativeMessage, QStringLiteral("Invalid Reading"));
        udNumRead->setValue(14);
        return false;
    }
    readingDefaults();
    UpdateSave();
    return true;
}

// Gives the least each result needs before it can be saved. The boxes are judged by their text,
// not their lookup keys, so a typed name is enough here; cmdAdd_Click settles the lookups before
// it sends.
bool frmSkinTest::EnableSave() const
{
    if (m_sTestIEN.isEmpty())
        return false;
    const QString r = result();
    const EventType type = GetEventType();
    const bool historicalFilled = !txtLocation->text().isEmpty() && !zvDatEvent->value().isEmpty();
    if (r == QLatin1String("REFUSED"))
        return !zvDatEvent->value().isEmpty();
    // A pending test needs nothing beyond the test itself, because its reading comes later.
    if (r == QLatin1String("PENDING"))
        return true;
    if (r == QLatin1String("POSITIVE") || r == QLatin1String("NEGATIVE") || r == QLatin1String("DOUBTFUL")) {
        if (type == Current)
            return !txtReader->text().isEmpty() && !txtNumRead->text().isEmpty() && !zvDatRead->value().isEmpty();
        return type == Historical && historicalFilled;
    }
    // As for the other results, but without a reading, whose box is hidden for NO TAKE.
    if (r == QLatin1String("NO TAKE")) {
        if (type == Current)
            return !txtReader->text().isEmpty() && !zvDatRead->value().isEmpty();
        return type == Historical && historicalFilled;
    }
    return false;
}

void frmSkinTest::UpdateSave()
{
    const bool on = EnableSave();
    cmdAdd->setEnabled(on);
    // Enter presses Save only while the entry is complete enough to be saved.
    cmdAdd->setDefault(on);
}

// Writes Name and Ien only when a record was chosen, so a cancelled lookup leaves the caller's
// last choice untouched.
bool frmSkinTest::lookup(int Mode, const QString &Search, QString &Name, QString &Ien)
{
    QPointer<frmSkinTest> self(this);
    frmLookup dialog(this);
    const bool ran = dialog.RunQuery(Mode, Search, false, QStringLiteral("*"));
    // Name and Ien refer to members of this form, so they must not be written once it is gone.
    if (!self)
        return false;
    const bool chosen = ran && !dialog.m_sRecId.isEmpty();
    if (chosen) {
        Name = dialog.m_sName;
        Ien = dialog.m_sRecId;
    }
    return chosen;
}

bool frmSkinTest::lookUpBox(int Mode, LookupBox *Box, QString &Name, QString &Ien, const QString &Procedure)
{
    try {
        QPointer<frmSkinTest> self(this);
        const bool chosen = lookup(Mode, Box->edit()->text(), Name, Ien);
        if (!self)
            return false;
        // Runs after a cancelled lookup as well: Name and Ien then still hold the last choice,
        // which replaces the search text typed into the box.
        Box->set(Name, Ien);
        UpdateSave();
        return chosen;
    } catch (...) {
        ReportError(frmSkinTestModule, Procedure);
        return false;
    }
}

// Shared by the button and by Execute, which opens the form for a new entry only if this returns
// true. A cancelled lookup puts the same test name back.
bool frmSkinTest::cmdTest_Click()
{
    try {
        QPointer<frmSkinTest> self(this);
        const bool chosen = lookup(SkinTestMode, QString(), m_sTestName, m_sTestIEN);
        if (!self)
            return false;
        txtTest->setText(m_sTestName);
        UpdateSave();
        return chosen;
    } catch (...) {
        ReportError(frmSkinTestModule, QStringLiteral("cmdTest_Click"));
        return false;
    }
}

// With index 1 the location loses its key, and an empty key is what makes cmdAdd_Click send the
// text as an outside place. Going back to a facility drops a text that has no key.
void frmSkinTest::opt_Click(int Index)
{
    if (Index == 1) {
        // An outside location is free text; a facility's name is looked up again.
        m_sLocIEN.clear();
        m_locBox->forgetChoice();
        cmdLocation->hide();
    } else {
        if (m_locBox->key().isEmpty())
            m_locBox->forgetChoice();
        cmdLocation->show();
    }
    UpdateSave();
}

void frmSkinTest::zvDatEvent_NewDateEntered()
{
    if (m_settingUp)
        return;
    try {
        const QString text = zvDatEvent->value();
        // Only a date the user entered, and only one with a month, is held against the birth.
        if (m_shown && text.contains(QLatin1Char('/')) && HostPatient && HostPatient->DOB() > 0) {
            const QDate born = zv::com::fromOleDate(HostPatient->DOB()).date();
            // A partial date is taken at its latest possible day. For a birth on 15 June 1980,
            // "6/1980" reaches to 30 June and is kept, while "5/1980" ends on 31 May and is
            // refused and emptied.
            const QDate last = zvVaccination::EventDateLastDay(text);
            if (last.isValid() && last < born) {
                ErrorBox(QStringLiteral("The date cannot be before the patient's birth date."), QStringLiteral("Invalid Before DOB"));
                zvDatEvent->setValue(QString());
            }
        }
    } catch (...) {
        ReportError(frmSkinTestModule, QStringLiteral("zvDatEvent_NewDateEntered"));
    }
    UpdateSave();
}

bool frmSkinTest::eventFilter(QObject *watched, QEvent *event)
{
    if (movesFocusWithinForm(event)) {
        const bool in = event->type() == QEvent::FocusIn;
        // Qt has already set the new focus widget when the old one gets its focus-out event.
        // Leaving for Cancel skips the checks, so an entry can be given up without answering
        // messages about it.
        const bool toCancel = !in && QApplication::focusWidget() == cmdCancel;
        // The boxes look up by themselves; what they hold may let Save run.
        if (!in && !toCancel && (watched == txtPrv || watched == txtReader || watched == txtLocation))
            UpdateSave();
        if (watched == txtNumRead && !in && !toCancel) {
            // The focus is still moving while this event is handled, so the return to the box
            // waits until the event loop runs again. The pointer covers a box that is gone by
            // then.
            if (!txtNumRead_Validate())
                QTimer::singleShot(0, txtNumRead, [box = QPointer<QLineEdit>(txtNumRead)] {
                    if (box)
                        box->setFocus();
                });
        }
        if (watched == cboResults && !in && !toCancel)
            cboResults_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

// Works in a fixed order: settle the lookups, confirm the patient, get a visit if needed, build
// the argument, deal with a lost session or an unsettled earlier save, and only then send. A
// return before accept leaves the form open for another try, unless closeUnsaved was called.
void frmSkinTest::cmdAdd_Click()
{
    try {
        if (!settleLookupBoxes(this) || !keepsContext())
            return;
        const EventType type = GetEventType();
        const int dfn = m_kept.DFN();
        // Keeps what goes to the server in a form ReadBackSkinTest can look for if the reply is
        // lost.
        SentSkinTest sent;
        sent.refusal = type == Refusal;
        sent.historical = type == Historical;
        sent.entry = m_sVFileIEN;
        sent.test = m_sTestIEN;
        sent.known = m_knownEntries;
        QString rpc;
        QString argument;
        if (type == Current || type == Historical) {
            // An empty visit IEN counts as 0 here. Only a current test needs a real visit, so it
            // is asked for now, and the patient is confirmed again because the choice may have
            // taken time.
            if (type == Current && m_sVisitIEN.toInt() == 0) {
                QPointer<frmSkinTest> self(this);
                const bool ready = modShared::PrepareEncounter(40);
                if (!self)
                    return;
                if (!m_kept.goOnAfterPrepare(QStringLiteral("this form was open"))) {
                    closeUnsaved();
                    return;
                }
                if (!ready) {
                    ErrorBox(QStringLiteral("The skin test was not saved because an active visit has not been selected."),
                             QStringLiteral("Active Visit Not Selected"));
                    return;
                }
                m_sVisitIEN = QString::number(m_kept.VisitIEN());
            }
            const QString r = result();
            // Stands for no result yet, as with PENDING, and remains for any result without a
            // letter below.
            QString code = QStringLiteral("@");
            if (r == QLatin1String("POSITIVE"))
                code = QStringLiteral("P");
            else if (r == QLatin1String("NEGATIVE"))
                code = QStringLiteral("N");
            else if (r == QLatin1String("DOUBTFUL"))
                code = QStringLiteral("D");
            // With the flag up txtNumRead_Change does nothing; otherwise it would turn each
            // emptied box into "0", and a reading of 0 would be sent in place of none.
            m_inReading = true; // the emptyings stay as they are
            if (r == QLatin1String("NO TAKE")) {
                code = QStringLiteral("O");
                txtNumRead->clear();
            } else if (code == QLatin1String("@")) {
                zvDatRead->setValue(QString());
                txtNumRead->clear();
                m_sReaderName.clear();
                m_sReaderIEN.clear();
                m_readerBox->clear();
            }
            m_inReading = false;
            const bool historical = type == Historical;
            SkinTestSaveArgs args;
            args.visitIen = m_sVisitIEN;
            args.historical = historical;
            args.dfn = QString::number(dfn);
            args.testIen = m_sTestIEN;
            args.entryIen = m_sVFileIEN;
            args.eventDate = zvDatEvent->value();
            // What the boxes show is what goes: a name typed over, or emptied, has no key.
            args.locationIen = m_locBox->key();
            // Either the key or the text goes, not both: a known facility travels as its IEN, any
            // other place as what the user typed.
            args.outside = args.locationIen.isEmpty() ? txtLocation->text() : QString();
            args.result = code;
            args.reading = txtNumRead->text();
            if (args.reading.isEmpty())
                args.reading = historical ? QStringLiteral("0") : QStringLiteral("@");
            // A partial event date travels as the FileMan date of its month or year.
            args.day = zvVaccination::EventDateToFMDate(historical ? zvDatEvent->value() : zvDatRead->value());
            args.reader = m_readerBox->key();
            args.provider = m_prvBox->key();
            sent.visit = m_sVisitIEN;
            // Taken once args is complete, so the read-back compares with exactly the fields that
            // are sent.
            sent.fields = args.fields();
            rpc = QStringLiteral("TAVVSK SET");
            argument = args.text();
        } else if (type == Refusal) {
            RefusalSaveArgs args;
            args.refusalIen = m_sVFileIEN;
            args.typeName = QStringLiteral("SKIN TEST");
            args.itemIen = m_sTestIEN;
            args.dfn = QString::number(dfn);
            args.refusedDate = zvDatEvent->value();
            args.provider = m_prvBox->key();
            args.reason = QStringLiteral("R");
            sent.fields = SkinRefusalFields(args);
            rpc = QStringLiteral("TAVREF SET");
            argument = args.text();
        } else {
            return;
        }
        const QString what = (type == Refusal ? QStringLiteral("the refusal of the ") : QStringLiteral("the "))
            + (m_sTestName.isEmpty() ? txtTest->text() : m_sTestName) + QStringLiteral(" skin test");
        // Nothing goes out while the session is gone: the box offers the sign-on, the form kept.
        // Signed on, Save goes on only to look for what it could not tell; anything else is the
        // user's to send with Save again, as the box said.
        if (SessionGone()) {
            // An unsettled save gets its own wording, because it may already be stored; the other
            // text speaks of an entry that was not sent.
            const QString text = m_saveUnsure
                ? zvVaccination::UnsureWhileGoneText(what, QStringLiteral("was stored"), QStringLiteral("Save looks for it on the server first"))
                : modShared::UnsentWhileGoneText(what, QStringLiteral("Save"));
            if (!zv::TellGone(text, QStringLiteral("Not Connected")) || !m_saveUnsure || !keepsContext())
                return;
        }
        // The last save's reply was lost and the server could not be read: it is looked for
        // first, and sent again only when it is known not to be there.
        if (m_saveUnsure) {
            // Anything but Missing ends here: the entry was found, or the server still cannot
            // tell, and sending again could store the test twice.
            const zvVaccination::EntryFound found = ReadBackSkinTest(dfn, sent);
            if (found.found != ReadBack::Missing) {
                endLostSave(found, what, sent);
                return;
            }
            m_saveUnsure = false;
        }
        const RpcReply reply = RunStepRPC(rpc, argument);
        // No reply does not mean no save: the server may have stored the entry before the answer
        // was lost. It is therefore looked up, not sent again.
        if (reply.unknown()) {
            m_readAgain = true;
            endLostSave(ReadBackSkinTest(dfn, sent), what, sent);
            return;
        }
        // A failed call saved nothing, as an error reply did: the entries stay for another try.
        const QString command = type == Refusal ? QStringLiteral("Saving ") + what : QStringLiteral("T") + what.mid(1);
        // When the session went during the call, the sign-on is offered in place of the general
        // error message.
        if (reply.failed && SessionGone()) {
            zv::TellGone(modShared::UnsentWhileGoneText(what, QStringLiteral("Save")), QStringLiteral("Not Connected"));
            return;
        }
        if (reply.failed || CheckRPCError(reply.text, QStringLiteral("Cannot Save Record"), command))
            return;
        accept();
    } catch (...) {
        ReportError(frmSkinTestModule, QStringLiteral("cmdAdd_Click"));
    }
}

// Settles a save whose reply was lost. Found closes the form as saved, Missing keeps it open so
// that Save can send again, and Unreadable sets m_saveUnsure so that the next Save looks before it
// sends.
void frmSkinTest::endLostSave(const zvVaccination::EntryFound &Found, const QString &What, const SentSkinTest &Sent)
{
    QString text = LostStoreText(Found.found, What);
    if (Found.found == ReadBack::Unreadable) {
        m_saveUnsure = true;
        if (Found.unshown.isEmpty() && SessionGone()) {
            // Signed on from the box, it is looked for again; otherwise the form stays, and its
            // next Save looks first.
            if (zv::TellGone(modShared::LostWhileGoneText(What, QStringLiteral("Save")), LostReplyTitle())
                && keepsContext())
                endLostSave(ReadBackSkinTest(m_kept.DFN(), Sent), What, Sent);
            return;
        }
        const QString unshown = Found.unshown.isEmpty()
            ? QString()
            : zv::UnshownFieldsText(What, Found.unshown, QStringLiteral("the patient's skin tests"));
        // If the entry was read but some of its fields could not be shown to match, the message
        // names those fields; otherwise it says that the outcome is unknown.
        text = unshown.isEmpty() ? unclearText(What) : unshown;
    } else {
        m_saveUnsure = false;
    }
    // Tells the outcome and returns whether the patient changed meanwhile. An entry not found then
    // closes unsaved, because its boxes belong to the former patient.
    const bool changed = zvVaccination::TellStanding(
        m_kept, text, Found.found == ReadBack::Found, zvVaccination::StoreStands(Found.found, What, QStringLiteral("the patient's skin tests")));
    // Stored, it closes as saved; with another patient nothing more can be saved here.
    if (Found.found == ReadBack::Found)
        accept();
    else if (changed)
        closeUnsaved();
}

// The promise in this text rests on m_saveUnsure, which endLostSave sets before showing it and
// cmdAdd_Click tests before sending; the wording and the flag must change together.
QString frmSkinTest::unclearText(const QString &What)
{
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + What
        + QStringLiteral(" was stored. Nothing more is sent until that is known: Save looks for it on the server first, "
                         "or Cancel and check the patient's skin tests.");
}

} // namespace KepTavSkinTest
