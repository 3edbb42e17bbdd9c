/*
 * Checks the look that the hig functions derive from the application palette: colours, style
 * sheets, fonts and painted glyphs. The helpers build fixed light and dark palettes, render
 * widgets or icons to images and measure pixels and contrast in them. Palette, font and style
 * sheet are state of the whole application, so init() resets them before each row, and a test that
 * changes the palette must apply the style sheet again before it looks at styled widgets.
 * Functions that supply rows run before that reset and cannot count on it.
 */
#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/MatchViews.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using namespace qv::ui;

namespace {

// The palettes and the expected values share these two accents. They differ from each other, so a
// test notices when the accent of the wrong palette is used.
const QColor kLightHighlight(0, 100, 210);
const QColor kDarkHighlight(60, 140, 250);

// Setting a role without naming a group sets it for active, inactive and disabled alike, so a
// disabled text has the same colour as an enabled one until the theme dims it.
QPalette makePalette(bool dark)
{
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(30, 30, 32) : QColor(236, 236, 236));
    palette.setColor(QPalette::WindowText, dark ? QColor(240, 240, 240) : QColor(20, 20, 20));
    palette.setColor(QPalette::Base, dark ? QColor(24, 24, 26) : QColor(255, 255, 255));
    palette.setColor(QPalette::Text, dark ? QColor(240, 240, 240) : QColor(20, 20, 20));
    palette.setColor(QPalette::Button, dark ? QColor(50, 50, 54) : QColor(240, 240, 240));
    palette.setColor(QPalette::ButtonText, dark ? QColor(240, 240, 240) : QColor(20, 20, 20));
    palette.setColor(QPalette::Highlight, dark ? kDarkHighlight : kLightHighlight);
    return palette;
}

// This replaces the palette alone. The application style sheet has colours written into its text,
// so tests that look at styled widgets call hig::applyAppStyleSheet afterwards.
void usePalette(bool dark)
{
    QApplication::setPalette(makePalette(dark));
}

