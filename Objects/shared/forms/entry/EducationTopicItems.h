#pragma once

#include <QString>

class QListWidget;

// The education topic items ("TAVVPED GETTOPIC") that a diagnosis or procedure is paired with.
namespace modShared {

// Adds the server's topic items to List, up to the first empty record: the name shown, the
// item's number as its data (Qt::UserRole). An error reply is shown, not listed.
void loadTopicItems(QListWidget *List);
// Selects the first item named as the topic's suffix (its text after the first "-", upper
// case), so a topic named "<code>-<item>" opens on its item; no match selects nothing.
void selectTopicItemOf(QListWidget *List, const QString &TopicText);

} // namespace modShared
