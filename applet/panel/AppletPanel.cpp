/*
 * Hosts one applet library in a window: load() resolves the library's single entry function, and
 * all later traffic goes through that pointer as messages. The list and m_applets are filled
 * together, so a row, an index into m_applets and the applet number sent as param1 are the same
 * number. A null m_entry means no session is open, and nothing is sent. load(), closeEvent() and
 * the destructor all call unload(), so it has to stand being repeated.
 */
#include "applet/panel/AppletPanel.h"

#include "platform/ui/Prompts.h"

#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace zvAppletPanel {

using namespace zvApplet;

AppletPanel::AppletPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AppletPanel"));
    setWindowTitle(QStringLiteral("Control Panel"));
    lstApplets = new QListWidget(this);
    lstApplets->setObjectName(QStringLiteral("lstApplets"));
    lstApplets->setViewMode(QListView::IconMode);
    lstApplets->setIconSize(QSize(32, 32));
    lstApplets->setGridSize(QSize(140, 80));
    lstApplets->setWordWrap(true);
    lstApplets->setMovement(QListView::Static);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setTextFormat(Qt::PlainText);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lstApplets, 1);
    layout->addWidget(lblInfo);
    resize(420, 260);

    // unload() empties m_applets before the list, so a row signalled while the list clears fails
    // the range check and blanks the label instead of indexing an empty list.
    connect(lstApplets, &QListWidget::currentRowChanged, this, [this](int row) {
        lblInfo->setText(row >= 0 && row < count() ? m_applets[row].info : QString());
    });
    connect(lstApplets, &QListWidget::itemActivated, this,
            [this](QListWidgetItem *item) { open(lstApplets->row(item)); });
}

AppletPanel::~AppletPanel()
{
    unload();
}

bool AppletPanel::load(const QString &fileName)
{
    // Ends the earlier session first, so a failed load leaves an empty panel and not the old
    // applets.
    unload();
    m_library.setFileName(fileName);
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return false;
    }
    m_entry = reinterpret_cast<CplAppletFunction>(m_library.resolve(cplEntryPoint));
    if (!m_entry || m_entry(this, CPL_INIT, 0, nullptr) == 0) {
        m_error = QStringLiteral("%1 is no control panel applet").arg(fileName);
        // Without this, a later unload() would send EXIT to a library that never started.
        m_entry = nullptr;
        return false;
    }
    const int n = int(m_entry(this, CPL_GETCOUNT, 0, nullptr));
    for (int i = 0; i < n; ++i) {
        CplInquiry inquiry;
        m_entry(this, CPL_NEWINQUIRE, i, &inquiry);
        m_applets << inquiry;
        auto *item = new QListWidgetItem(inquiry.icon, inquiry.name, lstApplets);
        item->setToolTip(inquiry.info);
    }
    // Selecting the row also fills lblInfo through currentRowChanged, so m_applets must be
    // complete by now.
    if (n > 0)
        lstApplets->setCurrentRow(0);
    return true;
}

bool AppletPanel::loadOrReport(const QString &fileName)
{
    if (load(fileName))
        return true;
    zv::ui::messageBox(QStringLiteral("The control panel could not load the applet library %1.\r\n\r\n%2\r\n\r\n"
                                      "Put zvManagerApplet.so beside zvAppletPanel, or name the library with "
                                      "-applet=PATH.")
                           .arg(QDir::toNativeSeparators(fileName), m_error),
                       windowTitle(), zv::ui::MB_OK | zv::ui::MB_ICONERROR);
    return false;
}

void AppletPanel::open(int index)
{
    // main() calls open(0) without looking at count(); a library reporting no applets is caught
    // here.
    if (m_entry && index >= 0 && index < count())
        m_entry(this, CPL_DBLCLK, index, nullptr);
}

void AppletPanel::startWithParameters(int index, const QString &parameters)
{
    // The cast only fits the text into the void pointer; the receiver reads it as a const QString,
    // during this call.
    if (m_entry && index >= 0 && index < count())
        m_entry(this, CPL_STARTWPARMS, index, const_cast<QString *>(&parameters));
}

void AppletPanel::unload()
{
    if (m_entry) {
        for (int i = 0; i < count(); ++i)
            m_entry(this, CPL_STOP, i, nullptr);
        m_entry(this, CPL_EXIT, 0, nullptr);
        m_entry = nullptr;
    }
    // The library stays loaded: the utility's objects came from it and Qt may still hold some.
    m_applets.clear();
    lstApplets->clear();
}

void AppletPanel::closeEvent(QCloseEvent *event)
{
    // main() keeps the panel object beyond its window, so the applets hear of the end here and not
    // first at destruction.
    unload();
    QWidget::closeEvent(event);
}

} // namespace zvAppletPanel
