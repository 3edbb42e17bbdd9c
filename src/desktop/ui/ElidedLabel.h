#pragma once

#include <QLabel>

namespace qv::ui {

/// One line of plain text that gives up width when space is short and
/// then shows an ellipsis in the middle, so that a long folder name never
/// widens the window or gets cut off at the edge. text() keeps it whole.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace qv::ui
