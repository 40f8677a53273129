/*
 * Joins an edit part and a list into one combo; the list lies below the edit in the simple style
 * and in a floating panel otherwise. The edit offers its keys to FwdKeyDown and FwdKeyPress before
 * using them itself. Text changes go through FwdChange to the search in m_search, at once or, for
 * a long list, after a pause in typing. Text the combo sets through setEditText is shielded by
 * m_internalEdit and starts no search. g_openCombo names the combo whose list is down, so opening
 * one closes another. In check-box mode the edit is read-only and shows the ticked items.
 */
#include "controls/lists/TzvComboBox.h"

#include "common/utility/Utility.h"
#include "controls/lists/ControlSingletons.h"
#include "controls/lists/FontPixels.h"
#include "controls/lists/SharedBitmaps.h"
#include "controls/lists/TItemTip.h"
#include "controls/lists/TzvComboBoxAccessible.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MarkStyle.h"
#include "platform/ui/Timer.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace zv {

namespace {

QPointer<TzvComboBox> g_openCombo;

// Closing through SetDroppedDown rather than just clearing the pointer also hides the panel and
// takes the combo's event filter off the application.
const bool g_comboRegistered = [] {
    RegisterControlSingleton([] {
        if (g_openCombo)
            g_openCombo->SetDroppedDown(false);
        g_openCombo = nullptr;
    });
    return true;
}();

bool isNavigation(int key)
{
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up || key == Qt::Key_Down;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Holds InternalEdit while the combo itself sets the edit text.
class InternalEditScope
{
public:
    // The old value is kept and put back, so an inner scope that ends does not lift the shield of
    // an outer one.
    explicit InternalEditScope(bool &flag)
        : m_flag(flag)
        , m_old(flag)
    {
        m_flag = true;
    }
    ~InternalEditScope() { m_flag = m_old; }

private:
    bool &m_flag;
    bool m_old;
};

} // namespace

TzvComboBox *OpenCombo()
{
    return g_openCombo;
}

// The edit part: its keys, changes and focus go to the combo.
class TzvComboEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TzvComboEdit(TzvComboBox *combo)
        : QLineEdit(combo)
        , m_combo(combo)
    {
        setObjectName(QStringLiteral("EditBox"));
    }

