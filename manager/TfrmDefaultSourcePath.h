#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zvManager {

class TdmodShared;

// "Set Default Source Path": edits the server's default source path parameter. Made once at
// start-up; the edit keeps its text between showings.
class TfrmDefaultSourcePath : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDefaultSourcePath(TdmodShared &shared, QWidget *parent = nullptr);

    QLineEdit *edtDefaultSource = nullptr;
    QPushButton *cmdUpdate = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void updateClicked();

    TdmodShared &m_shared;
};

} // namespace zvManager
