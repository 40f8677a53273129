#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace zv::grid {
class Grid;
}

namespace modShared {

// What the diagnosis and procedure lookups share: the lexicon-or-code option, the search, a
// grid of wrapped texts with its display menu, the narrative choice, OK and Cancel.
class CodeLookupForm : public QDialog
{
    Q_OBJECT
public:
    QRadioButton *optLookup0 = nullptr; // "opt(0)": Lexicon
    QRadioButton *optLookup1 = nullptr; // "opt(1)": the code
    QLineEdit *txtSearch = nullptr;
    QPushButton *cmdSearch = nullptr;
    zv::grid::Grid *fgLookup = nullptr;
    QCheckBox *chkNarrative = nullptr;
    QPushButton *cmdSelect = nullptr;
    QPushButton *cmdCancel = nullptr;
    QMenu *mnuPopup = nullptr;

    // Runs a popup menu choice: 0 long narrative, 1 short text, 3 upper case, 4 mixed case.
    void mnuOpt_Click(int Index);

protected:
    struct Captions
    {
        QString option;    // the option label
        QString code;      // "opt(1)"
        QString select;    // the label over the grid
        QString narrative; // "chkNarrative"
    };

    explicit CodeLookupForm(QWidget *parent);

    // Builds the controls in their tab order and wires them; Extras adds the form's own between
    // the search row and the grid. The display choices are kept in the user parameters
    // Prefix + "-mnuDisplay", "-mnuCase" and "-chk", and in the form's ShortText and UpperCase.
    void build(const QString &Prefix, const Captions &Texts, bool *ShortText, bool *UpperCase,
               const std::function<void(QVBoxLayout *)> &Extras = {});
    const QString &paramPrefix() const { return m_prefix; }

    void resizeEvent(QResizeEvent *event) override;

    virtual void LoadGrid(const QStringList &Records) = 0;
    virtual void cmdSearch_Click() = 0;
    virtual void cmdSelect_Click() = 0;

    QList<QAction *> m_menu; // by menu index; 2 is the separator
    QStringList m_records;
    bool m_bSuppressEvents = false;

private:
    QString m_prefix;
    bool *m_shortText = nullptr;
    bool *m_upperCase = nullptr;
};

} // namespace modShared
