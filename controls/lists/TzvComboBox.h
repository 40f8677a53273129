/*
 * Joins an edit part, a TzvListBox and a ComboSearch into one widget behind a single public
 * interface. The records, ticks and selected index are read from the list, so many properties are
 * inline calls straight through to it, while the settings that govern typing are kept in m_search.
 * The search rules work on the edit and the list through the privately inherited Parts interface,
 * which this class implements. Input comes the other way: the parts are friends, so they can hand
 * keys, clicks and text changes to the private Fwd members, and the owner hears of events through
 * stored handlers.
 */
#pragma once

#include "controls/lists/ComboSearch.h"
#include "controls/lists/TCheckBoxState.h"
#include "controls/lists/TzvListBox.h"
#include "controls/zvControlsExport.h"
#include "platform/com/Variant.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;
class QKeyEvent;
class QLineEdit;
class QToolButton;

namespace zv {

namespace ui {
class Timer;
}

// These are only declared here, so a member that relies on their base classes, such as one
// returning the edit as a QLineEdit, cannot have its body in this header.
class TzvComboEdit;
class TzvDropPanel;

// The accessible interface treats orcsSimple as the one style that does not drop down and handles
// the other two alike. orcsSimple has the value 1, so a zeroed style would mean orcsDropDown and
// not the style a new combo starts with.
enum TzvComboStyle { orcsDropDown, orcsSimple, orcsDropDownList };

// The combo box for "^"-piece records: an edit part to type in and a TzvListBox that shows
// the matching records, below the edit (simple style) or in a floating drop-down. Typing
// searches the list and completes the text with the first matching record; a long list asks
// its owner for the records after the typed text once the user pauses. With check boxes the
// edit shows the ticked records joined by ", ".
class ZV_CONTROLS_EXPORT TzvComboBox : public QWidget, private ComboSearch::Parts
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TzvComboBox *Sender)>;
    // Key may be changed by the handler (0: the key is dropped).
    using TKeyEvent = std::function<void(TzvComboBox *Sender, int &Key, Qt::KeyboardModifiers Shift)>;
    using TKeyPressEvent = std::function<void(TzvComboBox *Sender, QChar &Key)>;
    // Sender is the list part; Text may be rewritten.
    using TzvCheckComboTextEvent = std::function<void(TzvListBox *Sender, int NumChecked, QString &Text)>;
    using TzvNeedDataEvent = TzvListBox::TzvNeedDataEvent;
    using TzvSynonymCheckEvent = TzvListBox::TzvSynonymCheckEvent;

    explicit TzvComboBox(QWidget *parent = nullptr);
    ~TzvComboBox() override;

    // Parts.
    QLineEdit *Edit() const;
    TzvListBox *List() const { return m_list; }
    // The edit panel in check-box mode, else the edit part.
    QWidget *EditControl() const;
    QWidget *DropPanel() const;
    QToolButton *DropButton() const { return m_dropBtn; }

    // Properties.
    bool AutoSelect() const { return m_autoSelect; }
    // Only stores the flag; the call itself changes no selection.
    void SetAutoSelect(bool on) { m_autoSelect = on; }
    bool CaseChanged() const { return m_list->CaseChanged(); }
    void SetCaseChanged(bool on) { m_list->SetCaseChanged(on); }
    // Kept within 1..15.
    int CharsNeedMatch() const { return m_search.CharsNeedMatch; }
    // CharsNeedMatch() returns the field of m_search as it stands, so the range holds only while
    // every write to that field respects it.
    void SetCharsNeedMatch(int chars);
    QColor CheckBoxEditColor() const { return m_checkBoxEditColor; }
    void SetCheckBoxEditColor(const QColor &color);
    bool CheckBoxes() const { return m_search.CheckBoxes; }
    // The flag is kept in m_search and is tied to ListItemsOnly: SetListItemsOnly(false) also ends
    // check-box mode, after which EditControl() gives the edit itself again. Change the two
    // setters together.
    void SetCheckBoxes(bool on);
    bool CheckEntireLine() const { return m_list->CheckEntireLine(); }
    void SetCheckEntireLine(bool on) { m_list->SetCheckEntireLine(on); }
    QColor Color() const;
    void SetColor(const QColor &color);
    QChar Delimiter() const { return m_list->Delimiter(); }
    void SetDelimiter(QChar delimiter) { m_list->SetDelimiter(delimiter); }
    // Values of 0 or less are ignored.
    int DropDownCount() const { return m_dropDownCount; }
    // A refused value leaves the earlier count in place: after a call with 12, a call with 0 still
    // leaves DropDownCount() at 12.
    void SetDropDownCount(int count);
    bool FlatCheckBoxes() const { return m_list->FlatCheckBoxes(); }
    void SetFlatCheckBoxes(bool on) { m_list->SetFlatCheckBoxes(on); }
    bool ForceUpperCase() const { return m_list->ForceUpperCase(); }
    void SetForceUpperCase(bool on) { m_list->SetForceUpperCase(on); }
    bool HideSynonyms() const { return m_list->HideSynonyms(); }
    void SetHideSynonyms(bool on) { m_list->SetHideSynonyms(on); }
    int ItemHeight() const { return m_list->ItemHeight(); }
    void SetItemHeight(int height) { m_list->SetItemHeight(height); }
    // The strings come back by value, so editing the result does not change the records; hand the
    // edited list to SetItems().
    QStringList Items() const { return m_list->Items(); }
    void SetItems(const QStringList &items) { m_list->SetItems(items); }
    QColor ItemTipColor() const { return m_list->ItemTipColor(); }
    void SetItemTipColor(const QColor &color) { m_list->SetItemTipColor(color); }
    bool ItemTipEnable() const { return m_list->ItemTipEnable(); }
    void SetItemTipEnable(bool on) { m_list->SetItemTipEnable(on); }
    // Switching it off switches CheckBoxes off.
    bool ListItemsOnly() const { return m_search.ListItemsOnly; }
    void SetListItemsOnly(bool on);
    bool LongList() const { return m_list->LongList(); }
    void SetLongList(bool on) { m_list->SetLongList(on); }
    int LookupPiece() const { return m_list->LookupPiece(); }
    void SetLookupPiece(int piece) { m_list->SetLookupPiece(piece); }
    int MaxLength() const;
    void SetMaxLength(int length);
    QString Pieces() const { return m_list->Pieces(); }
    void SetPieces(const QString &pieces) { m_list->SetPieces(pieces); }
    bool Sorted() const { return m_list->Sorted(); }
    void SetSorted(bool on) { m_list->SetSorted(on); }
    QString SynonymChars() const { return m_list->SynonymChars(); }
    void SetSynonymChars(const QString &chars) { m_list->SetSynonymChars(chars); }
    bool TabPosInPixels() const { return m_list->TabPosInPixels(); }
    void SetTabPosInPixels(bool on) { m_list->SetTabPosInPixels(on); }
    QString TabPositions() const { return m_list->TabPositions(); }
    void SetTabPositions(const QString &positions) { m_list->SetTabPositions(positions); }
    TzvComboStyle Style() const { return m_style; }
    void SetStyle(TzvComboStyle style);
    int TimerDelay() const { return m_timerDelay; }
    // In milliseconds, stored without a range check. The call does not touch m_keyTimer, so a wait
    // already under way is not restarted here.
    void SetTimerDelay(int ms) { m_timerDelay = ms; }
    bool UniqueAutoComplete() const { return m_search.UniqueAutoComplete; }
    void SetUniqueAutoComplete(bool on) { m_search.UniqueAutoComplete = on; }
    bool DroppedDown() const { return m_droppedDown; }
    void SetDroppedDown(bool value);
    bool TemplateField() const { return m_templateField; }
    void SetTemplateField(bool on);

    // Events.
    void SetOnChange(TNotifyEvent handler) { m_onChange = std::move(handler); }
    void SetOnCheckedText(TzvCheckComboTextEvent handler) { m_onCheckedText = std::move(handler); }
    void SetOnClick(TNotifyEvent handler) { m_onClick = std::move(handler); }
    void SetOnDblClick(TNotifyEvent handler) { m_onDblClick = std::move(handler); }
    void SetOnDropDown(TNotifyEvent handler) { m_onDropDown = std::move(handler); }
    void SetOnDropDownClose(TNotifyEvent handler) { m_onDropDownClose = std::move(handler); }
    void SetOnKeyDown(TKeyEvent handler) { m_onKeyDown = std::move(handler); }
    void SetOnKeyPress(TKeyPressEvent handler) { m_onKeyPress = std::move(handler); }
    void SetOnKeyUp(TKeyEvent handler) { m_onKeyUp = std::move(handler); }
    void SetOnKeyPause(TNotifyEvent handler) { m_onKeyPause = std::move(handler); }
    void SetOnMouseClick(TNotifyEvent handler) { m_onMouseClick = std::move(handler); }
    // The list's data request, with the combo as Sender.
    void SetOnNeedData(TzvNeedDataEvent handler);
    // Goes straight to the list and leaves no copy in the combo, unlike the data request above,
    // which needs m_onNeedData because its Sender has to be the combo.
    void SetOnSynonymCheck(TzvSynonymCheckEvent handler) { m_list->SetOnSynonymCheck(std::move(handler)); }

    // Selection and text.
    int GetItemIndex() const { return m_list->ItemIndex(); }
    void SetItemIndex(int Index);
    QString GetText() const;
    // Sets the edit text as typed: the typing rule runs.
    void SetText(const QString &Text);
    void SetTextAutoComplete(const QString &Text);
    QString GetEditBoxText(int Index);
    void UpdateCheckEditBoxText();
    void DropPanelBtnPressed(bool OKBtn, bool AutoClose);
    void Clear();
    int GetShortCount() const { return m_list->ShortCount(); }

    // The list's operations.
    com::Variant GetID(int Index) const { return m_list->GetID(Index); }
    qint64 GetIEN(int Index) const { return m_list->GetIEN(Index); }
    com::Variant GetItemID() const { return m_list->GetItemID(); }
    qint64 GetItemIEN() const { return m_list->GetItemIEN(); }
    QString GetDisplayText(int Index) const { return m_list->GetDisplayText(Index); }
    com::Variant GetReference(int Index) const { return m_list->GetReference(Index); }
    void SetReference(int Index, const com::Variant &Value) { m_list->SetReference(Index, Value); }
    int AddReference(const QString &Text, const com::Variant &Value) { return m_list->AddReference(Text, Value); }
    void InsertReference(int Index, const QString &Text, const com::Variant &Value) { m_list->InsertReference(Index, Text, Value); }
    int IndexOfReference(const com::Variant &Value) const { return m_list->IndexOfReference(Value); }
    int SelectByID(const QString &ID);
    int SelectByIEN(qint64 IEN);
    int SetExactByIEN(qint64 IEN, const QString &AnItem);
    bool GetChecked(int Index) const { return m_list->GetChecked(Index); }
    // Reading a tick is a plain call to the list, but changing one also affects the edit, which
    // shows the ticked records as text. That is why this and SetCheckedString() are not inline
    // forwards like their getters.
    void SetChecked(int Index, bool Value);
    QString GetCheckedString() const { return m_list->GetCheckedString(); }
    void SetCheckedString(const QString &Value);
    int GetTopIndex() const { return m_list->TopIndex(); }
    void SetTopIndex(int Index) { m_list->SetTopIndex(Index); }
    void InitLongList(const QString &S) { m_list->InitLongList(S); }
    void ForDataUse(const QStringList &Strings) { m_list->ForDataUse(Strings); }
    void InsertSeparator() { m_list->InsertSeparator(); }
    void ClearTop() { m_list->ClearTop(); }

    // The edit's selection.
    void SelectAll();
    int GetSelStart() const;
    void SetSelStart(int start);
    int GetSelLength() const;
    void SetSelLength(int length);
    QString GetSelText() const;
    void SetSelText(const QString &text);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // Qt sends this when the combo moves within its parent. Dragging the whole window moves the
    // window and not the combo, so no move event arrives here in that case.
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;
    // By Qt's rule, returning true stops the event before the watched object sees it, and
    // returning false lets it go on.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Friendship lets the parts reach the private handlers below without making those callable by
    // users of the combo.
    friend class TzvListBox;
    friend class TzvComboEdit;
    friend class TzvDropPanel;

    // ComboSearch::Parts
    QString editText() const override;
    // These overrides are private, yet ComboSearch can call them through a Parts reference, since
    // access is checked against the base class. The inheritance is private too, so only members
    // and friends can turn a combo into that reference.
    int selStart() const override;
    void setEditText(const QString &text) override;
    void setSelection(int from, int to) override;
    int selectString(const QString &typed) override;
    int verifyUnique(int index, const QString &typed) override;
    int itemIndex() const override;
    QString editBoxText(int index) override;
    void changed() override;

    // Differs from the Parts override setEditText() only in its first letter. They are two
    // separate functions, so check the case when calling or renaming either.
    void SetEditText(const QString &value);
    void typeInCheckList(const QString &text);
    void FwdChange();
    void FwdChangeDelayed();
    // Returns true when the key is used up here (it goes no further).
    bool FwdKeyDown(QKeyEvent *event);
    bool FwdKeyPress(QKeyEvent *event);
    // Has no result, so unlike the two handlers above it cannot tell the caller that the key was
    // used up.
    void FwdKeyUp(QKeyEvent *event);
    void FwdClick();
    void CheckBoxSelected(int index);
    void keyTimerExpired();
    void startKeyTimer();
    void editFocusLeft();
    void dropButtonPressed();
    void dropButtonReleased();
    void layoutParts();
    void postSelectAll();

    TzvComboEdit *m_edit = nullptr;
    // Starts null like the other parts, yet the inline members above use it without a test. The
    // constructor has to set it before any of them can run, and it must stay set while the combo
    // is in use.
    TzvListBox *m_list = nullptr;
    QToolButton *m_dropBtn = nullptr;
    TzvDropPanel *m_dropPanel = nullptr;
    // Holds the edit in check-box mode, so the edit's parent widget is then this panel and not the
    // combo.
    QFrame *m_editPanel = nullptr;
    ui::Timer *m_keyTimer = nullptr;

    // Holds the only copy in this class of CharsNeedMatch, CheckBoxes, ListItemsOnly and
    // UniqueAutoComplete. The getters read it directly, so the search and the properties cannot
    // disagree.
    ComboSearch m_search;
    TzvComboStyle m_style = orcsSimple;
    bool m_autoSelect = true;
    QColor m_checkBoxEditColor;
    int m_dropDownCount = 8;
    int m_timerDelay = 1000;
    bool m_templateField = false;
    // The accessible interface reads this through DroppedDown() to decide whether the list counts
    // as a child, so it has to match what is on screen.
    bool m_droppedDown = false;
    bool m_internalEdit = false;
    bool m_keyIsDown = false;
    bool m_fromDropButton = false;
    bool m_inLayout = false;
    QString m_checksAtDropDown;

    // Any of these handlers may be empty. Calling an empty std::function throws
    // std::bad_function_call, so test a handler before each call.
    TNotifyEvent m_onChange;
    TzvCheckComboTextEvent m_onCheckedText;
    TNotifyEvent m_onClick;
    TNotifyEvent m_onDblClick;
    TNotifyEvent m_onDropDown;
    TNotifyEvent m_onDropDownClose;
    TKeyEvent m_onKeyDown;
    TKeyPressEvent m_onKeyPress;
    TKeyEvent m_onKeyUp;
    TNotifyEvent m_onKeyPause;
    TNotifyEvent m_onMouseClick;
    TzvNeedDataEvent m_onNeedData;
};

// The combo that is dropped down, if any (at most one in the process).
ZV_CONTROLS_EXPORT TzvComboBox *OpenCombo();

} // namespace zv
