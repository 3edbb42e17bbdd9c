#include "desktop/ui/ElidedLabel.h"

#include "desktop/DataToolTip.h"

#include <QEvent>
#include <QFontMetrics>

namespace qv::ui {

namespace {

// A name may hold line breaks or other control characters; one line shows
// each as a replacement mark (the tool tip keeps the real lines).
QString oneLine(QString text)
{
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

// Paths lose the middle of their leading part first, so that the folder at
// the end stays whole ("/media/bac…/Holiday 2019") while it takes at most two
// thirds of the room; otherwise the middle of the whole text goes.
QString elide(const QFontMetrics &metrics, const QString &text, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString tail = text.mid(slash);
        const int tailWidth = metrics.horizontalAdvance(tail);
        if (tailWidth <= width * 2 / 3) {
            const QString head = metrics.elidedText(text.left(slash), Qt::ElideRight, width - tailWidth);
            if (head.size() > 1)
                return head + tail;
        }
    }
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}

} // namespace

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFullText(text);
}

void ElidedLabel::setFullText(const QString &text)
{
    m_fullText = text;
    m_oneLine = oneLine(text);
    setAccessibleName(text);
    updateElision();
    updateGeometry();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(m_oneLine) + 2 * margin() + margins.left() + margins.right(),
            metrics.height() + 2 * margin() + margins.top() + margins.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    const QSize full = sizeHint();
    return {qMin(full.width(), metrics.horizontalAdvance(QStringLiteral("M…M"))), full.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateElision();
}

void ElidedLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    updateElision();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateElision();
}

void ElidedLabel::updateElision()
{
    // Before the label is laid out its width means nothing; show it whole.
    QString shown = m_oneLine;
    if (isVisible()) {
        const int width = contentsRect().width() - 2 * margin();
        shown = elide(QFontMetrics(font()), m_oneLine, qMax(width, 0));
    }
    if (shown != text())
        QLabel::setText(shown);
    setToolTip(shown != m_fullText ? dataToolTip(m_fullText) : QString());
}

} // namespace qv::ui
