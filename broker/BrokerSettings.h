#pragma once

#include <QString>
#include <QStringList>

#include <functional>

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

// The settings file "zvBroker.ini" is read in layers: beside the program, in the system
// configuration folder (/etc/zv), then in the user's configuration folder ($XDG_CONFIG_HOME).
// A key is taken from the first file that holds it, so the installation's files win and the
// user's file adds to them (servers the user added, for one). Writes go to the file beside
// the program while that folder (or the file) can be written, else to the user's file, so an
// installed program can still save. Chosen once per process. Servers are the exception: the
// file writes go to is looked in first, so a server the user replaced stays replaced, and
// one the user deleted (kept there as an empty entry while another file lists it) stays
// deleted.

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
// Moves the program's and the system's folder of the layers (empty: the real ones).
void SetBrokerSettingsFolders(const QString &programFolder, const QString &systemFolder);
// The write decision alone: the program's file when its folder is writable, else the user's.
QString SettingsWriteFile(const QString &programFile, const QString &userFile, bool programFolderWritable);
// Replaces the writability check of the program's folder (or file); returns the one before.
// Permissions do not stop the superuser, so tests that run as root decide through this.
using SettingsFolderWritable = std::function<bool(const QString &path)>;
SettingsFolderWritable SetSettingsFolderWritableCheck(SettingsFolderWritable check);

} // namespace zv