    // Set to null by the combo's destructor, because this edit is a child and outlives the combo's
    // own part; the handlers test it first.
    TzvComboBox *m_combo = nullptr;

protected:
    bool event(QEvent *event) override
    {
        // Tab and Shift+Tab move the focus before any key handler sees them; the combo's
        // OnKeyDown sees them first and may keep them (key 0).
        if (m_combo && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                ui::guard([&] { m_combo->FwdKeyDown(key); });
                m_combo->m_keyIsDown = false; // its release goes where the focus went
                // FwdKeyDown accepts a Tab whose key the handler set to 0 and ignores one it lets
                // go, so the accepted flag tells the two apart.
                if (key->isAccepted())
                    return true;
                key->accept(); // moved on here, it goes to no parent as well
            }
        }
        return QLineEdit::event(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (!m_combo || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        bool used = false;
        // The order matters: FwdKeyDown deals with keys such as arrows, Enter and F4, and only
        // what it leaves reaches FwdKeyPress as a character. When both decline, the key goes on to
        // the search or to the edit itself.
        ui::guard([&] { used = m_combo->FwdKeyDown(event); });
        if (used)
            return;
        ui::guard([&] { used = m_combo->FwdKeyPress(event); });
        if (used)
            return;
        if (m_combo->CheckBoxes()) {
            // Read-only, the edit shows the ticked items; what is typed goes to the search.
            const QString typed = m_replaced.isNull() ? event->text() : m_replaced;
            // Taken once and cleared, so the replacement cannot turn up again with the next key.
            m_replaced = QString();
            if (!typed.isEmpty() && typed.at(0).isPrint()) {
                ui::guard([&] { m_combo->typeInCheckList(typed); });
                event->accept();
                return;
            }
        }
        if (!m_replaced.isNull()) {
            QKeyEvent replaced(event->type(), event->key(), event->modifiers(), m_replaced);
            m_replaced = QString();
            QLineEdit::keyPressEvent(&replaced);
            event->setAccepted(replaced.isAccepted());
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void keyReleaseEvent(QKeyEvent *event) override
    {
        QLineEdit::keyReleaseEvent(event);
        if (m_combo)
            ui::guard([&] { m_combo->FwdKeyUp(event); });
    }

    void focusInEvent(QFocusEvent *event) override
    {
        QLineEdit::focusInEvent(event);
        if (!m_combo)
            return;
        // A click has its own idea of where the cursor goes, and selecting everything afterwards
        // would undo it; focus by Tab or by code selects the text.
        if (m_combo->m_autoSelect && event->reason() != Qt::MouseFocusReason)
            m_combo->postSelectAll();
        if (QWidget *panel = m_combo->m_editPanel)
            panel->update();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        if (!m_combo)
            return;
        if (QWidget *panel = m_combo->m_editPanel)
            panel->update();
        ui::guard([&] { m_combo->editFocusLeft(); });
    }

public:
    QString m_replaced; // a character OnKeyPress put in place of the typed one
};

// The raised panel that holds the edit part in check-box mode; it shows the focus.
class TzvComboPanelEdit : public QFrame
{
public:
    TzvComboPanelEdit(TzvComboBox *combo, QLineEdit *edit)
        : QFrame(combo)
        , m_edit(edit)
    {
        setObjectName(QStringLiteral("EditPanel"));
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(1);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QFrame::paintEvent(event);
        if (!m_edit || !m_edit->hasFocus())
            return;
        // Over the raised edge, as an edit shows it: inside it the edit part covers all but a
        // pixel's line, where the style's faint frame went unseen. Beside it lie the form's
        // window and the edit part's colour.
        QPalette palette = parentWidget() ? parentWidget()->palette() : this->palette();
        palette.setColor(QPalette::Base, m_edit->palette().color(QPalette::Base));
        QPainter painter(this);
        ui::paintEdgeFocusMark(painter, rect(), palette);
    }

private:
    QPointer<QLineEdit> m_edit;
};

// The floating window that holds the list while it is dropped down. It never takes the
// activation, so the form keeps the focus in the edit part.
class TzvDropPanel : public QFrame
{
public:
    explicit TzvDropPanel(TzvComboBox *combo)
        : QFrame(combo, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
        , m_combo(combo)
    {
        setObjectName(QStringLiteral("DropPanel"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFrameStyle(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        hide();
        connect(qApp, &QGuiApplication::applicationStateChanged, this, ui::guarded([this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive && m_combo)
                m_combo->SetDroppedDown(false);
        }));
    }

    ~TzvDropPanel() override
    {
        // A panel that is deleted must not leave its combo recorded as the open one.
        if (g_openCombo && g_openCombo == m_combo)
            g_openCombo = nullptr;
    }

    void setButtons(bool on)
    {
        // m_ok is a QPointer and turns null when the button is deleted, so it also serves as the
        // record of whether the buttons exist.
        if (on == bool(m_ok))
            return;
        if (!on) {
            delete m_ok;
            delete m_cancel;
            return;
        }
        m_ok = makeButton(QStringLiteral("OK"), QStringLiteral("btnOK"), true);
        m_cancel = makeButton(QStringLiteral("Cancel"), QStringLiteral("btnCancel"), false);
        placeButtons();
    }

    bool hasButtons() const { return m_ok; }

    // Holds one button down, or releases both.
    void press(int which)
    {
        // The value 1 holds OK and 0 holds Cancel; -1 matches neither, so both come up.
        if (m_ok)
            m_ok->setChecked(which == 1);
        if (m_cancel)
            m_cancel->setChecked(which == 0);
    }

    void placeButtons()
    {
        if (!m_ok)
            return;
        // Cancel takes the odd pixel: at a width of 121, OK is 60 wide and Cancel 61. The strip of
        // 21 pixels at the bottom is the height SetDroppedDown adds for check boxes.
        const int top = height() - 21;
        const int half = width() / 2;
        m_ok->setGeometry(0, top, half, 21);
        m_cancel->setGeometry(half, top, width() - half, 21);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QFrame::resizeEvent(event);
        placeButtons();
    }

private:
    QToolButton *makeButton(const QString &caption, const QString &name, bool ok)
    {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(caption);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        // A child added to a window that is already visible stays hidden until it is shown itself.
        button->show();
        connect(button, &QToolButton::clicked, this, ui::guarded([this, ok](bool) {
            if (m_combo)
                m_combo->DropPanelBtnPressed(ok, true);
        }));
        return button;
    }

    QPointer<TzvComboBox> m_combo;
    QPointer<QToolButton> m_ok;
    QPointer<QToolButton> m_cancel;
};

TzvComboBox::TzvComboBox(QWidget *parent)
    : QWidget(parent)
{
    m_checkBoxEditColor = palette().color(QPalette::Button);
    m_keyTimer = new ui::Timer(this);
    m_keyTimer->setSingleShot(true);
    connect(m_keyTimer, &ui::Timer::timeout, this, ui::guarded(this, &TzvComboBox::keyTimerExpired));

    // The list never takes the focus, so a click in it leaves the keyboard with the edit part. Its
    // events are passed on with the combo as the sender, so handlers of the combo do not see the
    // inner list.
    m_list = new TzvListBox(this);
    m_list->setObjectName(QStringLiteral("ListBox"));
    m_list->m_owningCombo = this;
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->SetOnClick([this](TzvListBox *) { FwdClick(); });
    m_list->SetOnDblClick([this](TzvListBox *) {
        if (m_onDblClick)
            m_onDblClick(this);
    });
    m_list->m_onMouseUp = [this](TzvListBox *) {
        if (m_onMouseClick)
            m_onMouseClick(this);
    };
    m_list->SetOnClickCheck([this](TzvListBox *, int index) { CheckBoxSelected(index); });

    m_edit = new TzvComboEdit(this);
    // This fires for every change of the text, typed or set by code; FwdChange sorts out the
    // combo's own changes by m_internalEdit.
    connect(m_edit, &QLineEdit::textChanged, this, ui::guarded([this](const QString &) { FwdChange(); }));
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);

    resize(121, 97);
    // Qt sends no resize event to a widget that is still hidden, so the first layout has to be
    // asked for here.
    layoutParts();
}

TzvComboBox::~TzvComboBox()
{
    // The edit, list and panel are deleted later, by the base class. Their links back are cut here
    // so that an event during that teardown, such as the edit losing the focus, does not call into
    // a combo that is already half gone.
    if (g_openCombo == this)
        g_openCombo = nullptr;
    qApp->removeEventFilter(this);
    m_list->m_owningCombo = nullptr;
    m_list->m_parentCombo = nullptr;
    m_edit->m_combo = nullptr;
}

QLineEdit *TzvComboBox::Edit() const
{
    return m_edit;
}

QWidget *TzvComboBox::EditControl() const
{
    if (m_editPanel)
        return m_editPanel;
    return m_edit;
}

QWidget *TzvComboBox::DropPanel() const
{
    return m_dropPanel;
}

QSize TzvComboBox::sizeHint() const
{
    // With a font 13 pixels high the edit part is 21 high, or 13 as a template field; layoutParts
    // uses the same sums and the two must stay in step.
    const int editHeight = FontHeightPixel(font()) + (m_templateField ? 0 : 8);
    return m_style == orcsSimple ? QSize(121, 97) : QSize(121, editHeight);
}

// ---- properties

void TzvComboBox::SetCharsNeedMatch(int chars)
{
    m_search.CharsNeedMatch = EnforceRange(chars, 1, 15);
}

void TzvComboBox::SetCheckBoxEditColor(const QColor &color)
{
    // Kept even when check boxes are off, since SetCheckBoxes applies the stored colour when it
    // turns them on.
    m_checkBoxEditColor = color;
    if (!CheckBoxes())
        return;
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, color);
    m_edit->setPalette(pal);
    if (m_editPanel) {
        QPalette panelPal = m_editPanel->palette();
        panelPal.setColor(QPalette::Window, color);
        m_editPanel->setPalette(panelPal);
    }
}

QColor TzvComboBox::Color() const
{
    // The list's palette is where the combo's colour is stored. SetCheckBoxes reads it back from
    // here to recolour the edit when check boxes go off.
    return m_list->palette().color(QPalette::Base);
}

void TzvComboBox::SetColor(const QColor &color)
{
    QPalette pal = m_list->palette();
    pal.setColor(QPalette::Base, color);
    m_list->setPalette(pal);
    if (!CheckBoxes()) {
        QPalette editPal = m_edit->palette();
        editPal.setColor(QPalette::Base, color);
        m_edit->setPalette(editPal);
    }
}

void TzvComboBox::SetDropDownCount(int count)
{
    if (count > 0)
        m_dropDownCount = count;
}

void TzvComboBox::SetListItemsOnly(bool on)
{
    // Check boxes need a list-only combo, so giving up the one gives up the other;
    // SetCheckBoxes(true) sets the flag from its side.
    m_search.ListItemsOnly = on;
    if (!on)
        SetCheckBoxes(false);
}

int TzvComboBox::MaxLength() const
{
    // 32767 is the limit QLineEdit starts with and stands for no limit here. It reads back as 0,
    // and SetMaxLength turns 0 or less into it again.
    return m_edit->maxLength() == 32767 ? 0 : m_edit->maxLength();
}

void TzvComboBox::SetMaxLength(int length)
{
    m_edit->setMaxLength(length > 0 ? length : 32767);
}

void TzvComboBox::SetCheckBoxes(bool on)
{
    if (on == CheckBoxes())
        return;
    m_search.CheckBoxes = on;
    // Text typed for the search in one mode means nothing in the other.
    m_search.Typed.clear();
    m_list->SetCheckBoxes(on);
    if (m_dropPanel)
        m_dropPanel->setButtons(on);
    m_edit->hide();
    if (on) {
        m_search.ListItemsOnly = true;
        m_autoSelect = false;
        m_editPanel = new TzvComboPanelEdit(this, m_edit);
        m_edit->setParent(m_editPanel);
        m_edit->setFrame(false);
        m_edit->setReadOnly(true);
        m_editPanel->show();
        SetCheckBoxEditColor(m_checkBoxEditColor);
        // Showing the ticked items is not typing; without the scope, textChanged would start a
        // search for the joined text.
        InternalEditScope internal(m_internalEdit);
        m_edit->setText(GetEditBoxText(-1));
    } else {
        // The edit must leave the panel before the panel is deleted, because a QWidget deletes its
        // children with it.
        m_edit->setParent(this);
        m_edit->setFrame(true);
        m_edit->setReadOnly(m_style == orcsDropDownList);
        QPalette pal = m_edit->palette();
        pal.setColor(QPalette::Base, Color());
        m_edit->setPalette(pal);
        delete m_editPanel;
        m_editPanel = nullptr;
    }
    // setParent hides a widget, so the edit has to be shown again in either mode.
    m_edit->show();
    layoutParts();
}

void TzvComboBox::SetStyle(TzvComboStyle style)
{
    if (style == m_style)
        return;
    // This has to come before m_style changes: SetDroppedDown does nothing in the simple style, so
    // an open list would stay marked as open with its filter installed.
    SetDroppedDown(false);
    m_style = style;
    if (style == orcsSimple) {
        delete m_dropBtn;
        m_dropBtn = nullptr;
        // The list is taken out of the panel before the panel is deleted below, or it would be
        // deleted as the panel's child.
        m_list->setParent(this);
        m_list->m_parentCombo = nullptr;
        m_list->show();
        delete m_dropPanel;
        m_dropPanel = nullptr;
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    } else {
        m_edit->setReadOnly(style == orcsDropDownList || CheckBoxes());
        if (!m_dropBtn) {
            // As a child of the edit, the button moves with it when SetCheckBoxes puts the edit
            // into its panel and takes it out again.
            m_dropBtn = new QToolButton(m_edit);
            m_dropBtn->setObjectName(QStringLiteral("DropButton"));
            m_dropBtn->setFocusPolicy(Qt::NoFocus);
            m_dropBtn->setCursor(Qt::ArrowCursor);
            SetSharedIcon(*m_dropBtn, iiComboBtn);
            m_dropBtn->setIconSize(QSize(7, 7));
            connect(m_dropBtn, &QToolButton::pressed, this, ui::guarded(this, &TzvComboBox::dropButtonPressed));
            connect(m_dropBtn, &QToolButton::released, this, ui::guarded(this, &TzvComboBox::dropButtonReleased));
            m_dropBtn->show();
        }
        m_dropBtn->setEnabled(isEnabled());
        if (!m_dropPanel) {
            m_dropPanel = new TzvDropPanel(this);
            m_list->setParent(m_dropPanel);
            m_list->m_parentCombo = this;
            // The change of parent hid the list. Shown now, it appears whenever the panel does.
            m_list->show();
            m_dropPanel->setButtons(CheckBoxes());
        }
        // Only the edit part takes up room in the form, so the height is fixed; in the simple
        // style the list can use more.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    layoutParts();
    updateGeometry();
}

void TzvComboBox::SetTemplateField(bool on)
{
    m_templateField = on;
    if (on)
        SetStyle(orcsDropDown);
    m_edit->setFrame(!on && !CheckBoxes());
    layoutParts();
    updateGeometry();
}

void TzvComboBox::SetOnNeedData(TzvNeedDataEvent handler)
{
    m_onNeedData = std::move(handler);
    if (!m_onNeedData) {
        m_list->SetOnNeedData(nullptr);
        return;
    }
    // The list asks for data, and this passes the request on with the combo as the sender and at
    // most the first 64 characters of the start text.
    m_list->SetOnNeedData([this](QObject *, const QString &startFrom, int direction, int insertAt) {
        m_onNeedData(this, startFrom.left(64), direction, insertAt);
    });
}

// ---- layout and dropping down

void TzvComboBox::layoutParts()
{
    // The resize below can bring resizeEvent back into this method before it has ended; the flag
    // stops that second run.
    if (m_inLayout)
        return;
    m_inLayout = true;
    // The panel was placed from the old size and position, so a list that is down is closed rather
    // than moved.
    SetDroppedDown(false);
    const int fh = FontHeightPixel(font());
    const int editHeight = m_templateField ? fh : fh + 8;
    // Outside the simple style the height always follows the font. With a 13 pixel font and a
    // height of 97, the simple style keeps 97, the edit takes 21 and the list gets 97 - 13 - 8 =
    // 76; the other styles shrink to 21.
    const int h = m_style == orcsSimple ? std::max(editHeight, height()) : editHeight;
    if (h != height())
        resize(width(), h);
    EditControl()->setGeometry(0, 0, width(), editHeight);
    if (m_editPanel)
        m_edit->setGeometry(2, 2, width() - 4, editHeight - 5);
    if (m_style == orcsSimple)
        m_list->setGeometry(0, fh + 8, width(), h - fh - 8);
    int right = 5;
    if (m_dropBtn) {
        const QRect inside = m_edit->contentsRect();
        const int frame = m_edit->hasFrame() ? 2 : 0;
        // At a width of 121 with a 2 pixel frame, the 16 pixel button starts at 121 - 2 - 16 =
        // 103.
        m_dropBtn->setGeometry(m_edit->width() - frame - 16, frame, 16, std::max(m_edit->height() - 2 * frame, 1));
        Q_UNUSED(inside);
        right += 16;
    }
    // The right margin keeps text from running under the button: 5 + 16 - 5 = 16, or 19 in a
    // template field. Without a button it is 0 or 3.
    m_edit->setTextMargins(m_templateField ? 2 : 0, 0, right + (m_templateField ? 3 : 0) - 5, 0);
    m_inLayout = false;
}

void TzvComboBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ui::guard([this] { layoutParts(); });
}

void TzvComboBox::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    ui::guard([this] { SetDroppedDown(false); });
}

void TzvComboBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_dropBtn) {
        m_dropBtn->setEnabled(isEnabled());
        SetSharedIcon(*m_dropBtn, isEnabled() ? iiComboBtn : iiComboBtnGrayed);
    } else if (event->type() == QEvent::FontChange) {
        // Qt does not hand a font down into a separate window, and the drop panel is one, so the
        // list gets it directly.
        m_list->setFont(font());
        ui::guard([this] { layoutParts(); });
        updateGeometry();
    }
}

void TzvComboBox::SetDroppedDown(bool value)
{
    // The simple style has no panel and its list is always in view, so there is nothing to drop.
    // Asking for the present state does nothing either, which lets callers close without checking
    // first.
    if (value == m_droppedDown || m_style == orcsSimple || !m_dropPanel)
        return;
    m_droppedDown = value;
    if (value) {
        // The other combo is closed before this one is recorded, because closing clears
        // g_openCombo.
        if (g_openCombo && g_openCombo != this)
            g_openCombo->SetDroppedDown(false);
        g_openCombo = this;
        if (m_onDropDown)
            m_onDropDown(this);
        // This follows the OnDropDown call, so a handler may fill the list first. With a count of
        // 8, 3 items and rows 14 high, a short list is 3 * 14 + 5 = 47 high, and check boxes make
        // the panel 68. A long list ignores its number of items and shows at least 3 rows.
        const int rows = LongList() ? std::max(m_dropDownCount, 3) : std::min(m_dropDownCount, m_list->Count());
        const int listHeight = rows * m_list->ItemHeight() + 5;
        m_list->setGeometry(0, 0, width(), listHeight);
        const int panelHeight = listHeight + (CheckBoxes() ? 21 : 0);
        const QPoint at = EditControl()->mapToGlobal(QPoint(0, EditControl()->height()));
        m_dropPanel->setGeometry(at.x(), at.y(), width(), panelHeight);
        if (CheckBoxes()) {
            m_dropPanel->press(-1);
            // This snapshot serves twice: Cancel puts it back, and closing compares against it to
            // decide whether OnChange is due.
            m_checksAtDropDown = m_list->GetCheckedString();
        }
        qApp->installEventFilter(this);
        m_dropPanel->show();
        // The panel does not accept the focus, so the keys that steer the list arrive through the
        // edit part.
        m_edit->setFocus();
        if (TItemTip *tip = TItemTip::Existing())
            tip->Hide();
    } else {
        if (m_onDropDownClose)
            m_onDropDownClose(this);
        if (g_openCombo == this)
            g_openCombo = nullptr;
        m_list->hideTip();
        qApp->removeEventFilter(this);
        m_dropPanel->hide();
        // Ticks are reported once, on closing, and only if they differ from those at opening.
        // Ticking a box and unticking it again gives no OnChange.
        if (CheckBoxes() && m_onChange && m_list->GetCheckedString() != m_checksAtDropDown)
            m_onChange(this);
    }
    // The event lists the states that changed, not their new values. Expanded and collapsed swap
    // together, so both are named whether the list opens or closes.
    QAccessible::State dropped;
    dropped.expanded = dropped.collapsed = true;
    QAccessibleStateChangeEvent told(this, dropped);
    QAccessible::updateAccessibility(&told);
}

bool TzvComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // While dropped down: a press anywhere but on the combo or its list closes the list, as
    // does a move of the form.
    if (!m_droppedDown || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // The panel is a window of its own and isAncestorOf does not look across windows, so it is
        // tested separately. The drop button counts as inside; otherwise its press would close the
        // list here and the button's own toggle would open it again.
        const bool inside = widget == this || isAncestorOf(widget) || widget == m_dropPanel
                            || (m_dropPanel && m_dropPanel->isAncestorOf(widget));
        if (!inside)
            ui::guard([this] { SetDroppedDown(false); });
    } else if (event->type() == QEvent::Move && widget == window()) {
        ui::guard([this] { SetDroppedDown(false); });
    }
    // Nothing is swallowed: the press that closes the list still reaches the widget it was meant
    // for.
    return false;
}

