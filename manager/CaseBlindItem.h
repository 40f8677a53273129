#pragma once

#include <QListWidgetItem>
#include <QString>

namespace zvManager {

// A list item that sorts by its text without regard to letter case, character by character,
// so sorted lists read the same whatever the user's locale.
class CaseBlindItem : public QListWidgetItem
{
public:
    explicit CaseBlindItem(const QString &text, QListWidget *list = nullptr);

    bool operator<(const QListWidgetItem &other) const override;
};

} // namespace zvManager
