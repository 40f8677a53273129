#include "Objects/shared/forms/lookups/LookupBox.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QLineEdit>
#include <QList>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include <memory>

namespace modShared {

LookupBox::LookupBox(QLineEdit *Edit, QPushButton *Button, std::function<bool()> Lookup)
    : QObject(Edit)
    , m_edit(Edit)
    , m_button(Button)
    , m_lookup(std::move(Lookup))
    , m_acceptedText(Edit->text())
{
    // The text ends up in "^" arguments: the search, or an outside place's name.
    if (!Edit->validator())
        guardArgumentText(Edit);
    Edit->installEventFilter(this);
    connect(Edit, &QLineEdit::textEdited, this, [this] {
        if (m_button && m_button->isVisible() && m_button->isEnabled())
            m_button->setDefault(true);
    });
    if (Button)
        connect(Button, &QPushButton::clicked, this, zv::ui::guarded([this](bool) { lookUp(); }));
    if (Button)
        zv::ui::nameAsLookupOf(Button, Edit);
}

LookupBox::LookupBox(QLineEdit *Edit, QPushButton *Button, int Mode)
    : LookupBox(Edit, Button, std::function<bool()>())
{
    m_mode = Mode;
    m_lookup = [this] { return lookUpGeneral(m_edit ? m_edit->window() : nullptr); };
}

QLineEdit *LookupBox::edit() const
{
    return m_edit;
}

QPushButton *LookupBox::button() const
{
    return m_button;
}

QString LookupBox::key() const
{
    if (!m_edit || isFreeText() || m_edit->text() != m_acceptedText)
        return QString();
    return m_acceptedKey;
}

void LookupBox::set(const QString &Text, const QString &Key)
{
    if (!m_edit)
        return;
    m_edit->setText(Text);
    m_edit->setModified(false);
    // As the box shows it: its validator may have dropped what no argument can carry.
    m_acceptedText = m_edit->text();
    m_acceptedKey = Key;
}

bool LookupBox::isFreeText() const
{
    // The button itself hidden or off: a box hidden or disabled with it (a frame the event type
    // hides, an edit that cannot change the place) keeps its key.
    return m_button && m_edit && (m_button->isHidden() || (!m_button->isEnabled() && m_edit->isEnabled()));
}

bool LookupBox::isChanged() const
{
    // Text the form put in without a record (the caller's entry) is no typing: only the
    // user's edits leave the box modified.
    return m_edit && m_edit->isModified() && !m_edit->text().isEmpty()
        && m_edit->text() != m_acceptedText && !isFreeText();
}

void LookupBox::setReportAs(const QString &Module, const QString &Procedure)
{
    m_module = Module;
    m_procedure = Procedure;
}

void LookupBox::setDefaultAfterLeaving(QPushButton *Button)
{
    m_defaultAfterLeaving = Button;
}

bool LookupBox::lookUp()
{
    // The lookup run now is the one a leave rule waited for.
    m_leavePending = false;
    if (!m_edit || !m_lookup || m_lookingUp)
        return false;
    QPointer<LookupBox> self(this);
    m_lookingUp = true;
    const auto over = qScopeGuard([&self] {
        if (self)
            self->m_lookingUp = false;
    });
    const bool chosen = m_lookup();
    return self && chosen && !isChanged();
}

bool LookupBox::resolve()
{
    QPointer<LookupBox> self(this);
    if (lookUp())
        return true;
    if (!self || !m_edit || !isChanged())
        return false;
    if (m_noChoice == NoChoice::Empties)
        clear();
    else if (m_noChoice == NoChoice::RestoresChoice)
        set(m_acceptedText, m_acceptedKey);
    return false;
}

void LookupBox::forgetChoice()
{
    m_acceptedText.clear();
    m_acceptedKey.clear();
    if (m_edit)
        m_edit->setModified(true);
}

bool LookupBox::settle()
{
    // The save looks up now; a leave rule still waiting would look up again.
    m_leavePending = false;
    if (!m_edit || !isChanged())
        return true;
    QPointer<QLineEdit> box(m_edit);
    if (resolve())
        return true;
    if (box)
        box->setFocus(Qt::OtherFocusReason);
    return false;
}

QString LookupBox::searchText()
{
    if (key().isEmpty() || m_chosenSearch == ChosenSearch::SearchesText)
        return m_edit->text();
    if (m_chosenSearch == ChosenSearch::ClearsFirst)
        clear();
    return QString();
}

bool LookupBox::lookUpGeneral(QWidget *Parent)
{
    try {
        QPointer<LookupBox> self(this);
        const QString search = searchText();
        QPointer<frmLookup> dialog = new frmLookup(Parent);
        const bool ran = dialog->RunQuery(m_mode, search, false, m_screen);
        const QString id = dialog ? dialog->m_sRecId : QString();
        const QString name = dialog ? dialog->m_sName : QString();
        delete dialog.data();
        if (!self || !ran)
            return false;
        // Ended without a record: the box names none.
        set(id.isEmpty() ? QString() : name, id);
        return !id.isEmpty();
    } catch (...) {
        if (m_module.isEmpty())
            throw;
        ReportError(m_module, m_procedure);
        return false;
    }
}

void LookupBox::lookUpAfterLeaving()
{
    m_leavePending = true;
    if (m_leaveQueued)
        return;
    m_leaveQueued = true;
    QTimer::singleShot(0, this, zv::ui::guarded([this] {
                           m_leaveQueued = false;
                           lookUpIfLeft();
                       }));
}

void LookupBox::lookUpIfLeft()
{
    if (!std::exchange(m_leavePending, false) || !m_edit || !m_edit->isVisible() || !m_edit->isEnabled() || m_lookingUp)
        return;
    if (isChanged())
        resolve();
}

void LookupBox::afterPressOn(QAbstractButton *Button)
{
    // A mouse press on a button of the form (Save among them) took the focus: its click is
    // what the user asked for, so the leave rule waits for it, and a save settles the box
    // itself. Events delivered while the button is held change nothing.
    m_leavePending = true;
    if (m_pressed)
        m_pressed->removeEventFilter(this);
    m_pressed = Button;
    Button->installEventFilter(this);
}

void LookupBox::leave(const QEvent *FocusOut)
{
    if (m_defaultAfterLeaving)
        m_defaultAfterLeaving->setDefault(true);
    QWidget *next = QApplication::focusWidget();
    // Leaving for Cancel never looks up.
    if (next && next->objectName() == QLatin1String("cmdCancel") && next->window() == m_edit->window())
        return;
    auto *button = qobject_cast<QAbstractButton *>(next);
    if (button && button->window() == m_edit->window()
        && static_cast<const QFocusEvent *>(FocusOut)->reason() == Qt::MouseFocusReason) {
        afterPressOn(button);
        return;
    }
    lookUpAfterLeaving();
}

bool LookupBox::eventFilter(QObject *watched, QEvent *event)
{
    // The event's type and the watched object's class first, then the pointers: a line edit
    // being destroyed still sends its events here (the focus leaving it) when it is no line
    // edit any more, and a pointer to it is no longer one to ask.
    if (event->type() == QEvent::MouseButtonRelease && qobject_cast<QAbstractButton *>(watched)
        && watched == m_pressed) {
        auto *button = m_pressed.data();
        button->removeEventFilter(this);
        m_pressed = nullptr;
        // A release that clicks emits released, then clicked: the leave rule runs after the
        // click's own handlers (connected before this), which may have settled the box or made
        // it free text. A release elsewhere clicks nothing, and the rule runs as on any leave.
        auto clicking = std::make_shared<bool>(false);
        auto released = std::make_shared<QMetaObject::Connection>();
        auto clicked = std::make_shared<QMetaObject::Connection>();
        *released = connect(button, &QAbstractButton::released, this, [clicking] { *clicking = true; },
                            Qt::SingleShotConnection);
        *clicked = connect(button, &QAbstractButton::clicked, this, zv::ui::guarded([this, clicking](bool) {
                               *clicking = false;
                               lookUpIfLeft();
                           }),
                           Qt::SingleShotConnection);
        // Queued: it may come inside a form the click opened, while the click is not over.
        QTimer::singleShot(0, this, zv::ui::guarded([this, clicking, released, clicked] {
                               if (*clicking)
                                   return;
                               disconnect(*released);
                               disconnect(*clicked);
                               lookUpIfLeft();
                           }));
        return false;
    }
    if (movesFocusWithinForm(event) && qobject_cast<QLineEdit *>(watched) && watched == m_edit) {
        if (event->type() == QEvent::FocusIn) {
            m_edit->selectAll();
            if (m_button && m_button->isVisible() && m_button->isEnabled())
                m_button->setDefault(true);
        } else {
            leave(event);
        }
    }
    return QObject::eventFilter(watched, event);
}

bool settleLookupBoxes(QWidget *Form)
{
    if (!Form)
        return true;
    QWidget *window = Form->window();
    QHash<QLineEdit *, LookupBox *> boxes;
    for (LookupBox *box : Form->findChildren<LookupBox *>()) {
        // Boxes of a lookup form still open over this one are not this form's.
        if (QLineEdit *edit = box->edit(); edit && edit->window() == window)
            boxes.insert(edit, box);
    }
    if (boxes.isEmpty())
        return true;
    QList<QPointer<LookupBox>> ordered;
    for (QWidget *w = window->nextInFocusChain(); w && w != window && !boxes.isEmpty(); w = w->nextInFocusChain()) {
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && boxes.contains(edit))
            ordered << boxes.take(edit);
    }
    for (LookupBox *box : std::as_const(boxes))
        ordered << box;
    // The save looks each box up in turn: a leave rule still waiting would open its lookup
    // inside another box's.
    for (const QPointer<LookupBox> &box : std::as_const(ordered))
        box->m_leavePending = false;
    for (const QPointer<LookupBox> &box : std::as_const(ordered)) {
        QLineEdit *edit = box ? box->edit() : nullptr;
        // A box the user cannot reach holds nothing to settle.
        if (!edit || !edit->isEnabled() || edit->isReadOnly() || !edit->isVisibleTo(window))
            continue;
        if (!box->settle())
            return false;
    }
    return true;
}

} // namespace modShared
