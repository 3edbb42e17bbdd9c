/*
 * Measures the label both in the button's own font and in the bolder checked font, reserves the
 * wider of the two widths, and paints a checked button with the bold metrics. Sizing and painting
 * share one source for the bold font, so its weight has to match the style sheet's.
 */
#include "desktop/theme/CheckedBoldButton.h"

#include <QFontMetrics>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace qv::ui::hig {

namespace {

// The weight that the style sheet gives the text of a checked pill or
// segment ("font-weight: 600").
constexpr QFont::Weight kCheckedWeight = QFont::DemiBold;

} // namespace

CheckedBoldButton::CheckedBoldButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    setCheckable(true);
}

QSize CheckedBoldButton::sizeHint() const
{
    QSize hint = QPushButton::sizeHint();
    // Added whether checked or not: a label 40 wide plain and 44 bold always gets 4 more. The
    // floor of 0 keeps a narrower bold face from shrinking the hint.
    if (!text().isEmpty())
        hint.rwidth() += std::max(0, textWidth(checkedFont()) - textWidth(font()));
    return hint;
}

void CheckedBoldButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (isChecked())
        option.fontMetrics = QFontMetrics(checkedFont(), this);
    painter.drawControl(QStyle::CE_PushButton, option);
}

QFont CheckedBoldButton::checkedFont() const
{
    QFont bold = font();
    bold.setWeight(kCheckedWeight);
    return bold;
}

int CheckedBoldButton::textWidth(const QFont &font) const
{
    // With this flag the "&" of a shortcut is not measured as a character.
    return QFontMetrics(font, this).size(Qt::TextShowMnemonic, text()).width();
}

} // namespace qv::ui::hig
