/*
 * Builds a static page from top to bottom in the constructor: a drive glyph, the title and
 * subtitle, three feature cards, a line about the hardware and a hint on how to start. Small
 * helper functions make the glyphs, texts and cards, so that each kind is set up in one way. No
 * pointers are kept: the widgets belong to their Qt parents and go with the page. Colours and the
 * hardware line are read once, while the page is built.
 */
#include "desktop/ui/WelcomeWidget.h"

#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"
#include "engine/platform/Platform.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qv::ui {

namespace {

QLabel *glyphLabel(int glyph, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(hig::symbolIcon(glyph, color, size).pixmap(size, size));
    return label;
}

// Plain text is set explicitly, since a QLabel by default guesses the format and would render a
// text that looks like markup instead of showing it as written.
QLabel *textLabel(const QString &text, const QFont &font, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// The card belongs to `parent`, but the caller still has to put it into a layout.
QFrame *makeFeatureCard(int glyph, const QColor &color, const QString &title, const QString &body, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setProperty("higCard", true);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *icon = glyphLabel(glyph, color, 20, card);
    // Fixed, so that the row cannot stretch the icon; the title, with the only stretch factor,
    // takes the rest of the width.
    icon->setFixedSize(20, 20);
    header->addWidget(icon);
    header->addWidget(textLabel(title, hig::headlineFont(), card), 1);
    layout->addLayout(header);

    auto *bodyLabel = textLabel(body, hig::smallFont(), card);
    // With wrapping, the height of the card depends on the width it gets.
    bodyLabel->setWordWrap(true);
    bodyLabel->setStyleSheet(hig::secondaryColorSheet());
    layout->addWidget(bodyLabel);
    // Takes the surplus height when a neighbour's longer text makes the row taller, so that title
    // and body stay at the top.
    layout->addStretch();
    return card;
}

} // namespace

WelcomeWidget::WelcomeWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 32, 40, 32);
    layout->setSpacing(16);
    // Works with the stretch of 2 at the end: of 300 spare pixels 100 go above the content and 200
    // below, which puts it a little above the middle.
    layout->addStretch(1);

    auto *hero = glyphLabel(hig::glyph::drive, hig::accent(), 56, this);
    // The column gives the label its full width, so the pixmap has to be centred inside it.
    hero->setAlignment(Qt::AlignCenter);
    layout->addWidget(hero);

    auto *title = textLabel(QStringLiteral("Quorvel"), hig::boldFont(8), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto *subtitleRow = new QHBoxLayout;
    auto *subtitle =
        textLabel(QStringLiteral("Compare external drives or backup folders to detect duplicate trees, out-of-date "
                                 "supersets, and diverged copies — even across renamed or moved paths."),
                  font(), this);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    // Caps the length of a line. Once the label has reached 560, the stretches on both sides share
    // what is left and keep it in the middle.
    subtitle->setMaximumWidth(560);
    subtitle->setStyleSheet(hig::secondaryColorSheet());
    subtitleRow->addStretch();
    // A wrapping label would otherwise settle for a narrow column.
    subtitleRow->addWidget(subtitle, 1);
    subtitleRow->addStretch();
    layout->addLayout(subtitleRow);

    layout->addSpacing(8);

    auto *featureRow = new QHBoxLayout;
    featureRow->setSpacing(14);
    // A widget rather than a bare layout, because the cap on the width of all the cards together
    // needs a widget to carry it. At the full 760, two gaps of 14 leave 732, or 244 for each card.
    auto *features = new QWidget(this);
    features->setMaximumWidth(760);
    auto *featureLayout = new QHBoxLayout(features);
    // No margins of its own, so that the whole capped width goes to the cards and their gaps.
    featureLayout->setContentsMargins(0, 0, 0, 0);
    featureLayout->setSpacing(14);
    featureLayout->addWidget(
        makeFeatureCard(hig::glyph::check, hig::systemGreen(), QStringLiteral("Exact Duplicates"),
                        QStringLiteral("Hardware-accelerated Merkle SHA-256 fingerprints match identical folder trees "
                                       "regardless of root name or mount point."),
                        features));
    featureLayout->addWidget(makeFeatureCard(
        hig::glyph::arrowUpRight, hig::systemBlue(), QStringLiteral("Superset Detection"),
        QStringLiteral("Identifies which drive holds the newer, more complete copy when extra files have "
                       "been added over time."),
        features));
    featureLayout->addWidget(
        makeFeatureCard(hig::glyph::chasingArrows, hig::systemOrange(), QStringLiteral("Maximal Subtree Pruning"),
                        QStringLiteral("Suppresses noisy child-folder alerts when a parent directory already matches, "
                                       "keeping triage clean."),
                        features));
    // Equal shares, so the three cards line up whatever their text.
    for (int i = 0; i < featureLayout->count(); ++i)
        featureLayout->setStretch(i, 1);
    featureRow->addStretch();
    featureRow->addWidget(features);
    featureRow->addStretch();
    layout->addLayout(featureRow);

    layout->addSpacing(8);

    auto *platformRow = new QHBoxLayout;
    auto *platformCard = new QFrame(this);
    platformCard->setProperty("higCard", true);
    auto *platformLayout = new QHBoxLayout(platformCard);
    platformLayout->setContentsMargins(12, 6, 12, 6);
    platformLayout->setSpacing(8);
    auto *chip = glyphLabel(hig::glyph::chip, hig::systemIndigo(), 16, platformCard);
    chip->setFixedSize(16, 16);
    platformLayout->addWidget(chip);
    // The profile comes from the system (its OS name among others): plain text.
    auto *profile = textLabel(platform::hardwareProfile().summaryLine(), hig::smallFont(), platformCard);
    // Object names serve findChild() and style sheet selectors: renaming one can break a lookup
    // elsewhere without a compile error.
    profile->setObjectName(QStringLiteral("platformLabel"));
    profile->setStyleSheet(hig::secondaryColorSheet());
    platformLayout->addWidget(profile);
    platformRow->addStretch();
    platformRow->addWidget(platformCard);
    platformRow->addStretch();
    layout->addLayout(platformRow);

    // Not wrapped, so its whole length on one line, plus the side margins of 40 each, is a lower
    // bound for the width of the page.
    auto *hint = textLabel(QStringLiteral("Select or drag folders above and click \"Run Analyzer\" (Ctrl+R), "
                                          "or open a saved .quorvelscan session."),
                           hig::smallFont(), this);
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(hig::secondaryColorSheet());
    layout->addWidget(hint);

    layout->addStretch(2);
}

} // namespace qv::ui
