#include "manager/TfrSiteParameters.h"

#include "common/mstrings/CanonicNumber.h"
#include "common/mstrings/MFunctions.h"
#include "common/utility/Utility.h"
#include "manager/TdmodShared.h"
#include "platform/ui/Guard.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <climits>

namespace zvManager {

namespace {

const QString kSiteTemplate = QStringLiteral("XANQM SITE PARAMETERS");
constexpr int kLeft = 8;
constexpr int kTop = 5;
constexpr int kGap = 5;

int pieceNumber(const QString &text, QChar delimiter, int piece, int fallback)
{
    bool ok = false;
    const int value = zv::Piece(text, delimiter, piece).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

TfrSiteParameters::TfrSiteParameters(const FrameContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("TfrSiteParameters"));
    setProperty("helpKeyword", QStringLiteral("SiteParameters"));
    setProperty("helpContext", 223);
    pnlMain = new QWidget(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    cmdApply = new QPushButton(QStringLiteral("Apply"), pnlButtons);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    cmdApply->setToolTip(QStringLiteral("Commit pending changes."));
    cmdApply->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), pnlButtons);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setToolTip(QStringLiteral("Cancel pending changes."));
    cmdCancel->setEnabled(false);
    pnlButtons->setVisible(false);

    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->addStretch();
    buttons->addWidget(cmdApply);
    buttons->addSpacing(30);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlMain, 1);
    layout->addWidget(pnlButtons);

    pnlMain->installEventFilter(this);
    connect(cmdApply, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrSiteParameters::ApplyParameterValues));
    connect(cmdCancel, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrSiteParameters::LoadParameterValues));
}

void TfrSiteParameters::Activate()
{
    m_context.hideFileItems();
    if (!m_built)
        BuildParameterForm(kSiteTemplate);
}

