/*
 * Chooses the server to connect to and splits its entry into address, port and UCI. SelectServer
 * reads the list and either takes a sole entry directly or runs the form through
 * SelectServerDialog. The form keeps m_entries and the combo box in step, index for index, with
 * the add entry last when the edit level allows one. Filling the form can already settle the
 * choice, so IsDecided has to be checked after LoadEntries and before the form is run.
 */
#include "broker/signon/TfrmSelectServer.h"

#include "broker/BrokerSettings.h"
#include "broker/EBrokerError.h"
#include "broker/signon/SignonFormParts.h"
#include "broker/signon/TfrmNewServer.h"
#include "common/mstrings/MFunctions.h"
#include "common/utility/Utility.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {
namespace {

// The "=" gives it the shape of an entry with an empty value: entryName yields the label, and
// showValues leaves OK disabled for it.
const QString kAddEntry = QStringLiteral(" Add a server...=");

QString entryName(const QString &entry)
{
    return Piece(entry, QLatin1Char('='), 1);
}

QString entryValue(const QString &entry)
{
    // Cuts at the first "=": "Main=host1:9200:ABC" gives "host1:9200:ABC", and a further "=" stays
    // in the value. Text without "=" has an empty value.
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : entry.mid(eq + 1);
}

QLabel *serverPane(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    // Addresses come from settings or typing, so they are shown as they stand and not read as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(60);
    return label;
}

} // namespace

TfrmSelectServer::TfrmSelectServer(int editLevel, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_level(editLevel)
{
    setObjectName(QStringLiteral("frmSelectServer"));
    setWindowTitle(QStringLiteral("Connect To"));

    lblServer = new QLabel(QStringLiteral("Select a Server to Connect:"), this);
    lblServer->setObjectName(QStringLiteral("lblServer"));
    cboServer = new QComboBox(this);
    cboServer->setObjectName(QStringLiteral("cboServer"));
    cboServer->setToolTip(QStringLiteral("Choose a Server Name"));
    cboServer->setMaxVisibleItems(6);
    cboServer->setEditable(false);
    lblServer->setBuddy(cboServer);

    lblAddress = serverPane(this, QStringLiteral("lblAddress"), QStringLiteral("Address"));
    lblPort = serverPane(this, QStringLiteral("lblPort"), QStringLiteral("Port"));
    lblUCI = serverPane(this, QStringLiteral("lblUCI"), QStringLiteral("UCI"));
    pnlAddress = serverPane(this, QStringLiteral("pnlAddress"), QString());
    pnlPort = serverPane(this, QStringLiteral("pnlPort"), QString());
    pnlUCI = serverPane(this, QStringLiteral("pnlUCI"), QString());

    cmdOK = signon::makeButton(QStringLiteral("OK"), QStringLiteral("cmdOK"), this);
    cmdOK->setDefault(true);
    // showValues enables it once the selected entry has a value.
    cmdOK->setEnabled(false);
    cmdCancel = signon::makeButton(QStringLiteral("&Cancel"), QStringLiteral("cmdCancel"), this);
    cmdHelp = signon::makeButton(QStringLiteral("&Help"), QStringLiteral("cmdHelp"), this);

    auto *panes = new QGridLayout;
    panes->setSpacing(0);
    panes->addWidget(lblAddress, 0, 0);
    panes->addWidget(lblPort, 0, 1);
    panes->addWidget(lblUCI, 0, 2);
    panes->addWidget(pnlAddress, 1, 0);
    panes->addWidget(pnlPort, 1, 1);
    panes->addWidget(pnlUCI, 1, 2);
    panes->setColumnStretch(0, 3);
    panes->setColumnStretch(1, 1);
    panes->setColumnStretch(2, 1);

    auto *buttons = signon::buttonRow({cmdOK, cmdCancel, cmdHelp});

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblServer);
    layout->addWidget(cboServer);
    layout->addLayout(buttons);
    layout->addLayout(panes);

    setTabOrder(cboServer, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdHelp);

    // activated also comes when the user picks the entry that is already selected, so the add
    // entry can be chosen again.
    connect(cboServer, &QComboBox::activated, this, ui::guarded(this, &TfrmSelectServer::SelectEntry));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHelp, &QPushButton::clicked, this, ui::guarded(this, &TfrmSelectServer::onHelp));

    ApplyPrompts(*this);
}

void TfrmSelectServer::LoadEntries(const QStringList &entries)
{
    m_entries = entries;
    m_hasAddEntry = m_level != 0;
    if (m_hasAddEntry)
        m_entries << kAddEntry;
    cboServer->clear();
    for (const QString &entry : std::as_const(m_entries))
        cboServer->addItem(entryName(entry));
    // The name is compared without regard to ASCII case and the first match wins; with no setting
    // or no match, index 0 is used.
    const QString defaultServer = ReadSetting(ssSettings, QStringLiteral("DefaultServer"));
    m_initial = 0;
    if (!defaultServer.isEmpty()) {
        for (int i = 0; i < m_entries.size(); ++i) {
            if (text::asciiEqualsNoCase(entryName(m_entries.at(i)), defaultServer)) {
                m_initial = i;
                break;
            }
        }
    }
    // m_initial is kept as well, as the entry to return to when adding a server is cancelled.
    setSelection(m_initial);
    // The selection at opening counts as a choice: with only the add entry, defining a
    // server starts at once.
    if (isAddEntry(m_initial))
        SelectEntry(m_initial);
    else
        showValues();
}

