/*
 * Builds the centred card with title, phase pill, path line, counters and Cancel button, and
 * rewrites its texts as the analysis moves on. The controller's phase and progress signals both
 * lead to `refresh`, which reads the controller afresh each time and keeps no scan state of its
 * own, so the order of the two signals does not matter. `refresh` gathers all four texts for the
 * current phase first and touches the labels only at the end. Cancel goes straight to the
 * controller.
 */
#include "desktop/ui/ScanningOverlay.h"

#include "desktop/AnalyzerController.h"
#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/ElidedLabel.h"
#include "engine/platform/Platform.h"
#include "results/ResultVocabulary.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::ui {

namespace {

QString countersOf(const ScanProgress &progress)
{
    // Each arg() call fills the lowest marker still left, so the calls must stay in the order
    // files, folders, bytes. With 12 files in 3 folders the line starts "12 files · 3 folders · "
    // and ends with the formatted size.
    return QStringLiteral("%1 files · %2 folders · %3")
        .arg(QString::number(progress.filesScanned))
        .arg(QString::number(progress.foldersScanned))
        .arg(platform::formatByteSize(progress.bytesScanned));
}

QString messageOr(const ScanProgress &progress, const QString &fallback)
{
    // A side that has no message yet would leave the path line blank, so the caller's fallback
    // stands in for it.
    return progress.message.isEmpty() ? fallback : progress.message;
}

} // namespace

ScanningOverlay::ScanningOverlay(AnalyzerController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    // The stretches above, below and on both sides share the spare room equally, which keeps the
    // card in the middle at any window size.
    auto *outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto *centre = new QHBoxLayout;
    outer->addLayout(centre);
    outer->addStretch(1);

    auto *card = new QFrame(this);
    card->setProperty("higCard", true);
    // With the side margins of 24 set below, the contents get 480 - 48 = 432 pixels, whatever the
    // texts are.
    card->setFixedWidth(480);
    centre->addStretch();
    centre->addWidget(card);
    centre->addStretch();

    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 22, 24, 22);
    layout->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *icon = new QLabel(card);
    icon->setPixmap(hig::symbolIcon(hig::glyph::drive, hig::accent(), 26).pixmap(26, 26));
    icon->setFixedSize(26, 26);
    header->addWidget(icon);
    m_titleLabel = new QLabel(QStringLiteral("Analyzing Backups..."), card);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setFont(hig::boldFont(3));
    // The longest titles do not fit beside the pill on the fixed-width card.
    m_titleLabel->setWordWrap(true);
    header->addWidget(m_titleLabel, 1);
    m_phasePill = new QLabel(QStringLiteral("Metadata Crawl"), card);
    m_phasePill->setObjectName(QStringLiteral("phasePill"));
    m_phasePill->setTextFormat(Qt::PlainText);
    m_phasePill->setFont(hig::smallFont());
    m_phasePill->setStyleSheet(hig::pillStyleSheet(hig::accent(), false));
    // Centred, so that the pill keeps its height beside a two-line title.
    header->addWidget(m_phasePill, 0, Qt::AlignVCenter);
    layout->addLayout(header);

    auto *progressBar = new QProgressBar(card);
    // An empty range (0 to 0) turns the bar into a moving busy indicator; it shows activity and no
    // percentage.
    progressBar->setRange(0, 0);
    progressBar->setTextVisible(false);
    progressBar->setFixedHeight(6);
    layout->addWidget(progressBar);

    // The path line shows folder names from the disk and error texts: plain
    // text, one line, elided in the middle when long.
    m_pathLabel = new ElidedLabel(QStringLiteral("Initializing..."), card);
    m_pathLabel->setObjectName(QStringLiteral("pathLabel"));
    m_pathLabel->setFont(hig::smallFont());
    m_pathLabel->setStyleSheet(hig::secondaryColorSheet());
    layout->addWidget(m_pathLabel);

    m_countersLabel = new QLabel(card);
    m_countersLabel->setObjectName(QStringLiteral("countersLabel"));
    m_countersLabel->setTextFormat(Qt::PlainText);
    m_countersLabel->setFont(hig::monoFont(-1));
    layout->addWidget(m_countersLabel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), card);
    cancelButton->setIcon(hig::symbolIcon(hig::glyph::stop, hig::systemRed(), 14));
    cancelButton->setIconSize(QSize(14, 14));
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    connect(cancelButton, &QPushButton::clicked, m_controller, &AnalyzerController::cancelAnalysis);
    // The constructor does not call `refresh`, so the texts set above stay until the first of
    // these signals arrives during a running phase.
    connect(m_controller, &AnalyzerController::phaseChanged, this, &ScanningOverlay::refresh);
    connect(m_controller, &AnalyzerController::progressUpdated, this, &ScanningOverlay::refresh);
}

void ScanningOverlay::refresh()
{
    // Both sides are read up front, although the phases that scan one side use only that side's
    // values.
    const ScanProgress a = m_controller->progressA();
    const ScanProgress b = m_controller->progressB();
    const QString status = m_controller->statusText();

    QString title;
    QString pill;
    QString path;
    QString counters;
    switch (AnalysisPhase(m_controller->phase())) {
    case AnalysisPhase::ScanningA:
        // A single-volume run is reported through side A, so only the title tells it apart from
        // the first scan of a two-source run.
        title = m_controller->mode() == int(AnalysisMode::singleVolume) ? QStringLiteral("Scanning Volume...")
                                                                        : QStringLiteral("Scanning Source A...");
        pill = QStringLiteral("Bulk Metadata I/O");
        path = messageOr(a, status);
        counters = countersOf(a);
        break;
    case AnalysisPhase::ScanningB:
        title = QStringLiteral("Scanning Source B...");
        pill = QStringLiteral("Bulk Metadata I/O");
        path = messageOr(b, status);
        counters = countersOf(b);
        break;
    case AnalysisPhase::ScanningParallel:
        title = QStringLiteral("Scanning Source A & B in Parallel...");
        pill = QStringLiteral("Parallel Dual-Drive I/O");
        // One pass, so a folder name holding "%2" is shown as it is.
        path = QStringLiteral("A: %1  |  B: %2").arg(a.message, b.message);
        // All four values go in with one call as well. Folder counts are left out here, so that
        // both sides fit on the line.
        counters = QStringLiteral("A: %1 files (%2)  ·  B: %3 files (%4)")
                       .arg(QString::number(a.filesScanned), platform::formatByteSize(a.bytesScanned),
                            QString::number(b.filesScanned), platform::formatByteSize(b.bytesScanned));
        break;
    case AnalysisPhase::Comparing:
        title = QStringLiteral("Comparing Folder Trees...");
        pill = QStringLiteral("Fingerprinting & Diff");
        // The comparison takes its path line from the controller's status text and shows a fixed
        // line in place of counts.
        path = status;
        counters = QStringLiteral("Running subsumption pruning & superset analysis...");
        break;
    default:
        // Idle, Ready and Failed keep the texts of the last running phase.
        return;
    }
    // Reached only when a case above has filled all four texts, so the labels change together and
    // never mix two phases.
    m_titleLabel->setText(title);
    m_phasePill->setText(pill);
    m_pathLabel->setFullText(path);
    m_countersLabel->setText(counters);
}

} // namespace qv::ui
