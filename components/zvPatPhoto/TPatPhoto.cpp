#include "components/zvPatPhoto/TPatPhoto.h"

#include "Objects/shared/control/ControlSinks.h"
#include "common/session/zvInit.h"
#include "components/zvActiveForms/FormGuard.h"
#include "components/zvPatPhoto/PhotoCapture.h"
#include "imaging/frames/TfraImage.h"
#include "imaging/graphics/TzvGraphicScrollBox.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/server/zvuImaging.h"
#include "platform/ui/PaletteColours.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace zvPatPhoto {

namespace {

const QString photoChangedEvent = QStringLiteral("QUNTMAG.CHANGED.PHOTOID");
const QString noPhoto = QStringLiteral("No Photo Available");
const QString notLoaded = QStringLiteral("Photo Not Loaded\nClick to try again.");

int currentPatient()
{
    return zv::zvPatient()->DFN();
}

// The tile's focus frame: a line in the highlight colour round the tile, over its children,
// leaving the mouse to them.
class FocusFrame : public QWidget
{
public:
    explicit FocusFrame(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("focusFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QPen pen(zv::ui::focusMarkColour(palette(), palette().color(QPalette::Window)), 2 * FrameWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.drawRect(QRectF(rect()).adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth));
    }

private:
    static constexpr int FrameWidth = 1; // half the line: the pen is centred on the rectangle
};

} // namespace

TPatPhoto::TPatPhoto()
    : m_patientSink(std::make_shared<modShared::PatientSink<TPatPhoto>>(this))
    , m_sessionSink(std::make_shared<modShared::SessionSink<TPatPhoto>>(this))
{
    setObjectName(QStringLiteral("TPatPhoto"));
    pnlButton->setLineWidth(1);
    fraImage = new zvImaging70::TfraImage(pnlButton);
    // The panel's own caption stays empty: the photo takes the room.
    panelLayout()->addWidget(fraImage, 100);
    lblCaption = new QLabel(pnlButton);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setTextFormat(Qt::PlainText);
    lblCaption->setAlignment(Qt::AlignCenter);
    lblCaption->setWordWrap(true);
    lblCaption->setMinimumHeight(13);
    lblCaption->hide();
    panelLayout()->addWidget(lblCaption);
    routeClicks(fraImage->Viewer->viewport());

    mnuImageAdd = fraImage->popImage->addAction(QStringLiteral("Add Image"));
    mnuImageAdd->setObjectName(QStringLiteral("mnuImageAdd"));
    connect(mnuImageAdd, &QAction::triggered, this,
            [this] { zvActiveForms::ShowErrors([this] { mnuImageAddClick(); }); });
    // One stop for the keyboard: the tile, not the frame or its viewer inside it.
    setFocusPolicy(Qt::StrongFocus);
    fraImage->setFocusPolicy(Qt::NoFocus);
    fraImage->Viewer->setFocusPolicy(Qt::NoFocus);
    m_focusFrame = new FocusFrame(this);
    resize(162, 184);
}

TPatPhoto::~TPatPhoto()
{
    release();
}

void TPatPhoto::Initialize()
{
    TzvButtonFormX::Initialize();
    zv::zvSession()->RegisterContextSink(m_patientSink);
    zv::zvSession()->RegisterEvent(photoChangedEvent, m_sessionSink);
    m_registered = true;
    // A capture right the server could not tell is refused; the failure is shown and the tile
    // stays, showing the photo and following the patient.
    mnuImageAdd->setVisible(false);
    zvActiveForms::ShowErrors([this] { mnuImageAdd->setVisible(zvImaging70::UserCanCapture(QStringLiteral("PHOTOID"))); });
    PatientChanged();
}

void TPatPhoto::setCaptionTemplate(const QString &Value)
{
    m_captionTemplate = Value;
    m_reload = true;
    update();
}

void TPatPhoto::EventCallback(const QString &, const QString &)
{
    PatientChanged();
}

void TPatPhoto::PatientChanged()
{
    if (isTerminated())
        return;
    m_reload = true;
    mnuImageAdd->setEnabled(currentPatient() > 0);
    update();
}

void TPatPhoto::PaintEvent()
{
    TzvButtonFormX::PaintEvent();
    // A paint never waits on the server: the load runs once the paint is over, once however
    // many paints come before it.
    if (!m_reload || m_loadQueued || m_loading)
        return;
    m_loadQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_loadQueued = false;
        if (m_reload && !isTerminated())
            runLoad();
    });
}