void TzvComboBox::dropButtonPressed()
{
    // True just while the button's own toggle runs, including the OnDropDown or OnDropDownClose
    // call inside it.
    m_fromDropButton = true;
    SetDroppedDown(!m_droppedDown);
    m_fromDropButton = false;
}

void TzvComboBox::dropButtonReleased()
{
    // A press that closed the list has not moved the focus; one that opened it already did so in
    // SetDroppedDown.
    if (!m_droppedDown)
        m_edit->setFocus();
}

void TzvComboBox::editFocusLeft()
{
    // Qt has already set the new focus widget when the edit is told it lost the focus. It is null
    // when no widget of the application has it, which counts as leaving.
    const QWidget *focus = QApplication::focusWidget();
    const bool stillHere = focus && (focus == this || isAncestorOf(focus));
    if (stillHere)
        return;
    SetDroppedDown(false);
    // A search still waiting for the pause is run now, so the selection matches the typed text
    // before the focus moves on.
    if (m_keyTimer->isActive()) {
        m_keyTimer->stop();
        if (LongList() && m_search.ChangePending)
            FwdChangeDelayed();
    }
    m_search.Typed.clear();
}

// ---- typing

QString TzvComboBox::editText() const
{
    // In check-box mode the edit shows the ticked items, so the text to search for is kept apart
    // in m_search.Typed.
    return CheckBoxes() ? m_search.Typed : m_edit->text();
}

