/*
 * A button tile that shows the current patient's posting letters and opens the postings dialog on
 * a click or key. RefreshPostings does the central work: patient changes, session events, a retry
 * after a failure and switching on the flags popup all lead to it. It looks the letters up,
 * updates the tile, follows the patient's own event and may open a record flags window. Initialize
 * registers with the session, and release undoes this.
 */
#include "components/JOVCWAD/TCWAD.h"

#include "Objects/shared/control/ControlSinks.h"
#include "common/session/zvInit.h"
#include "common/session/zvPrinter.h"
#include "components/JOVCWAD/TfrmCWAD.h"
#include "components/zvActiveForms/FormGuard.h"
#include "platform/ui/PaletteColours.h"
#include "platform/ui/Prompts.h"

#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace JOVCWAD {

// Both sinks are built with a pointer to this tile and are handed to the session later, so they
// have to be unregistered before the tile is gone; the destructor sees to that through release.
TCWAD::TCWAD()
    : m_patientSink(std::make_shared<modShared::PatientSink<TCWAD>>(this))
    , m_sessionSink(std::make_shared<modShared::SessionSink<TCWAD>>(this))
{
    pnlButton->setToolTip(QStringLiteral("Click to display patient postings."));
    setCaption(QStringLiteral("No Postings"));
    lblPostings = new QLabel(pnlButton);
    lblPostings->setObjectName(QStringLiteral("lblPostings"));
    lblPostings->setTextFormat(Qt::PlainText);
    lblPostings->setAlignment(Qt::AlignCenter);
    QFont bold = lblPostings->font();
    bold.setBold(true);
    lblPostings->setFont(bold);
    zv::ui::keepTextColour(*lblPostings, QColor(128, 0, 0)); // maroon
    lblPostings->setAttribute(Qt::WA_TranslucentBackground);
    panelLayout()->addWidget(lblPostings, 1);
    routeClicks(lblPostings);
    // Reached by Tab and opened by Enter or Space, as a button is; the frame shows the focus.
    setFocusPolicy(Qt::StrongFocus);
    resize(100, 40);
}

TCWAD::~TCWAD()
{
    release();
}

void TCWAD::Initialize()
{
    TzvButtonFormX::Initialize();
    zv::zvSession()->RegisterContextSink(m_patientSink);
    // Set only once the registration has succeeded, so release does not undo one that never
    // happened.
    m_registered = true;
    // A first look-up that fails is shown, and the tile stays, saying so: a click or the next
    // event tries again.
    zvActiveForms::ShowErrors([this] { RefreshPostings(false); });
    zv::zvSession()->RegisterEvent(QStringLiteral("REFRESH"), m_sessionSink);
}

void TCWAD::setPopupFlags(bool value)
{
    // Switching on looks again at once, so that the present patient's flags can appear, unless a
    // flag window is already open. Switching off leaves an open window alone until the next
    // refresh.
    m_popupFlags = value;
    if (value && m_flagWindow == 0)
        RefreshPostings(false);
}

void TCWAD::PatientCommitted()
{
    RefreshPostings(false);
}

void TCWAD::EventCallback(const QString &, const QString &)
{
    // True updates the letters without opening the flag window, which an event should not bring
    // up.
    RefreshPostings(true);
}

void TCWAD::ClickEvent()
{
    TzvButtonFormX::ClickEvent();
    // After a failed load the click first looks again; failing again, it opens nothing.
    if (m_loadFailed)
        RefreshPostings(false);
    TfrmCWAD form;
    form.AllowPrint = m_allowPrint;
    if (!zvActiveForms::ShowErrors([&] { form.FormCreate(); }))
        return;
    zv::ui::runModal(form);
}

void TCWAD::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Enter on the number pad carries KeypadModifier, so it has to be let through;
        // combinations such as Ctrl+Enter go to the base class.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            event->accept();
            if (isEnabled())
                zvActiveForms::ShowErrors([this] { ClickEvent(); });
            return;
        }
        break;
    default:
        break;
    }
    TzvButtonFormX::keyPressEvent(event);
}

void TCWAD::focusInEvent(QFocusEvent *event)
{
    TzvButtonFormX::focusInEvent(event);
    pnlButton->setFrameShadow(QFrame::Plain);
}

void TCWAD::focusOutEvent(QFocusEvent *event)
{
    TzvButtonFormX::focusOutEvent(event);
    pnlButton->setFrameShadow(QFrame::Raised);
}

void TCWAD::DestroyEvent()
{
    TzvButtonFormX::DestroyEvent();
    release();
}

QString TCWAD::accessibleText() const
{
    // isHidden tells whether the label itself was hidden, so the letters are still read while the
    // whole tile is not on screen.
    const QString letters = lblPostings->isHidden() ? QString() : lblPostings->text();
    QStringList kinds;
    for (const QChar letter : letters) {
        const QString title = TfrmCWAD::PostingTitle(QString(letter));
        // A letter without a title is given as it is, so the text reads like "Postings: title, X".
        kinds << (title.isEmpty() ? QString(letter) : title);
    }
    return kinds.isEmpty() ? Caption() : Caption() + QStringLiteral(": ") + kinds.join(QStringLiteral(", "));
}

