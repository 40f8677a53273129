/*
 * Asks for a server's address, port and optional UCI and turns them into one entry of the form
 * name=host:port[:UCI]. onChanged keeps OK disabled until address and port are filled; onOK builds
 * the entry and, at level 2 with the box ticked, asks for a name and saves it in the Servers
 * section. NewServerEntry runs the form modally and returns m_entry, which is filled on every path
 * that accepts the form.
 */
#include "broker/signon/TfrmNewServer.h"

#include "broker/BrokerSettings.h"
#include "broker/signon/SignonFormParts.h"
#include "common/dialogs/InputDialog.h"
#include "common/mstrings/MFunctions.h"
#include "common/utility/Utility.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace zv {
namespace {

// Typed and pasted text alike keep to these characters.
QValidator *onlyChars(const QString &pattern, QObject *parent)
{
    // The validator matches the whole text, not a part of it. The patterns leave out ":" and "=",
    // so address, port and UCI can be joined with them and split again; "*" lets a field be
    // emptied.
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

bool serverNameExists(const QString &name)
{
    // Entries are name=value lines; only the part before "=" counts, and "lab" matches a saved
    // "LAB".
    QStringList entries;
    ReadSection(ssServers, entries);
    for (const QString &entry : std::as_const(entries)) {
        if (text::asciiEqualsNoCase(Piece(entry, QLatin1Char('='), 1), name))
            return true;
    }
    return false;
}

// A name the Servers list can hold: no "=" or "^"; a leading ";" or "[" would turn the line
// into a comment or a section of the settings file.
QString usableName(QString name)
{
    // For "=; [Lab" this removes the "=", then drops ";" and "[" in turn, trimming each time, and
    // leaves "Lab". Text made of such characters alone ends up empty, which onOK refuses.
    name.remove(QLatin1Char('='));
    name.remove(QLatin1Char('^'));
    name = name.trimmed();
    while (name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('[')))
        name = name.mid(1).trimmed();
    return name;
}

} // namespace

