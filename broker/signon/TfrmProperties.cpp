/*
 * Edits how the sign-on dialog looks and is placed, with the controls as a working copy of the
 * shared SignonPrefs object. Showing the form loads the controls from that object; OK and Apply
 * store them back and then write global settings, write preferences or clear them. EditPreferences
 * is the way in: it records the calling form's geometry first, because the controls hold no
 * position or size. A loading flag keeps changes made by code from counting as the user's edits,
 * and those edits decide between writing and clearing.
 */
#include "broker/signon/TfrmProperties.h"

#include "broker/BrokerSettings.h"
#include "broker/signon/SignonFormParts.h"
#include "broker/signon/TfrmSignon.h"
#include "common/utility/Utility.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {
namespace {

// Each name is both the text shown and the input of TextToColor, whose result becomes the entry's
// data. selectColor finds an entry by that data, not by its text.
const char *const kColorNames[] = {"SkyBlue", "MoneyGreen", "Cream", "White", "Silver", "Aqua", "Yellow",
                                   "Lime", "Fuchsia", "Red", "Blue", "Navy", "Teal", "Gray", "BtnFace", "Window"};

} // namespace

TfrmProperties::TfrmProperties(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("User Preferences"));

    auto *dialogGroup = new QGroupBox(QStringLiteral("Sign-on Dialog"), this);
    cboSize = new QComboBox(dialogGroup);
    cboSize->setObjectName(QStringLiteral("cboSize"));
    // The index is the stored value: 0 to 3 goes straight into SizeMode, on which
    // TfrmSignon::ApplyPreferences switches. Reordering the entries would change the meaning of
    // preferences already saved.
    cboSize->addItems({QStringLiteral("Auto"), QStringLiteral("Current"), QStringLiteral("Remember"), QStringLiteral("Default")});
    cboPosition = new QComboBox(dialogGroup);
    cboPosition->setObjectName(QStringLiteral("cboPosition"));
    cboPosition->addItems({QStringLiteral("Center"), QStringLiteral("Current"), QStringLiteral("Remember")});
    auto *dialogForm = new QFormLayout(dialogGroup);
    dialogForm->addRow(QStringLiteral("Size"), cboSize);
    dialogForm->addRow(QStringLiteral("Position"), cboPosition);

    auto *textGroup = new QGroupBox(QStringLiteral("Sign-on Text"), this);
    cboAlignment = new QComboBox(textGroup);
    cboAlignment->setObjectName(QStringLiteral("cboAlignment"));
    cboAlignment->addItems({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center")});
    cboColor = new QComboBox(textGroup);
    cboColor->setObjectName(QStringLiteral("cboColor"));
    for (const char *name : kColorNames)
        cboColor->addItem(QString::fromLatin1(name), TextToColor(QString::fromLatin1(name)));
    // Must stay last and without a colour: onColor knows it by its position, selectColor inserts
    // in front of it and StoreControls ignores its missing data.
    cboColor->addItem(QStringLiteral("Custom..."));
    edtFont = new QLineEdit(textGroup);
    edtFont->setObjectName(QStringLiteral("edtFont"));
    edtFont->setReadOnly(true);
    btnFont = new QToolButton(textGroup);
    btnFont->setObjectName(QStringLiteral("btnFont"));
    btnFont->setText(QStringLiteral("..."));
    btnFont->setAccessibleName(QStringLiteral("Choose font")); // read out, "..." says nothing
    auto *fontRow = new QHBoxLayout;
    fontRow->addWidget(edtFont, 1);
    fontRow->addWidget(btnFont);
    auto *textForm = new QFormLayout(textGroup);
    textForm->addRow(QStringLiteral("Alignment"), cboAlignment);
    textForm->addRow(QStringLiteral("Background Color"), cboColor);
    textForm->addRow(QStringLiteral("Font"), fontRow);

    chkGlobal = new QCheckBox(QStringLiteral("Save as Global Default"), this);
    chkGlobal->setObjectName(QStringLiteral("chkGlobal"));
    // StoreControls tests the visibility again, so a hidden box never sends the choices to the
    // global settings.
    chkGlobal->setVisible(ServerEditLevel() == 2);

    btnOK = signon::makeButton(QStringLiteral("OK"), QStringLiteral("btnOK"), this);
    btnOK->setDefault(true);
    btnApply = signon::makeButton(QStringLiteral("Apply"), QStringLiteral("btnApply"), this);
    btnCancel = signon::makeButton(QStringLiteral("Cancel"), QStringLiteral("btnCancel"), this);
    btnDefaults = signon::makeButton(QStringLiteral("&Defaults"), QStringLiteral("btnDefaults"), this);
    auto *buttons = signon::buttonRow({btnOK, btnApply, btnCancel}, btnDefaults);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dialogGroup);
    layout->addWidget(textGroup);
    layout->addWidget(chkGlobal);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, ui::guarded(this, &TfrmProperties::onOK));
    connect(btnApply, &QPushButton::clicked, this, ui::guarded(this, &TfrmProperties::onApply));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDefaults, &QPushButton::clicked, this, ui::guarded(this, &TfrmProperties::onDefaults));
    connect(btnFont, &QToolButton::clicked, this, ui::guarded(this, &TfrmProperties::onFont));
    // activated comes only from the user, so selectColor can set the index without opening the
    // colour dialog again. currentIndexChanged, used below, also comes from code, which is why
    // onChanged needs m_loading.
    connect(cboColor, &QComboBox::activated, this, ui::guarded(this, &TfrmProperties::onColor));
    for (QComboBox *box : {cboSize, cboPosition, cboAlignment, cboColor})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { onChanged(); });
    connect(chkGlobal, &QCheckBox::toggled, this, [this] { onChanged(); });

    ApplyPrompts(*this);
}

