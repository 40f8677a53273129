#pragma once

#include "components/zvActiveForms/TzvCoverX.h"

namespace JOVCrises {

// The cover sheet's crisis alerts of the current patient.
class TCrises : public zvActiveForms::TzvCoverX
{
    Q_OBJECT
public:
    void Initialize() override;

protected:
    QString FormatItem(const QString &Line) override;
    zv::RpcHandle StartLoad() override;
    void LoadDetail(int Index) override;
};

} // namespace JOVCrises
