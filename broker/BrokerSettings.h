#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace zv {

// The broker's workstation settings: Servers, Settings and Prompts in the settings file
// "zvBroker.ini", Preferences and Passwords under the user's "Software\Halvorn\ZAZ Irazad".
enum TSettingsSection : int { ssServers, ssSettings, ssPreferences, ssPasswords, ssPrompts };

QString ReadSetting(int section, const QString &key);
QString ReadSettingDef(int section, const QString &key, const QString &defaultValue);
void WriteSetting(int section, const QString &key, const QString &text);
void DeleteSetting(int section, const QString &key);
// Fills list with the section's key=value lines (cleared first).
void ReadSection(int section, QStringList &list);

// Settings ServerEdit as 0, 1 or 2.
int ServerEditLevel();
// Settings ReadBufferSize in kilobytes, 32 when absent or not a number, clamped to 16..512.
int ReadBufferSizeSetting();
// Settings MaxReplySize in megabytes, 512 when absent or not a number, clamped to 1..4096:
// the largest reply the client buffers.
int MaxReplySizeSetting();

// Settings CipherTable: the installation's cipher table file, a path relative to the folder
// of the settings file that names it; empty when none is named.
QString CipherTableFile();

// Replaces texts of the form's controls from the Prompts section (keys Form.Control, with
// Form.Caption for the form's own caption).
void ApplyPrompts(QWidget &form);

// The settings file "zvBroker.ini" is read in layers: beside the program, in each system
// configuration folder ($XDG_CONFIG_DIRS, /etc/xdg when unset), then in the user's
// configuration folder ($XDG_CONFIG_HOME). A key is taken from the first file that holds it,
// so the installation's files win and the user's file adds to them (servers the user added,
// for one). Writes go to the user's file only: settings are never written into a program's
// folder. Chosen once per process. Servers are the exception: the user's file is looked in
// first, so a server the user replaced stays replaced, and one the user deleted (kept there
// as an empty entry while another file lists it) stays deleted.

// The file writes go to.
QString BrokerSettingsFile();
// The files read, in the order they are looked in (whether they exist or not).
QStringList BrokerSettingsFiles();
// The file that holds a key of an INI section (empty when none does, or for the registry's
// sections): relative paths in a value are read from there.
QString SettingFile(int section, const QString &key);
// Points the store at one settings file for reads and writes (installations and tests);
// empty goes back to the layers.
void SetBrokerSettingsFile(const QString &fileName);
// Moves the program's folder and the system folders of the layers to the given ones (empty:
// the real ones).
void SetBrokerSettingsFolders(const QString &programFolder, const QString &systemFolder);

} // namespace zv
