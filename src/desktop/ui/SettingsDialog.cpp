/*
 * Lays out the analysis settings as controls and converts between them and an `AnalyzerSettings`
 * value. `loadSettings` pushes a value into the controls, both at construction and on reset, and
 * `currentSettings` reads the controls back into a new value. Between the two, the controls are
 * the only place where the edited state lives, so whatever a control cannot hold is lost on
 * loading. The hardware card in between is information only and takes no part in the settings.
 */
#include "desktop/ui/SettingsDialog.h"

#include "desktop/theme/Theme.h"
#include "engine/platform/Platform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qv::ui {

namespace {

// These bounds serve both the slider's range and the clamping in `similarityPercent`, so the two
// cannot drift apart.
constexpr int kMinPercent = 20;
constexpr int kMaxPercent = 95;
// This is a position in the size list filled in the constructor; inserting or reordering entries
// there means changing it too.
constexpr int kFallbackSizeIndex = 1; // "1 KB"

// Turns a fraction into a whole percentage that the slider can show: 0.85 gives 85, 0.05 is raised
// to 20 and 1.0 is lowered to 95.
int similarityPercent(double similarity)
{
    // A value that is not a number has no place on the slider; show the default.
    if (std::isnan(similarity))
        similarity = AnalyzerSettings{}.similarityThreshold;
    // Rounding matters because the product can fall just short: 0.29 * 100.0 comes out slightly
    // below 29, and a bare cast would make it 28.
    const double percent = std::round(similarity * 100.0); // halves away from zero
    // The clamp runs on the double, before the cast, because converting a double outside the range
    // of int is undefined.
    return int(std::clamp(percent, double(kMinPercent), double(kMaxPercent)));
}

QString percentText(int value)
{
    return QStringLiteral("%1%").arg(value);
}

} // namespace

SettingsDialog::SettingsDialog(const AnalyzerSettings &settings, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Analysis Settings"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(14);

    auto *header = new QLabel(QStringLiteral("Analysis Settings"), this);
    header->setFont(hig::boldFont(3));
    layout->addWidget(header);

    auto *thresholds = new QGroupBox(QStringLiteral("Thresholds"), this);
    auto *form = new QFormLayout(thresholds);
    form->setSpacing(10);

    m_minFilesSpin = new QSpinBox(thresholds);
    m_minFilesSpin->setRange(1, 50);
    m_minFilesSpin->setSuffix(QStringLiteral(" files"));
    form->addRow(QStringLiteral("Minimum Files per Folder:"), m_minFilesSpin);

    m_minSizeCombo = new QComboBox(thresholds);
    // Each entry carries its size in bytes as a qlonglong. `loadSettings` searches by that value
    // and `currentSettings` reads it back, so the shown text can change freely.
    m_minSizeCombo->addItem(QStringLiteral("Any size"), qlonglong(0));
    m_minSizeCombo->addItem(QStringLiteral("1 KB"), qlonglong(1024));
    m_minSizeCombo->addItem(QStringLiteral("100 KB"), qlonglong(102400));
    m_minSizeCombo->addItem(QStringLiteral("1 MB"), qlonglong(1048576));
    m_minSizeCombo->addItem(QStringLiteral("10 MB"), qlonglong(10485760));
    form->addRow(QStringLiteral("Minimum Folder Size:"), m_minSizeCombo);

    auto *similarityRow = new QHBoxLayout;
    m_similaritySlider = new QSlider(Qt::Horizontal, thresholds);
    m_similaritySlider->setRange(kMinPercent, kMaxPercent);
    // The step applies to the arrow keys; dragging can still stop on values in between, such as
    // 83.
    m_similaritySlider->setSingleStep(5);
    m_similarityValueLabel = new QLabel(thresholds);
    m_similarityValueLabel->setFont(hig::monoFont(0));
    m_similarityValueLabel->setFixedWidth(42);
    m_similarityValueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    similarityRow->addWidget(m_similaritySlider, 1);
    similarityRow->addWidget(m_similarityValueLabel);
    form->addRow(QStringLiteral("Similarity Threshold:"), similarityRow);
    // Keeps the number beside the slider in step while it moves.
    connect(m_similaritySlider, &QSlider::valueChanged, m_similarityValueLabel,
            [this](int value) { m_similarityValueLabel->setText(percentText(value)); });
    layout->addWidget(thresholds);

    // Button and group-box texts treat '&' as a shortcut marker; "&&" shows one '&'.
    auto *filters = new QGroupBox(QStringLiteral("Filters && Hardware Optimization"), this);
    auto *filterLayout = new QVBoxLayout(filters);
    filterLayout->setSpacing(8);
    m_hiddenFilesCheck = new QCheckBox(
        QStringLiteral("Ignore Hidden && OS System Files (.DS_Store, ._*, Thumbs.db, .Trashes)"), filters);
    m_sampleHashCheck = new QCheckBox(
        QStringLiteral("Enable Head/Tail Sample SHA-256 Verification during partial comparisons"), filters);
    m_sampleHashCheck->setToolTip(QStringLiteral("Detects files that have the same byte size but different content."));
    m_parallelScanCheck = new QCheckBox(
        QStringLiteral("Scan distinct physical drives simultaneously (auto-sequential on same drive)"), filters);
    m_parallelScanCheck->setToolTip(
        QStringLiteral("Uses OS volume IDs to scan two external drives in parallel while avoiding "
                       "HDD head thrashing on a single drive."));
    filterLayout->addWidget(m_hiddenFilesCheck);
    filterLayout->addWidget(m_sampleHashCheck);
    filterLayout->addWidget(m_parallelScanCheck);
    layout->addWidget(filters);

    auto *platformCard = new QFrame(this);
    platformCard->setProperty("higCard", true);
    auto *cardLayout = new QVBoxLayout(platformCard);
    cardLayout->setContentsMargins(12, 10, 12, 10);
    cardLayout->setSpacing(3);
    auto *cardTitle = new QLabel(QStringLiteral("Active Platform Hardware Profile"), platformCard);
    cardTitle->setFont(hig::mediumFont());
    // The profile is read once, while the dialog is being built.
    const platform::HardwareProfile profile = platform::hardwareProfile();
    // One pass, so that a '%' in a profile text is never taken for a placeholder.
    const QString details = QStringLiteral("OS: %1  \u00B7  CPU: %2 (%3 threads)\nCrypto: %4\nFilesystem: %5\nUI: %6")
                                .arg(profile.osName, profile.cpuArchitecture, QString::number(profile.logicalThreads),
                                     profile.cryptoBackend, profile.filesystemBackend, profile.uiIntegration);
    auto *cardDetails = new QLabel(details, platformCard);
    cardDetails->setTextFormat(Qt::PlainText); // texts from the system, never markup
    // A long system name wraps inside the card instead of widening the dialog.
    cardDetails->setWordWrap(true);
    QSizePolicy detailsPolicy = cardDetails->sizePolicy();
    detailsPolicy.setHorizontalPolicy(QSizePolicy::Ignored);
    cardDetails->setSizePolicy(detailsPolicy);
    cardDetails->setFont(hig::smallFont());
    cardDetails->setStyleSheet(hig::secondaryColorSheet());
    cardLayout->addWidget(cardTitle);
    cardLayout->addWidget(cardDetails);
    layout->addWidget(platformCard);

    auto *buttons = new QHBoxLayout;
    auto *resetButton = new QPushButton(QStringLiteral("Reset to Defaults"), this);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto *doneButton = new QPushButton(QStringLiteral("Done"), this);
    doneButton->setProperty("higPrimary", true);
    // Enter presses Done unless another button has the focus.
    doneButton->setDefault(true);
    buttons->addWidget(resetButton);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(doneButton);
    layout->addLayout(buttons);
    // Reset changes only the controls and leaves the dialog open, so Cancel afterwards still
    // discards the defaults it loaded.
    connect(resetButton, &QPushButton::clicked, this, &SettingsDialog::resetDefaults);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(doneButton, &QPushButton::clicked, this, &QDialog::accept);

    // 480 wide, unless the fonts at hand need more for the check-box texts,
    // which cannot wrap.
    setFixedWidth(std::max(480, sizeHint().width()));

    // Must come after all controls exist, since it writes to each of them without checking for
    // null.
    loadSettings(settings);
}