/// The glyph as device pixels (twice the logical size).
QImage glyphImage(int glyph, const QColor &color, int size)
{
    const QIcon icon = hig::symbolIcon(glyph, color, size);
    // A ratio of 2.0 makes a glyph of size 32 an image of 64 by 64 pixels. ARGB32 is not
    // premultiplied, so the red and green of a translucent pixel can be compared with the colour
    // that was asked for.
    return icon.pixmap(QSize(size, size), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Positions are fractions of the image, which keeps them independent of the glyph size: 0.45 of 64
// pixels is 28.8 and reads column 28. They must stay below 1, since 1.0 would be one past the last
// pixel.
QColor pixelAt(const QImage &image, double fx, double fy)
{
    return image.pixelColor(int(fx * image.width()), int(fy * image.height()));
}

/// The colour of an "rgba(r,g,b,a)" text of the style sheet.
QColor subtleColour(const QString &rgba)
{
    // "rgba(0,0,0,10)" is stripped to "0,0,0,10" and split into four numbers, the last being an
    // alpha from 0 to 255. A part that is missing reads as 0.
    const QStringList parts =
        QString(rgba).remove(QStringLiteral("rgba(")).remove(QLatin1Char(')')).split(QLatin1Char(','));
    return QColor(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt(), parts.value(3).toInt());
}

// Grabbing renders the widget even when it was never shown. The centre lies clear of the border
// and the rounded corners, so for an empty frame it is the fill.
QColor centreOf(QWidget &widget)
{
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// The contrast ratio of the Web Content Accessibility Guidelines, from the
// relative luminance of two opaque colours.
double relativeLuminance(const QColor &color)
{
    // Channels run from 0 to 1 and are made linear before they are weighted. The dark text value
    // 20 is 0.078, above the limit of the straight part, and becomes about 0.007.
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// Ordering the two luminances makes the result independent of the argument order and at least 1.
// White against QColor(20, 20, 20) gives 1.05 / 0.057, about 18.4. Alpha is ignored, so a
// translucent colour has to go through composed() first.
double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Mixes a translucent colour over an opaque one, channel by channel, and returns an opaque colour.
// Black at half alpha over white gives 0 * 0.5 + 1 * 0.5, a middle grey.
QColor composed(const QColor &front, const QColor &back)
{
    const double a = front.alphaF();
    return QColor::fromRgbF(float(front.redF() * a + back.redF() * (1 - a)),
                            float(front.greenF() * a + back.greenF() * (1 - a)),
                            float(front.blueF() * a + back.blueF() * (1 - a)));
}

/// What `widget` shows inside `shot` (a grab of `top`): its fill, a few
/// pixels in from its right edge (past a frame, beyond a short text), and
/// its text, the painted pixel that
/// stands out most from that fill.
std::pair<QColor, QColor> paintedFillAndText(const QImage &shot, QWidget *top, QWidget *widget)
{
    // The rectangle is in the logical coordinates of `top` and indexes the pixels of the shot
    // directly, so this relies on a shot with one pixel per logical unit.
    const QRect area(widget->mapTo(top, QPoint(0, 0)), widget->size());
    const QColor fill = shot.pixelColor(area.right() - 6, area.center().y());
    QColor text = fill;
    // Two pixels on each side are left out so that a frame or border is not mistaken for text.
    for (int y = area.top() + 2; y < area.bottom() - 1; ++y) {
        for (int x = area.left() + 2; x < area.right() - 1; ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            // Smoothed glyph edges are blends of text and fill, so the pixel with the highest
            // contrast is the one closest to the real text colour. Starting from the fill, at
            // ratio 1, a widget without text returns its fill twice and fails a contrast check.
            if (contrastRatio(pixel, fill) > contrastRatio(text, fill))
                text = pixel;
        }
    }
    return {fill, text};
}

/// A palette as a desktop's dark scheme hands it over: the main roles, a
/// light accent with white selected text, no placeholder colour of its own.
QPalette platformDarkPalette()
{
    QPalette palette;
    for (const auto &[role, color] : std::initializer_list<std::pair<QPalette::ColorRole, QColor>>{
             {QPalette::Window, QColor(42, 46, 50)},
             {QPalette::WindowText, QColor(232, 232, 232)},
             {QPalette::Base, QColor(27, 30, 32)},
             {QPalette::Text, QColor(232, 232, 232)},
             {QPalette::Button, QColor(49, 54, 59)},
             {QPalette::ButtonText, QColor(232, 232, 232)},
             {QPalette::Highlight, QColor(61, 174, 233)},
             {QPalette::HighlightedText, QColor(252, 252, 252)}})
        palette.setColor(role, color);
    return palette;
}

} // namespace

// textReadsOnEveryFill has a QPalette column, and QTest stores the columns of its tables by meta
// type.
Q_DECLARE_METATYPE(QPalette)

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    // Runs before the first init(), which replaces the application palette, so this is the last
    // moment to keep the one the platform supplied. It becomes a row of textReadsOnEveryFill.
    void initTestCase() { m_platformPalette = QApplication::palette(); }

    void init()
    {
        // Runs before each row and undoes what the previous one left behind. The fixed family and
        // size matter to the tests that measure text or derive font sizes. The palette is set
        // before the sheet, which takes its colours from it.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        usePalette(false);
        hig::applyAppStyleSheet(qApp);
    }

    void darkTestFollowsWindowLightness_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("dark");
        QTest::newRow("white") << QColor(255, 255, 255) << false;
        QTest::newRow("near black") << QColor(30, 30, 32) << true;
        // Pure red sits at half lightness, which counts as light.
        QTest::newRow("half lightness") << QColor(255, 0, 0) << false;
        // Lightness is the mean of the largest and the smallest channel: 254 and 0 give 127 of
        // 255, about 0.498, while 255 and 0 give exactly one half.
        QTest::newRow("just below half") << QColor(254, 0, 0) << true;
    }

    void darkTestFollowsWindowLightness()
    {
        QFETCH(QColor, window);
        QFETCH(bool, dark);
        // Everything but the window colour stays light, so in the dark rows the verdict can come
        // from that one role alone.
        QPalette palette = makePalette(false);
        palette.setColor(QPalette::Window, window);
        QApplication::setPalette(palette);
        QCOMPARE(hig::isDark(), dark);
    }

    void paletteChoosesColourSet_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void paletteChoosesColourSet()
    {
        QFETCH(bool, dark);
        usePalette(dark);
        QCOMPARE(hig::accent(), dark ? kDarkHighlight : kLightHighlight);
        QCOMPARE(hig::labelColor(), makePalette(dark).color(QPalette::WindowText));
        QColor secondary = hig::labelColor();
        // The secondary colour is the label colour with a lower alpha and no grey of its own, so
        // it blends with whatever lies behind it.
        secondary.setAlphaF(dark ? 0.62 : 0.58);
        QCOMPARE(hig::secondaryLabelColor(), secondary);
        QCOMPARE(hig::systemBlue(), dark ? QColor(10, 132, 255) : QColor(0, 122, 255));
        QCOMPARE(hig::systemRed(), dark ? QColor(255, 69, 58) : QColor(215, 0, 21));
        QCOMPARE(hig::cardBackground(), dark ? QColor(40, 40, 44) : QColor(255, 255, 255));
        QCOMPARE(hig::hairline(), dark ? QColor(255, 255, 255, 28) : QColor(0, 0, 0, 24));
        // The maps name the current set's colours; unknown values take the last row.
        QCOMPARE(hig::categoryColor(99), hig::systemOrange());
        QCOMPARE(hig::scopeColor(0), hig::accent());
        QCOMPARE(hig::nodeStatusColor(4), hig::systemIndigo());
        QCOMPARE(hig::nodeStatusColor(-1), hig::secondaryLabelColor());
        // Unknown values below and above the range still give a drawable symbol: -5 gives 6 and 42
        // gives 0, both among the glyphs that everyGlyphPaintsSomething finds painted.
        QCOMPARE(hig::categorySymbol(-5), 6);
        QCOMPARE(hig::nodeStatusSymbol(4), 1);
        QCOMPARE(hig::nodeStatusSymbol(42), 0);
    }

    void styleSheetCarriesPaletteColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("hairline");
        QTest::addColumn<QString>("subtle");
        QTest::addColumn<QColor>("highlight");
        // The expected colours are spelled as the sheet spells them: opaque ones in hex, so that
        // the dark card (40, 40, 44) is #28282c, and translucent ones as rgba() with an alpha from
        // 0 to 255.
        QTest::newRow("light") << false << "#ffffff"
                               << "rgba(0,0,0,24)"
                               << "rgba(0,0,0,10)" << kLightHighlight;
        QTest::newRow("dark") << true << "#28282c"
                              << "rgba(255,255,255,28)"
                              << "rgba(255,255,255,12)" << kDarkHighlight;
    }

    void styleSheetCarriesPaletteColours()
    {
        QFETCH(bool, dark);
        QFETCH(QString, card);
        QFETCH(QString, hairline);
        QFETCH(QString, subtle);
        QFETCH(QColor, highlight);
        usePalette(dark);
        hig::applyAppStyleSheet(qApp);
        const QString sheet = qApp->styleSheet();
        // A percent sign left in the sheet would be a placeholder that no argument filled.
        QVERIFY2(!sheet.contains(QLatin1Char('%')), qPrintable(sheet));
        // These are searches for exact text, so even a changed space or a reordered property in a
        // rule makes them fail.
        QVERIFY(sheet.contains(QStringLiteral("QFrame[higCard=\"true\"] { background-color: %1;"
                                              " border: 1px solid %2;")
                                   .arg(card, hairline)));
        QVERIFY(sheet.contains(QStringLiteral("alternate-background-color: %1;").arg(subtle)));
        QVERIFY(sheet.contains(QStringLiteral("QPushButton[higPrimary=\"true\"] {"
                                              " background-color: %1;")
                                   .arg(highlight.name())));
        // darker(110) divides the brightness by 1.1: the blue channel of the light accent drops
        // from 210 to about 191.
        QVERIFY(sheet.contains(QStringLiteral(":hover { background-color: %1;").arg(highlight.darker(110).name())));
        QVERIFY(sheet.contains(QStringLiteral("QSplitter::handle { background-color: %1; }").arg(hairline)));
        // The rules select on the properties: a card paints the card colour.
        QFrame plain;
        plain.resize(60, 40);
        QFrame cardFrame;
        // The property is set before the frame is first rendered. A style sheet does not evaluate
        // its property selectors again by itself when a property changes on a widget that is
        // already styled.
        cardFrame.setProperty("higCard", true);
        cardFrame.resize(60, 40);
        QCOMPARE(centreOf(cardFrame), QColor(card));
        QVERIFY(centreOf(plain) != QColor(card));
        // The lists of matches take the list rule; a combo box's popup list
        // is left to the platform style.
        qv::ui::MatchRowView matches;
        // The widget is never shown, so it has to be polished explicitly before the colours of the
        // sheet appear in its palette.
        matches.ensurePolished();
        QCOMPARE(matches.palette().color(QPalette::AlternateBase), subtleColour(subtle));
        QComboBox combo;
        combo.ensurePolished();
        // The popup list is a widget of its own and needs its own polishing. Without it the
        // comparison below could pass merely because no rule had been applied yet.
        combo.view()->ensurePolished();
        QVERIFY(combo.view()->palette().color(QPalette::AlternateBase) != subtleColour(subtle));
    }

    // Compares two ways of colouring. The card takes its colour from the application sheet and
    // follows each palette change once that sheet is applied again. The label has a colour written
    // into its own sheet and keeps it, so code that builds such sheets must set them again after a
    // change.
    void paletteChangeRestylesOnlyThroughAppSheet()
    {
        QFrame cardFrame;
        cardFrame.setProperty("higCard", true);
        cardFrame.resize(60, 40);
        cardFrame.show();
        QLabel secondary(QStringLiteral("built while light"));
        const QString lightSecondary = hig::secondaryLabelColor().name(QColor::HexArgb);
        secondary.setStyleSheet(QStringLiteral("color: %1;").arg(lightSecondary));
        QCOMPARE(centreOf(cardFrame), QColor(255, 255, 255));

        usePalette(true);
        hig::applyAppStyleSheet(qApp);
        QCOMPARE(centreOf(cardFrame), QColor(40, 40, 44));
        QCOMPARE(secondary.styleSheet(), QStringLiteral("color: %1;").arg(lightSecondary));
        // Shows that the secondary colour really differs between the palettes; otherwise the
        // unchanged label above would prove nothing.
        QVERIFY(hig::secondaryLabelColor().name(QColor::HexArgb) != lightSecondary);

        // Going back to light shows that the sheet is built afresh from the current palette in
        // both directions.
        usePalette(false);
        hig::applyAppStyleSheet(qApp);
        QCOMPARE(centreOf(cardFrame), QColor(255, 255, 255));
    }

    void textReadsOnEveryFill_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << makePalette(false);
        QTest::newRow("the platform's own") << m_platformPalette;
        QPalette lightAccent = makePalette(false);
        // White on this accent reaches about 1.05 / 0.42, or 2.5:1. The row can pass the limit of
        // 4.5 only if the theme changes the fill or the text and does not take the pair over as it
        // is.
        lightAccent.setColor(QPalette::Highlight, QColor(61, 174, 233));
        lightAccent.setColor(QPalette::HighlightedText, Qt::white);
        QTest::newRow("light, light accent") << lightAccent;
        QTest::newRow("dark") << makePalette(true);
        QTest::newRow("dark scheme of a platform") << platformDarkPalette();
    }

    // At least 4.5:1, the contrast the guidelines ask of text, for the
    // text on the accent, dimmed texts (placeholders, disabled buttons) and
    // selected rows, as the real widgets paint them.
    void textReadsOnEveryFill()
    {
        QFETCH(QPalette, palette);
        QApplication::setPalette(palette);
        hig::applyAppStyleSheet(qApp);

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *search = new QLineEdit(&window);
        search->setProperty("higSearch", true);
        search->setPlaceholderText(QStringLiteral("Search folders or paths…"));
        auto *plain = new QLineEdit(&window);
        plain->setPlaceholderText(QStringLiteral("File name"));
        // Adds the button to the layout of its parent, so the parent must have a layout before the
        // call. That is why the card below gets one before its button is made.
        const auto primary = [](const QString &text, QWidget *parent) {
            auto *button = new QPushButton(text, parent);
            button->setProperty("higPrimary", true);
            parent->layout()->addWidget(button);
            return button;
        };
        for (QWidget *edit : {search, plain})
            layout->addWidget(edit);
        QPushButton *normal = primary(QStringLiteral("Run Analyzer"), &window);
        QPushButton *hovered = primary(QStringLiteral("Run Analyzer"), &window);
        QPushButton *disabledOnWindow = primary(QStringLiteral("Analyzing…"), &window);
        // makeBar returns the layout; the bar itself is the parent widget of that layout, and this
        // is what goes into the window and holds the button.
        QHBoxLayout *barLayout = hig::makeBar(&window, QMargins(8, 8, 8, 8), 4);
        layout->addWidget(barLayout->parentWidget());
        QPushButton *disabledOnBar = primary(QStringLiteral("Review & Export Plan…"), barLayout->parentWidget());
        auto *card = new QFrame(&window);
        card->setProperty("higCard", true);
        card->setLayout(new QHBoxLayout);
        layout->addWidget(card);
        QPushButton *disabledOnCard = primary(QStringLiteral("Export Script…"), card);
        // The same disabled look is measured on three backgrounds, because a fill or text with
        // alpha would come out differently on window, bar and card.
        for (QPushButton *button : {disabledOnWindow, disabledOnBar, disabledOnCard})
            button->setEnabled(false);
        QPushButton *pill = hig::makePillButton(QStringLiteral("All Matches"), &window);
        QPushButton *segment = hig::makeSegmentButton(QStringLiteral("Single Tree"), &window);
        // The checked state is the one with text on the accent fill, so both buttons are checked
        // before the picture is taken.
        for (QPushButton *button : {pill, segment}) {
            button->setChecked(true);
            layout->addWidget(button);
        }
        auto *list = new QListWidget(&window);
        list->addItem(QStringLiteral("Photos ⟷ Photos copy"));
        list->setCurrentRow(0);
        layout->addWidget(list);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // From elsewhere: the pointer may still be where an earlier row's
        // button was.
        QTest::mouseMove(normal);
        QTest::mouseMove(hovered);
        // Enter and leave events arrive through the event loop, so this waits for them. Both
        // halves matter: the second button must show its hover fill, and the first must be back to
        // its normal one.
        QTRY_VERIFY(hovered->underMouse() && !normal->underMouse());
        // One picture serves all the pixel checks below, so they see the same hover and checked
        // states.
        const QImage shot = window.grab().toImage();

        // Failures are collected and reported together at the end, so one run lists all the faint
        // texts of a palette with their ratios.
        QStringList faint;
        const auto check = [&faint](const QString &what, const QColor &text, const QColor &fill) {
            const double ratio = contrastRatio(text, fill);
            if (ratio < 4.5)
                faint
                    << QStringLiteral("%1: %2 on %3 is %4:1").arg(what, text.name(), fill.name()).arg(ratio, 0, 'f', 2);
        };
        for (QLineEdit *edit : {search, plain}) {
            const QColor fill = paintedFillAndText(shot, &window, edit).first;
            // The placeholder colour comes from the palette and may be translucent, so it is first
            // laid over the measured fill. contrastRatio would otherwise treat it as opaque.
            check(QStringLiteral("placeholder of ") + edit->placeholderText(),
                  composed(edit->palette().color(QPalette::PlaceholderText), fill), fill);
        }
        const std::pair<QString, QWidget *> painted[] = {
            {QStringLiteral("primary"), normal},
            {QStringLiteral("primary under the pointer"), hovered},
            {QStringLiteral("disabled primary on the window"), disabledOnWindow},
            {QStringLiteral("disabled primary on a bar"), disabledOnBar},
            {QStringLiteral("disabled primary on a card"), disabledOnCard},
            {QStringLiteral("checked pill"), pill},
            {QStringLiteral("checked segment"), segment},
        };
        for (const auto &[what, widget] : painted) {
            // These widgets get their colours from the style sheet or from the button's state, so
            // fill and text are read from the painted pixels.
            const auto [fill, text] = paintedFillAndText(shot, &window, widget);
            check(what, text, fill);
        }
        check(QStringLiteral("selected row"), list->palette().color(QPalette::HighlightedText),
              list->palette().color(QPalette::Highlight));
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("\n"))));
    }

