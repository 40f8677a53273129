#pragma once

#include "common/widgets/Resizer.h"
#include "controls/zvControlsExport.h"

#include <QToolButton>

#include <functional>

namespace zv {

// A speed button that says how it is aligned in its parent and reports its resizes.
class ZV_CONTROLS_EXPORT TzvAlignSpeedButton : public QToolButton
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TzvAlignSpeedButton *sender)>;

    explicit TzvAlignSpeedButton(QWidget *parent = nullptr);

    // Kept in the "Align" property, where the form's layout code and the sizing grips read it.
    TAlign Align() const;
    void SetAlign(TAlign align);

    void SetOnResize(TNotifyEvent handler) { m_onResize = std::move(handler); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TNotifyEvent m_onResize;
};

} // namespace zv
