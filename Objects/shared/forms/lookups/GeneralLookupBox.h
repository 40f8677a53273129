#pragma once

#include "Objects/shared/forms/lookups/PendingLookup.h"

#include <QPointer>
#include <QString>

#include <functional>

class QLineEdit;
class QPushButton;
class QWidget;

namespace modShared {

// A provider or location box of an entry form: the text box naming a record that the general
// lookup (frmLookup) finds in one of its modes, the record's IEN kept beside it (its tag), the
// "..." button, and the text the box had when it was entered or last filled by the lookup.
// The form keeps its own focus handling and calls enter() and lookupAfterLeaving() from it.
class GeneralLookupBox : public PendingLookup
{
    Q_OBJECT
public:
    static constexpr int ProviderMode = 11;
    static constexpr int LocationMode = 14;

    // The box's text ends up in "^" arguments; typing in it makes Button the default.
    GeneralLookupBox(QLineEdit *Edit, QPushButton *Button, int Mode);

    QPushButton *button() const;
    int mode() const { return m_mode; }
    // The lookup mode the next search uses (a box whose form changes what it names).
    void setMode(int Mode) { m_mode = Mode; }
    // Off: "..." searches the text as it stands, the tag kept until a record is chosen, so a
    // cancelled search leaves the box as it was.
    void setClearsFirst(bool On) { m_clearsFirst = On; }
    QString tag() const { return m_tag; }
    void setTag(const QString &Tag) { m_tag = Tag; }
    // The text, then the tag; the text is remembered as the one the tag stands for.
    void set(const QString &Text, const QString &Tag);
    void clear() { set(QString(), QString()); }
    QString rememberedText() const { return m_remembered; }
    void setRememberedText(const QString &Text) { m_remembered = Text; }
    // Every change of the text drops the tag, so a tag never stands beside another text.
    void setTagFollowsText(bool On) { m_tagFollowsText = On; }

    // The focus enters: the text is selected and remembered, and "..." becomes the default
    // button while it is shown and enabled.
    void enter();
    // The lookup's screen: "*" (the default) keeps the mode's own, any other text replaces it.
    void setScreen(const QString &Screen) { m_screen = Screen; }
    // The "..." steps: a tag goes, taking its text along when that is unchanged (unless the
    // box does not clear first); then the lookup runs on the text. A chosen record fills text and tag, none empties both. False
    // when the user cancelled the lookup, which leaves the box as the first step made it.
    bool lookup(QWidget *Parent);
    // lookup() as a form's "..." handler runs it: an unexpected failure is reported
    // (ReportError) under the form's Module and the handler's Procedure, and gives false.
    bool lookupOrReport(QWidget *Parent, const QString &Module, const QString &Procedure);
    // The form's "..." handler, for a box that looks up its text when the focus leaves it (a
    // provider box; typed location text stays without a tag). Such a box is settled by a save.
    void setLeaveLookup(std::function<void()> Lookup);
    // The focus leaves: a changed text loses its tag; a text without one runs Lookup (the
    // form's "..." handler) and is emptied when that chose nothing.
    void resolve(const std::function<void()> &Lookup);
    // The same rule for a lookup box whose tag and remembered text its form keeps (the
    // education topic boxes).
    static void resolve(QLineEdit *Edit, const QString &Remembered, QString &Tag, const std::function<void()> &Lookup);

private:
    QPointer<QPushButton> m_button;
    int m_mode;
    QString m_screen = QStringLiteral("*");
    QString m_tag;
    QString m_remembered;
    std::function<void()> m_leaveLookup;
    bool m_tagFollowsText = false;
    bool m_clearsFirst = true;
};

} // namespace modShared