void TfrSiteParameters::BuildParameterForm(const QString &templateName)
{
    ClearParameterForm();
    pnlMain->setVisible(false);
    // The page is shown and counts as built even when building fails, so the next
    // activation does not ask again until a reset.
    auto finish = [this] {
        m_built = true;
        pnlMain->setVisible(true);
    };
    try {
        QStringList &reply = m_context.shared.SharedList();
        m_context.shared.SharedListCall(QStringLiteral("XANQUTPR GETTPL"), {templateName}, reply);
        const QStringList lines = reply;
        m_entity = lines.isEmpty() ? QString() : zv::Piece(lines.first(), QLatin1Char('^'), 4);
        if (m_entity.isEmpty()) {
            finish();
            return;
        }
        int y = kTop;
        for (qsizetype i = 1; i < lines.size(); ++i)
            addField(lines.at(i), y);
        layoutTextFields();
        pnlButtons->setVisible(lines.size() > 1);
        LoadParameterValues();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TfrSiteParameters::addField(const QString &line, int &y)
{
    const QString name = zv::Piece(line, QLatin1Char('^'), 2);
    const QString prompt = zv::Piece(line, QLatin1Char('^'), 3);
    const QString type = zv::Piece(line, QLatin1Char('^'), 4);
    const QString attributes = zv::Piece(line, QLatin1Char('^'), 5);
    const QString hint = zv::Piece(line, QLatin1Char('^'), 6);
    const int position = type.isEmpty() ? 0 : int(QStringLiteral("DFNSYW").indexOf(type.at(0))) + 1;

    auto configure = [&](QWidget *control, int tag) {
        control->setObjectName(name);
        control->setProperty("helpKeyword", name);
        control->setProperty("tag", tag);
        control->setToolTip(hint);
        control->show();
    };
    auto makeLabel = [&] {
        auto *label = new QLabel(prompt, pnlMain);
        label->setObjectName(QStringLiteral("lbl") + name);
        label->setTextFormat(Qt::PlainText);
        label->setProperty("tag", int(tagLabel));
        label->adjustSize();
        label->show();
        m_fields.push_back({label, tagLabel, name});
        return label;
    };

    switch (position) {
    case tagText: {
        QLabel *label = makeLabel();
        label->move(kLeft, y);
        const int offset = label->height() + 2;
        auto *edit = new QLineEdit(pnlMain);
        const int length = pieceNumber(attributes, QLatin1Char(';'), 2, 255);
        edit->setMaxLength(length > 0 ? length : 255);
        // "^" would split the stored value; line breaks cannot be stored at all.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\^\\r\\n]*")), edit));
        configure(edit, tagText);
        edit->move(kLeft, y + offset);
        edit->resize(qMax(50, pnlMain->width() - 16), edit->sizeHint().height());
        connect(edit, &QLineEdit::textChanged, this, [this] { MarkModified(); });
        m_fields.push_back({edit, tagText, name});
        y += edit->height() + offset + kGap;
        break;
    }
    case tagNumber: {
        auto *edit = new QLineEdit(pnlMain);
        edit->setAlignment(Qt::AlignRight);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        configure(edit, tagNumber);
        edit->setGeometry(kLeft, y, 50, edit->sizeHint().height());
        QLabel *label = makeLabel();
        label->move(kLeft + 55, y + 5);
        Field field{edit, tagNumber, name,
                    pieceNumber(attributes, QLatin1Char(':'), 1, INT_MIN),
                    pieceNumber(attributes, QLatin1Char(':'), 2, INT_MAX)};
        m_fields.push_back(field);
        const size_t index = m_fields.size() - 1;
        connect(edit, &QLineEdit::textChanged, this, [this] { MarkModified(); });
        connect(edit, &QLineEdit::editingFinished, this, [this, index] { numberLeft(m_fields[index]); });
        y += edit->height() + kGap;
        break;
    }
    case tagYesNo: {
        auto *check = new QCheckBox(prompt, pnlMain);
        configure(check, tagYesNo);
        check->setGeometry(kLeft, y, 255, check->sizeHint().height());
        connect(check, &QCheckBox::clicked, this, [this] { MarkModified(); });
        m_fields.push_back({check, tagYesNo, name});
        y += check->height() + kGap;
        break;
    }
    default:
        break; // D, S and W have no control here
    }
}

void TfrSiteParameters::numberLeft(Field &field)
{
    auto *edit = static_cast<QLineEdit *>(field.control);
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    if (!ok || value == 0) {
        edit->setText(QStringLiteral("0"));
        return;
    }
    const int bounded = qBound(field.minimum, value, field.maximum);
    if (bounded != value)
        edit->setText(QString::number(bounded));
}

void TfrSiteParameters::ClearParameterForm()
{
    for (const Field &field : m_fields)
        delete field.control;
    m_fields.clear();
    m_entity.clear();
    m_built = false;
    pnlButtons->setVisible(false);
    cmdApply->setEnabled(false);
    cmdCancel->setEnabled(false);
}

void TfrSiteParameters::LoadParameterValues()
{
    TdmodShared &shared = m_context.shared;
    for (const Field &field : m_fields) {
        switch (field.tag) {
        case tagText:
            static_cast<QLineEdit *>(field.control)->setText(shared.GetParameter(field.name, m_entity));
            break;
        case tagNumber: {
            bool ok = false;
            const double number = shared.GetParameter(field.name, m_entity).trimmed().toDouble(&ok);
            // Shown as the server holds it, so a value with decimals survives an Apply.
            static_cast<QLineEdit *>(field.control)->setText(QString::number(ok ? number : 0.0, 'g', 15));
            break;
        }
        case tagYesNo:
            static_cast<QCheckBox *>(field.control)->setChecked(zv::StrToBool(shared.GetParameter(field.name, m_entity)));
            break;
        default:
            break;
        }
    }
    cmdApply->setEnabled(false);
    cmdCancel->setEnabled(false);
}

void TfrSiteParameters::ApplyParameterValues()
{
    TdmodShared &shared = m_context.shared;
    for (const Field &field : m_fields) {
        QString value;
        switch (field.tag) {
        case tagText:
            value = static_cast<QLineEdit *>(field.control)->text();
            break;
        case tagNumber: {
            bool ok = false;
            const double number = static_cast<QLineEdit *>(field.control)->text().trimmed().toDouble(&ok);
            value = zv::CanonicNumber(ok ? number : 0.0);
            break;
        }
        case tagYesNo:
            value = zv::BoolToStr(static_cast<QCheckBox *>(field.control)->isChecked());
            break;
        default:
            continue;
        }
        shared.SetParameter(field.name, value, m_entity, false);
    }
    LoadParameterValues();
}

void TfrSiteParameters::MarkModified()
{
    cmdApply->setEnabled(true);
    cmdCancel->setEnabled(true);
}

void TfrSiteParameters::layoutTextFields()
{
    for (const Field &field : m_fields) {
        if (field.tag == tagText)
            field.control->resize(qMax(50, pnlMain->width() - 16), field.control->height());
    }
}

bool TfrSiteParameters::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnlMain && event->type() == QEvent::Resize)
        layoutTextFields();
    return QWidget::eventFilter(watched, event);
}

} // namespace zvManager