void TPatPhoto::runLoad()
{
    // The error box is a door: the tile may be let go behind it.
    QPointer<TPatPhoto> self(this);
    m_loading = true;
    zvActiveForms::ShowErrors([this] { LoadPhoto(); });
    if (!self)
        return;
    m_loading = false;
    if (m_reload)
        update();
}

void TPatPhoto::LoadPhoto()
{
    m_reload = false;
    m_loadFailed = false;
    fraImage->Clear();
    // The frame's own "Imaging not Available" stays; the tile's notes are for one patient.
    if (fraImage->Viewer->Caption() == noPhoto || fraImage->Viewer->Caption() == notLoaded)
        fraImage->Viewer->SetCaption(QString());
    showCaption(QString());
    const int dfn = currentPatient();
    try {
        if (dfn > 0 && zvImaging70::ImagingEnabled()) {
            // Before the look-up: whatever it answers, the caption names the patient asked for.
            showCaption(zv::zvSession()->ExpandMacros(m_captionTemplate));
            const QString photo = zvImaging70::GetPatientPhotoDetails(dfn);
            fraImage->Viewer->SetCaption(photo.isEmpty() ? noPhoto : QString());
            if (!photo.isEmpty())
                fraImage->SetImageData(photo);
        }
    } catch (...) {
        // Shown once; the failed state says how to try again. Retrying at the next paint would
        // retry at the paint the error box leaves behind, and show the box for ever.
        m_loadFailed = true;
        fraImage->Viewer->SetCaption(notLoaded);
        throw;
    }
}

void TPatPhoto::showCaption(const QString &Caption)
{
    lblCaption->setText(Caption);
    lblCaption->setVisible(!Caption.isEmpty());
    accessibleTextChanged();
}

QString TPatPhoto::patientName() const
{
    try {
        return currentPatient() > 0 ? zv::zvPatient()->PatientName() : QString();
    } catch (...) {
        // A screen reader's question never raises the host's error: the tile keeps its kind.
        return {};
    }
}

QString TPatPhoto::accessibleText() const
{
    const QString patient = patientName();
    return patient.isEmpty() ? QStringLiteral("Patient photo") : QStringLiteral("Photo of %1").arg(patient);
}

QString TPatPhoto::pictureText() const
{
    const QString note = fraImage->Viewer->Caption().simplified();
    if (!note.isEmpty())
        return note;
    if (fraImage->ImageData().isEmpty())
        return QStringLiteral("No photo shown");
    const QString patient = patientName();
    return patient.isEmpty() ? QStringLiteral("Identification photo") : QStringLiteral("Identification photo of %1").arg(patient);
}

void TPatPhoto::ClickEvent()
{
    TzvButtonFormX::ClickEvent();
    // After a failed look-up the click looks again, as the tile says.
    if (m_loadFailed) {
        runLoad();
        return;
    }
    zv::zvPatient()->SelectPatient();
}

void TPatPhoto::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        if (!event->isAutoRepeat())
            runClick();
        return;
    }
    TzvButtonFormX::keyPressEvent(event);
}

void TPatPhoto::focusInEvent(QFocusEvent *event)
{
    TzvButtonFormX::focusInEvent(event);
    m_focusFrame->setGeometry(rect());
    m_focusFrame->raise();
    m_focusFrame->show();
}

void TPatPhoto::focusOutEvent(QFocusEvent *event)
{
    TzvButtonFormX::focusOutEvent(event);
    m_focusFrame->hide();
}

void TPatPhoto::resizeEvent(QResizeEvent *event)
{
    TzvButtonFormX::resizeEvent(event);
    m_focusFrame->setGeometry(rect());
}

void TPatPhoto::contextMenuEvent(QContextMenuEvent *event)
{
    // The tile's menu is the frame's, wherever on the tile it is asked for.
    QCoreApplication::sendEvent(fraImage, event);
}

void TPatPhoto::mnuImageAddClick()
{
    if (!mnuImageAdd->isVisible() || !mnuImageAdd->isEnabled())
        return;
    OpenPhotoCapture();
}

void TPatPhoto::DestroyEvent()
{
    TzvButtonFormX::DestroyEvent();
    release();
}

void TPatPhoto::release()
{
    if (!std::exchange(m_registered, false))
        return;
    // Each step on its own: the host may be going too.
    try {
        zv::zvSession()->UnregisterEvent(photoChangedEvent, m_sessionSink);
    } catch (...) {
    }
    try {
        zv::zvSession()->UnregisterContextSink(m_patientSink);
    } catch (...) {
    }
}

} // namespace zvPatPhoto
