#pragma once

#include "controls/lists/TImageList.h"
#include "controls/zvControlsExport.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace zv {

// Which image of an image list a check box shows for each state and enabled state; -1
// means the library's shared picture. Several check boxes may share one set.
class ZV_CONTROLS_EXPORT TzvCBImageIndexes : public QObject
{
    Q_OBJECT

public:
    // owner: the check box repainted when the set changes (none for a shared set).
    explicit TzvCBImageIndexes(QWidget *owner = nullptr);

    int CheckedEnabledIndex() const { return m_indexes[0]; }
    void SetCheckedEnabledIndex(int index) { setIndex(0, index); }
    int GrayedEnabledIndex() const { return m_indexes[1]; }
    void SetGrayedEnabledIndex(int index) { setIndex(1, index); }
    int UncheckedEnabledIndex() const { return m_indexes[2]; }
    void SetUncheckedEnabledIndex(int index) { setIndex(2, index); }
    int CheckedDisabledIndex() const { return m_indexes[3]; }
    void SetCheckedDisabledIndex(int index) { setIndex(3, index); }
    int GrayedDisabledIndex() const { return m_indexes[4]; }
    void SetGrayedDisabledIndex(int index) { setIndex(4, index); }
    int UncheckedDisabledIndex() const { return m_indexes[5]; }
    void SetUncheckedDisabledIndex(int index) { setIndex(5, index); }

    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);

    // The six indexes in the order above, joined by ","; -1 is an empty field, and six
    // empty fields give the empty text.
    QString IdxString() const;
    // Empty: all -1. Otherwise the fields in the same order, -1 for one that is not a number;
    // fields past the sixth are ignored, missing ones leave their index as it was.
    void SetIdxString(const QString &text);

private:
    void setIndex(int which, int index);
    void repaintOwner();

    int m_indexes[6] = {-1, -1, -1, -1, -1, -1};
    QPointer<TImageList> m_images;
    QPointer<QWidget> m_owner;
};

} // namespace zv
