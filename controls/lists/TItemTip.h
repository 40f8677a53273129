#pragma once

#include "controls/zvControlsExport.h"

#include <QPointer>
#include <QWidget>

namespace zv {

class TzvListBox;

// The one window that shows a list item's whole text over the item, shared by every list
// box of the process. Boxes count themselves in and out; the last one out frees it. Any key
// press hides it; the mouse passes through it to the box below.
class ZV_CONTROLS_EXPORT TItemTip : public QWidget
{
    Q_OBJECT

public:
    // The shared tip, created on first use.
    static TItemTip *Instance();
    // Null when no tip exists.
    static TItemTip *Existing();
    static void CountIn();
    static void CountOut(TzvListBox *box);

    // Shows item index of box at the screen point (its y less 2).
    void Show(TzvListBox *box, int index, const QPoint &screenPoint, bool catchMouse);
    void Hide();
    // The box it shows an item of, the item and its text; null, -1 and empty when hidden.
    TzvListBox *Box() const;
    int Item() const { return m_index; }
    QString Text() const { return m_text; }
    // Re-reads the shown item's text (its object changed).
    void Refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TItemTip();

    QPointer<TzvListBox> m_box;
    int m_index = -1;
    QString m_text;
    bool m_selected = false;
};

} // namespace zv
