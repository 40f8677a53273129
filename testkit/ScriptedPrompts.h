#pragma once

#include "platform/ui/Prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;

namespace zv::testkit {

// Answers the questions code puts to the user from a script, so tests never wait on a dialog.
// Each prompt takes the first expectation that matches it; a prompt nobody expected fails the
// test with its caption and text and is answered with Cancel. An expectation nobody took by
// the time the script is destroyed fails the test too, unless it was marked optional().
// Installed for its lifetime.
//
// A question is a door for everything else: while a box or form is open, timers tick, server
// events arrive and lists reload. during() puts a step behind the door of one expectation:
//
//     prompts.answer(ui::IDOK, "query has finished").during([&] { clock.advance(3000); });
//     prompts.onForm("frmAddAssoc", fill).during([&] { session.fireServerEvent("REFRESH"); });
//
// The step runs when the question is put, before it is answered (for a form: once it shows,
// before its script); then the events it posted are delivered, as the question's own event
// loop would. What the step asks in turn is answered from the script like any question.
class ScriptedPrompts : public zv::ui::PromptHandler
{
public:
    struct Shown
    {
        QString kind;     // "message", "form", "file", "modeless", "print"
        QString caption;  // title, or the form's class name
        QString text;     // message text, or the form's objectName
        unsigned flags = 0; // message flags; for "print" 1 when the selection was offered
        QStringList buttons = {}; // a message's own button captions, when it has any
    };

    ScriptedPrompts();
    ~ScriptedPrompts() override;

    // Answers the next message box whose text contains textPart (empty: any text).
    ScriptedPrompts &answer(int id, const QString &textPart = {}, const QString &captionPart = {});
    // Runs script on the next form whose objectName or class name (namespace aside) is name.
    // The form is shown first, as a modal run would; the script fills it and closes it
    // (accept, reject, or a click). A form the script leaves open fails the test.
    ScriptedPrompts &onForm(const QString &name, std::function<void(QDialog &)> script);
    // Answers the next file or folder question with paths (empty: cancelled).
    ScriptedPrompts &onFile(const QStringList &paths);
    // Answers the next print dialog with range.
    ScriptedPrompts &onPrint(zv::ui::PrintRange range);
    // Answers every message box with id instead of failing (for noisy paths a test does not check).
    ScriptedPrompts &answerAnyWith(int id);
    // Runs step while the question of the expectation added last is open (see above). Several
    // steps on one expectation run in the order given.
    ScriptedPrompts &during(std::function<void()> step);
    // Marks the expectation added last as one that may go unused (a question that comes only
    // on some runs); every other unused expectation fails the test.
    ScriptedPrompts &optional();

    const QList<Shown> &shown() const { return m_shown; }
    QStringList messages() const;  // texts of the message boxes shown, in order
    QStringList unused() const;    // expectations nobody took (optional ones too)
    void clearShown() { m_shown.clear(); }
    int beeps() const { return m_beeps; }

    int message(const zv::ui::MessageRequest &request) override;
    int runModal(QDialog &dialog) override;
    QStringList chooseFiles(const zv::ui::FileRequest &request) override;
    void showModeless(QWidget &window) override;
    void beep() override { ++m_beeps; }
    zv::ui::PrintRange choosePrint(const zv::ui::PrintRequest &request) override;

private:
    struct Expectation
    {
        enum Kind { Message, Form, File, Print } kind;
        QString match;
        QString captionMatch;
        int answer = 0;
        std::function<void(QDialog &)> script;
        QStringList paths;
        bool optional = false;
        zv::ui::PrintRange range = zv::ui::PrintRange::Cancelled;
        QList<std::function<void()>> steps{};
    };

    static QString describe(const Expectation &e);
    // Runs the steps of a taken expectation, then delivers what they posted.
    static void runSteps(const QList<std::function<void()>> &steps);

    zv::ui::PromptHandler *m_previous = nullptr;
    QList<Expectation> m_expected;
    QList<Shown> m_shown;
    int m_anyAnswer = 0;
    int m_beeps = 0;
};

} // namespace zv::testkit