QStringList TfrmSelectServer::Entries() const
{
    // The add entry was appended last, so removing it leaves the other indexes as SelectedIndex
    // reports them.
    QStringList out = m_entries;
    if (m_hasAddEntry)
        out.removeLast();
    return out;
}

// Also -1 when nothing is selected, since currentIndex is then -1 itself.
int TfrmSelectServer::SelectedIndex() const
{
    const int index = cboServer->currentIndex();
    return isAddEntry(index) ? -1 : index;
}

bool TfrmSelectServer::isAddEntry(int index) const
{
    // Recognised by position and not by text, so a server with the same name is not mistaken for
    // it.
    return m_hasAddEntry && index == m_entries.size() - 1;
}

void TfrmSelectServer::setSelection(int index)
{
    // Keeps a selection made by code from sending the combo box's signals.
    const QSignalBlocker block(cboServer);
    cboServer->setCurrentIndex(index);
}

void TfrmSelectServer::SelectEntry(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    setSelection(index);
    if (isAddEntry(index)) {
        const QString entry = NewServerEntry(m_level, this);
        if (!entry.isEmpty()) {
            // The new server takes the add entry's index and pushes that entry down: with three
            // servers it was at 3, now the server is at 3 and the add entry at 4. The combo box
            // gets the same insertion, or its indexes would no longer fit m_entries.
            m_entries.insert(index, entry);
            {
                const QSignalBlocker block(cboServer);
                cboServer->insertItem(index, entryName(entry));
            }
            setSelection(index);
            showValues();
            // This can happen inside LoadEntries, before the form has been run. The flag tells
            // SelectServerDialog to take result() as it is instead of opening the form.
            m_decided = true;
            accept();
            return;
        }
        // Only the add entry exists, so a cancelled definition leaves nothing to select and closes
        // the form.
        if (m_entries.size() == 1) {
            m_decided = true;
            reject();
            return;
        }
        setSelection(m_initial);
    }
    showValues();
}

void TfrmSelectServer::showValues()
{
    const int index = cboServer->currentIndex();
    const QString value = index >= 0 && index < m_entries.size() ? entryValue(m_entries.at(index)) : QString();
    QLabel *const values[] = {pnlAddress, pnlPort, pnlUCI};
    // "host1:9200:ABC" fills the three panes in order; a missing piece leaves its pane blank.
    for (int i = 0; i < 3; ++i) {
        const QString piece = Piece(value, QLatin1Char(':'), i + 1);
        values[i]->setText(piece);
        values[i]->setToolTip(piece);
    }
    cmdOK->setEnabled(!value.isEmpty());
}

void TfrmSelectServer::onHelp()
{
    QString text = QStringLiteral("Select a server from this list to establish a connection.");
    if (m_level != 0)
        text += QStringLiteral("\r\nYou may also select \"Add a server...\" and manually enter a server destination.");
    text += QStringLiteral("\r\n\r\nPress Cancel to abort.");
    ShowInfo(text, windowTitle());
}

QString NoServersText()
{
    // Lists each settings file on its own indented line, so the reader knows where the servers are
    // expected.
    QStringList files;
    for (const QString &file : BrokerSettingsFiles())
        files << QStringLiteral("    ") + file;
    return ErrorText(XWB_M_REJECT)
        + QStringLiteral(".\r\n\r\nAsk your system administrator to add the server to the [Servers] section "
                         "of the broker settings file, one line per server (name=address:port:UCI), "
                         "then start the program again. The file is read from:\r\n")
        + files.join(QStringLiteral("\r\n"));
}

int SelectServerDialog(QStringList &entries, QWidget *parent)
{
    TfrmSelectServer form(ServerEditLevel(), parent);
    form.LoadEntries(entries);
    const int result = form.IsDecided() ? form.result() : ui::runModal(form);
    // Copied back together with the index, which counts in this list: a server just added is not
    // in the caller's old one.
    entries = form.Entries();
    return result == QDialog::Accepted ? form.SelectedIndex() : -1;
}

bool SelectServer(QString &address, QString &uci, int &port)
{
    QStringList entries;
    ReadSection(ssServers, entries);
    const int level = ServerEditLevel();
    if (level == 0 && entries.isEmpty())
        RaiseBrokerError(QStringLiteral("Signon"), NoServersText(), XWB_M_REJECT);
    // Only level 0 skips the question for a sole entry; at other levels the user may want to add a
    // server. With an empty list there, the form goes straight to defining one.
    const int index = level == 0 && entries.size() == 1 ? 0 : SelectServerDialog(entries);
    if (index < 0 || index >= entries.size())
        return false;
    const QString value = entryValue(entries.at(index));
    address = Piece(value, QLatin1Char(':'), 1);
    bool ok = false;
    const int number = Piece(value, QLatin1Char(':'), 2).toInt(&ok);
    // "host1::ABC" has no number and so gets 9000. The three outputs are assigned even when the
    // address is empty and the result is false.
    port = ok ? number : 9000;
    uci = Piece(value, QLatin1Char(':'), 3);
    return !address.isEmpty();
}

} // namespace zv
