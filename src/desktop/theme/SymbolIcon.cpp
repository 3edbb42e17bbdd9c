/*
 * Paints small vector symbols into pixmaps and shares each finished icon through a cache. A
 * request is first looked up by glyph, colour and size; on a miss a painter is set up with a
 * transparent pixmap, a rounded pen and no brush, and the glyph's strokes are drawn in coordinates
 * from 0 to 1 scaled to the icon. The cache is a static without a lock, so requests have to come
 * from the GUI thread, where pixmaps belong anyway.
 */
#include "desktop/theme/SymbolIcon.h"

#include "desktop/theme/Theme.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace qv::ui::hig {

namespace {

// Draws one glyph with the pen and the empty brush that the caller has set. Positions and lengths
// are fractions of the icon's side `s`, so 0.50 is 9 in an icon of 18. A case that wants a filled
// shape sets the brush itself; without that, rectangles and circles stay outlines, which is why
// the overlapping sheets of the copy glyph both show through.
void drawGlyph(QPainter &p, int glyph, const QColor &color, double s)
{
    const auto pt = [s](double x, double y) { return QPointF(x * s, y * s); };
    const auto rect = [s](double x, double y, double w, double h) { return QRectF(x * s, y * s, w * s, h * s); };
    const auto line = [&](double x1, double y1, double x2, double y2) { p.drawLine(QLineF(pt(x1, y1), pt(x2, y2))); };
    const auto roundedRect = [&](double x, double y, double w, double h, double r) {
        // Radii are lengths in the icon's coordinates; Qt's relative mode would read them as
        // percentages of the rectangle.
        p.drawRoundedRect(rect(x, y, w, h), r * s, r * s, Qt::AbsoluteSize);
    };
    const auto circle = [&](double cx, double cy, double r) { p.drawEllipse(pt(cx, cy), r * s, r * s); };
    const auto tint = [&](double alpha) { p.setBrush(withAlphaF(color, alpha)); };
    const auto solid = [&]() { p.setBrush(color); };
    // Leaves the painter without a pen and with a solid brush, so it has to be the last shape of a
    // glyph: a line drawn after it would not show.
    const auto dot = [&](double cx, double cy, double r) {
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        circle(cx, cy, r);
    };
    // Each rounded corner is a curve that starts and ends 0.06 from the square corner, which is
    // its control point: the lower left one runs from (0.12, 0.78) to (0.18, 0.84) around (0.12,
    // 0.84). Closing the path draws the last piece of the left edge.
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

    // The parameter and the namespace share the name `glyph`. Before "::" the compiler looks only
    // for namespaces and types, so `glyph::folder` still finds the constant while plain `glyph` is
    // the number passed in.
    switch (glyph) {
    case glyph::folder:
    case glyph::folderWithDot: {
        const QPainterPath path = folderPath();
        // Filled on its own, because the brush is still empty and drawPath below then adds only
        // the outline. The folder with a dot gets the stronger fill.
        p.fillPath(path, withAlphaF(color, glyph == glyph::folder ? 0.14 : 0.26));
        p.drawPath(path);
        if (glyph == glyph::folderWithDot)
            dot(0.70, 0.62, 0.12);
        break;
    }
    case glyph::drive:
        tint(0.15);
        roundedRect(0.12, 0.26, 0.76, 0.48, 0.12);
        line(0.14, 0.56, 0.86, 0.56);
        dot(0.73, 0.65, 0.05);
        break;
    case glyph::check: {
        tint(0.16);
        p.drawEllipse(rect(0.12, 0.12, 0.76, 0.76));
        // drawPath also fills an open path as if it were closed, so the tint left from the disc
        // would colour the triangle between the tick's two strokes.
        p.setBrush(Qt::NoBrush);
        QPainterPath check;
        check.moveTo(pt(0.32, 0.52));
        check.lineTo(pt(0.45, 0.65));
        check.lineTo(pt(0.69, 0.37));
        p.drawPath(check);
        break;
    }
    case glyph::arrowUpRight:
        tint(0.16);
        p.drawEllipse(rect(0.12, 0.12, 0.76, 0.76));
        line(0.35, 0.65, 0.64, 0.36);
        line(0.42, 0.36, 0.64, 0.36);
        line(0.64, 0.36, 0.64, 0.58);
        break;
    case glyph::arrowDownLeft:
        tint(0.16);
        p.drawEllipse(rect(0.12, 0.12, 0.76, 0.76));
        line(0.65, 0.35, 0.36, 0.64);
        line(0.36, 0.42, 0.36, 0.64);
        line(0.36, 0.64, 0.58, 0.64);
        break;
    case glyph::chasingArrows:
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // This arc starts at 480 / 16 = 30 degrees and spans 2240 / 16 = 140, ending at 170; the
        // next runs from 210 to 350. The two gaps of 40 degrees leave room for the arrow heads.
        p.drawArc(rect(0.16, 0.16, 0.68, 0.68), 480, 2240);
        p.drawArc(rect(0.16, 0.16, 0.68, 0.68), 3360, 2240);
        line(0.74, 0.25, 0.80, 0.38);
        line(0.80, 0.38, 0.66, 0.39);
        line(0.26, 0.75, 0.20, 0.62);
        line(0.20, 0.62, 0.34, 0.61);
        break;
    case glyph::swap:
        line(0.20, 0.36, 0.80, 0.36);
        line(0.65, 0.22, 0.80, 0.36);
        line(0.65, 0.50, 0.80, 0.36);
        line(0.80, 0.66, 0.20, 0.66);
        line(0.35, 0.52, 0.20, 0.66);
        line(0.35, 0.80, 0.20, 0.66);
        break;
    case glyph::play:
        solid();
        // The outline is stroked as well as filled, so the pen's round joins soften the corners.
        triangle(pt(0.28, 0.20), pt(0.80, 0.50), pt(0.28, 0.80));
        break;
    case glyph::stop:
        solid();
        roundedRect(0.24, 0.24, 0.52, 0.52, 0.10);
        break;
    case glyph::trayWithUpArrow:
        roundedRect(0.14, 0.24, 0.72, 0.56, 0.10);
        line(0.50, 0.62, 0.50, 0.38);
        line(0.38, 0.48, 0.50, 0.36);
        line(0.62, 0.48, 0.50, 0.36);
        break;
    case glyph::boxWithDownArrow:
        roundedRect(0.18, 0.18, 0.64, 0.64, 0.10);
        line(0.50, 0.32, 0.50, 0.62);
        line(0.38, 0.52, 0.50, 0.64);
        line(0.62, 0.52, 0.50, 0.64);
        break;
    case glyph::document:
        roundedRect(0.22, 0.14, 0.56, 0.72, 0.08);
        line(0.34, 0.36, 0.66, 0.36);
        line(0.34, 0.52, 0.66, 0.52);
        line(0.34, 0.68, 0.54, 0.68);
        break;
    case glyph::twoRings:
        circle(0.50, 0.50, 0.16);
        circle(0.50, 0.50, 0.34);
        break;
    case glyph::magnifier:
        circle(0.44, 0.44, 0.24);
        line(0.62, 0.62, 0.82, 0.82);
        break;
    case glyph::copy:
        roundedRect(0.18, 0.28, 0.48, 0.56, 0.08);
        roundedRect(0.34, 0.16, 0.48, 0.56, 0.08);
        break;
    case glyph::reveal:
        roundedRect(0.16, 0.26, 0.58, 0.58, 0.08);
        line(0.48, 0.52, 0.84, 0.16);
        line(0.62, 0.16, 0.84, 0.16);
        line(0.84, 0.16, 0.84, 0.38);
        break;
    case glyph::bin:
        line(0.18, 0.28, 0.82, 0.28);
        line(0.38, 0.20, 0.62, 0.20);
        roundedRect(0.26, 0.28, 0.48, 0.54, 0.06);
        line(0.42, 0.42, 0.42, 0.68);
        line(0.58, 0.42, 0.58, 0.68);
        break;
    case glyph::arrowRight:
        line(0.20, 0.50, 0.80, 0.50);
        line(0.58, 0.28, 0.80, 0.50);
        line(0.58, 0.72, 0.80, 0.50);
        break;
    case glyph::arrowLeft:
        line(0.80, 0.50, 0.20, 0.50);
        line(0.42, 0.28, 0.20, 0.50);
        line(0.42, 0.72, 0.20, 0.50);
        break;
    case glyph::twoPanes:
        roundedRect(0.14, 0.20, 0.72, 0.60, 0.08);
        line(0.50, 0.20, 0.50, 0.80);
        break;
    case glyph::balance:
        line(0.50, 0.18, 0.50, 0.80);
        line(0.22, 0.34, 0.78, 0.34);
        line(0.32, 0.80, 0.68, 0.80);
        circle(0.24, 0.54, 0.10);
        circle(0.76, 0.54, 0.10);
        break;
    case glyph::linkedNodes:
        circle(0.26, 0.30, 0.10);
        circle(0.74, 0.30, 0.10);
        circle(0.74, 0.72, 0.10);
        line(0.36, 0.30, 0.64, 0.30);
        line(0.26, 0.40, 0.26, 0.72);
        line(0.26, 0.72, 0.64, 0.72);
        break;
    case glyph::indentedRows:
        line(0.20, 0.28, 0.80, 0.28);
        line(0.34, 0.52, 0.80, 0.52);
        line(0.48, 0.76, 0.80, 0.76);
        break;
    case glyph::listRows:
        line(0.22, 0.28, 0.80, 0.28);
        line(0.22, 0.50, 0.80, 0.50);
        line(0.22, 0.72, 0.80, 0.72);
        break;
    case glyph::chip:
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
    case glyph::warning:
        tint(0.16);
        triangle(pt(0.50, 0.16), pt(0.86, 0.82), pt(0.14, 0.82));
        line(0.50, 0.40, 0.50, 0.60);
        dot(0.50, 0.71, 0.045);
        break;
    // An unknown number draws nothing, which leaves the pixmap fully transparent.
    default:
        break;
    }
}

/// One painted icon per glyph, colour and size. Lists ask for the same few
/// icons on every row; each would otherwise hold a pixmap of its own.
struct IconKey {
    int glyph;
    // Holds 16 bits per channel, alpha included, so two colours that differ only in opacity get
    // separate icons.
    QRgba64 color;
    int size;

    bool operator==(const IconKey &) const = default;
};

// Found by QHash through the key's namespace. It has to cover no field that operator== ignores,
// since equal keys must hash alike; a field added to the key belongs in both.
size_t qHash(const IconKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.glyph, quint64(key.color), key.size);
}

QIcon paintedIcon(int glyph, const QColor &color, int size)
{
    const double s = size;
    // Twice the logical size in each direction: an icon of 18 gets 36 by 36 pixels. With the ratio
    // set before painting starts, the painter still works in coordinates from 0 to 18.
    QPixmap pixmap(int(2 * s), int(2 * s));
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is handed to the icon.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // Strokes grow with the icon but never get thinner than 1.4: at size 20 the pen is 1.9
        // wide, at 14 it would be 1.33 and is raised to 1.4.
        painter.setPen(QPen(QBrush(color), std::max(0.095 * s, 1.4), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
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
    // Emptying comes before the insertion, so the cache never holds more than 1024 icons. Icons
    // already given out stay valid, because a QIcon shares its data by reference count and callers
    // hold their own copy.
    if (cache.size() >= 1024)
        cache.clear();
    return *cache.insert(key, paintedIcon(glyph, color, size));
}

} // namespace qv::ui::hig
