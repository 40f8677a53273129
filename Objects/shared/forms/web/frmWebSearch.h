#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace modShared {

// "Web Reference Search": a reference site and a term, searched in the web-reference browser.
class frmWebSearch : public QDialog
{
    Q_OBJECT
public:
    explicit frmWebSearch(QWidget *parent = nullptr);

    QString ItemName;
    QString ItemIEN;
    int LinkType = 0;
    QString SearchSite; // set by the search
    QString SearchURL;  // set by the search
    QString SearchText; // set by the search

    QComboBox *cboSite = nullptr;
    QLineEdit *txtSearch = nullptr;
    QPushButton *cmdSearch = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadSites();
    void cmdSearch_Click();

    bool m_bActivated = false;
};

} // namespace modShared
