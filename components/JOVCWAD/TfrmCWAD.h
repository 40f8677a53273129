#pragma once

#include <QDialog>
#include <QStringList>

#include <array>

class QLabel;

namespace zv {
class TzvListBox;
}

namespace JOVCWAD {

// "Patient Postings": the patient's allergies and postings; a click on an entry shows its
// text in a report window.
class TfrmCWAD : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmCWAD(QWidget *parent = nullptr);
    ~TfrmCWAD() override;

    // Loads both lists from the server; a failure raises, the form then is not shown.
    void FormCreate();

    // The report title of a posting type letter; empty for an unknown one.
    static QString PostingTitle(const QString &Letter);

    bool AllowPrint = false;

    QWidget *pnlAllergyHdr = nullptr;
    zv::TzvListBox *lstAllergies = nullptr;
    QLabel *lblNotes = nullptr;
    zv::TzvListBox *lstNotes = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeHeaders();
    void lstAllergiesClick();
    void lstNotesClick();

    QStringList m_work;
    std::array<QLabel *, 3> m_headers{}; // over the allergy list's columns
};

} // namespace JOVCWAD
