#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QHBoxLayout;
class QMargins;
class QPushButton;
class QWidget;

/// The look of every widget: named colours in a dark and a light variant,
/// semantic colours and glyphs, derived fonts, the one application style
/// sheet and the style sheets that widgets set on themselves; the glyphs
/// are painted by symbolIcon (SymbolIcon.h). Only the icons are cached
/// (they depend on their arguments alone); every other call reads the
/// application palette or font as it is now, so a widget built after a
/// palette change gets the new colours, while widgets built earlier keep
/// theirs except for what the application style sheet supplies.
///
/// Widgets opt into a style-sheet rule with a boolean dynamic property set to
/// true: higCard, higDivider, higBar (QFrame); higPrimary, higPill,
/// higSegment (QPushButton); higSearch (QLineEdit).
///
/// Safe to call before any application exists: fixed fallbacks are used.
/// GUI thread only.
namespace qv::ui::hig {

/// `color` with its alpha replaced by `alpha` (0..1), not multiplied.
QColor withAlphaF(QColor color, double alpha);

/// True when the application palette's Window colour has a lightness below
/// 0.5; false without an application.
bool isDark();

QColor accent();
/// The palette's WindowText colour; RGB 29, 29, 31 without an application.
QColor labelColor();
/// labelColor with alphaF 0.62 (dark) or 0.58 (light).
QColor secondaryLabelColor();
QColor systemBlue();
QColor systemGreen();
QColor systemIndigo();
QColor systemOrange();
QColor systemPurple();
QColor systemRed();
QColor cardBackground();
QColor hairline();
/// The colour of text and glyphs on an accent fill: white where white reads
/// at 4.5:1 against the accent, black where it would not.
QColor textOnAccent();

/// Colours and glyphs of enumeration values given as their integer value;
/// values outside the known ones take the colour or glyph of the last one.
QColor categoryColor(int category);
QColor scopeColor(int scope);
QColor nodeStatusColor(int status);
int categorySymbol(int category);
int nodeStatusSymbol(int status);

QFont smallFont();
/// smallFont at weight 600 (QFont::DemiBold).
QFont smallDemiBoldFont();
QFont headlineFont();
QFont mediumFont();
QFont boldFont(int delta);
QFont monoFont(int delta);

/// Builds the application style sheet from the current palette and sets it
/// on `app`, replacing the earlier one. Text on the accent, on disabled
/// primary buttons, in placeholders and on selected rows reads at 4.5:1 at
/// least: where the platform's palette falls short for placeholders and
/// selected rows, their colours in the application palette are replaced.
void applyAppStyleSheet(QApplication *app);

/// A checkable button with the pill look (higPill) or the segment look
/// (higSegment) that keeps its size and its text centred when being
/// checked makes the text bold (see CheckedBoldButton).
QPushButton *makePillButton(const QString &text, QWidget *parent);
QPushButton *makeSegmentButton(const QString &text, QWidget *parent);

/// The style sheet of one pill label or pill button in `tint`.
QString pillStyleSheet(const QColor &tint, bool solid);

/// Style sheets that widgets set on themselves. Each reads the palette as
/// it is now: a widget that follows palette changes sets its sheet again
/// on one (see setStyleSheetIfChanged).

/// Text in `color` (#rrggbb): "color: …;", followed by " font-weight: N;"
/// when `fontWeight` is not 0.
QString textColorSheet(const QColor &color, int fontWeight = 0);
/// The same in the secondary label colour, written with its alpha
/// (#aarrggbb).
QString secondaryColorSheet(int fontWeight = 0);
/// A text edit that shows as secondary text on whatever lies under it: the
/// secondary label colour and no background of its own.
QString secondaryTextEditSheet();
/// The caption over a pane: text in `color`, 8 pixels in from the left.
QString paneCaptionSheet(const QColor &color);

/// The card look for a widget of its own class, set on that widget: the
/// card colour and radius 10, selected by class so that it reaches the
/// card and none of its children. At rest the border is the hairline; with
/// a valid `hoverTint` it takes that tint under the mouse.
QString cardSheet(const QWidget *card, const QColor &hoverTint = QColor());
enum class CardOutline { solid, dashed };
/// The same card picked out (selected, or under a drag): a 2-pixel border
/// in `tint`.
QString outlinedCardSheet(const QWidget *card, const QColor &tint, CardOutline outline);

/// Sets `sheet` on `widget` only when it differs from the one it has:
/// setting a style sheet re-polishes the widget, which sends a palette
/// change of its own, so a restyle on palette changes would otherwise
/// never end.
void setStyleSheetIfChanged(QWidget *widget, const QString &sheet);
/// Gives `widget` the secondary label colour of the palette as it is now,
/// the same way.
void showInSecondaryColor(QWidget *widget);

/// A tool strip (higBar) in `parent` with a horizontal layout of these
/// margins and spacing. Returns the layout; its parentWidget() is the strip.
QHBoxLayout *makeBar(QWidget *parent, const QMargins &margins, int spacing);

} // namespace qv::ui::hig