TfrmNewServer::TfrmNewServer(int editLevel, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_level(editLevel)
{
    setObjectName(QStringLiteral("frmNewServer"));
    setWindowTitle(QStringLiteral("Define Server Parameters"));

    lblAddress = new QLabel(QStringLiteral("Address:"), this);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    lblAddress->setToolTip(QStringLiteral("Enter IP address or logical name of host."));
    edtAddress = new QLineEdit(this);
    edtAddress->setObjectName(QStringLiteral("edtAddress"));
    edtAddress->setMaxLength(100);
    // The label's hint replaces the edit's own "IP address for remote host.".
    edtAddress->setToolTip(lblAddress->toolTip());
    edtAddress->setValidator(onlyChars(QStringLiteral("[A-Za-z0-9._]*"), edtAddress));
    lblAddress->setBuddy(edtAddress);

    lblPort = new QLabel(QStringLiteral("Port:"), this);
    lblPort->setObjectName(QStringLiteral("lblPort"));
    lblPort->setToolTip(QStringLiteral("Enter TCP port number of listener process."));
    edtPort = new QLineEdit(this);
    edtPort->setObjectName(QStringLiteral("edtPort"));
    edtPort->setMaxLength(5);
    edtPort->setToolTip(QStringLiteral("Port # for connection."));
    edtPort->setValidator(onlyChars(QStringLiteral("[0-9]*"), edtPort));
    lblPort->setBuddy(edtPort);

    lblUCI = new QLabel(QStringLiteral("UCI:"), this);
    lblUCI->setObjectName(QStringLiteral("lblUCI"));
    lblUCI->setToolTip(QStringLiteral("Enter optional UCI of remote host."));
    edtUCI = new QLineEdit(this);
    edtUCI->setObjectName(QStringLiteral("edtUCI"));
    edtUCI->setMaxLength(20);
    edtUCI->setToolTip(QStringLiteral("Optional UCI for target system."));
    edtUCI->setValidator(onlyChars(QStringLiteral("[A-Za-z0-9_]*"), edtUCI));
    lblUCI->setBuddy(edtUCI);

    chkSave = new QCheckBox(QStringLiteral("Add to server list"), this);
    chkSave->setObjectName(QStringLiteral("chkSave"));
    chkSave->setToolTip(QStringLiteral("If checked, entry is permanently added to server list."));
    // At other levels the box stays hidden and unticked, and onOK does not store the server.
    chkSave->setVisible(editLevel == 2);

    cmdOK = signon::makeButton(QStringLiteral("OK"), QStringLiteral("cmdOK"), this);
    cmdOK->setDefault(true);
    cmdOK->setEnabled(false);
    cmdCancel = signon::makeButton(QStringLiteral("Cancel"), QStringLiteral("cmdCancel"), this);

    auto *fields = new QFormLayout;
    fields->addRow(lblAddress, edtAddress);
    fields->addRow(lblPort, edtPort);
    fields->addRow(lblUCI, edtUCI);
    auto *buttons = signon::buttonRow({cmdOK, cmdCancel}, chkSave);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    setTabOrder(edtAddress, edtPort);
    setTabOrder(edtPort, edtUCI);
    setTabOrder(edtUCI, chkSave);
    setTabOrder(chkSave, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    // The UCI is optional and has no say in whether OK is enabled, so its edits are not watched.
    connect(edtAddress, &QLineEdit::textChanged, this, &TfrmNewServer::onChanged);
    connect(edtPort, &QLineEdit::textChanged, this, &TfrmNewServer::onChanged);
    connect(cmdOK, &QPushButton::clicked, this, ui::guarded(this, &TfrmNewServer::onOK));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    ApplyPrompts(*this);
}

void TfrmNewServer::onChanged()
{
    cmdOK->setEnabled(!edtAddress->text().isEmpty() && !edtPort->text().isEmpty());
}

void TfrmNewServer::onOK()
{
    if (!cmdOK->isEnabled())
        return;
    QString value = edtAddress->text() + QLatin1Char(':') + edtPort->text();
    if (!edtUCI->text().isEmpty())
        value += QLatin1Char(':') + edtUCI->text();
    if (m_level != 2 || !chkSave->isChecked()) {
        // An unsaved server serves as its own name: "lab1:9200:ABC=lab1:9200:ABC".
        m_entry = value + QLatin1Char('=') + value;
        accept();
        return;
    }
    QString name;
    // Runs until a usable name is given or the prompt is cancelled. name lives outside the loop,
    // so the cleaned text is passed to the next prompt rather than lost.
    for (;;) {
        if (!TfrmInputDialog::Execute(name, QStringLiteral("Server Name"),
                                      QStringLiteral("Enter unique name for this entry:"))) {
            // Without a name the entry has no address, so the server choice ends as cancelled.
            m_entry = value;
            accept();
            return;
        }
        name = usableName(name);
        if (name.isEmpty()) {
            ShowError(QStringLiteral("Null names are not allowed."));
            continue;
        }
        // Tested after cleaning, as that can turn a new name into an existing one: "=LAB" becomes
        // "LAB". Declining goes back to the prompt.
        if (serverNameExists(name)
            && !Confirm(QStringLiteral("This name already exists.  Do you wish to replace it"), name))
            continue;
        break;
    }
    // The saved line and the returned entry are made from the same name and value, so the caller's
    // choice matches the list: "Lab" gives "Lab=lab1:9200".
    WriteSetting(ssServers, name, value);
    m_entry = name + QLatin1Char('=') + value;
    accept();
}

QString NewServerEntry(int editLevel, QWidget *parent)
{
    // An empty result means the form was cancelled; an entry without "=" means only the name
    // prompt was.
    TfrmNewServer form(editLevel, parent);
    if (ui::runModal(form) != QDialog::Accepted)
        return {};
    return form.Entry();
}

} // namespace zv
