#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace KepTavIcdPickList {

// "Remove Which Diagnosis?": the visit holds several diagnoses of an item's code, and the user
// chooses, by narrative, the one that clearing the item removes.
class frmChoosePov : public QDialog
{
    Q_OBJECT
public:
    struct Choice
    {
        QString povIen;
        QString narrative;
    };

    explicit frmChoosePov(QWidget *parent = nullptr);

    // The diagnoses of Code to choose from; the one of Current (a POV IEN) is chosen first.
    void setChoices(const QString &Code, const QList<Choice> &Choices, const QString &Current);
    // The POV IEN chosen; "" when none.
    QString chosen() const;

    QLabel *lblPrompt = nullptr;
    QListWidget *lstPov = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};

} // namespace KepTavIcdPickList
