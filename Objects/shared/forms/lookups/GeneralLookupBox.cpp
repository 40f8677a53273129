#include "Objects/shared/forms/lookups/GeneralLookupBox.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/forms/lookups/frmLookup.h"

#include <QLineEdit>
#include <QPushButton>

namespace modShared {

GeneralLookupBox::GeneralLookupBox(QLineEdit *Edit, QPushButton *Button, int Mode)
    : PendingLookup(
          Edit, Button,
          // The tag stands for the text it was chosen with; an edited text names nobody yet.
          [this] { return m_tagFollowsText || !edit()->isModified() || edit()->text() == m_remembered ? m_tag : QString(); },
          {})
    , m_button(Button)
    , m_mode(Mode)
{
    guardArgumentText(Edit);
    connect(Edit, &QLineEdit::textEdited, this, [this] {
        if (m_button && m_button->isVisible() && m_button->isEnabled())
            m_button->setDefault(true);
    });
    connect(Edit, &QLineEdit::textChanged, this, [this] {
        if (m_tagFollowsText)
            m_tag.clear();
    });
}

QPushButton *GeneralLookupBox::button() const
{
    return m_button;
}

void GeneralLookupBox::set(const QString &Text, const QString &Tag)
{
    edit()->setText(Text);
    m_tag = Tag;
    // A box filled before the user ever entered it (the user as provider) shows what it saves:
    // "..." on it starts afresh, as on a box entered first.
    m_remembered = Text;
}

void GeneralLookupBox::enter()
{
    edit()->selectAll();
    if (m_button && m_button->isVisible() && m_button->isEnabled())
        m_button->setDefault(true);
    m_remembered = edit()->text();
}

bool GeneralLookupBox::lookup(QWidget *Parent)
{
    if (m_clearsFirst && !m_tag.isEmpty()) {
        if (edit()->text() == m_remembered)
            edit()->clear();
        m_tag.clear();
    }
    QPointer<GeneralLookupBox> self(this);
    frmLookup dialog(Parent);
    if (!dialog.RunQuery(m_mode, edit()->text(), false, m_screen) || !self)
        return false;
    if (!dialog.m_sRecId.isEmpty()) {
        set(dialog.m_sName, dialog.m_sRecId);
    } else {
        clear();
    }
    return true;
}

bool GeneralLookupBox::lookupOrReport(QWidget *Parent, const QString &Module, const QString &Procedure)
{
    try {
        return lookup(Parent);
    } catch (...) {
        ReportError(Module, Procedure);
        return false;
    }
}

void GeneralLookupBox::setLeaveLookup(std::function<void()> Lookup)
{
    m_leaveLookup = std::move(Lookup);
    setLeaveRule([this] { resolve(m_leaveLookup); });
}

void GeneralLookupBox::resolve(const std::function<void()> &Lookup)
{
    resolve(edit(), m_remembered, m_tag, Lookup);
}

void GeneralLookupBox::resolve(QLineEdit *Edit, const QString &Remembered, QString &Tag, const std::function<void()> &Lookup)
{
    if (Edit->text() != Remembered)
        Tag.clear();
    if (!Tag.isEmpty() || Edit->text().isEmpty())
        return;
    // The tag lives beside the box (in its form or its GeneralLookupBox): gone with the box.
    QPointer<QLineEdit> box(Edit);
    Lookup();
    if (box && Tag.isEmpty())
        box->clear();
}

} // namespace modShared
