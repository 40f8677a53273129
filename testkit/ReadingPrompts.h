#pragma once

#include "platform/ui/Prompts.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace zv::testkit {

// Answers every question as a user who looks and goes back would: each form and window is read
// as a screen reader reads it (findAccessibilityProblems), then closed without saving; a
// message box is answered No or Cancel (or as answerWith() says), a file question cancelled.
// A form's own buttons that open further forms are pressed first (not those that save, close
// or delete), so the forms behind them are read too. Installed for its lifetime.
class ReadingPrompts : public zv::ui::PromptHandler
{
public:
    ReadingPrompts();
    ~ReadingPrompts() override;

    // Answers each message box whose text contains textPart with id instead.
    void answerWith(int id, const QString &textPart);

    int message(const zv::ui::MessageRequest &request) override;
    int runModal(QDialog &dialog) override;
    QStringList chooseFiles(const zv::ui::FileRequest &) override { return {}; }
    // A window that does not block stays open: it is its opener's to close.
    void showModeless(QWidget &window) override;

    // Reads a window once for each kind of it (a form opened from two places is read once).
    void read(QWidget &window, const QString &kind);
    // Forgets what was read, so the next look at a window of that kind reads it again.
    void readAgain(const QString &kind) { m_read.remove(kind); }
    // "12 windows read, 340 interactive elements, 0 problems:" and what they were.
    QString report() const;

    int interactive = 0;
    QStringList problems;
    QStringList windows;  // the kinds read, in order: a dialog's class name
    QStringList messages;

private:
    // Reads the window as it stands, into problems.
    void inspect(QWidget &window);
    void pressOpeningButtons(QWidget &form);

    zv::ui::PromptHandler *m_previous = nullptr;
    QList<QPair<QString, int>> m_answers;
    QSet<QString> m_read;
    int m_depth = 0;
};

} // namespace zv::testkit
