#pragma once

#include <QString>

class QWidget;

// Host object acquisition and the edit-permission check of the shared data-entry services.
namespace modShared {

// Counts the caller; the first call of the library acquires the host objects. Failures are
// reported ("modShared", "InitObjects"). LoadDummy is accepted for callers that pass it; the
// grids here need no hidden form loaded first.
void InitObjects(bool LoadDummy);
// Uncounts the caller; the last one drops every host reference. Never reports errors.
void ReleaseObjects();

// One "TAVUTL CHKSEC" call setting the permission state. A call that fails or gets an error
// reply refuses editing and says why in SecurityMessage.
void CheckSecurity(const QString &Parameter, const QString &Key);
// True when SecurityMessage is empty; otherwise shows it (unless Quiet) and gives false.
bool CanEdit(bool Quiet);
// "major.minor.0.revision  title", then CR LF CR LF and SecurityMessage when set.
QString VersionText();

// Ctrl+A/C/V/X/Y/Z for a text box (Shift exactly 2, Ctrl alone); a handled key becomes 0.
void HandleEditKeys(int &KeyCode, int Shift, QWidget *Window);

} // namespace modShared
