#pragma once

#include "components/zvActiveForms/TzvCoverX.h"

namespace JOVLabOrders {

// The cover sheet's lab orders of the current patient.
class TLabOrders : public zvActiveForms::TzvCoverX
{
    Q_OBJECT
public:
    void Initialize() override;

protected:
    QString FormatItem(const QString &Line) override;
    zv::RpcHandle StartLoad() override;
    void LoadDetail(int Index) override;
};

} // namespace JOVLabOrders
