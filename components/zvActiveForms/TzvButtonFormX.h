#pragma once

#include "components/zvActiveForms/TzvBaseFormX.h"

class QFrame;
class QLabel;
class QVBoxLayout;

namespace zvActiveForms {

// A tile: one raised panel filling the form, with a caption at the top or in the middle.
class TzvButtonFormX : public TzvBaseFormX
{
    Q_OBJECT
public:
    explicit TzvButtonFormX(QWidget *parent = nullptr);
    ~TzvButtonFormX() override;

    QString Caption() const;
    void setCaption(const QString &text);
    // Qt::AlignTop or Qt::AlignVCenter.
    void setCaptionAlignment(Qt::Alignment vertical);
    Qt::Alignment captionAlignment() const;
    bool ThemeAware() const { return m_themeAware; }
    void setThemeAware(bool value) { m_themeAware = value; }

    // What a screen reader reads for the tile, a button: its caption and what its other labels
    // show, unless a tile says it better.
    virtual QString accessibleText() const;
    // A tile showing a picture says here what it shows; empty for none.
    virtual QString pictureText() const { return {}; }

    QFrame *pnlButton = nullptr;

protected:
    // Where a control adds its own labels, below the caption.
    QVBoxLayout *panelLayout() const { return m_panelLayout; }
    // Tells a screen reader that accessibleText or pictureText now say something else.
    void accessibleTextChanged();

private:
    friend class TzvButtonFormXAccessible;

    QLabel *m_caption = nullptr;
    QVBoxLayout *m_panelLayout = nullptr;
    bool m_themeAware = true;
};

} // namespace zvActiveForms
