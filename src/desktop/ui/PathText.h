#pragma once

#include <QTextEdit>

namespace qv::ui {

/// A folder path shown as plain, selectable text that wraps at word
/// boundaries and, inside a name too long for one line, anywhere: a label
/// would cut such a name off or widen the window. Its height follows its
/// width, as a word-wrapped label's does; it claims no width of its own.
class PathText : public QTextEdit {
    Q_OBJECT

public:
    explicit PathText(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return toPlainText(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    /// Every line of the path at the current width: a layout short of
    /// room takes it from elsewhere rather than hide part of the path.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int oneLine() const;
    void remeasure();

    /// Height of every line at the width last given; 0 before any.
    int m_linesHeight = 0;
};

} // namespace qv::ui