int TzvComboBox::selStart() const
{
    if (CheckBoxes())
        return int(m_search.Typed.size());
    // After completion the added tail is selected and the cursor may stand at its end; the start
    // of the selection is where the typed part stops.
    return m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
}

void TzvComboBox::typeInCheckList(const QString &text)
{
    m_search.Typed += text;
    // Appending does not touch the edit, so no textChanged comes and the change has to be reported
    // by hand.
    FwdChange();
}

void TzvComboBox::setEditText(const QString &text)
{
    // Unlike SetEditText, this changes the visible text alone: no search starts, and the
    // remembered match and the selection are left to the caller.
    InternalEditScope internal(m_internalEdit);
    m_edit->setText(text);
}

void TzvComboBox::setSelection(int from, int to)
{
    // The end is exclusive: 2 and 5 select three characters from position 2.
    m_edit->setSelection(from, to - from);
}

int TzvComboBox::selectString(const QString &typed)
{
    return m_list->SelectString(typed);
}

int TzvComboBox::verifyUnique(int index, const QString &typed)
{
    return m_list->VerifyUnique(index, typed);
}

int TzvComboBox::itemIndex() const
{
    return m_list->ItemIndex();
}

QString TzvComboBox::editBoxText(int index)
{
    return GetEditBoxText(index);
}

