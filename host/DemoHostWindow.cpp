#include "host/DemoHostWindow.h"

#include "host/DemoHost.h"
#include "host/DemoPatient.h"
#include "host/DemoPrint.h"
#include "host/DemoSession.h"
#include "platform/Error.h"
#include "platform/com/ComError.h"
#include "testkit/demo/DemoRecords.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

namespace zvDemoHost {

namespace demo = zv::testkit::demo;

DemoHostWindow::DemoHostWindow(DemoHost &host, QWidget *parent)
    : QMainWindow(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("DemoHostWindow"));
    setWindowTitle(QStringLiteral("zvDemoHost - ") + demo::patient.name);

    auto *central = new QWidget(this);
    lblContext = new QLabel(central);
    lblContext->setObjectName(QStringLiteral("lblContext"));
    lblContext->setTextFormat(Qt::PlainText);
    lblContext->setText(QStringLiteral("Patient: %1  (%2, %3)    Visit: %4  %5    User: %6")
                            .arg(demo::patient.name, demo::patient.ssn, demo::patient.sex,
                                 demo::visit.when().toString(QStringLiteral("MM/dd/yyyy hh:mm")), demo::visit.locationName,
                                 demo::user.name));
    lblContext->setFrameShape(QFrame::StyledPanel);
    lblContext->setMargin(4);
    m_container = new QFrame(central);
    m_container->setObjectName(QStringLiteral("fraControl"));
    m_containerLayout = new QVBoxLayout(m_container);
    m_containerLayout->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(lblContext);
    layout->addWidget(m_container, 1);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("stbStatus"));
    resize(760, 420);

    m_host.print()->setParentWindow(this);
    m_host.session()->setStatusHandler([bar = statusBar()](const QString &text) {
        if (text.isEmpty())
            bar->clearMessage();
        else
            bar->showMessage(text);
    });
}

DemoHostWindow::~DemoHostWindow()
{
    m_host.session()->setStatusHandler(nullptr);
    m_host.print()->setParentWindow(nullptr);
    try {
        m_site.terminate();
    } catch (...) {
    }
}

bool DemoHostWindow::showControl(const QString &ProgId)
{
    m_error.clear();
    try {
        QWidget *widget = m_site.create(ProgId, m_container);
        if (!widget)
            throw zv::Error(QStringLiteral("The control has no window."));
        m_containerLayout->addWidget(widget);
        widget->show();
        if (isVisible())
            m_site.show();
        return true;
    } catch (const zv::com::ComError &e) {
        m_error = QStringLiteral("The control %1 could not be shown: %2").arg(ProgId, e.message());
        if (e.hresult() == zv::com::hresult::InvalidClassString)
            m_error += QStringLiteral(". No component library beside the program offers it.");
    } catch (const zv::Error &e) {
        m_error = QStringLiteral("The control %1 could not be shown: %2").arg(ProgId, e.message());
    }
    auto *problem = new QLabel(m_error, m_container);
    problem->setObjectName(QStringLiteral("lblProblem"));
    problem->setTextFormat(Qt::PlainText);
    problem->setWordWrap(true);
    m_containerLayout->addWidget(problem);
    statusBar()->showMessage(m_error);
    return false;
}

void DemoHostWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The control's Show comes when the host first shows it.
    m_site.show();
}

void DemoHostWindow::closeEvent(QCloseEvent *event)
{
    try {
        m_site.terminate();
    } catch (...) {
    }
    event->accept();
}

} // namespace zvDemoHost
