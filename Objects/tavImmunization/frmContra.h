#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zv::grid {
class Grid;
}
namespace modShared {
class LookupBox;
}

namespace KepTavImmunization {

// "Enter Patient Contraindication": a vaccine and one reason, which the caller stores while the
// form is open, so a store that did not go through leaves the choice on screen. The reasons are
// fetched when the form is first activated; a failed fetch is asked again when a vaccine lookup
// of the form has closed.
class frmContra : public QDialog
{
    Q_OBJECT
public:
    explicit frmContra(QWidget *parent = nullptr);

    // The chosen vaccine's IEN ("" when none).
    QString vaccineTag() const;
    // The IEN of the reason in the grid's current row; "" when no row is current (Cancel).
    QString chosenReason() const;
    // The vaccine and the reason as the form shows them.
    QString vaccineText() const;
    QString chosenReasonText() const;
    // Runs on Add once a vaccine and a reason are chosen: true closes the form (stored, or
    // nothing more to do), false leaves it open with the choice.
    void setStore(std::function<bool()> Store) { m_store = std::move(Store); }
    bool isLoaded() const { return m_loaded; }

    QLabel *Label1 = nullptr;
    QLineEdit *txtImm = nullptr;
    QPushButton *cmdImm = nullptr;
    zv::grid::Grid *fg = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

public Q_SLOTS:
    // Esc and the title-bar close are Cancel.
    void reject() override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Form_Activate();
    // True when a vaccine was chosen.
    bool cmdImm_Click();
    void cmdOK_Click();

    modShared::LookupBox *m_imm = nullptr;
    std::function<bool()> m_store;
    bool m_loaded = false;
    bool m_activating = false;
    bool m_fetchArmed = true; // the next activation fetches the reasons
};

} // namespace KepTavImmunization
