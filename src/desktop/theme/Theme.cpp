/*
 * Turns the platform's accent and the application palette into the colours, fonts and style sheet
 * texts of the interface. Colours are worked out anew at each call, while a sheet carries them as
 * fixed text, so after a palette change the sheets have to be built and set again. The application
 * sheet is set once the palette's hard-to-read text roles have been adjusted, and widgets join it
 * through dynamic properties such as higBar or higPill. Text on the accent and on disabled primary
 * buttons is chosen by measured contrast.
 */
#include "desktop/theme/Theme.h"

#include "desktop/HierarchyTree.h"
#include "desktop/theme/CheckedBoldButton.h"
#include "desktop/theme/SymbolIcon.h"
#include "engine/platform/PlatformGui.h"
#include "engine/types/AnalysisTypes.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QList>
#include <QPalette>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace qv::ui::hig {

namespace {

QColor pick(bool dark, QColor darkColor, QColor lightColor)
{
    return dark ? darkColor : lightColor;
}

QColor subtleFill()
{
    return pick(isDark(), QColor(255, 255, 255, 12), QColor(0, 0, 0, 10));
}

// Keeps the alpha, which QColor::name() drops by default, as a number from 0 to 255: the light
// hairline becomes "rgba(0,0,0,24)".
QString rgbaText(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

// Bare declarations without a selector, which Qt applies to the widget and to its descendants. A
// weight of 0 leaves the font weight out, so the widget keeps the one it has.
QString colorSheet(const QString &colorName, int fontWeight)
{
    QString sheet = QStringLiteral("color: %1;").arg(colorName);
    if (fontWeight != 0)
        sheet += QStringLiteral(" font-weight: %1;").arg(fontWeight);
    return sheet;
}

// Qt's style sheets spell a class's namespaces with "--".
QString classSelector(const QWidget *widget)
{
    // A namespaced class such as qv::ui::MatchRowView gives "qv--ui--MatchRowView". The name comes
    // from the meta-object, so a class without Q_OBJECT gives its nearest base that has it, and
    // the selector then matches widgets of that base too.
    return QString::fromLatin1(widget->metaObject()->className()).replace(QLatin1String("::"), QLatin1String("--"));
}

QFont baseFont()
{
    // Reading the application font needs a GUI application; without one Qt
    // only warns and answers a default font anyway.
    return qGuiApp ? QApplication::font() : QFont();
}

// A font given in pixels (or the default font before an application exists)
// has no point size to add to; it keeps its size.
void addPointSize(QFont &font, int delta)
{
    // pointSize() is -1 for a font set in pixels. The floor of 1 matters for negative deltas,
    // since Qt refuses a point size of 0 or less.
    if (font.pointSize() > 0)
        font.setPointSize(std::max(font.pointSize() + delta, 1));
}

// WCAG 2 relative luminance of an opaque colour.
double luminance(const QColor &color)
{
    // Undoes the sRGB curve, so that the weighted sum below is one of light and not of stored
    // values: a channel of 0.5 counts as about 0.21. The weights add up to 1, which puts black at
    // 0 and white at 1.
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

// `color` as it shows over the opaque `background`.
QColor over(const QColor &color, const QColor &background)
{
    const double a = color.alphaF();
    const auto mix = [a](double front, double back) { return front * a + back * (1 - a); };
    // The result is opaque, and the background's own alpha is ignored. Black at alpha 10 over
    // white keeps 1 - 10/255, about 0.96, in each channel.
    return QColor::fromRgbF(float(mix(color.redF(), background.redF())),
                            float(mix(color.greenF(), background.greenF())),
                            float(mix(color.blueF(), background.blueF())));
}

// Runs from 1 for equal colours to 21 for black on white (1.05 / 0.05). The foreground may be
// translucent and is flattened first; the background has to be opaque, so callers lay translucent
// fills over something solid beforehand.
double contrast(const QColor &foreground, const QColor &background)
{
    const double front = luminance(over(foreground, background));
    const double back = luminance(background);
    return (std::max(front, back) + 0.05) / (std::min(front, back) + 0.05);
}

// What body text needs; placeholders and disabled labels are held to it
// too, so that they read as dimmer text rather than as decoration.
constexpr double kReadable = 4.5;
// A faded text aims a little higher: painted, its colour and the fill
// under it are rounded to whole channel values.
constexpr double kFadedReadable = 4.6;

// White on a dark fill, black on a light one: white wherever it reads.
QColor textOn(const QColor &fill)
{
    // One of the two always reads on an opaque fill. White falls below 4.5 only when the fill's
    // luminance is above 1.05 / 4.5 - 0.05, about 0.183, and black then reaches at least 0.233 /
    // 0.05, about 4.7.
    return contrast(Qt::white, fill) >= kReadable ? QColor(Qt::white) : QColor(Qt::black);
}

// `text` faded towards the first background as far as it stays readable
// on every one of them: a dimmer text that still reads.
QColor fadedReadable(const QColor &text, const QList<QColor> &backgrounds)
{
    // The list must not be empty: its first entry is both the colour faded towards and the one a
    // translucent text is flattened on.
    const QColor solid = over(text, backgrounds.first());
    const auto readsOnAll = [&backgrounds](const QColor &color) {
        return std::all_of(backgrounds.begin(), backgrounds.end(),
                           [&color](const QColor &back) { return contrast(color, back) >= kFadedReadable; });
    };
    const auto faded = [&](double amount) {
        QColor color = solid;
        color.setAlphaF(1 - amount);
        return over(color, backgrounds.first());
    };
    // Nothing to give away: a text that misses the target even at full strength comes back
    // unfaded, so the result is readable only if the text was.
    if (!readsOnAll(solid))
        return solid;
    // Bisection between no fading, which has just passed, and full fading, which is the first
    // background itself and has a contrast of 1 on it. The first try is 0.5, then 0.25 or 0.75,
    // and 16 halvings narrow the gap to 1/65536. `readable` only takes amounts that passed on
    // every background, so the colour returned has been tested.
    double readable = 0;
    double unreadable = 1;
    for (int step = 0; step < 16; ++step) {
        const double amount = (readable + unreadable) / 2;
        if (readsOnAll(faded(amount)))
            readable = amount;
        else
            unreadable = amount;
    }
    return faded(readable);
}

// Text colours of the application palette that a platform's scheme may
// leave unreadable: the placeholder of text fields (a dark scheme often
// keeps the light one's), shown on a field's base and on the search
// fields' card colour, and the text of selected rows on the accent.
void makePaletteReadable(QApplication *app)
{
    QPalette palette = QApplication::palette();
    // Derived from the text colour and not from the present placeholder. A second run on the
    // adjusted palette therefore gets the same colour and finds nothing to change, which ends the
    // chain of palette changes.
    const QColor placeholder = fadedReadable(palette.color(QPalette::Active, QPalette::Text),
                                             {palette.color(QPalette::Active, QPalette::Base), cardBackground()});
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor selected = palette.color(QPalette::Active, QPalette::HighlightedText);
    // A platform's own choice is kept if it reads; once replaced, the new colour passes this test
    // on the next run.
    const QColor selectedText = contrast(selected, highlight) >= kReadable ? selected : textOn(highlight);
    bool changed = false;
    // Both groups get the colours worked out from the active one, so the text does not change when
    // the window loses focus. The disabled group is left as it is.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto &[role, color] :
             {std::pair{QPalette::PlaceholderText, placeholder}, std::pair{QPalette::HighlightedText, selectedText}}) {
            if (palette.color(group, role) != color) {
                palette.setColor(group, role, color);
                changed = true;
            }
        }
    }
    // Setting a palette tells every widget of a palette change, and the
    // main window answers one by calling here again: only a real change.
    if (changed)
        app->setPalette(palette);
}

// `property` has to be one of the names the application sheet selects on. It is set before the
// button is first shown because Qt does not restyle a widget when a dynamic property changes
// later. The parent, if given, owns the button.
QPushButton *makeCheckedBoldButton(const char *property, const QString &text, QWidget *parent)
{
    auto *button = new CheckedBoldButton(text, parent);
    button->setProperty(property, true);
    return button;
}

} // namespace