private:
    QPalette m_platformPalette;

private slots:

    void pillStyleSheets_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("solid");
        QTest::addColumn<QString>("expected");
        const QColor blue(10, 132, 255);
        QTest::newRow("solid") << true << true
                               << "QLabel, QPushButton {  background-color: #0a84ff;  color: white;"
                                  "  border: 1px solid #0a84ff;  border-radius: 10px;"
                                  "  padding: 3px 10px;  font-weight: 600;}";
        // Without the solid flag the colour itself is the text, over a weak tint of the same
        // colour. The tint depends on the palette: fill alpha 56 of 255, about 22 percent, in dark
        // and 31, about 12 percent, in light.
        QTest::newRow("tinted dark") << true << false
                                     << "QLabel, QPushButton {  background-color: rgba(10,132,255,56);  color: #0a84ff;"
                                        "  border: 1px solid rgba(10,132,255,115);  border-radius: 10px;"
                                        "  padding: 3px 10px;  font-weight: 600;}";
        QTest::newRow("tinted light")
            << false << false
            << "QLabel, QPushButton {  background-color: rgba(10,132,255,31);  color: #0a84ff;"
               "  border: 1px solid rgba(10,132,255,77);  border-radius: 10px;"
               "  padding: 3px 10px;  font-weight: 600;}";
    }

    void pillStyleSheets()
    {
        QFETCH(bool, dark);
        QFETCH(bool, solid);
        QFETCH(QString, expected);
        usePalette(dark);
        // The whole text is compared, including the double spaces between the declarations.
        QCOMPARE(hig::pillStyleSheet(QColor(10, 132, 255), solid), expected);
    }

    void widgetSheets_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("expected");
        // The sheets are built here, while the rows are being collected, and init() has not yet
        // run for this test. The palette could still be the dark one of an earlier row, so it is
        // set to light first.
        usePalette(false);
        const QColor blue(10, 132, 255);
        const QFrame frame;
        // Card sheets select on the class of the widget they are given. Style sheets write "::" in
        // a class name as "--", so this type appears as qv--ui--MatchRowView in the expected text.
        const qv::ui::MatchRowView rows;
        QTest::newRow("text colour") << hig::textColorSheet(blue) << "color: #0a84ff;";
        QTest::newRow("text colour, weight") << hig::textColorSheet(blue, 700) << "color: #0a84ff; font-weight: 700;";
        // The eight digits are alpha first: 0.58 * 255 rounds to 148, hex 94, followed by the
        // label colour with 20, hex 14, in each channel.
        QTest::newRow("secondary") << hig::secondaryColorSheet() << "color: #94141414;";
        QTest::newRow("secondary, weight") << hig::secondaryColorSheet(600) << "color: #94141414; font-weight: 600;";
        QTest::newRow("secondary text edit")
            << hig::secondaryTextEditSheet() << "QTextEdit { color: #94141414; background: transparent; }";
        QTest::newRow("pane caption") << hig::paneCaptionSheet(blue) << "color: #0a84ff; padding-left: 8px;";
        QTest::newRow("card") << hig::cardSheet(
            &frame) << "QFrame { background-color: #ffffff; border: 1px solid rgba(0,0,0,24); border-radius: 10px; }";
        // Passing a tint adds a second rule for the pointer over the card. It replaces the
        // hairline with the tint at the same width of 1px, so the content does not move.
        QTest::newRow("card, tint on hover")
            << hig::cardSheet(&rows, blue)
            << "qv--ui--MatchRowView { background-color: #ffffff; border: 1px solid rgba(0,0,0,24);"
               " border-radius: 10px; } qv--ui--MatchRowView:hover { border: 1px solid #0a84ff; }";
        QTest::newRow("outlined card")
            << hig::outlinedCardSheet(&frame, blue, hig::CardOutline::solid)
            << "QFrame { background-color: #ffffff; border: 2px solid #0a84ff; border-radius: 10px; }";
        QTest::newRow("dashed card")
            << hig::outlinedCardSheet(&frame, blue, hig::CardOutline::dashed)
            << "QFrame { background-color: #ffffff; border: 2px dashed #0a84ff; border-radius: 10px; }";
    }

    void widgetSheets()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, expected);
        QCOMPARE(sheet, expected);
    }

    void checkedPillsAndSegmentsShowTheirWholeText_data()
    {
        QTest::addColumn<bool>("segment");
        QTest::addColumn<bool>("withIcon");
        QTest::addColumn<bool>("smallFont");
        QTest::addColumn<QString>("text");
        QTest::newRow("segment") << true << false << false << QStringLiteral("Analyze Single Volume");
        QTest::newRow("segment with icon") << true << true << false << QStringLiteral("Keep B, Delete A");
        QTest::newRow("small pill") << false << false << true << QStringLiteral("Undecided");
    }

    void checkedPillsAndSegmentsShowTheirWholeText()
    {
        QFETCH(bool, segment);
        QFETCH(bool, withIcon);
        QFETCH(bool, smallFont);
        QFETCH(QString, text);
        // Horizontal padding and border of the two looks in the style sheet.
        const int padding = segment ? 10 : 11;
        const int border = 1;

        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        QPushButton *button = segment ? hig::makeSegmentButton(text, &row) : hig::makePillButton(text, &row);
        // The font is set before the button enters the layout and is measured, so the width that
        // gets reserved belongs to the smaller text.
        if (smallFont)
            button->setFont(hig::smallFont());
        // The icon takes its 14 pixels and a gap of 4 before the text.
        const int iconSpace = withIcon ? 14 + 4 : 0;
        if (withIcon) {
            button->setIcon(hig::symbolIcon(17, hig::systemRed(), 14));
            button->setIconSize(QSize(14, 14));
        }
        layout->addWidget(button);
        // The stretch takes up any spare width, so the button keeps the width it asks for and is
        // not widened to fill the row.
        layout->addStretch();
        // As narrow as the layout lets it be.
        row.resize(10, 40);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        const int unchecked = button->width();

        button->setChecked(true);
        // Lets a pending relayout happen first; otherwise the old width would be read even if
        // checking the button made it grow.
        QCoreApplication::processEvents();
        // Checked text is heavier and therefore wider. The room for it must already be there while
        // unchecked, or neighbouring buttons would shift at each click.
        QCOMPARE(button->width(), unchecked);
        QFont bold = button->font();
        bold.setWeight(QFont::DemiBold);
        const int boldText = QFontMetrics(bold).horizontalAdvance(text);
        // Beyond the bold text a segment with an icon needs 18 + 2 * (10 + 1) = 40 pixels, and a
        // pill without one 2 * (11 + 1) = 24.
        QVERIFY2(
            button->width() >= boldText + iconSpace + 2 * (padding + border),
            qPrintable(
                QStringLiteral("%1 < %2").arg(button->width()).arg(boldText + iconSpace + 2 * (padding + border))));

        // The white text on the accent fill ends inside the padding.
        const QImage image = button->grab().toImage();
        // Columns are visited from left to right, so the last hit is the right end of the text.
        // The light accent has no red at all and white has 255, which lets a limit of 160 tell
        // text from fill.
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixelColor(x, y).red() > 160)
                    right = x;
            }
        }
        // Without this check, finding no text would leave -1, which passes the comparison below.
        QVERIFY(right > 0);
        // Two pixels of slack are allowed: a segment's text must end before the image width less
        // 9, although padding and border together take 11.
        QVERIFY2(right < image.width() - padding - border + 2, qPrintable(QString::number(right)));
    }

    void fonts_data()
    {
        QTest::addColumn<int>("base");
        QTest::addColumn<QString>("font");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<int>("weight");
        // The small font is two points below the base but not under 10: a base of 14 gives 12,
        // while 9 would give 7 and is raised to 10.
        QTest::newRow("small floors at 10") << 9 << "small" << 10 << int(QFont::Normal);
        QTest::newRow("small from 14") << 14 << "small" << 12 << int(QFont::Normal);
        QTest::newRow("mono -1 floors at 10") << 9 << "mono-1" << 10 << int(QFont::Normal);
        QTest::newRow("mono +2") << 12 << "mono+2" << 14 << int(QFont::Normal);
        // boldFont applies no lower limit: 9 - 3 stays 6, where monoFont raises 9 - 1 to 10.
        QTest::newRow("bold -3 has no floor") << 9 << "bold-3" << 6 << int(QFont::Bold);
        QTest::newRow("headline") << 9 << "headline" << 10 << int(QFont::DemiBold);
        QTest::newRow("medium") << 11 << "medium" << 11 << int(QFont::Medium);
    }

    void fonts()
    {
        QFETCH(int, base);
        QFETCH(QString, font);
        QFETCH(int, pointSize);
        QFETCH(int, weight);
        // The base size is the application font at the time of the call, so it has to be set
        // before any of the font functions is used.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), base));
        QFont result;
        // A name that matches none of the branches ends in mediumFont(), so a row for another font
        // needs a branch of its own here.
        if (font == QLatin1String("small"))
            result = hig::smallFont();
        else if (font == QLatin1String("mono-1"))
            result = hig::monoFont(-1);
        else if (font == QLatin1String("mono+2"))
            result = hig::monoFont(2);
        else if (font == QLatin1String("bold-3"))
            result = hig::boldFont(-3);
        else if (font == QLatin1String("headline"))
            result = hig::headlineFont();
        else
            result = hig::mediumFont();
        QCOMPARE(result.pointSize(), pointSize);
        QCOMPARE(int(result.weight()), weight);
        // The monospaced font keeps the application's family too and differs by its style hint,
        // which the next check looks at.
        QCOMPARE(result.family(), QStringLiteral("DejaVu Sans"));
        if (font.startsWith(QLatin1String("mono")))
            QCOMPARE(result.styleHint(), QFont::Monospace);
    }

    void glyphPixels_data()
    {
        QTest::addColumn<int>("glyph");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("alpha");
        const QColor red(220, 30, 30);
        // The reduced alpha tells two kinds of painting apart: parts that keep the alpha they are
        // given, and fills that put their own in its place.
        QColor halfRed = red;
        halfRed.setAlpha(100);
        QTest::newRow("play inside") << 8 << red << QPointF(0.45, 0.50) << 255;
        QTest::newRow("play outside") << 8 << red << QPointF(0.90, 0.10) << 0;
        QTest::newRow("stop keeps the colour's alpha") << 9 << halfRed << QPointF(0.50, 0.50) << 100;
        QTest::newRow("check disc fill") << 3 << red << QPointF(0.50, 0.25) << 41;
        // Expects 41 exactly as for the opaque red. If the two alphas were multiplied, the result
        // would be about 41 * 100 / 255, or 16.
        QTest::newRow("fill replaces the colour's alpha") << 3 << halfRed << QPointF(0.50, 0.25) << 41;
        QTest::newRow("check stroke") << 3 << red << QPointF(0.45, 0.65) << 255;
        QTest::newRow("folder fill") << 0 << red << QPointF(0.30, 0.60) << 36;
        QTest::newRow("folder outside") << 0 << red << QPointF(0.50, 0.10) << 0;
        QTest::newRow("matches folder fill") << 1 << red << QPointF(0.30, 0.60) << 66;
        QTest::newRow("matches folder dot") << 1 << red << QPointF(0.70, 0.62) << 255;
        QTest::newRow("warning dot") << 26 << red << QPointF(0.50, 0.71) << 255;
        QTest::newRow("rings gap") << 13 << red << QPointF(0.50, 0.25) << 0;
    }

    void glyphPixels()
    {
        QFETCH(int, glyph);
        QFETCH(QColor, color);
        QFETCH(QPointF, at);
        QFETCH(int, alpha);
        const QImage image = glyphImage(glyph, color, 32);
        QCOMPARE(image.size(), QSize(64, 64));
        const QColor pixel = pixelAt(image, at.x(), at.y());
        QVERIFY2(std::abs(pixel.alpha() - alpha) <= 2, qPrintable(QStringLiteral("alpha %1").arg(pixel.alpha())));
        // A fully transparent pixel has no meaningful colour, so the colour is compared only where
        // something is painted.
        if (alpha > 0) {
            // Painting stores colours premultiplied, which leaves few steps at low alpha: at 36
            // one step is about 7 levels of the original colour. Hence a small tolerance and no
            // exact match.
            QVERIFY(std::abs(pixel.red() - color.red()) <= 3);
            QVERIFY(std::abs(pixel.green() - color.green()) <= 3);
        }
    }

    void penWidthHasAFloor_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("width");
        // The scaled width is 0.095 of the size: 56 gives 5.32, while 10 would give 0.95 and is
        // raised to 1.4.
        QTest::newRow("floor at 10") << 10 << 1.4;
        QTest::newRow("scaled at 56") << 56 << 5.32;
    }

    void penWidthHasAFloor()
    {
        QFETCH(int, size);
        QFETCH(double, width);
        // The middle of the three list rows is a horizontal line at half height.
        const QImage image = glyphImage(24, Qt::black, size);
        const int x = image.width() / 2;
        double coverage = 0;
        // Adding up the alpha down one column measures the thickness of the line even when its
        // edges are smoothed and cover pixels partly. The range from 0.39 to 0.61 of the height
        // keeps the other two rows out; at size 10 it covers pixel rows 7 to 11.
        for (int y = int(image.height() * 0.39); y < int(image.height() * 0.61); ++y)
            coverage += image.pixelColor(x, y).alphaF();
        // The image has two pixels per logical unit, so the expected sum is twice the width: 2.8
        // at size 10 and 10.64 at size 56.
        QVERIFY2(std::abs(coverage - 2 * width) < 0.35, qPrintable(QString::number(coverage)));
    }

    void glyphNumbersOutsideTheSetAreBlank_data()
    {
        QTest::addColumn<int>("glyph");
        QTest::newRow("-1") << -1;
        // 27 is the first number after the last glyph, 26, and has to move when a glyph is added.
        QTest::newRow("27") << 27;
        QTest::newRow("1000") << 1000;
    }

    void glyphNumbersOutsideTheSetAreBlank()
    {
        QFETCH(int, glyph);
        const QIcon icon = hig::symbolIcon(glyph, Qt::black, 16);
        // An unknown number yields an icon that exists and has the full size, just without paint,
        // so it still takes up its space in a layout.
        QVERIFY(!icon.isNull());
        const QImage image = glyphImage(glyph, Qt::black, 16);
        QCOMPARE(image.size(), QSize(32, 32));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QCOMPARE(image.pixelColor(x, y).alpha(), 0);
        }
    }

    void iconsArePaintedOncePerGlyphColourAndSize()
    {
        // The same glyph, colour and size share one icon; any other of the
        // three is another icon, also with the same colour in another palette.
        const qint64 key = hig::symbolIcon(4, QColor(10, 132, 255), 18).cacheKey();
        // Copies of one QIcon share their cache key, while an icon built anew gets another. Equal
        // keys therefore show that the second call did not paint again.
        QCOMPARE(hig::symbolIcon(4, QColor(10, 132, 255), 18).cacheKey(), key);
        QVERIFY(hig::symbolIcon(5, QColor(10, 132, 255), 18).cacheKey() != key);
        QVERIFY(hig::symbolIcon(4, QColor(10, 132, 254), 18).cacheKey() != key);
        // Alpha belongs to the identity of an icon as well, since this colour differs from the
        // first in nothing else.
        QVERIFY(hig::symbolIcon(4, QColor(10, 132, 255, 200), 18).cacheKey() != key);
        QVERIFY(hig::symbolIcon(4, QColor(10, 132, 255), 17).cacheKey() != key);
        // The palette is switched just to fetch the two blues. symbolIcon is given its colour as
        // an argument, and both icons are made under the light palette.
        usePalette(true);
        const QColor darkBlue = hig::systemBlue();
        usePalette(false);
        const QColor lightBlue = hig::systemBlue();
        QVERIFY(darkBlue != lightBlue);
        QVERIFY(hig::symbolIcon(3, darkBlue, 16).cacheKey() != hig::symbolIcon(3, lightBlue, 16).cacheKey());
        // Glyph 9 is solid at its centre, and with an opaque colour no precision is lost, so the
        // pixel can be compared exactly. It also shows that each blue gets an icon painted in its
        // own colour.
        QCOMPARE(pixelAt(glyphImage(9, darkBlue, 16), 0.5, 0.5), darkBlue);
        QCOMPARE(pixelAt(glyphImage(9, lightBlue, 16), 0.5, 0.5), lightBlue);
    }

    void everyGlyphPaintsSomething()
    {
        // The range is the whole set of glyphs, so a new one must be added to this bound.
        for (int glyph = 0; glyph <= 26; ++glyph) {
            const QImage image = glyphImage(glyph, Qt::black, 24);
            bool painted = false;
            // Both loops stop at the first pixel that is not fully transparent, since one is
            // enough.
            for (int y = 0; y < image.height() && !painted; ++y) {
                for (int x = 0; x < image.width() && !painted; ++x)
                    painted = image.pixelColor(x, y).alpha() > 0;
            }
            QVERIFY2(painted, qPrintable(QStringLiteral("glyph %1").arg(glyph)));
        }
    }
};

// Creates a full QApplication, which the widgets, the application palette and the style sheet
// need, unlike a test without a user interface.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
