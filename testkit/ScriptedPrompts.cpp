/*
 * Stands in for the user when code puts up a message box, form, file question or print dialog, and
 * answers from a queue of expectations. The builder calls append to m_expected, while during() and
 * optional() change the entry added last, so they must follow the call they refine. Each answering
 * handler logs the prompt in m_shown, takes the first fitting entry out of the queue, runs its
 * steps and returns its answer. Without a fit it records a failure and returns a cancelling value,
 * unless answerAnyWith() covers the message box. Construction installs the object as prompt
 * handler and destruction puts the previous one back.
 */
#include "testkit/ScriptedPrompts.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <gtest/gtest.h>

namespace zv::testkit {
namespace {

// Drops the namespace so a script can name a form by its bare class: in "zv::ui::Foo" the last
// "::" is at 6, and mid(8) leaves "Foo".
QString className(const QObject &o)
{
    QString name = QString::fromLatin1(o.metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

} // namespace

QString ScriptedPrompts::describe(const Expectation &e)
{
    switch (e.kind) {
    case Expectation::Form:
        return QStringLiteral("form ") + e.match;
    case Expectation::File:
        return QStringLiteral("file answer ") + e.paths.join(QLatin1Char(';'));
    case Expectation::Print:
        return QStringLiteral("print dialog");
    case Expectation::Message:
        break;
    }
    return QStringLiteral("prompt ") + e.match;
}

ScriptedPrompts::ScriptedPrompts()
{
    m_previous = zv::ui::setPromptHandler(this);
}

ScriptedPrompts::~ScriptedPrompts()
{
    zv::ui::setPromptHandler(m_previous);
    // A scripted answer nobody asked for means the code never put the question: the test
    // would otherwise pass for the wrong reason.
    for (const Expectation &e : std::as_const(m_expected)) {
        if (!e.optional)
            ADD_FAILURE() << "Scripted " << describe(e).toStdString() << " was never used";
    }
}

ScriptedPrompts &ScriptedPrompts::answer(int id, const QString &textPart, const QString &captionPart)
{
    Expectation e{Expectation::Message, textPart, captionPart, id, {}, {}};
    m_expected << e;
    return *this;
}

ScriptedPrompts &ScriptedPrompts::onForm(const QString &name, std::function<void(QDialog &)> script)
{
    Expectation e{Expectation::Form, name, {}, 0, std::move(script), {}};
    m_expected << e;
    return *this;
}

ScriptedPrompts &ScriptedPrompts::onFile(const QStringList &paths)
{
    Expectation e{Expectation::File, {}, {}, 0, {}, paths};
    m_expected << e;
    return *this;
}

ScriptedPrompts &ScriptedPrompts::onPrint(zv::ui::PrintRange range)
{
    Expectation e{Expectation::Print, {}, {}, 0, {}, {}};
    e.range = range;
    m_expected << e;
    return *this;
}

ScriptedPrompts &ScriptedPrompts::answerAnyWith(int id)
{
    // Zero doubles as "not set" in message(), so passing 0 leaves unexpected boxes failing.
    // Scripted answers still win, because this is looked at only after the queue was searched.
    m_anyAnswer = id;
    return *this;
}

ScriptedPrompts &ScriptedPrompts::during(std::function<void()> step)
{
    // With no entry to attach to, the step could never run, so the test fails here instead of
    // passing without it.
    if (m_expected.isEmpty()) {
        ADD_FAILURE() << "A step during a question needs an expectation to go with";
        return *this;
    }
    m_expected.last().steps << std::move(step);
    return *this;
}

// Without steps the event queue is left alone, so a plain answer returns without delivering posted
// events.
void ScriptedPrompts::runSteps(const QList<std::function<void()>> &steps)
{
    if (steps.isEmpty())
        return;
    for (const auto &step : steps)
        step();
    QCoreApplication::processEvents();
}

ScriptedPrompts &ScriptedPrompts::optional()
{
    // On an empty queue this is silently ignored, unlike during().
    if (!m_expected.isEmpty())
        m_expected.last().optional = true;
    return *this;
}

QStringList ScriptedPrompts::messages() const
{
    QStringList out;
    for (const Shown &s : m_shown) {
        if (s.kind == QLatin1String("message"))
            out << s.text;
    }
    return out;
}

QStringList ScriptedPrompts::unused() const
{
    QStringList out;
    for (const Expectation &e : m_expected)
        out << describe(e);
    return out;
}

int ScriptedPrompts::message(const zv::ui::MessageRequest &request)
{
    m_shown << Shown{QStringLiteral("message"), request.caption, request.text, request.flags, request.buttonTexts};
    for (qsizetype i = 0; i < m_expected.size(); ++i) {
        const Expectation &e = m_expected[i];
        if (e.kind != Expectation::Message)
            continue;
        // Both parts must fit, and queue order decides: a broad expectation added before a narrow
        // one takes the box meant for the narrow one.
        if (!request.text.contains(e.match) || !request.caption.contains(e.captionMatch))
            continue;
        // Copied out first, because e refers into the list and is no longer valid after
        // removeAt().
        const int id = e.answer;
        const auto steps = e.steps;
        m_expected.removeAt(i); // before the steps, which may put questions of their own
        runSteps(steps);
        return id;
    }
    if (m_anyAnswer)
        return m_anyAnswer;
    ADD_FAILURE() << "Unexpected message box \"" << request.caption.toStdString() << "\": "
                  << request.text.toStdString();
    return zv::ui::IDCANCEL;
}

int ScriptedPrompts::runModal(QDialog &dialog)
{
    const QString cls = className(dialog);
    m_shown << Shown{QStringLiteral("form"), cls, dialog.objectName(), 0};
    for (qsizetype i = 0; i < m_expected.size(); ++i) {
        const Expectation &e = m_expected[i];
        // The name may be either the bare class name or the objectName, so two forms of one class
        // can be told apart by objectName.
        if (e.kind != Expectation::Form || (e.match != cls && e.match != dialog.objectName()))
            continue;
        auto script = e.script;
        const auto steps = e.steps;
        m_expected.removeAt(i);
        // A step or the script may delete the dialog, so guard is checked after each of them
        // before the dialog is touched again; a deleted form counts as 0, which is Rejected.
        QPointer<QDialog> guard(&dialog);
        // Clears what an earlier run of the same dialog left, so the result returned below belongs
        // to this run.
        dialog.setResult(0);
        dialog.show();
        QCoreApplication::processEvents();
        runSteps(steps);
        if (!guard)
            return 0;
        // A step may already have closed the form; the script is then skipped and the result of
        // that closing is returned.
        if (dialog.isVisible())
            script(dialog);
        if (!guard)
            return 0;
        if (dialog.isVisible()) {
            ADD_FAILURE() << "The script left form " << cls.toStdString() << " open";
            dialog.reject();
        }
        return dialog.result();
    }
    ADD_FAILURE() << "Unexpected form " << cls.toStdString() << " (" << dialog.objectName().toStdString()
                  << ", \"" << dialog.windowTitle().toStdString() << "\")";
    return QDialog::Rejected;
}

QStringList ScriptedPrompts::chooseFiles(const zv::ui::FileRequest &request)
{
    m_shown << Shown{QStringLiteral("file"), request.caption, request.fileName, 0};
    for (qsizetype i = 0; i < m_expected.size(); ++i) {
        // Only the kind is compared, so file questions are answered strictly in the order they
        // were scripted, whatever their caption.
        if (m_expected[i].kind != Expectation::File)
            continue;
        const QStringList paths = m_expected[i].paths;
        const auto steps = m_expected[i].steps;
        m_expected.removeAt(i);
        runSteps(steps);
        return paths;
    }
    ADD_FAILURE() << "Unexpected file question \"" << request.caption.toStdString() << "\"";
    return {};
}

zv::ui::PrintRange ScriptedPrompts::choosePrint(const zv::ui::PrintRequest &request)
{
    m_shown << Shown{QStringLiteral("print"), request.title, QString(), request.selectionAllowed ? 1u : 0u};
    for (qsizetype i = 0; i < m_expected.size(); ++i) {
        if (m_expected[i].kind != Expectation::Print)
            continue;
        const zv::ui::PrintRange range = m_expected[i].range;
        const auto steps = m_expected[i].steps;
        m_expected.removeAt(i);
        runSteps(steps);
        return range;
    }
    ADD_FAILURE() << "Unexpected print dialog \"" << request.title.toStdString() << "\"";
    return zv::ui::PrintRange::Cancelled;
}

// Needs no expectation and cannot fail the test: the window is logged and shown, and the caller
// goes on at once.
void ScriptedPrompts::showModeless(QWidget &window)
{
    m_shown << Shown{QStringLiteral("modeless"), className(window), window.windowTitle(), 0};
    window.show();
}

} // namespace zv::testkit