SettingsDialog::~SettingsDialog() = default;

AnalyzerSettings SettingsDialog::currentSettings() const
{
    // Starting from a default value means that a field without a control in this dialog would come
    // back as its default, not as the caller had it.
    AnalyzerSettings settings;
    settings.minFilesThreshold = m_minFilesSpin->value();
    settings.minSizeBytesThreshold = m_minSizeCombo->currentData(Qt::UserRole).toLongLong();
    // The divisor is a double on purpose: 85 / 100.0 gives 0.85, while integer division would give
    // 0.
    settings.similarityThreshold = m_similaritySlider->value() / 100.0;
    settings.ignoreHiddenAndSystemFiles = m_hiddenFilesCheck->isChecked();
    settings.enableSampleHashing = m_sampleHashCheck->isChecked();
    settings.parallelDistinctVolumes = m_parallelScanCheck->isChecked();
    return settings;
}

void SettingsDialog::resetDefaults()
{
    loadSettings(AnalyzerSettings{});
}

// Values outside a control's reach are adjusted here. The spin box bounds the file count itself,
// so 0 becomes 1 and 80 becomes 50.
void SettingsDialog::loadSettings(const AnalyzerSettings &settings)
{
    m_minFilesSpin->setValue(settings.minFilesThreshold);
    // findData gives -1 for a size not in the list. A threshold of 2048 bytes then selects "1 KB",
    // and Done returns 1024.
    const int sizeIndex = m_minSizeCombo->findData(qlonglong(settings.minSizeBytesThreshold), Qt::UserRole);
    m_minSizeCombo->setCurrentIndex(sizeIndex >= 0 ? sizeIndex : kFallbackSizeIndex);
    m_similaritySlider->setValue(similarityPercent(settings.similarityThreshold));
    // An unchanged slider value emits nothing, so the label is set here too.
    m_similarityValueLabel->setText(percentText(m_similaritySlider->value()));
    m_hiddenFilesCheck->setChecked(settings.ignoreHiddenAndSystemFiles);
    m_sampleHashCheck->setChecked(settings.enableSampleHashing);
    m_parallelScanCheck->setChecked(settings.parallelDistinctVolumes);
}

} // namespace qv::ui
