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

// Replaces texts of the form's controls from the Prompts section (keys Form.Control, with
// Form.Caption for the form's own caption).
void ApplyPrompts(QWidget &form);

// Where the settings file is: the first of the program's folder, the system configuration
// folder (/etc/zv) and the user's configuration folder that holds "zvBroker.ini"; else the
// program's folder. Chosen once per process.
QString BrokerSettingsFile();
// Points the store at another settings file (installations and tests); empty looks again.
void SetBrokerSettingsFile(const QString &fileName);

} // namespace zv
