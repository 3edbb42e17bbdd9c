#include "desktop/ui/StatCard.h"

#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/SecondaryText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace qv::ui {

StatCard::StatCard(const QString &title, int symbol, const QColor &tint, QWidget *parent)
    : QFrame(parent), m_symbol(symbol), m_tint(tint)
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
    restyle();
}

void StatCard::setTexts(const QString &title, const QString &value, const QString &detail)
{
    m_titleLabel->setText(title);
    m_valueLabel->setText(value);
    m_detailLabel->setText(detail);
    m_detailLabel->setVisible(!detail.isEmpty());
    setAccessibleName(title);
    setAccessibleDescription(detail.isEmpty() ? value : value + QLatin1Char(' ') + detail);
}

void StatCard::setSelected(bool selected)
{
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
    return !m_detailLabel->isHidden();
}

void StatCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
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

void StatCard::restyle()
{
    setStyleSheetIfChanged(m_titleLabel, QStringLiteral("color: %1; font-weight: 600;")
                                             .arg(hig::secondaryLabelColor().name(QColor::HexArgb)));
    showInSecondaryColor(m_detailLabel);

    // The type selector reaches the card alone: its children are plain labels.
    const QString background = hig::cardBackground().name();
    const QString tint = m_tint.name();
    if (m_selected) {
        setStyleSheetIfChanged(this, QStringLiteral("qv--ui--StatCard { background-color: %1; border: 2px solid %2;"
                                                    " border-radius: 10px; }")
                                         .arg(background, tint));
        return;
    }
    const QColor hairline = hig::hairline();
    setStyleSheetIfChanged(this, QStringLiteral("qv--ui--StatCard { background-color: %1;"
                                                " border: 1px solid rgba(%2,%3,%4,%5); border-radius: 10px; }"
                                                " qv--ui--StatCard:hover { border: 1px solid %6; }")
                                     .arg(background)
                                     .arg(hairline.red())
                                     .arg(hairline.green())
                                     .arg(hairline.blue())
                                     .arg(hairline.alpha())
                                     .arg(tint));
}

} // namespace qv::ui
