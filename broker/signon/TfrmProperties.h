#pragma once

#include "broker/signon/TBrokerProp.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zv {

// "User Preferences": how the sign-on dialog is placed and sized and how its message looks.
class TfrmProperties : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmProperties(QWidget *parent = nullptr);

    // Loads the controls from SignonPrefs.
    void LoadControls();
    // Stores the controls into SignonPrefs and writes them where the choices say.
    void StoreControls();

    QComboBox *cboSize = nullptr;
    QComboBox *cboPosition = nullptr;
    QComboBox *cboAlignment = nullptr;
    QComboBox *cboColor = nullptr;
    QLineEdit *edtFont = nullptr;
    QToolButton *btnFont = nullptr;
    QCheckBox *chkGlobal = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnDefaults = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onChanged();
    void onOK();
    void onApply();
    void onDefaults();
    void onFont();
    void onColor(int index);
    void showFont();
    void selectColor(const QColor &color);

    QFont m_font;
    bool m_loading = false;
    bool m_defaultsPressed = false;
    bool m_changedSinceDefaults = false;
};

// Copies the sign-on dialog's position and size into SignonPrefs and runs the preferences
// form; true when it closed with OK.
bool EditPreferences(QWidget *form);

} // namespace zv
