#pragma once

#include <QColor>
#include <QFrame>

class QLabel;

namespace qv::ui {

/// A clickable summary card: icon, title, a large value and an optional
/// detail line. Selected cards get a border in their tint.
class StatCard : public QFrame {
    Q_OBJECT

public:
    StatCard(const QString &title, int symbol, const QColor &tint, QWidget *parent = nullptr);

    /// The detail line shows only when `detail` is not empty.
    void setTexts(const QString &title, const QString &value, const QString &detail);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QString title() const;
    QString value() const;
    QString detail() const;
    bool detailVisible() const;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    int m_symbol;
    QColor m_tint;
    bool m_selected = false;
    QLabel *m_iconLabel;
    QLabel *m_titleLabel;
    QLabel *m_valueLabel;
    QLabel *m_detailLabel;
};

} // namespace qv::ui
