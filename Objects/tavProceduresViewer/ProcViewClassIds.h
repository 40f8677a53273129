#pragma once

#include <QString>
#include <QUuid>

// The class the host creates for the historical services control.
namespace KepTavProceduresViewer::ids {

inline QUuid tavProcViewClass() { return QUuid(QStringLiteral("{3E9B6D21-7A4C-4F58-B1D2-6C0E8A5F9310}")); }
inline QString tavProcViewProgId() { return QStringLiteral("KepTavProceduresViewer.tavProcView"); }

} // namespace KepTavProceduresViewer::ids
