#pragma once

#include <QString>
#include <QUuid>

// The class the host creates for the personal health control.
namespace KEPtavRepHist::ids {

inline QUuid keptavRepHistCtrlClass() { return QUuid(QStringLiteral("{9631FAD0-1ECF-4D7E-B61F-CF1E775D7203}")); }
inline QString keptavRepHistCtrlProgId() { return QStringLiteral("KepTavRepHistory.keptavRepHistCtrl"); }
inline QString description() { return QStringLiteral("tav Reproductive History"); }

} // namespace KEPtavRepHist::ids
