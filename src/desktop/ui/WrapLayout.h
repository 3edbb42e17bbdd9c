#pragma once

#include <QLayout>
#include <QList>

namespace qv::ui {

/// A row that wraps: items stand left to right at their preferred widths
/// and those that no longer fit move onto further lines below, so a row of
/// controls can become narrower than its items side by side without cutting
/// any of them off. Within a line, items with a horizontally expanding size
/// policy share the spare width (equally, where their preferred widths
/// allow); the others keep their preferred widths, from the left. An item
/// alone on its line may be narrowed to the line's width. Items of a line
/// share its height: those that may grow take all of it, the others are
/// centred vertically. Hidden widgets take no room. Its minimum height is
/// that of all its lines at the width it was last given, as a word-wrapped
/// label's is.
class WrapLayout : public QLayout {
public:
    WrapLayout(int horizontalSpacing, int verticalSpacing);
    ~WrapLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    /// Places the items in `rect` (margins included) when `apply`; returns
    /// the height used, margins included.
    int arrange(const QRect &rect, bool apply) const;
    /// The largest minimum of the shown items, margins included.
    QSize itemsMinimum() const;

    QList<QLayoutItem *> m_items;
    int m_horizontalSpacing;
    int m_verticalSpacing;
    /// Height of every line at the width last given; 0 before any.
    int m_heightAtWidth = 0;
};

} // namespace qv::ui
