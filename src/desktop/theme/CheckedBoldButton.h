#pragma once

#include <QPushButton>

namespace qv::ui::hig {

/// A checkable button whose checked text the style sheet draws bolder
/// (weight 600) than the font the button measures with, as pills and
/// segments are. It adds the difference to its size hint, so it keeps its
/// size when toggled, and lays a checked label out by the bold metrics,
/// which is what the style sheet then paints: a plain button would centre
/// the bolder text by its regular width and cut it off.
class CheckedBoldButton : public QPushButton {
public:
    CheckedBoldButton(const QString &text, QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont checkedFont() const;
    int textWidth(const QFont &font) const;
};

} // namespace qv::ui::hig
