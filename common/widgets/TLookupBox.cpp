/*
 * Puts a read-only edit and a button side by side in a sunken frame and passes their signals on to
 * two optional handlers. Text and caption live only in these child widgets, so the getters and
 * setters go straight to them. SetText and Click therefore reach the handlers just as user input
 * does.
 */
#include "common/widgets/TLookupBox.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Guard.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace zv {

TLookupBox::TLookupBox(QWidget *parent)
    : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edtText"));
    m_edit->setReadOnly(true);
    m_edit->setFrame(false);
    m_edit->setFocusPolicy(Qt::ClickFocus);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("btnLookup"));
    QFont bold = m_button->font();
    bold.setBold(true);
    m_button->setFont(bold);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    resize(121, 21);
    SetCaption(QStringLiteral("..."));
    zv::ui::nameAsLookupOf(m_button, this);

    // textChanged also fires for SetText, but not when the new text equals the old one.
    connect(m_edit, &QLineEdit::textChanged, this, ui::guarded([this](const QString &) {
        if (m_onChange)
            m_onChange(this);
    }));
    connect(m_button, &QPushButton::clicked, this, ui::guarded([this](bool) {
        if (m_onClick)
            m_onClick(this);
    }));
}

QString TLookupBox::Caption() const
{
    return m_button->text();
}

void TLookupBox::SetCaption(const QString &caption)
{
    m_button->setText(caption);
    // The width is measured in the button's own font, so the constructor sets the bold font before
    // the first caption.
    m_button->setFixedWidth(QFontMetrics(m_button->font()).horizontalAdvance(caption) + 5);
}

QString TLookupBox::Text() const
{
    return m_edit->text();
}

void TLookupBox::SetText(const QString &text)
{
    m_edit->setText(text);
}

void TLookupBox::Click()
{
    m_button->click();
}

} // namespace zv
