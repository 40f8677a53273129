#pragma once

#include "components/zvActiveForms/TzvCoverX.h"

namespace JOVAlerts {

// The cover sheet's alerts of the current patient.
class TAlerts : public zvActiveForms::TzvCoverX
{
    Q_OBJECT
public:
    void Initialize() override;

protected:
    QString FormatItem(const QString &Line) override;
    zv::RpcHandle StartLoad() override;
    void LoadDetail(int Index) override;
};

} // namespace JOVAlerts
