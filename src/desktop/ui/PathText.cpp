/*
 * Keeps a text widget exactly as high as its wrapped text. A new text or size leads to
 * remeasure(), which computes the height through heightForWidth() and tells the layout when it has
 * changed.
 */
#include "desktop/ui/PathText.h"

#include <QResizeEvent>
#include <QTextDocument>

#include <cmath>

namespace qv::ui {

PathText::PathText(QWidget *parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setContextMenuPolicy(Qt::NoContextMenu);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PathText::setText(const QString &text)
{
    setPlainText(text);
    // Zero means that no resize has come yet; the first one will measure the text.
    if (m_linesHeight > 0)
        remeasure();
}

int PathText::heightForWidth(int width) const
{
    // A separate document is laid out, so asking about some other width leaves the displayed text
    // alone. It must share the font, margin and wrap options to break lines alike.
    QTextDocument measure;
    measure.setDefaultFont(font());
    measure.setDocumentMargin(0);
    measure.setDefaultTextOption(document()->defaultTextOption());
    measure.setPlainText(toPlainText());
    measure.setTextWidth(qMax(1, width - 2 * frameWidth()));
    // Rounded up so that the last line is not cut: 33.2 becomes 34.
    const int lines = int(std::ceil(measure.size().height()));
    return qMax(lines + 2 * frameWidth(), oneLine());
}

QSize PathText::sizeHint() const
{
    return {0, heightForWidth(width())};
}

QSize PathText::minimumSizeHint() const
{
    return {0, m_linesHeight > 0 ? m_linesHeight : oneLine()};
}

int PathText::oneLine() const
{
    return fontMetrics().height() + 2 * frameWidth();
}

// Before its first geometry the width is a placeholder, and lines counted
// at it would make the window ask for a height it does not need.
void PathText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    remeasure();
}

void PathText::remeasure()
{
    const int needed = heightForWidth(width());
    // Calling updateGeometry() just for a new height keeps the resize that follows from starting
    // another layout round.
    if (needed != m_linesHeight) {
        m_linesHeight = needed;
        updateGeometry();
    }
}

} // namespace qv::ui
