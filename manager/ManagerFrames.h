#pragma once

#include "manager/IManagerFrame.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace zvManager {

// One page of the main form: its caption and how its frame is made. The frame is a QWidget
// that also implements IManagerFrame.
struct FrameRegistration
{
    QString caption;
    std::function<QWidget *(const FrameContext &context, QWidget *parent)> create;
};

// The pages in the order the main form shows them.
const std::vector<FrameRegistration> &ManagerFrames();

} // namespace zvManager
