#pragma once

#include "platform/web/WebView.h"

#include <QList>
#include <QPointer>
#include <QStringList>

namespace zv::testkit {

// The browser for form tests: it records what it was asked and loads a page only when the
// test says so (complete()), as a real browser finishes after the call has returned.
class FakeWebView : public web::WebView
{
    Q_OBJECT
public:
    explicit FakeWebView(QWidget *parent = nullptr);

    void navigate(const QString &address) override;
    void goBack() override { m_actions << QStringLiteral("back"); }
    void goForward() override { m_actions << QStringLiteral("forward"); }
    void print() override { m_actions << QStringLiteral("print"); }
    void stop() override;
    void goSearch() override;
    bool isBusy() const override { return m_busy; }
    QString address() const override { return m_address; }
    QString title() const override { return m_title; }
    void focusView() override { ++m_focusCount; }

    // Ends the pending load: the page shown becomes address (the last one asked for when
    // empty) with the title, and downloadComplete is raised.
    void complete(const QString &title = {}, const QString &address = {});

    // Addresses asked for, in order; and "back", "forward", "print", "stop", "search".
    const QStringList &navigations() const { return m_navigations; }
    const QStringList &actions() const { return m_actions; }
    int focusCount() const { return m_focusCount; }
    void setBusy(bool busy) { m_busy = busy; }

private:
    QStringList m_navigations;
    QStringList m_actions;
    QString m_pending;
    QString m_address;
    QString m_title;
    bool m_busy = false;
    int m_focusCount = 0;
};

// Installs a factory making fake browsers while it lives; keeps the ones it made.
class FakeWebViews
{
public:
    FakeWebViews();
    ~FakeWebViews();
    FakeWebViews(const FakeWebViews &) = delete;
    FakeWebViews &operator=(const FakeWebViews &) = delete;

    // The browser made last (null when none, or when it is gone).
    FakeWebView *last() const { return m_made.isEmpty() ? nullptr : m_made.last().data(); }
    qsizetype count() const { return m_made.size(); }

private:
    web::WebViewFactory m_previous;
    QList<QPointer<FakeWebView>> m_made;
};

} // namespace zv::testkit
