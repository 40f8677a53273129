#pragma once

#include "Objects/shared/forms/lookups/PendingLookup.h"

#include <QPointer>
#include <QString>

#include <functional>

class QEvent;
class QLineEdit;
class QPushButton;

namespace modShared {

// A lookup box: a text box that shows the chosen record's name, the record's IEN kept beside
// it (its tag, empty when none is chosen), and the "..." button that runs the lookup. A change
// of the text clears the tag, so set() writes the text first. Typing or entering the box makes
// "..." the default button; leaving it with text but no tag runs the lookup, unless the focus
// goes to Cancel or to a mouse press on "..." (its click runs the lookup). A save settles the
// box first (settleLookupBoxes).
class LookupBox : public PendingLookup
{
    Q_OBJECT
public:
    // Lookup runs the box's search (the "..." button's click runs it too).
    LookupBox(QLineEdit *Edit, QPushButton *Button, QPushButton *Cancel, std::function<void()> Lookup);

    QString tag() const { return m_tag; }
    void setTag(const QString &Tag) { m_tag = Tag; }
    // The name, then its IEN.
    void set(const QString &Text, const QString &Tag);
    void clear() { set(QString(), QString()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QPushButton> m_button;
    QPointer<QPushButton> m_cancel;
    std::function<void()> m_lookup;
    QString m_tag;
};

} // namespace modShared
