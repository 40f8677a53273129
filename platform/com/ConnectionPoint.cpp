/*
 * Gives both connection interfaces their destructors in one translation unit.
 */
#include "platform/com/ConnectionPoint.h"

namespace zv::com {

IConnectionPoint::~IConnectionPoint() = default;
IConnectionPointContainer::~IConnectionPointContainer() = default;

} // namespace zv::com
