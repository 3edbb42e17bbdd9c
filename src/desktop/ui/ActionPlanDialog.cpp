/*
 * Puts one generated script on screen and hands the same text to the clipboard or a file. The
 * controller writes it for the format chosen in the combo box; refreshScript stores it in m_script
 * and fills the view and the summary from that run. The constructor calls refreshScript once at
 * its end, and a change of format calls it again, so copyScript and exportScript have an m_script
 * to read. Nothing here follows later changes of the staged decisions, and clearing them closes
 * the dialog.
 */
#include "desktop/ui/ActionPlanDialog.h"

#include "desktop/AnalyzerController.h"
#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/FailureBox.h"
#include "engine/platform/Platform.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::ui {

namespace {

constexpr int kBash = static_cast<int>(ScriptFormat::bashRsync);
constexpr int kPowerShell = static_cast<int>(ScriptFormat::powerShellRobocopy);

// Two lines, or three when something was skipped: 2 syncs, 3 deletions and 1 skipped give the
// counts, then the skipped line, then the reminder that nothing has changed on disk.
QString summaryText(const PlannedActionsSummary &plan)
{
    QString text = QStringLiteral("%1 sync operation(s) \u00B7 %2 deletion(s) \u00B7 Estimated space reclaimed: %3")
                       .arg(QString::number(plan.syncs), QString::number(plan.deletions),
                            platform::formatByteSize(plan.bytesToReclaim));
    if (plan.skipped > 0)
        text += QStringLiteral("\n%1 staged action(s) skipped: the script says why in its comments.").arg(plan.skipped);
    text += QStringLiteral("\nNothing on disk has been modified yet. Review the script carefully before running.");
    return text;
}

} // namespace

ActionPlanDialog::ActionPlanDialog(AnalyzerController *controller, QWidget *parent)
    : QDialog(parent)
    , m_controller(controller)
    , m_formatCombo(new QComboBox(this))
    , m_summaryLabel(new QLabel(this))
    , m_scriptView(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Staged Action Plan"));
    resize(720, 520);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    // A label without a buddy shows a single & as it is; on a button it would have to be doubled.
    auto *title = new QLabel(QStringLiteral("Review & Export Action Plan"), this);
    title->setFont(hig::boldFont(3));
    header->addWidget(title, 1);
    header->addWidget(new QLabel(QStringLiteral("Script Format:"), this));
    // The format travels as item data, so currentFormat does not depend on the order of the
    // entries; only the initial choice of index 0 does.
    m_formatCombo->addItem(QStringLiteral("Bash + rsync (macOS / Linux)"), kBash);
    m_formatCombo->addItem(QStringLiteral("PowerShell + robocopy (Windows)"), kPowerShell);
    m_formatCombo->setAccessibleName(QStringLiteral("Script Format"));
    header->addWidget(m_formatCombo);
    layout->addLayout(header);

    m_summaryLabel->setFont(hig::smallFont());
    // summaryText separates its lines with line feeds, which rich text would fold into spaces.
    m_summaryLabel->setTextFormat(Qt::PlainText);
    m_summaryLabel->setWordWrap(true);
    hig::showInSecondaryColor(m_summaryLabel);
    layout->addWidget(m_summaryLabel);

    m_scriptView->setReadOnly(true);
    m_scriptView->setFont(hig::monoFont(-1));
    m_scriptView->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_scriptView->setAccessibleName(QStringLiteral("Script"));
    layout->addWidget(m_scriptView, 1);

    auto *buttons = new QHBoxLayout;
    auto *clearButton = new QPushButton(QStringLiteral("Clear All Staged"), this);
    // A QPushButton in a dialog is an auto-default button unless told otherwise and would take
    // Enter while it has the focus. With this off on the other three, Enter goes to Done.
    clearButton->setAutoDefault(false);
    buttons->addWidget(clearButton);
    buttons->addStretch(1);
    auto *copyButton =
        new QPushButton(hig::symbolIcon(hig::glyph::copy, hig::labelColor(), 14), QStringLiteral("Copy Script"), this);
    copyButton->setIconSize(QSize(14, 14));
    copyButton->setAutoDefault(false);
    buttons->addWidget(copyButton);
    auto *exportButton = new QPushButton(hig::symbolIcon(hig::glyph::boxWithDownArrow, hig::textOnAccent(), 14),
                                         QStringLiteral("Export Script\u2026"), this);
    exportButton->setIconSize(QSize(14, 14));
    exportButton->setProperty("higPrimary", true);
    exportButton->setAutoDefault(false);
    buttons->addWidget(exportButton);
    auto *doneButton = new QPushButton(QStringLiteral("Done"), this);
    doneButton->setDefault(true);
    buttons->addWidget(doneButton);
    layout->addLayout(buttons);

    // Closing comes with the clearing: m_script still holds the script of the decisions just
    // dropped.
    connect(clearButton, &QPushButton::clicked, this, [this] {
        m_controller->clearPlannedActions();
        accept();
    });
    connect(copyButton, &QPushButton::clicked, this, &ActionPlanDialog::copyScript);
    connect(exportButton, &QPushButton::clicked, this, &ActionPlanDialog::exportScript);
    connect(doneButton, &QPushButton::clicked, this, &QDialog::accept);

    // Bash is the script that runs on this system. The initial choice is
    // made before the connection, so it triggers nothing.
    m_formatCombo->setCurrentIndex(0);
    connect(m_formatCombo, &QComboBox::currentIndexChanged, this, &ActionPlanDialog::refreshScript);
    refreshScript();
}

