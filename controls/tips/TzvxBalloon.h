#pragma once

#include "controls/zvControlsExport.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>


namespace zv {

// A persistent alert balloon pointing at a spot of its parent widget: an optional title
// icon, a title, a text and a close icon the user clicks to cancel the alert. It is a window
// of its own that follows the parent on the screen, shows and hides with the parent's form,
// and never takes the focus. Its texts are plain text.
class ZV_CONTROLS_EXPORT TzvxBalloon : public QWidget
{
    Q_OBJECT

public:
    enum TBalloonIcon { biNone, biInfo, biWarning, biError };
    enum TTipHPosition { thpCenter, thpLeft, thpRight };
    enum TTipVPosition { tvpCenter, tvpTop, tvpBottom };
    enum TIconState { isNormal, isHighlight, isPressed };
    using TNotifyEvent = std::function<void(TzvxBalloon *Sender)>;

    // The stem's height; the close icon moves down by it when the stem is on top.
    static constexpr int StemHeight = 17;

    // parent: the widget the balloon points at; the balloon goes with it.
    explicit TzvxBalloon(QWidget *parent = nullptr);
    ~TzvxBalloon() override;

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    TBalloonIcon Icon() const { return m_icon; }
    void SetIcon(TBalloonIcon icon);
    const QString &Text() const { return m_text; }
    void SetText(const QString &text);
    bool CloseIcon() const { return m_closeIcon; }
    void SetCloseIcon(bool closeIcon);
    // Kept for callers; a balloon that tracks its parent stays until it is hidden.
    int TipDuration() const { return m_tipDuration; }
    void SetTipDuration(int ms) { m_tipDuration = ms; }
    // The widest the balloon gets; longer text wraps.
    int TipWidth() const { return m_tipWidth; }
    void SetTipWidth(int width);
    TTipHPosition TipHPosition() const { return m_hPosition; }
    void SetTipHPosition(TTipHPosition position);
    TTipVPosition TipVPosition() const { return m_vPosition; }
    void SetTipVPosition(TTipVPosition position);
    int TipHOffset() const { return m_hOffset; }
    void SetTipHOffset(int offset);
    int TipVOffset() const { return m_vOffset; }
    void SetTipVOffset(int offset);
    const QColor &Color() const { return m_color; }
    void SetColor(const QColor &color);
    // The text colour (the balloon's font is the widget's font).
    const QColor &FontColor() const { return m_fontColor; }
    void SetFontColor(const QColor &color);
    // Shown over the balloon outside the close icon.
    const QString &Hint() const { return m_hint; }
    void SetHint(const QString &hint) { m_hint = hint; }
    // A click outside the close icon, and a click on it.
    void SetOnClick(TNotifyEvent handler) { m_onClick = std::move(handler); }
    void SetOnCancel(TNotifyEvent handler) { m_onCancel = std::move(handler); }

    // Whether the balloon is wanted (at first it is): it shows while it is, has a parent,
    // and the parent's form shows and is not minimised. Qt's show() and hide() last only
    // until the form next shows, hides or the balloon moves to another parent.
    bool Visible() const { return m_wantVisible; }
    void SetVisible(bool visible);

    // The form whose moves and visibility the balloon follows.
    QWidget *HookedForm() const { return m_hook; }
    // The stem's point on the screen: the parent's middle, edge or corner by TipHPosition
    // and TipVPosition, plus the offsets; (0, 0) without a parent.
    QPoint GetTipXY() const;
    // The close icon in the balloon's own coordinates; empty without one or while hidden.
    QRect IconRect() const;
    TIconState IconState() const { return m_iconState; }
    bool StemOnTop() const { return m_stemOnTop; }
    // The hint for a point of the balloon: over the close icon it says what a click does.
    QString HintAt(const QPoint &pos) const;
    // A tooltip text shown as written, whatever markup it seems to hold.
    static QString PlainTip(const QString &text);
    // Moves the balloon to its parent's place, once the events now queued have run.
    void Reposition();
    void UpdateTracking();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void ParentChanged();
    void Changed();
    void SetHook(QWidget *form);
    void Unhook();
    bool ShouldShow() const;
    void Relayout();
    void MoveToTip();
    void UpdateShape();
    void SetIconState(TIconState state);
    TIconState StateAt(const QPoint &pos, bool leftDown) const;
    void Fire(const TNotifyEvent &handler);
    void ShowHint(const QPoint &pos, const QPoint &globalPos);

    QString m_caption;
    TBalloonIcon m_icon = biNone;
    QString m_text;
    bool m_closeIcon = true;
    int m_tipDuration = 5000;
    int m_tipWidth = 300;
    TTipHPosition m_hPosition = thpCenter;
    TTipVPosition m_vPosition = tvpCenter;
    int m_hOffset = 0;
    int m_vOffset = 0;
    QColor m_color = QColor(192, 220, 192);
    QColor m_fontColor = QColor(Qt::black);
    QString m_hint;
    TNotifyEvent m_onClick;
    TNotifyEvent m_onCancel;

    bool m_wantVisible = true;
    bool m_destroying = false;
    bool m_repositionPosted = false;
    bool m_stemOnTop = true;
    int m_stemX = 0;
    TIconState m_iconState = isNormal;
    TIconState m_pressState = isNormal;
    bool m_pressed = false;
    QPointer<QWidget> m_hook;
    // The parent and its ancestors up to the form: any of them moving moves the stem.
    QList<QPointer<QWidget>> m_watched;
    QPixmap m_closeBitmaps[3];
};

} // namespace zv
