#pragma once

#include "common/zvCommonExport.h"

#include <QColor>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

namespace zv {

// Gradient colours used when a caller passes an invalid colour (the "default" value).
ZV_COMMON_EXPORT extern QColor DefaultColor;
ZV_COMMON_EXPORT extern QColor DefaultColor2;

// A message that does not stop the program: a small window on top that sizes itself to its
// text, cascades from the screen's centre when several are open, and frees itself on close.
class ZV_COMMON_EXPORT TfrmModelessDialog : public QDialog
{
    Q_OBJECT

public:
    // The new window, or nullptr when caption and text are both empty.
    static TfrmModelessDialog *Execute(const QString &caption, const QString &text, QWidget *owner = nullptr,
                                       bool quiet = false, const QColor &startColor = QColor(),
                                       const QColor &endColor = QColor());
    // The same window, built and placed but neither shown nor followed by pending messages:
    // for a caller that must not run the event loop (the broker while it reconnects).
    static TfrmModelessDialog *Prepare(const QString &caption, const QString &text, QWidget *owner = nullptr,
                                       bool quiet = false, const QColor &startColor = QColor(),
                                       const QColor &endColor = QColor());

    explicit TfrmModelessDialog(QWidget *owner = nullptr);
    ~TfrmModelessDialog() override;

    static int OpenCount();
    // Replaces the message (same line rules as Execute); the window grows when a line needs it.
    void SetMessage(const QString &text);
    // Gives the window a button below the message (objectName "btnCancel") that rejects it, for
    // a wait the user may end; rejected() tells the caller. Escape and the title bar's close
    // box reject it too. Returns the button; a second call returns the same one.
    QPushButton *AddCancelButton(const QString &caption = QStringLiteral("Cancel"));

    QLabel *pnlMsg = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // Where the message panel and the button go within the window.
    void layoutContents();

    QColor m_start;
    QColor m_end;
    int m_minPanelHeight = 0;
    QPoint m_dragFrom;
};

} // namespace zv