void TCWAD::RefreshPostings(bool FromEvent)
{
    // Done before any step that can fail, so flags of the previous patient do not stay on screen.
    closeFlagWindow();
    int dfn = 0;
    QString letters;
    try {
        dfn = zv::zvPatient()->DFN();
        // Without a patient the tile is disabled, no call is made and the empty letters lead to
        // "No Postings".
        setEnabled(dfn > 0);
        // The patient's event first: a look-up that fails leaves no other patient's event
        // subscribed, and this patient's next event tries again.
        followPatientEvent(dfn);
        if (dfn > 0)
            letters = zv::CallRPCStr(QStringLiteral("JOVOCACV CWAD"), {dfn});
    } catch (...) {
        // "No Postings" would read as an answer, and the letters may be another patient's.
        showNotLoaded(zvActiveForms::CurrentErrorText());
        // Passed on so that the caller can report it; the tile already shows the failed state.
        throw;
    }
    // Reached only after a successful look-up; the tooltip is set again because showNotLoaded may
    // have replaced it.
    m_loadFailed = false;
    pnlButton->setToolTip(QStringLiteral("Click to display patient postings."));
    lblPostings->setText(letters);
    lblPostings->setVisible(!letters.isEmpty());
    if (!letters.isEmpty()) {
        setCaption(QStringLiteral("Postings"));
        setCaptionAlignment(Qt::AlignTop);
    } else {
        setCaption(QStringLiteral("No Postings"));
        setCaptionAlignment(Qt::AlignVCenter);
    }
    // The second call is made only when the letters contain F. If it fails, the error goes to the
    // caller while the letters stay shown and count as loaded.
    if (!FromEvent && m_popupFlags && letters.contains(QLatin1Char('F'))) {
        QStringList flags;
        zv::CallRPCList(QStringLiteral("JOVOCACV PRF"), {dfn}, &flags);
        if (!flags.isEmpty())
            m_flagWindow = zv::zvPrinter::ModelessReportBox(flags, QStringLiteral("Record Flags"), m_allowPrint,
                                                            QStringLiteral("@PATIENT"), QStringLiteral("@PATIENT"));
    }
}

void TCWAD::followPatientEvent(int dfn)
{
    // Patient 42 gives "GMRA.42"; no patient gives an empty name, which just ends the old
    // subscription.
    const QString name = dfn > 0 ? QStringLiteral("GMRA.%1").arg(dfn) : QString();
    if (name == m_eventName)
        return;
    if (!m_eventName.isEmpty())
        zv::zvSession()->UnregisterEvent(std::exchange(m_eventName, QString()), m_sessionSink);
    if (!name.isEmpty()) {
        zv::zvSession()->RegisterEvent(name, m_sessionSink);
        // Stored after the registration, so if that throws the name stays empty and the next
        // refresh tries again.
        m_eventName = name;
    }
}

void TCWAD::showNotLoaded(const QString &Reason)
{
    m_loadFailed = true;
    lblPostings->clear();
    lblPostings->hide();
    setCaption(QStringLiteral("Postings Not Loaded"));
    setCaptionAlignment(Qt::AlignVCenter);
    // Line breaks and runs of spaces become single spaces, and a full stop is added if needed:
    // "Server  down" ends up as "could not be loaded: Server down. Click to try again."
    QString reason = Reason.simplified();
    if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    pnlButton->setToolTip(QStringLiteral("The patient's postings could not be loaded%1 Click to try again.")
                              .arg(reason.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + reason));
}

void TCWAD::closeFlagWindow()
{
    // The number is set to 0 before the call, so a close that throws is not repeated for the same
    // window.
    if (const int window = std::exchange(m_flagWindow, 0))
        zv::zvPrinter::zvPrintService()->CloseReportBox(window);
}

// Runs from DestroyEvent and again from the destructor. The window number, event name and
// registration flag are cleared as they are used, so the second run skips those steps. Exceptions
// are swallowed because one leaving a destructor would end the program.
void TCWAD::release()
{
    // Each step on its own: the host may be going too.
    try {
        closeFlagWindow();
    } catch (...) {
    }
    try {
        zv::zvSession()->UnregisterEvent(QStringLiteral("REFRESH"), m_sessionSink);
        if (!m_eventName.isEmpty())
            zv::zvSession()->UnregisterEvent(std::exchange(m_eventName, QString()), m_sessionSink);
    } catch (...) {
    }
    if (std::exchange(m_registered, false)) {
        try {
            zv::zvSession()->UnregisterContextSink(m_patientSink);
        } catch (...) {
        }
    }
}

} // namespace JOVCWAD