void TzvComboBox::changed()
{
    if (m_onChange)
        m_onChange(this);
}

void TzvComboBox::FwdChange()
{
    if (m_internalEdit)
        return;
    // Set before the choice below, so that whichever of the later triggers comes first knows there
    // is a search to run.
    m_search.ChangePending = true;
    if (LongList() && m_keyIsDown)
        return; // the pause timer, Enter or leaving the combo runs the search
    FwdChangeDelayed();
}

void TzvComboBox::FwdChangeDelayed()
{
    // The search gets the combo itself and so works on the current edit and list, not on a copy
    // taken when the key was pressed.
    m_search.Step(*this);
}

bool TzvComboBox::FwdKeyDown(QKeyEvent *event)
{
    int key = event->key();
    // Enter does not wait for the pause: the search runs first, so the handler and the selection
    // below see its result.
    if (isEnter(key) && LongList() && m_search.ChangePending)
        FwdChangeDelayed();
    // Each key puts off the pause; FwdKeyUp starts it again.
    m_keyTimer->stop();
    if (m_onKeyDown)
        m_onKeyDown(this, key, event->modifiers());
    if (key == 0) {
        event->accept();
        return true;
    }

    // Noted before anything below can open or close the list. Enter or Escape with check boxes
    // closes it through the panel's buttons, and the key must still count as the one that closed
    // it.
    const bool wasDropped = m_droppedDown;
    bool used = false;
    if (isNavigation(key)) {
        m_search.Typed.clear(); // the arrows leave what was typed

        if (m_style != orcsSimple && !m_droppedDown)
            SetDroppedDown(true);
        if (m_list->ItemIndex() < 0) {
            m_list->m_engine.setCaretIndex(-1);
            if (UniqueAutoComplete()) {
                // Only the text before the selection is looked up. A match at row 4 puts the caret
                // on row 3 and a match at row 0 gives -1, so the key is then applied from just
                // before the match.
                const int first = m_list->m_store.findPrefix(-1, m_edit->text().left(selStart()));
                if (first >= 0) {
                    m_list->m_engine.setCaretIndex(first - 1);
                    m_list->SetItemIndex(first - 1);
                }
            }
        }
        m_list->DoKeyDown(key);
        used = true;
    }
    if (isNavigation(key) || isEnter(key)) {
        // Makes the caret's row the selection, for Enter too; the edit text is then taken from
        // that row.
        m_list->DoKeyDown(TzvListBox::KeySelectCaret);
        if (m_list->ItemIndex() >= 0) {
            setEditText(GetEditBoxText(m_list->ItemIndex()));
            m_search.LastMatch = m_edit->text();
        }
    }
    if (key == Qt::Key_Backspace) {
        const int caret = selStart();
        {
            // The completed tail is cut off first. With "ab" typed and "cd" completed, the text
            // becomes "ab" and the edit then deletes the "b"; otherwise its backspace would remove
            // just the selected "cd". The inner block ends the scope before FwdChange, which
            // returns at once while the flag is held.
            InternalEditScope internal(m_internalEdit);
            m_edit->setText(CheckBoxes() ? GetEditBoxText(m_list->ItemIndex()) : m_edit->text().left(caret));
            if (!CheckBoxes())
                m_edit->setCursorPosition(caret);
        }
        m_search.LastTyped.clear();
        if (CheckBoxes()) {
            // The read-only edit takes no backspace of its own: the typed text loses its last
            // character here and the search runs again.
            m_search.Typed.chop(1);
            FwdChange();
            used = true;
        }
    }
    if (key == Qt::Key_F4 && m_style != orcsSimple) {
        SetDroppedDown(!m_droppedDown);
        used = true;
    }
    if (key == Qt::Key_Space && CheckBoxes()) {
        m_list->ToggleCheckBox(m_list->ItemIndex());
        used = true;
    }
    if (wasDropped && m_style != orcsSimple && CheckBoxes()) {
        if (isEnter(key))
            DropPanelBtnPressed(true, true);
        else if (key == Qt::Key_Escape)
            DropPanelBtnPressed(false, true);
    }
    // Until FwdKeyUp clears this, changes to a long list's text are marked as pending instead of
    // searched for at every key.
    m_keyIsDown = true;

    if (isEnter(key) || key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        if (wasDropped && key != Qt::Key_Tab && key != Qt::Key_Backtab) {
            // The key closed the list; it goes no further, so the form's default or cancel
            // button does not act on it as well.
            SetDroppedDown(false);
            event->accept();
        } else {
            // True tells the edit to leave the key alone, while the ignored event lets Qt offer it
            // to the parent.
            event->ignore(); // on to the form: default and cancel buttons, focus moves
        }
        return true;
    }
    if (used)
        event->accept();
    return used;
}

