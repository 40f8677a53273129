#pragma once

#include "controls/zvControlsExport.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace zv {

// A caption drawn with inner offsets; it sizes itself to the caption plus the offsets.
class ZV_CONTROLS_EXPORT TzvOffsetLabel : public QWidget
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TzvOffsetLabel *sender)>;

    explicit TzvOffsetLabel(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    int HorzOffset() const { return m_horzOffset; }
    void SetHorzOffset(int offset);
    int VertOffset() const { return m_vertOffset; }
    void SetVertOffset(int offset);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wrap);
    // A transparent label paints no background.
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    // The background; the window colour until set.
    QColor Color() const;
    void SetColor(const QColor &color);

    // Where the caption is drawn: the client area moved by the offsets.
    QRect TextRect() const;

    void SetOnClick(TNotifyEvent handler) { m_onClick = std::move(handler); }
    void SetOnDblClick(TNotifyEvent handler) { m_onDblClick = std::move(handler); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int textFlags() const;
    void AdjustBounds();

    QString m_caption;
    int m_horzOffset = 2;
    int m_vertOffset = 2;
    bool m_wordWrap = false;
    bool m_transparent = false;
    QColor m_color;
    TNotifyEvent m_onClick;
    TNotifyEvent m_onDblClick;
};

} // namespace zv
