#pragma once

#include "broker/fileman/TFMFieldObj.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace zv {

// One record of a lister reply: its IEN, index values, field values and write identifiers.
class TFMRecordObj
{
public:
    // The first field object with that number, or nullptr.
    TFMFieldObj *FieldByNumber(const QString &fieldNumber) const
    {
        for (const auto &entry : Fields) {
            if (entry.first == fieldNumber)
                return entry.second.get();
        }
        return nullptr;
    }

    QString IEN;
    QStringList IXExternal;
    QStringList IXInternal;
    std::vector<std::pair<QString, std::shared_ptr<TFMFieldObj>>> Fields;
    QStringList WriteIDs;
};

} // namespace zv
