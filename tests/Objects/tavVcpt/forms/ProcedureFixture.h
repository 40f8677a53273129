#pragma once

#include "../../SharedFixture.h"

#include "Objects/tavVcpt/forms/ProcedureForm.h"
#include "Objects/tavVcpt/forms/frmAddProcedure.h"
#include "platform/com/OleDate.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/DiagnosisAnswers.h"
#include "testkit/host/ProcedureAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <functional>

// Patient 7 at visit 123 with user 9, two diagnoses on the visit, and the visit's server
// answering procedures, diagnoses and lookups by name.
class ProcedureFixture : public SharedFixture
{
protected:
    using Form = KepTavVCPT::frmAddProcedure;
    using Script = std::function<void(Form &)>;

    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        zv::testkit::registerDateControl(); // the vaccination form's dates
        host.patient()->setDFN(7);
        host.encounter()->setVisitIEN(123);
        host.encounter()->setVisitCategory(QStringLiteral("A"));
        host.encounter()->setVisitDate(zv::com::toOleDate(QDateTime(QDate(2026, 12, 15), QTime(9, 0))));
        host.user()->setHandle(9);
        host.user()->setName(QStringLiteral("DEMO,USER"));
        session().setServerNow(zv::com::toOleDate(QDateTime(QDate(2026, 12, 15), QTime(10, 30))));
        diagnoses.diagnoses = {diagnosis("31", "ASTHMA", "493"), diagnosis("32", "DIABETES MELLITUS", "250")};
        SharedFixture::SetUp();
        // A new entry's save reads the visit's services first: none here.
        visit.onList(QStringLiteral("TAVVCPT GET"), {});
    }

    static QString diagnosis(const char *vpov, const char *name, const char *icdIen)
    {
        return zv::testkit::DiagnosisAnswers::record(
            {{1, QString::fromLatin1(vpov)}, {6, QString::fromLatin1(name)}, {17, QString::fromLatin1(icdIen)}, {19, "123"}});
    }

    // A services row in the grid's columns, from column numbers.
    static KepTavVCPT::VCptRecord row(const QHash<int, QString> &columns)
    {
        KepTavVCPT::VCptRecord r;
        r.columns = QStringList(KepTavVCPT::VCptRecord::ColumnCount);
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            r.columns[it.key()] = it.value();
        return r;
    }

    // The script runs on the form while it is shown; whatever it leaves open is cancelled.
    void onShown(Script script)
    {
        prompts.onForm(QStringLiteral("frmAddProcedure"), [script](QDialog &dialog) {
            auto &form = static_cast<Form &>(dialog);
            script(form);
            if (form.isVisible())
                form.cmdCancel->click();
        });
    }
    void add(Script script, bool visitHasPrincipal = false)
    {
        onShown(std::move(script));
        KepTavVCPT::AddProcedureForm(nullptr, visitHasPrincipal);
    }
    void edit(const KepTavVCPT::VCptRecord &r, Script script, KepTavVCPT::CodeSetFlags flags = {})
    {
        onShown(std::move(script));
        KepTavVCPT::EditProcedureForm(nullptr, r, flags);
    }

    // A lookup form's script: choose its first row, or close it without a choice.
    static void chooseFirst(QDialog &dialog)
    {
        dialog.findChild<QPushButton *>(QStringLiteral("cmdSelect"))->click();
    }
    static void closeWithoutChoice(QDialog &dialog) { dialog.accept(); }
    static void cancel(QDialog &dialog) { dialog.reject(); }

    static void focus(QWidget *box, QEvent::Type type)
    {
        QFocusEvent event(type, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &event);
    }
    // Leaving a box: its lookup runs once the focus change is over.
    static void leave(QWidget *box)
    {
        focus(box, QEvent::FocusOut);
        QCoreApplication::processEvents();
    }

    // The message boxes shown, in order.
    QList<zv::testkit::ScriptedPrompts::Shown> boxes() const
    {
        QList<zv::testkit::ScriptedPrompts::Shown> out;
        for (const auto &shown : prompts.shown())
            if (shown.kind == QLatin1String("message"))
                out << shown;
        return out;
    }
    QStringList boxTitles() const
    {
        QStringList titles;
        for (const auto &box : boxes())
            titles << box.caption;
        return titles;
    }

    zv::testkit::VisitFixture visit{session()};
    zv::testkit::DiagnosisAnswers diagnoses{visit};
    zv::testkit::ProcedureAnswers server{visit};
};
