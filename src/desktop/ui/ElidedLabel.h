#pragma once

#include <QLabel>

namespace qv::ui {

/// A one-line plain-text label for names and paths: when the text does not
/// fit, a middle part is replaced by "…" (so both the start of a path and the
/// folder at its end stay readable) and the whole text becomes the tool tip
/// and the accessible name. Control characters such as line breaks show as
/// replacement marks, so the label stays one line. Unlike a long unwrapped
/// QLabel it never widens its window: its minimum width is a few characters.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }
    /// True when the label shows less than the whole text.
    bool isElided() const { return text() != m_oneLine; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateElision();

    QString m_fullText;
    QString m_oneLine;
};

} // namespace qv::ui
