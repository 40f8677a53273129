#pragma once

#include "controls/lists/SharedBitmaps.h"
#include "controls/checks/TzvCBImageIndexes.h"
#include "controls/lists/TCheckBoxState.h"
#include "controls/zvControlsExport.h"

#include <QCheckBox>
#include <QPointer>
#include <QRect>

namespace zv {


enum TGrayedStyle { gsNormal, gsQuestionMark, gsBlueQuestionMark };
// Where the text stands: taRightJustify puts it right of the box (the default).
enum TLeftRight { taLeftJustify, taRightJustify };

// A check box that draws itself with the library's shared pictures or a caller's images,
// with word wrap and automatic sizing, three looks of the grayed state, radio behaviour for
// boxes of one parent that share a group number, an order of the click cycle through the
// grayed state, and an associate whose controls are enabled only while the box is checked.
class ZV_CONTROLS_EXPORT TzvCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    // Creates and owns its image set; the last checked box of its group may be unchecked.
    explicit TzvCheckBox(QWidget *parent = nullptr);
    // Uses a shared image set it does not own; the last checked box of its group stays checked.
    TzvCheckBox(QWidget *parent, TzvCBImageIndexes *imageSet);

    bool AllowAllUnchecked() const { return m_allowAllUnchecked; }
    void SetAllowAllUnchecked(bool on);
    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool on) { m_allowGrayed = on; }
    QWidget *Associate() const { return m_associate; }
    void SetAssociate(QWidget *associate);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);
    QString Caption() const { return text(); }
    void SetCaption(const QString &caption);
    bool FocusOnBox() const { return m_focusOnBox; }
    void SetFocusOnBox(bool on);
    TGrayedStyle GrayedStyle() const { return m_grayedStyle; }
    void SetGrayedStyle(TGrayedStyle style);
    bool GrayedToChecked() const { return m_grayedToChecked; }
    void SetGrayedToChecked(bool on) { m_grayedToChecked = on; }
    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index);
    QString ImageIndexes() const;
    void SetImageIndexes(const QString &indexes);
    TImageList *ImageList() const;
    void SetImageList(TImageList *images);
    bool RadioStyle() const { return m_radioStyle; }
    void SetRadioStyle(bool on);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool on);
    TLeftRight Alignment() const { return m_alignment; }
    void SetAlignment(TLeftRight alignment);
    TCheckBoxState State() const;
    void SetState(TCheckBoxState state);
    bool Checked() const { return State() == cbChecked; }
    void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    TzvCBImageIndexes *ImageSet() const { return m_imageSet; }

    // The click cycle.
    void Toggle();

    // What drawing uses: the image-list index shown (-1 when a shared picture stands in),
    // the shared picture, and the text and focus rectangles.
    struct DrawData
    {
        int listIndex = -1;
        TImageIndexes shared = iiUnchecked;
        QSize imageSize;
        QRect textRect;
        QRect focusRect;
    };
    DrawData GetDrawData() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void init();
    void stateChangedHere();
    void copyAllowAllUncheckedToGroup();
    QList<TzvCheckBox *> group() const;
    void updateAssociate();
    void adjustBounds();

    QPointer<TzvCBImageIndexes> m_imageSet; // owned as a child when the box made it
    bool m_allowAllUnchecked = true;
    bool m_allowGrayed = false;
    QPointer<QWidget> m_associate;
    bool m_autoSize = false;
    bool m_focusOnBox = false;
    TGrayedStyle m_grayedStyle = gsNormal;
    bool m_grayedToChecked = true;
    int m_groupIndex = 0;
    bool m_radioStyle = false;
    bool m_wordWrap = false;
    TLeftRight m_alignment = taRightJustify;
    bool m_inStateChange = false;
    QSize m_autoSizeHint;
};

} // namespace zv
