#pragma once

#include "common/host/IzvPrintX.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace zv::testkit {

// One report the print service was asked to show.
struct FakeReport
{
    QString operation; // "ReportText" or "ReportBox"
    QString text;
    QString title;
    QString headerText1;
    QString headerText2;
    QString pageBreak;
    int width = 0;
    bool allowPrint = false;
    bool modal = false;
    int handle = 0; // ReportBox only
};

// The host's print service: records reports, hands out window handles, answers the print
// prompt with what the test set.
class FakePrint : public IzvPrintX
{
public:
    void ReportText(const QString &Text, const QString &Title, const QString &HeaderText1,
                    const QString &HeaderText2, const QString &PageBreak, int Width, bool AllowPrint,
                    bool Modal) override;
    QString PrintPrompt(int Mode) override;
    QString FormatReport(const QString &Body, const QString &Title, const QString &HeaderText1,
                         const QString &HeaderText2, const QString &PageBreak, int Width, int Flags) override;
    int ReportBox(const QString &Text, const QString &Title, const QString &HeaderText1,
                  const QString &HeaderText2, const QString &PageBreak, int Width, bool AllowPrint,
                  bool Modal) override;
    void CloseReportBox(int Handle) override;
    bool ShowReportBox(int Handle, bool Show) override;

    void setPrintPromptAnswer(const QString &answer) { m_promptAnswer = answer; }
    // The laid-out page; without one the page is the title, the body and the header texts.
    void setFormatter(std::function<QString(const QString &body, const QString &title)> formatter)
    {
        m_formatter = std::move(formatter);
    }
    // Closes a window as the user would.
    void closeByUser(int handle) { m_open.remove(handle); }
    bool isOpen(int handle) const { return m_open.contains(handle); }

    const QList<FakeReport> &reports() const { return m_reports; }
    const QList<int> &promptModes() const { return m_promptModes; }
    const QList<int> &closed() const { return m_closed; }

private:
    QList<FakeReport> m_reports;
    QList<int> m_promptModes;
    QList<int> m_closed;
    QSet<int> m_open;
    QString m_promptAnswer;
    std::function<QString(const QString &, const QString &)> m_formatter;
    int m_lastHandle = 0;
};

} // namespace zv::testkit
