/*
 * Keeps one nesting count for the process: the first busy call sets the wait cursor and the call
 * that balances it restores the old one.
 */
#include "platform/ui/BusyCursor.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

namespace zv::ui {
namespace {
int g_depth = 0;
} // namespace

void showBusy(bool busy)
{
    if (busy) {
        // The count moves even without a QGuiApplication; only the cursor needs one.
        if (g_depth++ == 0 && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (g_depth > 0) {
        if (--g_depth == 0 && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
}

bool isBusy()
{
    return g_depth > 0;
}

BusyCursor::BusyCursor()
{
    showBusy(true);
}

BusyCursor::~BusyCursor()
{
    showBusy(false);
}

} // namespace zv::ui
