/*
 * Adapts a form's own tag and remembered text to PendingLookup through two callbacks, one reading
 * the tag, the other resolving the text on leaving.
 */
#include "Objects/shared/forms/lookups/FormRecordBox.h"

#include "Objects/shared/forms/lookups/GeneralLookupBox.h"

#include <QLineEdit>
#include <QPushButton>

namespace modShared {

FormRecordBox::FormRecordBox(QLineEdit *Edit, QPushButton *Button, QString &Tag, QString &Remembered,
                             std::function<void()> Lookup)
    : PendingLookup(
          Edit, Button, [Edit, &Tag, &Remembered] { return !Edit->isModified() || Edit->text() == Remembered ? Tag : QString(); },
          [Edit, &Tag, &Remembered, Lookup = std::move(Lookup)] { GeneralLookupBox::resolve(Edit, Remembered, Tag, Lookup); })
    , m_button(Button)
    , m_remembered(Remembered)
{
}

void FormRecordBox::enter()
{
    edit()->selectAll();
    if (m_button)
        m_button->setDefault(true);
    // Writes through to the form's string, which both callbacks read: after entry with "AB",
    // typing "ABC" hides the tag.
    m_remembered = edit()->text();
}

} // namespace modShared
