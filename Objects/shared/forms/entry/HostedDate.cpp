#include "Objects/shared/forms/entry/HostedDate.h"

#include "Objects/shared/SharedState.h"
#include "common/components/DateClassIds.h"
#include "common/components/_tavZvDat.h"
#include "common/components/tavZvDatSink.h"
#include "platform/ui/Guard.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QPointer>

namespace modShared {

HostedDate::HostedDate(const QString &Name, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(Name);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::StrongFocus);
}

HostedDate::~HostedDate()
{
    // The sink first, so nothing reaches this half-destroyed widget; then the control.
    try {
        m_events.disconnect();
    } catch (...) {
    }
    m_control.reset();
}

void HostedDate::placeInTabOrder(QWidget *Control)
{
    // Created after the form set its tab order, the control's widgets came last in the
    // window's focus chain; Tab would reach them after Cancel. They go where this stands.
    // Its top widget takes no focus of its own, so setTabOrder would skip it: it is moved
    // with a focus policy lent for the move, its focus proxy set aside meanwhile.
    QList<QWidget *> chain;
    for (QWidget *next = Control; next && (next == Control || Control->isAncestorOf(next)); next = next->nextInFocusChain())
        chain << next;
    const Qt::FocusPolicy policy = Control->focusPolicy();
    QWidget *proxy = Control->focusProxy();
    Control->setFocusProxy(nullptr);
    Control->setFocusPolicy(Qt::TabFocus);
    QWidget *before = this;
    for (QWidget *next : std::as_const(chain)) {
        if (next->focusPolicy() != Qt::NoFocus) {
            QWidget::setTabOrder(before, next);
            before = next;
        }
    }
    Control->setFocusPolicy(policy);
    Control->setFocusProxy(proxy);
}

void HostedDate::create(bool PastOnly)
{
    QWidget *widget = m_site.create(zv::dateids::tavZvDatProgId(), this);
    auto control = m_site.as<zv::_tavZvDat>();
    if (!control) {
        m_site.terminate();
        zv::com::IUnknown::throwNoInterface();
    }
    m_control = control;
    layout()->addWidget(widget);
    // A box made on a form already shown shows at once, not only when the event loop turns
    // (the layout's way), so the form's opening step can put the focus into it.
    if (isVisible())
        widget->show();
    placeInTabOrder(widget);
    setFocusProxy(widget);

    m_sink = std::make_shared<zv::tavZvDatSink>();
    // The control may call in while this widget is going: the handlers check it first.
    QPointer<HostedDate> self(this);
    m_sink->setOnNewDateEntered([self] {
        if (self && self->m_onNewDate)
            zv::ui::guard(self->m_onNewDate);
    });
    m_sink->setOnReferenceDate([self](zv::TDateTime &RefDate) {
        if (self && self->m_onReferenceDate)
            zv::ui::guard([&] { self->m_onReferenceDate(RefDate); });
    });
    m_events.connect(m_site.control(), m_sink);

    m_control->SetBackColor(QString::fromLatin1(WindowBackColor));
    m_control->SetValue(QString());
    m_control->SetEnabled(true);
    m_control->SetRequireTime(false);
    m_control->SetDateOnly(true);
    m_control->SetExactOnly(true);
    m_control->SetPastOnly(PastOnly);
    m_site.show();
}

void HostedDate::setOnLeft(std::function<void(QWidget *Next)> Handler)
{
    m_onLeft = std::move(Handler);
    if (m_watchingFocus)
        return;
    m_watchingFocus = true;
    // After the control's own check of its text, which runs as its box loses the focus.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const auto inside = [this](const QWidget *w) { return w == this || isAncestorOf(w); };
        if (m_onLeft && old && now && now->window() == window() && inside(old) && !inside(now))
            zv::ui::guard([&] { m_onLeft(now); });
    });
}

QString HostedDate::value() const
{
    return m_control ? m_control->Value() : QString();
}

void HostedDate::setValue(const QString &Text)
{
    if (m_control)
        m_control->SetValue(Text);
}

void HostedDate::setDate(QDate Date)
{
    setValue(DateText(Date));
}

QString HostedDate::DateText(QDate Date)
{
    return Date.isValid() ? Date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

void HostedDate::setDateTime(const QDateTime &Value)
{
    setValue(DateTimeText(Value));
}

QString HostedDate::DateTimeText(const QDateTime &Value)
{
    // The C locale's AM and PM, whatever the user's.
    return Value.isValid() ? QLocale::c().toString(Value, QStringLiteral("MM/dd/yyyy h:mm AP")) : QString();
}

void HostedDate::countFromServerNow()
{
    setOnReferenceDate([](zv::TDateTime &RefDate) {
        if (HostSession)
            RefDate = zv::TDateTime(HostSession->ServerNow());
    });
}

} // namespace modShared
