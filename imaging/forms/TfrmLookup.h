#pragma once

#include "imaging/zvImagingExport.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {
class TzvListBox;
}

namespace zvImaging70 {

// Searches a server file by text and returns one of its entries as "number;name".
class ZV_IMAGING_EXPORT TfrmLookup : public QDialog
{
    Q_OBJECT

public:
    // True with the chosen entry on OK; False and "" otherwise. A non-empty InitialText is
    // searched at once.
    static bool Execute(const QString &FileNumber, const QString &Prompt, const QString &Caption,
                        const QString &InitialText, QString &Result);

    explicit TfrmLookup(QWidget *parent = nullptr);

    // Fills the results for the text: the matches with the first chosen, or the server's
    // message, which cannot be chosen.
    void LookupText(const QString &Text);
    // "number;name" of the chosen line; "" when none.
    QString GetResult() const;

    QString FileNumber;

    QLabel *lblInstructions = nullptr;
    QLabel *lblPrompt = nullptr;
    QLineEdit *edtLookup = nullptr;
    zv::TzvListBox *lbResults = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateOK();
    void btnOKClick();

    // The text the results are for; OK on other typed text searches it first.
    QString m_searched;
    bool m_searchedOnce = false;
};

} // namespace zvImaging70
