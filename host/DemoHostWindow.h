#pragma once

#include "platform/com/OleControl.h"

#include <QMainWindow>

class QLabel;
class QVBoxLayout;

namespace zvDemoHost {

class DemoHost;

// The demo host's window: the demo context above, one hosted control below, and the status
// bar the controls write to.
class DemoHostWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit DemoHostWindow(DemoHost &host, QWidget *parent = nullptr);
    ~DemoHostWindow() override;

    // Creates the control by its ProgID and shows it; false, with the reason shown in the
    // window and in errorString(), when it cannot be made.
    bool showControl(const QString &ProgId);
    QString errorString() const { return m_error; }

    zv::com::OleControlSite &site() { return m_site; }
    QLabel *lblContext = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    DemoHost &m_host; // not owned; outlives the window
    zv::com::OleControlSite m_site;
    QWidget *m_container = nullptr;
    QVBoxLayout *m_containerLayout = nullptr;
    QString m_error;
};

} // namespace zvDemoHost
