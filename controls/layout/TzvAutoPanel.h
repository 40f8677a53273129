#pragma once

#include "controls/zvControlsExport.h"

#include <QFrame>

#include <vector>

namespace zv {

// A child's place as fractions of its panel's client size.
struct TSizeRatio
{
    long double left = 0;
    long double top = 0;
    long double width = 0;
    long double height = 0;
};

// A panel that keeps its children in proportion when it is resized.
class ZV_CONTROLS_EXPORT TzvAutoPanel : public QFrame
{
    Q_OBJECT

public:
    explicit TzvAutoPanel(QWidget *parent = nullptr);

    // Records every child's place; the form calls it once its children stand. Children
    // added afterwards stop the rescaling, since the records no longer match.
    void Loaded();

    const std::vector<TSizeRatio> &SizeRatios() const { return m_ratios; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QWidget *> childControls() const;

    std::vector<TSizeRatio> m_ratios;
};

} // namespace zv