// Replaces the alpha and does not multiply it, so an already translucent colour may become more
// opaque.
QColor withAlphaF(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// Judged by the palette's window colour, with lightness from 0 to 1, so it follows the colours in
// use and not a system setting. Before an application exists the answer is light.
bool isDark()
{
    if (!QCoreApplication::instance())
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

QColor accent()
{
    return platform::accentColor();
}

QColor labelColor()
{
    if (!QCoreApplication::instance())
        return QColor(29, 29, 31);
    return QGuiApplication::palette().color(QPalette::WindowText);
}

// Translucent, so it dims against whatever lies beneath. Code that writes it to a sheet has to
// keep the alpha.
QColor secondaryLabelColor()
{
    return withAlphaF(labelColor(), isDark() ? 0.62 : 0.58);
}

// This and the colours below choose between a dark and a light variant at each call; a colour kept
// by a caller does not follow a change of scheme.
QColor systemBlue()
{
    return pick(isDark(), QColor(10, 132, 255), QColor(0, 122, 255));
}
QColor systemGreen()
{
    return pick(isDark(), QColor(48, 209, 88), QColor(40, 167, 69));
}
QColor systemIndigo()
{
    return pick(isDark(), QColor(94, 92, 230), QColor(88, 86, 214));
}
QColor systemOrange()
{
    return pick(isDark(), QColor(255, 159, 10), QColor(235, 120, 0));
}
QColor systemPurple()
{
    return pick(isDark(), QColor(191, 90, 242), QColor(155, 81, 224));
}
QColor systemRed()
{
    return pick(isDark(), QColor(255, 69, 58), QColor(215, 0, 21));
}
// Has to stay opaque: the contrast checks use it as a background, and the sheets write it without
// alpha.
QColor cardBackground()
{
    return pick(isDark(), QColor(40, 40, 44), QColor(255, 255, 255));
}
QColor hairline()
{
    return pick(isDark(), QColor(255, 255, 255, 28), QColor(0, 0, 0, 24));
}

// Takes the enum as a plain number. Any value without a case of its own, a later enumerator
// included, gets orange without a compiler warning. The colours go with the symbols of
// categorySymbol(), so change the two together.
QColor categoryColor(int category)
{
    switch (static_cast<MatchCategory>(category)) {
    case MatchCategory::exactDuplicate:
        return systemGreen();
    case MatchCategory::sourceBIsSuperset:
        return systemBlue();
    case MatchCategory::sourceAIsSuperset:
        return systemPurple();
    default:
        return systemOrange();
    }
}

QColor scopeColor(int scope)
{
    switch (static_cast<MatchScope>(scope)) {
    case MatchScope::internalA:
        return systemPurple();
    case MatchScope::internalB:
        return systemBlue();
    default:
        return accent();
    }
}

// The first four cases use the same colours as categoryColor(), so a relation looks alike for a
// match and for a tree node.
QColor nodeStatusColor(int status)
{
    switch (static_cast<HierarchyNodeStatus>(status)) {
    case HierarchyNodeStatus::identical:
        return systemGreen();
    case HierarchyNodeStatus::thisSideNewer:
        return systemBlue();
    case HierarchyNodeStatus::otherSideNewer:
        return systemPurple();
    case HierarchyNodeStatus::diverged:
        return systemOrange();
    case HierarchyNodeStatus::containsMatches:
        return systemIndigo();
    default:
        return secondaryLabelColor();
    }
}

int categorySymbol(int category)
{
    switch (static_cast<MatchCategory>(category)) {
    case MatchCategory::exactDuplicate:
        return glyph::check;
    case MatchCategory::sourceBIsSuperset:
        return glyph::arrowUpRight;
    case MatchCategory::sourceAIsSuperset:
        return glyph::arrowDownLeft;
    default:
        return glyph::chasingArrows;
    }
}

// Pairs with nodeStatusColor() case by case; a status not listed gets the plain folder in the
// secondary colour.
int nodeStatusSymbol(int status)
{
    switch (static_cast<HierarchyNodeStatus>(status)) {
    case HierarchyNodeStatus::identical:
        return glyph::check;
    case HierarchyNodeStatus::thisSideNewer:
        return glyph::arrowUpRight;
    case HierarchyNodeStatus::otherSideNewer:
        return glyph::arrowDownLeft;
    case HierarchyNodeStatus::diverged:
        return glyph::chasingArrows;
    case HierarchyNodeStatus::containsMatches:
        return glyph::folderWithDot;
    default:
        return glyph::folder;
    }
}

QFont smallFont()
{
    QFont font = baseFont();
    // From 13 points this gives 11, but never less than 10, so a base of 9 grows to 10. A font set
    // in pixels reports -1 and ends at 10 points too.
    font.setPointSize(std::max(font.pointSize() - 2, 10));
    return font;
}

QFont smallDemiBoldFont()
{
    QFont font = smallFont();
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont headlineFont()
{
    QFont font = baseFont();
    addPointSize(font, 1);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont mediumFont()
{
    QFont font = baseFont();
    font.setWeight(QFont::Medium);
    return font;
}

// `delta` may be negative: 13 points with -2 gives 11. A font set in pixels only becomes bold.
QFont boldFont(int delta)
{
    QFont font = baseFont();
    addPointSize(font, delta);
    font.setWeight(QFont::Bold);
    return font;
}

QFont monoFont(int delta)
{
    QFont font = baseFont();
    // The floor is 10 points whatever the delta: 11 with -2 stays at 10.
    font.setPointSize(std::max(font.pointSize() + delta, 10));
    font.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    return font;
}

void applyAppStyleSheet(QApplication *app)
{
    if (!app)
        return;
    makePaletteReadable(app);
    const QColor accentColor = accent();
    // Divides the colour's brightness by 1.1. The hover text is chosen separately, because on the
    // darker fill white may read where it did not on the accent.
    const QColor hoverAccent = accentColor.darker(110);
    // A disabled primary button shows the hairline over a window, a bar or
    // a card; its text is a dimmed label colour that reads on all three.
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
    // Each fill is flattened to an opaque colour, layer by layer for the bar: the subtle fill over
    // the window, then the hairline over that. The text fades towards the first, the plain window.
    const QColor disabledText =
        fadedReadable(labelColor(), {over(hairline(), window), over(hairline(), over(subtleFill(), window)),
                                     over(hairline(), cardBackground())});
    // The placeholders are, in order, card, hairline, subtle fill, accent, hover accent, text on
    // each of these two accents, and disabled text. One arg() call fills them all in a single
    // pass, so a new colour goes at the end as %9. The weight of 600 in the checked rules has to
    // match the one CheckedBoldButton measures with.
    const QString sheet =
        QStringLiteral("QFrame[higCard=\"true\"] {"
                       " background-color: %1; border: 1px solid %2; border-radius: 10px; }\n"
                       "QFrame[higDivider=\"true\"] {"
                       " background-color: %2; max-height: 1px; min-height: 1px; border: none; }\n"
                       "QFrame[higBar=\"true\"] { background-color: %3; border: none; }\n"
                       "QPushButton[higPrimary=\"true\"] {"
                       " background-color: %4; color: %6; border: none; border-radius: 7px;"
                       " padding: 6px 16px; font-weight: 600; }\n"
                       "QPushButton[higPrimary=\"true\"]:hover { background-color: %5; color: %7; }\n"
                       "QPushButton[higPrimary=\"true\"]:disabled {"
                       " background-color: %2; color: %8; }\n"
                       "QPushButton[higPill=\"true\"] {"
                       " border: 1px solid %2; border-radius: 11px; padding: 3px 11px;"
                       " background-color: transparent; }\n"
                       "QPushButton[higPill=\"true\"]:checked {"
                       " background-color: %4; color: %6; border-color: %4; font-weight: 600; }\n"
                       "QPushButton[higSegment=\"true\"] {"
                       " border: 1px solid %2; border-radius: 6px; padding: 4px 10px;"
                       " background-color: transparent; }\n"
                       "QPushButton[higSegment=\"true\"]:checked {"
                       " background-color: %4; color: %6; border-color: %4; font-weight: 600; }\n"
                       "QLineEdit[higSearch=\"true\"] {"
                       " border: 1px solid %2; border-radius: 7px; padding: 4px 10px;"
                       " background-color: %1; }\n"
                       "QLineEdit[higSearch=\"true\"]:focus { border: 1.5px solid %4; }\n"
                       "QTreeView, qv--ui--MatchRowView, QTableWidget {"
                       " border: none; outline: 0; alternate-background-color: %3; }\n"
                       "QTreeView::item, QTableWidget::item { padding: 4px 6px; }\n"
                       "QHeaderView::section {"
                       " background-color: transparent; border: none; border-bottom: 1px solid %2;"
                       " padding: 5px 8px; font-weight: 600; }\n"
                       "QSplitter::handle { background-color: %2; }\n"
                       "QSplitter::handle:horizontal { width: 1px; }\n"
                       "QSplitter::handle:vertical { height: 1px; }\n")
            .arg(cardBackground().name(), rgbaText(hairline()), rgbaText(subtleFill()), accentColor.name(),
                 hoverAccent.name(), textOn(accentColor).name(), textOn(hoverAccent).name(), disabledText.name());
    app->setStyleSheet(sheet);
}

QColor textOnAccent()
{
    return textOn(accent());
}

QPushButton *makePillButton(const QString &text, QWidget *parent)
{
    return makeCheckedBoldButton("higPill", text, parent);
}

QPushButton *makeSegmentButton(const QString &text, QWidget *parent)
{
    return makeCheckedBoldButton("higSegment", text, parent);
}

// The selector covers labels and buttons, so the same sheet serves either. The solid form draws
// its border in the fill colour instead of leaving it out, which keeps both forms the same size.
QString pillStyleSheet(const QColor &tint, bool solid)
{
    if (solid) {
        return QStringLiteral("QLabel, QPushButton {  background-color: %1;  color: white;"
                              "  border: 1px solid %1;  border-radius: 10px;"
                              "  padding: 3px 10px;  font-weight: 600;}")
            .arg(tint.name());
    }
    const bool dark = isDark();
    // The tint is laid on more strongly in the dark scheme, for fill and border alike, while the
    // text takes it at full strength.
    const QColor fill = withAlphaF(tint, dark ? 0.22 : 0.12);
    const QColor border = withAlphaF(tint, dark ? 0.45 : 0.30);
    return QStringLiteral("QLabel, QPushButton {  background-color: %1;"
                          "  color: %2;  border: 1px solid %3;"
                          "  border-radius: 10px;  padding: 3px 10px;  font-weight: 600;}")
        .arg(rgbaText(fill), tint.name(), rgbaText(border));
}

QString textColorSheet(const QColor &color, int fontWeight)
{
    // Six hex digits, so any alpha of the colour is lost and the text is opaque.
    return colorSheet(color.name(QColor::HexRgb), fontWeight);
}

QString secondaryColorSheet(int fontWeight)
{
    // Written as #AARRGGBB, because the dimming is all in the alpha: a black label in the light
    // scheme gives "#94000000", and six digits would give full black.
    return colorSheet(secondaryLabelColor().name(QColor::HexArgb), fontWeight);
}

QString secondaryTextEditSheet()
{
    return QStringLiteral("QTextEdit { %1 background: transparent; }").arg(secondaryColorSheet());
}

QString paneCaptionSheet(const QColor &color)
{
    return QStringLiteral("color: %1; padding-left: 8px;").arg(color.name(QColor::HexRgb));
}

// The selector keeps the border and the fill off the labels inside the card, which bare
// declarations would reach as well. An invalid `hoverTint` means no hover rule; with one, only the
// border colour changes, so the content does not shift.
QString cardSheet(const QWidget *card, const QColor &hoverTint)
{
    const QString selector = classSelector(card);
    QString sheet = QStringLiteral("%1 { background-color: %2; border: 1px solid %3; border-radius: 10px; }")
                        .arg(selector, cardBackground().name(), rgbaText(hairline()));
    if (hoverTint.isValid())
        sheet += QStringLiteral(" %1:hover { border: 1px solid %2; }").arg(selector, hoverTint.name());
    return sheet;
}

QString outlinedCardSheet(const QWidget *card, const QColor &tint, CardOutline outline)
{
    return QStringLiteral("%1 { background-color: %2; border: 2px %3 %4; border-radius: 10px; }")
        .arg(classSelector(card), cardBackground().name(),
             outline == CardOutline::dashed ? QStringLiteral("dashed") : QStringLiteral("solid"), tint.name());
}

// Qt styles the widget and its children anew at each setStyleSheet, even for the same text. The
// comparison makes it cheap to call on every refresh and keeps a style change from setting off
// another.
void setStyleSheetIfChanged(QWidget *widget, const QString &sheet)
{
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

void showInSecondaryColor(QWidget *widget)
{
    setStyleSheetIfChanged(widget, secondaryColorSheet());
}

// Returns the layout to fill, not the bar itself: the frame is its parentWidget(), is owned by
// `parent`, and still has to be placed by the caller. The property gives it the bar background of
// the application sheet.
QHBoxLayout *makeBar(QWidget *parent, const QMargins &margins, int spacing)
{
    auto *bar = new QFrame(parent);
    bar->setProperty("higBar", true);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace qv::ui::hig
