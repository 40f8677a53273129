#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace zvManager {

class TdmodShared;

// "Set Default Source Path": edits the server's default source path parameter. Made once at
// start-up; each showing starts from the value the server holds.
class TfrmDefaultSourcePath : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmDefaultSourcePath(TdmodShared &shared, QWidget *parent = nullptr);

    // Puts the server's value into the edit, so an Update never writes back an old path.
    void LoadDefaultSource();

    QLineEdit *edtDefaultSource = nullptr;
    QPushButton *cmdUpdate = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void updateClicked();

    TdmodShared &m_shared;
};

} // namespace zvManager
