#include "desktop/theme/Theme.h"

#include "desktop/HierarchyTree.h"
#include "engine/platform/PlatformGui.h"
#include "engine/types/AnalysisTypes.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>
#include <cmath>

namespace qv::ui::hig {

namespace {

QColor pick(bool dark, QColor darkColor, QColor lightColor)
{
    return dark ? darkColor : lightColor;
}

QColor withAlphaF(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QColor subtleFill()
{
    return pick(isDark(), QColor(255, 255, 255, 12), QColor(0, 0, 0, 10));
}

QString rgbaText(const QColor &color)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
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
    if (font.pointSize() > 0)
        font.setPointSize(std::max(font.pointSize() + delta, 1));
}

void drawGlyph(QPainter &p, int glyph, const QColor &color, double s)
{
    const auto pt = [s](double x, double y) { return QPointF(x * s, y * s); };
    const auto rect = [s](double x, double y, double w, double h) {
        return QRectF(x * s, y * s, w * s, h * s);
    };
    const auto line = [&](double x1, double y1, double x2, double y2) {
        p.drawLine(QLineF(pt(x1, y1), pt(x2, y2)));
    };
    const auto roundedRect = [&](double x, double y, double w, double h, double r) {
        p.drawRoundedRect(rect(x, y, w, h), r * s, r * s, Qt::AbsoluteSize);
    };
    const auto circle = [&](double cx, double cy, double r) {
        p.drawEllipse(pt(cx, cy), r * s, r * s);
    };
    const auto tint = [&](double alpha) { p.setBrush(withAlphaF(color, alpha)); };
    const auto solid = [&]() { p.setBrush(color); };
    const auto dot = [&](double cx, double cy, double r) {
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        circle(cx, cy, r);
    };
    const auto folderPath = [&]() {
        QPainterPath path;
        path.moveTo(pt(0.12, 0.30));
        path.lineTo(pt(0.12, 0.78));
        path.quadTo(pt(0.12, 0.84), pt(0.18, 0.84));
        path.lineTo(pt(0.82, 0.84));
        path.quadTo(pt(0.88, 0.84), pt(0.88, 0.78));
        path.lineTo(pt(0.88, 0.36));
        path.quadTo(pt(0.88, 0.30), pt(0.82, 0.30));
        path.lineTo(pt(0.48, 0.30));
        path.lineTo(pt(0.40, 0.20));
        path.lineTo(pt(0.18, 0.20));
        path.quadTo(pt(0.12, 0.20), pt(0.12, 0.26));
        path.closeSubpath();
        return path;
    };
    const auto triangle = [&](QPointF a, QPointF b, QPointF c) {
        const QPointF points[] = {a, b, c};
        p.drawPolygon(points, 3);
    };

    switch (glyph) {
    case 0: // folder
    case 1: { // folder holding matches
        const QPainterPath path = folderPath();
        p.fillPath(path, withAlphaF(color, glyph == 0 ? 0.14 : 0.26));
        p.drawPath(path);
        if (glyph == 1)
            dot(0.70, 0.62, 0.12);
        break;
    }
    case 2: // drive
        tint(0.15);
        roundedRect(0.12, 0.26, 0.76, 0.48, 0.12);
        line(0.14, 0.56, 0.86, 0.56);
        dot(0.73, 0.65, 0.05);
        break;
    case 3: { // check
        tint(0.16);
        p.drawEllipse(rect(0.12, 0.12, 0.76, 0.76));
        p.setBrush(Qt::NoBrush);
        QPainterPath check;
        check.moveTo(pt(0.32, 0.52));
        check.lineTo(pt(0.45, 0.65));
        check.lineTo(pt(0.69, 0.37));
        p.drawPath(check);
        break;
    }
    case 4: // arrow up-right
        tint(0.16);
        p.drawEllipse(rect(0.12, 0.12, 0.76, 0.76));
        line(0.35, 0.65, 0.64, 0.36);
        line(0.42, 0.36, 0.64, 0.36);
        line(0.64, 0.36, 0.64, 0.58);
        break;
    case 5: // arrow down-left
        tint(0.16);
        p.drawEllipse(rect(0.12, 0.12, 0.76, 0.76));
        line(0.65, 0.35, 0.36, 0.64);
        line(0.36, 0.42, 0.36, 0.64);
        line(0.36, 0.64, 0.58, 0.64);
        break;
    case 6: // two chasing arrows
        p.drawArc(rect(0.16, 0.16, 0.68, 0.68), 480, 2240);
        p.drawArc(rect(0.16, 0.16, 0.68, 0.68), 3360, 2240);
        line(0.74, 0.25, 0.80, 0.38);
        line(0.80, 0.38, 0.66, 0.39);
        line(0.26, 0.75, 0.20, 0.62);
        line(0.20, 0.62, 0.34, 0.61);
        break;
    case 7: // swap
        line(0.20, 0.36, 0.80, 0.36);
        line(0.65, 0.22, 0.80, 0.36);
        line(0.65, 0.50, 0.80, 0.36);
        line(0.80, 0.66, 0.20, 0.66);
        line(0.35, 0.52, 0.20, 0.66);
        line(0.35, 0.80, 0.20, 0.66);
        break;
    case 8: // play
        solid();
        triangle(pt(0.28, 0.20), pt(0.80, 0.50), pt(0.28, 0.80));
        break;
    case 9: // stop
        solid();
        roundedRect(0.24, 0.24, 0.52, 0.52, 0.10);
        break;
    case 10: // tray with up arrow
        roundedRect(0.14, 0.24, 0.72, 0.56, 0.10);
        line(0.50, 0.62, 0.50, 0.38);
        line(0.38, 0.48, 0.50, 0.36);
        line(0.62, 0.48, 0.50, 0.36);
        break;
    case 11: // box with down arrow
        roundedRect(0.18, 0.18, 0.64, 0.64, 0.10);
        line(0.50, 0.32, 0.50, 0.62);
        line(0.38, 0.52, 0.50, 0.64);
        line(0.62, 0.52, 0.50, 0.64);
        break;
    case 12: // document
        roundedRect(0.22, 0.14, 0.56, 0.72, 0.08);
        line(0.34, 0.36, 0.66, 0.36);
        line(0.34, 0.52, 0.66, 0.52);
        line(0.34, 0.68, 0.54, 0.68);
        break;
    case 13: // two rings
        circle(0.50, 0.50, 0.16);
        circle(0.50, 0.50, 0.34);
        break;
    case 14: // magnifier
        circle(0.44, 0.44, 0.24);
        line(0.62, 0.62, 0.82, 0.82);
        break;
    case 15: // copy
        roundedRect(0.18, 0.28, 0.48, 0.56, 0.08);
        roundedRect(0.34, 0.16, 0.48, 0.56, 0.08);
        break;
    case 16: // reveal
        roundedRect(0.16, 0.26, 0.58, 0.58, 0.08);
        line(0.48, 0.52, 0.84, 0.16);
        line(0.62, 0.16, 0.84, 0.16);
        line(0.84, 0.16, 0.84, 0.38);
        break;
    case 17: // bin
        line(0.18, 0.28, 0.82, 0.28);
        line(0.38, 0.20, 0.62, 0.20);
        roundedRect(0.26, 0.28, 0.48, 0.54, 0.06);
        line(0.42, 0.42, 0.42, 0.68);
        line(0.58, 0.42, 0.58, 0.68);
        break;
    case 18: // arrow right
        line(0.20, 0.50, 0.80, 0.50);
        line(0.58, 0.28, 0.80, 0.50);
        line(0.58, 0.72, 0.80, 0.50);
        break;
    case 19: // arrow left
        line(0.80, 0.50, 0.20, 0.50);
        line(0.42, 0.28, 0.20, 0.50);
        line(0.42, 0.72, 0.20, 0.50);
        break;
    case 20: // two panes
        roundedRect(0.14, 0.20, 0.72, 0.60, 0.08);
        line(0.50, 0.20, 0.50, 0.80);
        break;
    case 21: // balance
        line(0.50, 0.18, 0.50, 0.80);
        line(0.22, 0.34, 0.78, 0.34);
        line(0.32, 0.80, 0.68, 0.80);
        circle(0.24, 0.54, 0.10);
        circle(0.76, 0.54, 0.10);
        break;
    case 22: // linked nodes
        circle(0.26, 0.30, 0.10);
        circle(0.74, 0.30, 0.10);
        circle(0.74, 0.72, 0.10);
        line(0.36, 0.30, 0.64, 0.30);
        line(0.26, 0.40, 0.26, 0.72);
        line(0.26, 0.72, 0.64, 0.72);
        break;
    case 23: // indented rows
        line(0.20, 0.28, 0.80, 0.28);
        line(0.34, 0.52, 0.80, 0.52);
        line(0.48, 0.76, 0.80, 0.76);
        break;
    case 24: // list rows
        line(0.22, 0.28, 0.80, 0.28);
        line(0.22, 0.50, 0.80, 0.50);
        line(0.22, 0.72, 0.80, 0.72);
        break;
    case 25: // chip
        roundedRect(0.26, 0.26, 0.48, 0.48, 0.08);
        line(0.40, 0.14, 0.40, 0.26);
        line(0.60, 0.14, 0.60, 0.26);
        line(0.40, 0.74, 0.40, 0.86);
        line(0.60, 0.74, 0.60, 0.86);
        line(0.14, 0.40, 0.26, 0.40);
        line(0.14, 0.60, 0.26, 0.60);
        line(0.74, 0.40, 0.86, 0.40);
        line(0.74, 0.60, 0.86, 0.60);
        break;
    case 26: // warning
        tint(0.16);
        triangle(pt(0.50, 0.16), pt(0.86, 0.82), pt(0.14, 0.82));
        line(0.50, 0.40, 0.50, 0.60);
        dot(0.50, 0.71, 0.045);
        break;
    default:
        break;
    }
}

// WCAG 2 relative luminance of an opaque colour.
double luminance(const QColor &color)
{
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
    return QColor::fromRgbF(float(mix(color.redF(), background.redF())),
                            float(mix(color.greenF(), background.greenF())),
                            float(mix(color.blueF(), background.blueF())));
}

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
    return contrast(Qt::white, fill) >= kReadable ? QColor(Qt::white) : QColor(Qt::black);
}

// `text` faded towards the first background as far as it stays readable
// on every one of them: a dimmer text that still reads.
QColor fadedReadable(const QColor &text, const QList<QColor> &backgrounds)
{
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
    if (!readsOnAll(solid))
        return solid;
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
    const QColor placeholder = fadedReadable(palette.color(QPalette::Active, QPalette::Text),
                                             {palette.color(QPalette::Active, QPalette::Base), cardBackground()});
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor selected = palette.color(QPalette::Active, QPalette::HighlightedText);
    const QColor selectedText = contrast(selected, highlight) >= kReadable ? selected : textOn(highlight);
    bool changed = false;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto &[role, color] : {std::pair{QPalette::PlaceholderText, placeholder},
                                          std::pair{QPalette::HighlightedText, selectedText}}) {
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

// The weight that the style sheet gives the text of a checked pill or
// segment ("font-weight: 600").
constexpr QFont::Weight kCheckedWeight = QFont::DemiBold;

// A button whose checked text the style sheet draws bolder than the font
// the button measures with. It adds the difference to its size hint and
// lays a checked label out by the bold metrics, which is what the style
// sheet then paints.
class CheckedBoldButton : public QPushButton {
public:
    CheckedBoldButton(const QString &text, QWidget *parent)
        : QPushButton(text, parent)
    {
        setCheckable(true);
    }

    QSize sizeHint() const override
    {
        QSize hint = QPushButton::sizeHint();
        if (!text().isEmpty())
            hint.rwidth() += std::max(0, textWidth(checkedFont()) - textWidth(font()));
        return hint;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        if (isChecked())
            option.fontMetrics = QFontMetrics(checkedFont(), this);
        painter.drawControl(QStyle::CE_PushButton, option);
    }

private:
    QFont checkedFont() const
    {
        QFont bold = font();
        bold.setWeight(kCheckedWeight);
        return bold;
    }

    int textWidth(const QFont &font) const
    {
        return QFontMetrics(font, this).size(Qt::TextShowMnemonic, text()).width();
    }
};

QPushButton *makeCheckedBoldButton(const char *property, const QString &text, QWidget *parent)
{
    auto *button = new CheckedBoldButton(text, parent);
    button->setProperty(property, true);
    return button;
}

} // namespace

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

QColor secondaryLabelColor()
{
    return withAlphaF(labelColor(), isDark() ? 0.62 : 0.58);
}

QColor systemBlue() { return pick(isDark(), QColor(10, 132, 255), QColor(0, 122, 255)); }
QColor systemGreen() { return pick(isDark(), QColor(48, 209, 88), QColor(40, 167, 69)); }
QColor systemIndigo() { return pick(isDark(), QColor(94, 92, 230), QColor(88, 86, 214)); }
QColor systemOrange() { return pick(isDark(), QColor(255, 159, 10), QColor(235, 120, 0)); }
QColor systemPurple() { return pick(isDark(), QColor(191, 90, 242), QColor(155, 81, 224)); }
QColor systemRed() { return pick(isDark(), QColor(255, 69, 58), QColor(215, 0, 21)); }
QColor cardBackground() { return pick(isDark(), QColor(40, 40, 44), QColor(255, 255, 255)); }
QColor hairline() { return pick(isDark(), QColor(255, 255, 255, 28), QColor(0, 0, 0, 24)); }

QColor categoryColor(int category)
{
    switch (static_cast<MatchCategory>(category)) {
    case MatchCategory::exactDuplicate: return systemGreen();
    case MatchCategory::sourceBIsSuperset: return systemBlue();
    case MatchCategory::sourceAIsSuperset: return systemPurple();
    default: return systemOrange();
    }
}

QColor scopeColor(int scope)
{
    switch (static_cast<MatchScope>(scope)) {
    case MatchScope::internalA: return systemPurple();
    case MatchScope::internalB: return systemBlue();
    default: return accent();
    }
}

QColor nodeStatusColor(int status)
{
    switch (static_cast<HierarchyNodeStatus>(status)) {
    case HierarchyNodeStatus::identical: return systemGreen();
    case HierarchyNodeStatus::thisSideNewer: return systemBlue();
    case HierarchyNodeStatus::otherSideNewer: return systemPurple();
    case HierarchyNodeStatus::diverged: return systemOrange();
    case HierarchyNodeStatus::containsMatches: return systemIndigo();
    default: return secondaryLabelColor();
    }
}

int categorySymbol(int category)
{
    switch (static_cast<MatchCategory>(category)) {
    case MatchCategory::exactDuplicate: return 3;
    case MatchCategory::sourceBIsSuperset: return 4;
    case MatchCategory::sourceAIsSuperset: return 5;
    default: return 6;
    }
}

int nodeStatusSymbol(int status)
{
    switch (static_cast<HierarchyNodeStatus>(status)) {
    case HierarchyNodeStatus::identical: return 3;
    case HierarchyNodeStatus::thisSideNewer: return 4;
    case HierarchyNodeStatus::otherSideNewer: return 5;
    case HierarchyNodeStatus::diverged: return 6;
    case HierarchyNodeStatus::containsMatches: return 1;
    default: return 0;
    }
}

QFont smallFont()
{
    QFont font = baseFont();
    font.setPointSize(std::max(font.pointSize() - 2, 10));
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
    const QColor hoverAccent = accentColor.darker(110);
    // A disabled primary button shows the hairline over a window, a bar or
    // a card; its text is a dimmed label colour that reads on all three.
    const QColor window = QGuiApplication::palette().color(QPalette::Active, QPalette::Window);
    const QColor disabledText = fadedReadable(
        labelColor(), {over(hairline(), window), over(hairline(), over(subtleFill(), window)),
                       over(hairline(), cardBackground())});
    const QString sheet = QStringLiteral(
        "QFrame[higCard=\"true\"] {"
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

QString pillStyleSheet(const QColor &tint, bool solid)
{
    if (solid) {
        return QStringLiteral("QLabel, QPushButton {  background-color: %1;  color: white;"
                              "  border: 1px solid %1;  border-radius: 10px;"
                              "  padding: 3px 10px;  font-weight: 600;}")
            .arg(tint.name());
    }
    const bool dark = isDark();
    const QColor fill = withAlphaF(tint, dark ? 0.22 : 0.12);
    const QColor border = withAlphaF(tint, dark ? 0.45 : 0.30);
    return QStringLiteral("QLabel, QPushButton {  background-color: %1;"
                          "  color: %2;  border: 1px solid %3;"
                          "  border-radius: 10px;  padding: 3px 10px;  font-weight: 600;}")
        .arg(rgbaText(fill), tint.name(), rgbaText(border));
}

namespace {

/// One painted icon per glyph, colour and size. Lists ask for the same few
/// icons on every row; each would otherwise hold a pixmap of its own.
struct IconKey {
    int glyph;
    QRgba64 color;
    int size;

    bool operator==(const IconKey &) const = default;
};

size_t qHash(const IconKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.glyph, quint64(key.color), key.size);
}

QIcon paintedIcon(int glyph, const QColor &color, int size)
{
    const double s = size;
    QPixmap pixmap(int(2 * s), int(2 * s));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(QBrush(color), std::max(0.095 * s, 1.4), Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        drawGlyph(painter, glyph, color, s);
    }
    return QIcon(pixmap);
}

} // namespace

QIcon symbolIcon(int glyph, const QColor &color, int size)
{
    // A pixmap cannot exist before a GUI application does (Qt aborts).
    if (!qGuiApp || size <= 0)
        return QIcon();
    // The colour is an argument, so an icon never depends on the palette;
    // a palette change only asks for other colours, which are other keys.
    // The bound only guards against callers inventing colours.
    static QHash<IconKey, QIcon> cache;
    const IconKey key{glyph, color.rgba64(), size};
    const auto found = cache.constFind(key);
    if (found != cache.cend())
        return *found;
    if (cache.size() >= 1024)
        cache.clear();
    return *cache.insert(key, paintedIcon(glyph, color, size));
}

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
