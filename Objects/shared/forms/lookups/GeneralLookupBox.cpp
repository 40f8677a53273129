#include "Objects/shared/forms/lookups/GeneralLookupBox.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/forms/lookups/frmLookup.h"

#include <QLineEdit>
#include <QPushButton>

namespace modShared {

GeneralLookupBox::GeneralLookupBox(QLineEdit *Edit, QPushButton *Button, int Mode)
    : QObject(Edit)
    , m_edit(Edit)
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

QLineEdit *GeneralLookupBox::edit() const
{
    return m_edit;
}

QPushButton *GeneralLookupBox::button() const
{
    return m_button;
}

void GeneralLookupBox::set(const QString &Text, const QString &Tag)
{
    m_edit->setText(Text);
    m_tag = Tag;
}

void GeneralLookupBox::enter()
{
    m_edit->selectAll();
    if (m_button && m_button->isVisible() && m_button->isEnabled())
        m_button->setDefault(true);
    m_remembered = m_edit->text();
}

bool GeneralLookupBox::lookup(QWidget *Parent)
{
    if (!m_tag.isEmpty()) {
        if (m_edit->text() == m_remembered)
            m_edit->clear();
        m_tag.clear();
    }
    QPointer<GeneralLookupBox> self(this);
    frmLookup dialog(Parent);
    if (!dialog.RunQuery(m_mode, m_edit->text(), false, QStringLiteral("*")) || !self)
        return false;
    if (!dialog.m_sRecId.isEmpty()) {
        set(dialog.m_sName, dialog.m_sRecId);
        m_remembered = m_edit->text();
    } else {
        clear();
    }
    return true;
}

void GeneralLookupBox::resolve(const std::function<void()> &Lookup)
{
    resolve(m_edit, m_remembered, m_tag, Lookup);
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