bool TzvComboBox::FwdKeyPress(QKeyEvent *event)
{
    const QString typed = event->text();
    if (typed.isEmpty())
        return false;
    QChar key = typed.at(0);
    if (key == u'\t' || key == u'\r')
        return true;
    // Space ticks the current item in FwdKeyDown, so as a character it must not reach the search.
    if (key == u' ' && CheckBoxes()) {
        event->accept();
        return true;
    }
    if (!m_onKeyPress)
        return false;
    const QChar before = key;
    m_onKeyPress(this, key);
    if (key.isNull()) {
        event->accept();
        return true;
    }
    // The edit picks this up right after the call returns, so a handler that changes "a" to "A"
    // makes the edit receive "A". A null character instead drops the key.
    if (key != before)
        m_edit->m_replaced = QString(key);
    return false;
}

void TzvComboBox::FwdKeyUp(QKeyEvent *event)
{
    m_keyIsDown = false;
    int key = event->key();
    // Ignored so that the release goes on to the form as the press may have done.
    if (isEnter(key) || key == Qt::Key_Escape || key == Qt::Key_Tab)
        event->ignore();
    if (m_onKeyUp)
        m_onKeyUp(this, key, event->modifiers());
    startKeyTimer();
}

void TzvComboBox::startKeyTimer()
{
    // Restarting on each release means the delay counts from the last key. Without a long list or
    // a pause handler nothing waits for it.
    if (LongList() || m_onKeyPause)
        m_keyTimer->start(m_timerDelay);
}

