#pragma once

#include <QString>
#include <QWidget>

namespace zvActiveForms {

// The form every framework control is built on: its initialisation, and the click, create,
// paint and destroy handlers the controls override (each override runs the inherited one first).
class TzvBaseFormX : public QWidget
{
    Q_OBJECT
public:
    explicit TzvBaseFormX(QWidget *parent = nullptr);
    ~TzvBaseFormX() override;

    // Runs once after creation: CreateEvent, then the control's own set-up.
    virtual void Initialize();
    // The host is done with the control: DestroyEvent, once.
    void Terminate();
    bool isTerminated() const { return m_terminated; }

    QString HelpFile() const { return m_helpFile; }
    void setHelpFile(const QString &value) { m_helpFile = value; }
    // The topic F1 opens in HelpFile; empty opens its contents. Also kept as the widget's
    // "helpKeyword" property, where a program's help viewer looks.
    QString HelpKeyword() const { return m_helpKeyword; }
    void setHelpKeyword(const QString &value);

protected:
    virtual void ClickEvent() {}
    virtual void CreateEvent() {}
    virtual void PaintEvent() {}
    virtual void DestroyEvent() {}

    // Clicks on child (a panel, a label) reach ClickEvent as clicks on the form.
    void routeClicks(QWidget *child);
    // A click on the form, as the mouse gives it (a key that stands for one calls it too).
    void runClick();

    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // F1 anywhere in the form opens its help (a child that does not take F1 passes it here).
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_helpFile;
    QString m_helpKeyword;
    bool m_initialized = false;
    bool m_terminated = false;
};

} // namespace zvActiveForms