ActionPlanDialog::~ActionPlanDialog() = default;

int ActionPlanDialog::currentFormat() const
{
    return m_formatCombo->currentData().toInt();
}

void ActionPlanDialog::refreshScript()
{
    // Script and summary come from one run of the writer, so the summary
    // counts exactly what this script performs.
    PlannedActionsSummary plan;
    m_script = m_controller->actionScript(currentFormat(), &plan);
    m_scriptView->setPlainText(m_script);
    m_summaryLabel->setText(summaryText(plan));
}

void ActionPlanDialog::copyScript()
{
    QGuiApplication::clipboard()->setText(m_script);
}

// The format is read once, and the filter, suffix, suggested name and permissions all follow from
// it. A finished export shows nothing; a failed one shows the text that replaceFile left in error.
void ActionPlanDialog::exportScript()
{
    const bool powerShell = currentFormat() == kPowerShell;
    QFileDialog dialog(this, QStringLiteral("Export Staged Actions Script"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(powerShell ? QStringLiteral("PowerShell Script (*.ps1)")
                                    : QStringLiteral("Shell Script (*.sh)"));
    // The save dialog here adds no extension of its own.
    dialog.setDefaultSuffix(powerShell ? QStringLiteral("ps1") : QStringLiteral("sh"));
    dialog.selectFile(powerShell ? QStringLiteral("apply_backup_actions.ps1")
                                 : QStringLiteral("apply_backup_actions.sh"));
    // Cancelling ends the export without a message. The list is tested for emptiness here because
    // constFirst below needs an element.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return;

    // Written whole or not at all: a failed write leaves an earlier file
    // as it was, and a bash script is executable the moment it appears.
    const QByteArray bytes = m_script.toUtf8();
    QString error;
    // The permissions are those of mode 0755: read, write and execute for the owner (4 + 2 + 1 =
    // 7), read and execute for group and others (4 + 1 = 5). A PowerShell file is written without
    // naming any.
    const bool saved =
        powerShell ? platform::replaceFile(path, bytes, &error)
                   : platform::replaceFile(path, bytes,
                                           QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                               | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                               | QFileDevice::ExeOther,
                                           &error);
    if (!saved)
        showFailureBox(this, QStringLiteral("Export Failed"), error);
}

} // namespace qv::ui
