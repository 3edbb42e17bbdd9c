/*
 * Builds a card once in the constructor and then only changes its labels and style sheets. The
 * labels themselves hold the texts: setTexts() writes them and title(), value() and detail() read
 * them back. A change of selection and a change of palette both end in restyle().
 */
#include "desktop/ui/StatCard.h"

#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace qv::ui {

StatCard::StatCard(const QString &title, int symbol, const QColor &tint, QWidget *parent)
    : QFrame(parent)
    , m_symbol(symbol)
    , m_tint(tint)
{
    setProperty("higCard", true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setPixmap(hig::symbolIcon(m_symbol, m_tint, 16).pixmap(16, 16));
    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setFont(hig::smallFont());
    header->addWidget(m_iconLabel);
    header->addWidget(m_titleLabel, 1);
    layout->addLayout(header);

    m_valueLabel = new QLabel(QStringLiteral("0"), this);
    m_valueLabel->setTextFormat(Qt::PlainText);
    m_valueLabel->setFont(hig::boldFont(6));
    layout->addWidget(m_valueLabel);

    m_detailLabel = new QLabel(this);
    m_detailLabel->setTextFormat(Qt::PlainText);
    m_detailLabel->setFont(hig::smallFont());
    // Hidden, it keeps its room, so that a card without a detail line
    // stands as tall as its neighbours.
    QSizePolicy policy = m_detailLabel->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_detailLabel->setSizePolicy(policy);
    m_detailLabel->hide();
    layout->addWidget(m_detailLabel);

    setAccessibleName(title);
    // Comes last, because restyle() uses the title and detail labels, which must exist by then.
    restyle();
}

void StatCard::setTexts(const QString &title, const QString &value, const QString &detail)
{
    m_titleLabel->setText(title);
    m_valueLabel->setText(value);
    m_detailLabel->setText(detail);
    m_detailLabel->setVisible(!detail.isEmpty());
    setAccessibleName(title);
    // A screen reader gets both parts as one text: value "12" with detail "3 new" gives "12 3
    // new", and without a detail just "12", with no trailing space.
    setAccessibleDescription(detail.isEmpty() ? value : value + QLatin1Char(' ') + detail);
}

void StatCard::setSelected(bool selected)
{
    // Selecting a card again costs no new style sheet.
    if (selected == m_selected)
        return;
    m_selected = selected;
    restyle();
}

QString StatCard::title() const
{
    return m_titleLabel->text();
}

QString StatCard::value() const
{
    return m_valueLabel->text();
}

QString StatCard::detail() const
{
    return m_detailLabel->text();
}

bool StatCard::detailVisible() const
{
    // isVisible() would be false as long as the card or a parent is not shown; isHidden() tells
    // only what setTexts() decided.
    return !m_detailLabel->isHidden();
}

void StatCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    // Directly connected slots of clicked() have already run here, so they must not delete the
    // card outright.
    QFrame::mousePressEvent(event);
}

void StatCard::changeEvent(QEvent *event)
{
    // The card's colours come from the palette: a switch between light and
    // dark paints it anew.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        restyle();
    QFrame::changeEvent(event);
}

// Leaves the icon alone: its pixmap is drawn once, in the constructor, from a tint that does not
// change.
void StatCard::restyle()
{
    hig::setStyleSheetIfChanged(m_titleLabel, hig::secondaryColorSheet(600));
    hig::showInSecondaryColor(m_detailLabel);
    hig::setStyleSheetIfChanged(this, m_selected ? hig::outlinedCardSheet(this, m_tint, hig::CardOutline::solid)
                                                 : hig::cardSheet(this, m_tint));
}

} // namespace qv::ui
