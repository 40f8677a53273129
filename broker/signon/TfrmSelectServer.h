#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace zv {

// "Connect To": picks an entry (name=address:port:UCI) of the Servers list, or defines a new
// server when the edit level allows ad-hoc servers.
class TfrmSelectServer : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelectServer(int editLevel, QWidget *parent = nullptr);

    // Lists the entries' names, with " Add a server..." last when the level allows it, and
    // selects the Settings DefaultServer entry, else the first.
    void LoadEntries(const QStringList &entries);
    // The entries, with a server added here; without the add entry.
    QStringList Entries() const;
    // Index of the selected entry in Entries(); -1 for the add entry.
    int SelectedIndex() const;
    // The user's choice of the entry at index (the combo box's activation).
    void SelectEntry(int index);
    // True once a selection closed the form by itself.
    bool IsDecided() const { return m_decided; }

    QLabel *lblServer = nullptr;
    QComboBox *cboServer = nullptr;
    QLabel *lblAddress = nullptr;
    QLabel *lblPort = nullptr;
    QLabel *lblUCI = nullptr;
    QLabel *pnlAddress = nullptr;
    QLabel *pnlPort = nullptr;
    QLabel *pnlUCI = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;

private:
    bool isAddEntry(int index) const;
    void setSelection(int index);
    void showValues();
    void onHelp();

    int m_level = 0;
    QStringList m_entries;
    bool m_hasAddEntry = false;
    int m_initial = 0;
    bool m_decided = false;
};

// Runs the server choice over the entries; returns the chosen index, -1 when cancelled.
// entries comes back with a server added in the dialog.
int SelectServerDialog(QStringList &entries, QWidget *parent = nullptr);

// The error text of an empty servers list: what is missing, then what to do and which
// settings files the servers are read from.
QString NoServersText();

// Chooses a server from the Servers list: asks unless the level is 0 and one entry exists.
// Raises EBrokerError 20001 when the list is empty and ad-hoc servers are not allowed.
// True when an address was chosen; port is 9000 when the entry gives no number.
bool SelectServer(QString &address, QString &uci, int &port);

} // namespace zv