// The controls show no preferences before the form is shown; code that stores without showing it
// has to call LoadControls first.
void TfrmProperties::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LoadControls();
}

void TfrmProperties::onChanged()
{
    if (!m_loading)
        m_changedSinceDefaults = true;
}

void TfrmProperties::selectColor(const QColor &color)
{
    // An unlisted colour gets its own entry just before "Custom...". With the 16 names there are
    // 17 entries: the new one goes in at 16, the count becomes 18, and 18 - 2 selects 16 again.
    int index = cboColor->findData(color);
    if (index < 0) {
        cboColor->insertItem(cboColor->count() - 1, ColorToText(color), color);
        index = cboColor->count() - 2;
    }
    cboColor->setCurrentIndex(index);
}

void TfrmProperties::showFont()
{
    edtFont->setFont(m_font);
    edtFont->setText(m_font.family() + QStringLiteral(" (") + QString::number(m_font.pointSize()) + QStringLiteral(" pt)"));
}

void TfrmProperties::LoadControls()
{
    // The index changes below emit signals; without the flag, loading would look like an edit and
    // a later OK would write the defaults instead of clearing.
    m_loading = true;
    const TBrokerProp &p = SignonPrefs();
    cboSize->setCurrentIndex(p.SizeMode);
    cboPosition->setCurrentIndex(p.PositionMode);
    cboAlignment->setCurrentIndex(p.Alignment);
    selectColor(p.Color);
    // m_font is the real value; the read-only edit just displays it, set in that very font.
    m_font = signon::preferencesFont(p);
    showFont();
    m_loading = false;
}

void TfrmProperties::StoreControls()
{
    TBrokerProp &p = SignonPrefs();
    p.SizeMode = cboSize->currentIndex();
    p.PositionMode = cboPosition->currentIndex();
    p.Alignment = cboAlignment->currentIndex();
    // "Custom..." carries no data and so yields an invalid colour; the colour stored before is
    // then kept.
    const QColor color = cboColor->currentData().value<QColor>();
    if (color.isValid())
        p.Color = color;
    p.FontName = m_font.family();
    p.FontSize = m_font.pointSize();
    p.FontStyle = (m_font.bold() ? fsBold : 0u) | (m_font.italic() ? fsItalic : 0u)
                  | (m_font.underline() ? fsUnderline : 0u) | (m_font.strikeOut() ? fsStrikeOut : 0u);
    // The global choice wins over the other two. Otherwise Defaults followed directly by OK clears
    // the preferences, while Defaults, a new font and then OK writes them.
    if (chkGlobal->isVisible() && chkGlobal->isChecked())
        WritePreferences(ssSettings);
    else if (m_defaultsPressed && !m_changedSinceDefaults)
        ClearPreferences();
    else
        WritePreferences(ssPreferences);
}

void TfrmProperties::onOK()
{
    StoreControls();
    accept();
}

void TfrmProperties::onApply()
{
    StoreControls();
    // A global save leaves the open sign-on dialog as it is. Otherwise it is redrawn at once,
    // provided the parent is a TfrmSignon; for another parent or none the cast gives null.
    if (!(chkGlobal->isVisible() && chkGlobal->isChecked())) {
        if (auto *signon = qobject_cast<TfrmSignon *>(parentWidget()))
            signon->ApplyPreferences();
    }
}

void TfrmProperties::onDefaults()
{
    if (!Confirm(QStringLiteral("Are you sure you want to reset all settings to their defaults"), windowTitle()))
        return;
    // LoadControls reads SignonPrefs, so the reset has to come first. Clearing the edit flag
    // afterwards drops edits made before Defaults was pressed.
    ResetPreferences();
    LoadControls();
    m_defaultsPressed = true;
    m_changedSinceDefaults = false;
}

void TfrmProperties::onFont()
{
    QFontDialog dialog(m_font, this);
    if (ui::runModal(dialog) == QDialog::Accepted) {
        m_font = dialog.selectedFont();
        showFont();
        // The font has no combo box whose signal could report the change, so it is marked by hand.
        onChanged();
    }
}

void TfrmProperties::onColor(int index)
{
    // A named colour is already selected in the box; only the last entry needs the dialog.
    if (index != cboColor->count() - 1)
        return;
    QColorDialog dialog(SignonPrefs().Color, this);
    // Both outcomes move the selection off "Custom...", a cancelled dialog back to the colour in
    // SignonPrefs.
    if (ui::runModal(dialog) == QDialog::Accepted)
        selectColor(dialog.selectedColor());
    else
        selectColor(SignonPrefs().Color);
}

bool EditPreferences(QWidget *form)
{
    // StoreControls does not touch these four values, so they have to be current before the form
    // can write them. Without a form the earlier values stay.
    if (form) {
        TBrokerProp &p = SignonPrefs();
        p.Left = form->x();
        p.Top = form->y();
        p.Width = form->width();
        p.Height = form->height();
    }
    TfrmProperties properties(form);
    // False can also follow an Apply that has already stored and shown its changes.
    return ui::runModal(properties) == QDialog::Accepted;
}

} // namespace zv
