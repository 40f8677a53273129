/*
 * Shows a report on the current patient in a modeless window and remembers that window's id in
 * m_reportWindow. A click brings the remembered window back or, failing that, runs the RPC and
 * opens a new one. A patient change reported through the sink closes the window and sets the
 * button's state. DestroyEvent and the destructor both end in release, which undoes the
 * registration and closes the window.
 */
#include "components/JOVPtDetail/TPtDetail.h"

#include "Objects/shared/control/ControlSinks.h"
#include "common/session/zvInit.h"
#include "common/session/zvPrinter.h"

#include <QToolButton>

namespace JOVPtDetail {

TPtDetail::TPtDetail()
    : m_patientSink(std::make_shared<modShared::PatientSink<TPtDetail>>(this))
{
    setWindowTitle(QStringLiteral("Patient Detail"));
    setCaption(QStringLiteral("Patient Detail"));
    Button->setToolTip(QStringLiteral("Click to view patient detail."));
    setStandardGlyph(QStyle::SP_FileDialogDetailedView);
}

TPtDetail::~TPtDetail()
{
    release();
}

void TPtDetail::Initialize()
{
    TzvButtonX::Initialize();
    m_work.clear();
    m_rpcName = QStringLiteral("JOVOPTCX PTINQ");
    zv::zvSession()->RegisterContextSink(m_patientSink);
    m_registered = true;
    // Called directly so that the button is right for a patient chosen before this control was
    // made.
    PatientChanged();
}

void TPtDetail::PatientChanged()
{
    // A DFN of 0 or less counts as no patient, and the button stays disabled.
    Button->setEnabled(zv::zvPatient()->DFN() > 0);
    if (const int window = std::exchange(m_reportWindow, 0))
        zv::zvPrinter::zvPrintService()->CloseReportBox(window);
}

void TPtDetail::ButtonClick()
{
    TzvButtonX::ButtonClick();
    // A window the user closed answers False and is fetched again.
    if (const int window = std::exchange(m_reportWindow, 0)) {
        // The id goes back into the field only after the window was shown. If the call answers
        // False or throws, the field stays 0 and a later click fetches the report again.
        if (zv::zvPrinter::zvPrintService()->ShowReportBox(window, true)) {
            m_reportWindow = window;
            return;
        }
    }
    if (m_rpcName.isEmpty())
        return;
    zv::CallRPCList(m_rpcName, {zv::zvPatient()->DFN()}, &m_work);
    const QString title = zv::zvSession()->ExpandMacros(m_title);
    m_reportWindow = zv::zvPrinter::ModelessReportBox(m_work, title, m_allowPrint, QStringLiteral("@PATIENT"),
                                                      QStringLiteral("@PATIENT"));
}

void TPtDetail::DestroyEvent()
{
    TzvButtonX::DestroyEvent();
    release();
    m_work.clear();
}

// Can run twice, since each exchange leaves nothing for the second call to do. The two steps have
// separate try blocks so that a failed close still lets the sink be unregistered, and no exception
// may leave because the destructor calls this.
void TPtDetail::release()
{
    try {
        if (const int window = std::exchange(m_reportWindow, 0))
            zv::zvPrinter::zvPrintService()->CloseReportBox(window);
    } catch (...) {
    }
    if (std::exchange(m_registered, false)) {
        try {
            zv::zvSession()->UnregisterContextSink(m_patientSink);
        } catch (...) {
        }
    }
}

} // namespace JOVPtDetail
