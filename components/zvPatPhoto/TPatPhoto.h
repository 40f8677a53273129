#pragma once

#include "components/zvActiveForms/TzvButtonFormX.h"

#include <QString>

#include <memory>

class QAction;
class QLabel;

namespace zv {
class ILYS_PatientEvents;
class ILYS_SessionEvents;
} // namespace zv

namespace zvImaging70 {
class TfraImage;
}

namespace zvPatPhoto {

// The patient photo tile: the current patient's identification photo from the imaging
// server, with a caption (host macros expanded) under it. A click selects another patient;
// the frame's menu gains "Add Image", the capture window on its patient-photo page. The photo
// loads again after a patient change, a changed-photo event or a new caption, once, when the
// tile is next painted. A look-up that fails is shown once and leaves the tile saying so, under
// the new patient's caption; the next click looks again. The tile is one stop in the Tab order:
// Enter or Space there is a click, and a frame in the highlight colour shows the focus.
class TPatPhoto : public zvActiveForms::TzvButtonFormX
{
    Q_OBJECT
public:
    TPatPhoto();
    ~TPatPhoto() override;

    void Initialize() override;
    // The tile is named for its patient ("Photo of DEMO,PATIENT ONE"); the picture's text says
    // whether a photo shows, or why none does.
    QString accessibleText() const override;
    QString pictureText() const override;

    // The caption template (the Caption property), as set; the label shows it expanded.
    QString CaptionTemplate() const { return m_captionTemplate; }
    void setCaptionTemplate(const QString &Value);
    // A load is due at the next paint.
    bool reloadPending() const { return m_reload; }

    // What the host's listeners deliver.
    void PatientCommitted() { PatientChanged(); }
    void EventCallback(const QString &EventType, const QString &EventStub);

    zvImaging70::TfraImage *fraImage = nullptr;
    QLabel *lblCaption = nullptr;
    QAction *mnuImageAdd = nullptr;

protected:
    void ClickEvent() override;
    void PaintEvent() override;
    void DestroyEvent() override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void PatientChanged();
    void LoadPhoto();
    // LoadPhoto with its failure shown; a change that comes while it or its error box runs
    // loads once, afterwards.
    void runLoad();
    void showCaption(const QString &Caption);
    // The current patient's name, empty without one (or when the host cannot say).
    QString patientName() const;
    void mnuImageAddClick();
    void release();

    QWidget *m_focusFrame = nullptr; // drawn over the photo's edge while the tile has the focus
    QString m_captionTemplate;
    bool m_reload = false;
    bool m_loadFailed = false;
    bool m_loading = false;
    bool m_loadQueued = false;
    bool m_registered = false;
    std::shared_ptr<zv::ILYS_PatientEvents> m_patientSink;
    std::shared_ptr<zv::ILYS_SessionEvents> m_sessionSink;
};

} // namespace zvPatPhoto
