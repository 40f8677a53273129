#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractButton;
class QEvent;
class QLineEdit;
class QPushButton;
class QWidget;

namespace modShared {

// A lookup box: a text box naming a record, the "..." button that looks its text up, and the
// record's key beside the text. Every form's lookup boxes are these, with one key rule:
// - The key belongs to the text it was accepted with (set() by the form, or chosen in the
//   lookup): a hand edit drops it, so an emptied box sends an empty key and a typed-over one
//   names nothing until it is looked up.
// - Leaving the box with changed text looks it up (leaving for Cancel does not; a mouse press
//   on a button of the form lets that button's click go first).
// - A save first settles, in tab order, every box whose text differs from its accepted text,
//   whether or not the focus left it (settleLookupBoxes). A lookup the save started that was
//   cancelled, failed or chose nothing stops the save with the focus in that box, whatever
//   the box shows afterwards.
// While "..." is hidden or off the text is free text: its own value, without a key, never
// looked up. Text the form puts in without set() has no key and is not looked up.
class LookupBox : public QObject
{
    Q_OBJECT
public:
    // What a lookup that leaving or a save started leaves in the box when it ended without a
    // choice (cancelled, failed or nothing chosen): the typed text, nothing, or the last
    // accepted choice. What "..." leaves is its handler's business.
    enum class NoChoice { KeepsText, Empties, RestoresChoice };
    // What "..." searches while the box shows its accepted choice: the shown name, or afresh
    // (an empty search), the box emptied first when ClearsFirst.
    enum class ChosenSearch { SearchesText, Afresh, ClearsFirst };

    // Lookup is the form's "..." handler: it looks the box's text up, puts a chosen record in
    // with set() and answers whether it did (false when the user cancelled, it failed or
    // nothing was chosen). The box belongs to Edit; Button's click runs the handler.
    LookupBox(QLineEdit *Edit, QPushButton *Button, std::function<bool()> Lookup);
    // A box looked up in the general lookup (frmLookup) in Mode.
    LookupBox(QLineEdit *Edit, QPushButton *Button, int Mode);

    QLineEdit *edit() const;
    QPushButton *button() const;

    // The key of the shown text: empty unless the text is the one it was accepted with.
    QString key() const;
    // The text and its key, accepted as the box's value.
    void set(const QString &Text, const QString &Key);
    void clear() { set(QString(), QString()); }
    // The text stays but stands for no record any more: leaving and a save look it up.
    void forgetChoice();
    QString acceptedText() const { return m_acceptedText; }
    // "..." hidden or off while the box is on: the text is free text.
    bool isFreeText() const;
    // The text was typed over the accepted one and names no record yet: leaving and a save
    // look it up.
    bool isChanged() const;

    // Runs the lookup now, as "..." does. False when it ended without a choice or the text
    // still names nothing.
    bool lookUp();
    // For a save: looks a changed text up. False, with the focus put in the box, when that
    // lookup ended without a choice, whatever the box shows afterwards.
    bool settle();

    // The general lookup's mode and screen ("*", the default, keeps the mode's own).
    int mode() const { return m_mode; }
    void setMode(int Mode) { m_mode = Mode; }
    void setScreen(const QString &Screen) { m_screen = Screen; }
    void setChosenSearch(ChosenSearch Search) { m_chosenSearch = Search; }
    void setNoChoice(NoChoice Rule) { m_noChoice = Rule; }
    // An unexpected failure of the general lookup is reported under Module and Procedure.
    void setReportAs(const QString &Module, const QString &Procedure);
    // The button that becomes the default again when the focus leaves the box.
    void setDefaultAfterLeaving(QPushButton *Button);
    // The general lookup (frmLookup) on the box's text, over Parent: a chosen record goes in.
    // For a form's own "..." handler that does more around it.
    bool lookUpGeneral(QWidget *Parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend bool settleLookupBoxes(QWidget *Form);

    void leave(const QEvent *FocusOut);
    // The leave rule, once the focus change (or the click it came with) is over.
    void lookUpAfterLeaving();
    void lookUpIfLeft();
    void afterPressOn(QAbstractButton *Button);
    // The lookup leaving or a save runs: what NoChoice says follows a lookup without a choice.
    bool resolve();
    QString searchText();

    QPointer<QLineEdit> m_edit;
    QPointer<QPushButton> m_button;
    QPointer<QPushButton> m_defaultAfterLeaving;
    QPointer<QAbstractButton> m_pressed;
    std::function<bool()> m_lookup;
    QString m_acceptedText;
    QString m_acceptedKey;
    QString m_module;
    QString m_procedure;
    QString m_screen = QStringLiteral("*");
    int m_mode = 0;
    ChosenSearch m_chosenSearch = ChosenSearch::Afresh;
    NoChoice m_noChoice = NoChoice::KeepsText;
    bool m_leavePending = false;
    bool m_leaveQueued = false;
    bool m_lookingUp = false;
};

// The first step of every save: settles each lookup box of Form (in tab order) whose text was
// typed over and names no record, whether or not the focus ever left it (a mouse click on Save
// need not move it first, and a leave rule may still be waiting). False at the first box that
// stays unsettled; the focus is then in that box and the save stops.
bool settleLookupBoxes(QWidget *Form);

} // namespace modShared