void TzvComboBox::keyTimerExpired()
{
    m_keyTimer->stop();
    // The search comes first, so OnKeyPause sees the selection that belongs to the typed text.
    if (LongList() && m_search.ChangePending)
        FwdChangeDelayed();
    if (m_onKeyPause)
        m_onKeyPause(this);
}

void TzvComboBox::FwdClick()
{
    const int index = m_list->ItemIndex();
    if (index >= 0) {
        m_list->m_engine.setCaretIndex(index);
        // The row's text is set without a search, and LastMatch is brought into line by hand
        // because the search did not find this row.
        setEditText(GetEditBoxText(index));
        m_search.LastMatch = m_edit->text();
        if (!CheckBoxes() && m_autoSelect)
            postSelectAll();
        m_edit->setFocus();
    }
    if (m_onClick)
        m_onClick(this);
    // With check boxes a click does not report a change here; that happens on closing, or in
    // CheckBoxSelected for the simple style.
    if (!CheckBoxes() && m_onChange)
        m_onChange(this);
}

void TzvComboBox::CheckBoxSelected(int index)
{
    Q_UNUSED(index);
    if (!CheckBoxes())
        return;
    UpdateCheckEditBoxText();
    // The simple style never closes its list, so each tick is reported at once.
    if (m_style == orcsSimple && m_onChange)
        m_onChange(this);
}

void TzvComboBox::postSelectAll()
{
    // A zero timer runs after the current event is finished, when focus and cursor changes still
    // under way can no longer undo the selection. The edit may be deleted by then, hence the
    // QPointer.
    ui::Timer::singleShot(0, m_edit, [edit = QPointer<QLineEdit>(m_edit)] {
        if (edit)
            edit->selectAll();
    });
}

// ---- selection and text

void TzvComboBox::SetEditText(const QString &value)
{
    setEditText(value);
    m_search.LastMatch = m_edit->text();
    m_search.LastTyped.clear();
    postSelectAll();
}

void TzvComboBox::SetItemIndex(int Index)
{
    const bool tips = m_list->ItemTipEnable();
    // Moving the selection and the caret by code must not bring up an item tip; the user's setting
    // is put back afterwards.
    m_list->SetItemTipEnable(false);
    m_list->SetItemIndex(Index);
    m_list->hideTip();
    if (Index == -1)
        m_list->m_engine.setCaretIndex(-1);
    else
        m_list->SetFocusIndex(Index);
    m_list->SetItemTipEnable(tips);
    // The index is read back from the list, so the edit shows the row the list really holds. With
    // check boxes the text is made from all ticked items whatever the index.
    SetEditText(GetEditBoxText(m_list->ItemIndex()));
}

QString TzvComboBox::GetText() const
{
    return m_edit->text();
}

