#pragma once

#include "Objects/shared/forms/lookups/PendingLookup.h"

#include <QPointer>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;

namespace modShared {

// A lookup box whose record its form keeps (the education topic, the exam): the form holds
// the record's IEN (its tag) and the box's text as it was entered, and the box works on them.
// Text typed over the record names it only while it reads as on entry; leaving a box whose
// text names nothing runs the form's lookup, and a text still naming nothing then goes.
class FormRecordBox : public PendingLookup
{
    Q_OBJECT
public:
    // Tag and Remembered are the form's members, which outlive the box (it belongs to Edit).
    // Lookup is the form's "..." handler.
    FormRecordBox(QLineEdit *Edit, QPushButton *Button, QString &Tag, QString &Remembered, std::function<void()> Lookup);

    // The focus enters: the text is selected and remembered, and "..." becomes the default.
    void enter();

private:
    QPointer<QPushButton> m_button;
    QString &m_remembered;
};

} // namespace modShared
