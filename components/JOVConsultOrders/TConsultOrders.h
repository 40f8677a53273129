#pragma once

#include "components/zvActiveForms/TzvCoverX.h"

namespace JOVConsultOrders {

// The cover sheet's consult orders of the current patient.
class TConsultOrders : public zvActiveForms::TzvCoverX
{
    Q_OBJECT
public:
    void Initialize() override;

protected:
    QString FormatItem(const QString &Line) override;
    zv::RpcHandle StartLoad() override;
    void LoadDetail(int Index) override;
};

} // namespace JOVConsultOrders