void TzvComboBox::SetText(const QString &Text)
{
    // Not shielded, unlike setEditText: a text that differs from the present one passes through
    // FwdChange and can start a search as typing does.
    m_edit->setText(Text);
}

void TzvComboBox::SetTextAutoComplete(const QString &Text)
{
    // The text is set silently and the search called directly, so it runs once and at once, even
    // for a long list. The cursor goes to the end so that the whole text counts as typed.
    setEditText(Text);
    m_edit->setCursorPosition(int(Text.size()));
    FwdChangeDelayed();
}

QString TzvComboBox::GetEditBoxText(int Index)
{
    if (!CheckBoxes())
        return m_list->GetDisplayText(Index);
    // The index is not used with check boxes. Ticked items "Red" and "Blue" give "Red, Blue" with
    // a count of 2 for OnCheckedText; with none ticked the handler still runs, with 0 and an empty
    // text.
    QStringList checked;
    for (int i = 0; i < m_list->Count(); ++i) {
        if (m_list->GetChecked(i))
            checked.append(m_list->GetDisplayText(i));
    }
    QString text = checked.join(QStringLiteral(", "));
    if (m_onCheckedText)
        m_onCheckedText(m_list, int(checked.size()), text);
    return text;
}

void TzvComboBox::UpdateCheckEditBoxText()
{
    if (!CheckBoxes())
        return;
    setEditText(GetEditBoxText(-1));
    m_edit->deselect();
}

void TzvComboBox::DropPanelBtnPressed(bool OKBtn, bool AutoClose)
{
    if (m_dropPanel)
        m_dropPanel->press(OKBtn ? 1 : 0);
    // Cancel restores the ticks before the list closes, so the comparison in SetDroppedDown finds
    // no difference and OnChange stays quiet.
    if (!OKBtn)
        m_list->SetCheckedString(m_checksAtDropDown);
    if (AutoClose) {
        m_list->m_keepOpen = false;
        SetDroppedDown(false);
    }
    UpdateCheckEditBoxText();
}

void TzvComboBox::Clear()
{
    m_list->Clear();
    // Set without a search, which would otherwise run against the list just emptied.
    setEditText(QString());
    m_search.LastMatch.clear();
    m_search.LastTyped.clear();
}

int TzvComboBox::SelectByID(const QString &ID)
{
    const int index = m_list->SelectByID(ID);
    // The list's own selection does not reach the edit; going through SetItemIndex brings the
    // text, the caret and the remembered match along.
    SetItemIndex(index);
    return index;
}

int TzvComboBox::SelectByIEN(qint64 IEN)
{
    const int index = m_list->SelectByIEN(IEN);
    SetItemIndex(index);
    return index;
}

int TzvComboBox::SetExactByIEN(qint64 IEN, const QString &AnItem)
{
    const int index = m_list->SetExactByIEN(IEN, AnItem);
    SetItemIndex(index);
    return index;
}

void TzvComboBox::SetChecked(int Index, bool Value)
{
    m_list->SetChecked(Index, Value);
    // Ticking an item limits the combo to list items; unticking does not lift that.
    if (Value)
        m_search.ListItemsOnly = true;
}

void TzvComboBox::SetCheckedString(const QString &Value)
{
    m_list->SetCheckedString(Value);
    UpdateCheckEditBoxText();
}

void TzvComboBox::SelectAll()
{
    m_edit->selectAll();
}

int TzvComboBox::GetSelStart() const
{
    return selStart();
}

void TzvComboBox::SetSelStart(int start)
{
    m_edit->setCursorPosition(start);
}

int TzvComboBox::GetSelLength() const
{
    return int(m_edit->selectedText().size());
}

void TzvComboBox::SetSelLength(int length)
{
    // The selection starts where the present one starts, or at the cursor when nothing is
    // selected.
    m_edit->setSelection(selStart(), length);
}

QString TzvComboBox::GetSelText() const
{
    return m_edit->selectedText();
}

void TzvComboBox::SetSelText(const QString &text)
{
    // QLineEdit's insert replaces the selection. The change is not shielded, so it can start a
    // search as typed text does.
    m_edit->insert(text);
}

namespace {

QAccessibleInterface *makeComboAccessible(QWidget *widget)
{
    // The cast holds because this factory is registered for the combo's own meta-object below.
    return new TzvComboBoxAccessible(static_cast<TzvComboBox *>(widget));
}

QAccessibleInterface *makeComboEditAccessible(QWidget *widget)
{
    auto *edit = static_cast<TzvComboEdit *>(widget);
    // Without its combo the edit has nothing to describe, as when the combo is being destroyed.
    if (!edit->m_combo)
        return nullptr;
    return new TzvComboEditAccessible(edit, edit->m_combo);
}

// Runs during static initialisation, before a combo can be asked for its interface. The edit is
// declared with Q_OBJECT so that it has a meta-object of its own to register.
const bool g_comboAccessible = ui::registerAccessible(TzvComboBox::staticMetaObject, &makeComboAccessible)
                               && ui::registerAccessible(TzvComboEdit::staticMetaObject, &makeComboEditAccessible);

} // namespace

} // namespace zv

#include "TzvComboBox.moc"
