#pragma once

#include "applet/CplApplet.h"

#include <QLibrary>
#include <QList>
#include <QWidget>

class QLabel;
class QListWidget;

namespace zvAppletPanel {

// The control panel: the applets of one applet library, opened by a double click or Enter.
class AppletPanel : public QWidget
{
    Q_OBJECT
public:
    explicit AppletPanel(QWidget *parent = nullptr);
    ~AppletPanel() override;

    // Loads the library and asks it for its applets; false (with errorString()) when it is
    // no applet library or does not start.
    bool load(const QString &fileName);
    QString errorString() const { return m_error; }
    // load(), telling the user in a box why the panel cannot offer the library (started from
    // its desktop entry, the panel has no terminal for the reason).
    bool loadOrReport(const QString &fileName);

    int count() const { return int(m_applets.size()); }
    const zvApplet::CplInquiry &applet(int index) const { return m_applets.at(index); }
    // Returns once the applet closed.
    void open(int index);
    void startWithParameters(int index, const QString &parameters);
    // STOP for each applet, EXIT, and the library let go; the panel's close does it too.
    void unload();

    QListWidget *lstApplets = nullptr;
    QLabel *lblInfo = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLibrary m_library;
    zvApplet::CplAppletFunction m_entry = nullptr;
    QList<zvApplet::CplInquiry> m_applets;
    QString m_error;
};

} // namespace zvAppletPanel
