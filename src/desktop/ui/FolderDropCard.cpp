#include "desktop/ui/FolderDropCard.h"

#include "desktop/DataToolTip.h"
#include "desktop/theme/SymbolIcon.h"
#include "desktop/theme/Theme.h"
#include "desktop/ui/ElidedLabel.h"
#include "engine/platform/Platform.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::ui {

namespace {

const QString kNamePrompt = QStringLiteral("Drop folder or click Choose…");
const QString kPathPlaceholder = QStringLiteral("No folder selected");

// The first URL of the drag that names a local directory; empty when none.
QString firstLocalDirectory(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl &url : mime->urls()) {
        const QString path = FolderDropCard::localDirectory(url);
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// A drop only reads the path, so it is taken as a copy (or a link), never
// as the proposed action: a source told that its folder was moved may
// delete the original. A drag that offers neither is refused.
bool acceptWithoutMove(QDropEvent *event)
{
    const Qt::DropActions offered = event->possibleActions();
    if (offered.testFlag(Qt::CopyAction))
        event->setDropAction(Qt::CopyAction);
    else if (offered.testFlag(Qt::LinkAction))
        event->setDropAction(Qt::LinkAction);
    else
        return false;
    event->accept();
    return true;
}

// A push button as wide as its text and the style's margins. Styles widen
// short buttons to a common width, which in the narrowest window the prompt
// beside the card's title needs.
class TextWideButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override
    {
        QSize hint = QPushButton::sizeHint();
        QStyleOptionButton option;
        initStyleOption(&option);
        // Contents wider than any common width, to read the margins alone.
        constexpr int wide = 1000;
        const int margins =
            style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(wide, hint.height()), this).width() - wide;
        hint.setWidth(std::min(hint.width(), fontMetrics().size(Qt::TextShowMnemonic, text()).width() + margins));
        return hint;
    }

    QSize minimumSizeHint() const override { return sizeHint(); }
};

} // namespace

FolderDropCard::FolderDropCard(const QString &title, const QColor &tint, QWidget *parent)
    : QFrame(parent)
    , m_tint(tint)
{
    setAcceptDrops(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 8, 10, 8);
    outer->setSpacing(10);

    auto *icon = new QLabel(this);
    icon->setPixmap(hig::symbolIcon(hig::glyph::folder, m_tint, 22).pixmap(22, 22));
    icon->setFixedSize(22, 22);
    outer->addWidget(icon);

    auto *block = new QVBoxLayout;
    block->setSpacing(1);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);

    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setFont(hig::smallFont());
    m_titleLabel->setStyleSheet(hig::textColorSheet(m_tint, 700));
    row->addWidget(m_titleLabel);

    m_nameLabel = new ElidedLabel(kNamePrompt, this);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    m_nameLabel->setFont(hig::mediumFont());
    row->addWidget(m_nameLabel, 1);
    block->addLayout(row);

    m_pathLabel = new ElidedLabel(kPathPlaceholder, this);
    m_pathLabel->setObjectName(QStringLiteral("pathLabel"));
    m_pathLabel->setFont(hig::smallFont());
    m_pathLabel->setStyleSheet(hig::secondaryColorSheet());
    block->addWidget(m_pathLabel);
    outer->addLayout(block, 1);

    m_chooseButton = new TextWideButton(QStringLiteral("Choose…"), this);
    m_chooseButton->setObjectName(QStringLiteral("chooseButton"));
    m_chooseButton->setCursor(Qt::PointingHandCursor);
    outer->addWidget(m_chooseButton);

    connect(m_chooseButton, &QPushButton::clicked, this, &FolderDropCard::browseRequested);
    setDragActive(false);
}

void FolderDropCard::setPath(const QString &path)
{
    if (path.isEmpty()) {
        m_nameLabel->setFullText(kNamePrompt);
        m_pathLabel->setFullText(kPathPlaceholder);
        setToolTip(QString());
        return;
    }
    const QString name = QFileInfo(path).fileName();
    m_nameLabel->setFullText(name.isEmpty() ? path : name);
    m_pathLabel->setFullText(path);
    setToolTip(dataToolTip(path));
}

void FolderDropCard::setDragActive(bool active)
{
    setStyleSheet(active ? hig::outlinedCardSheet(this, m_tint, hig::CardOutline::dashed) : hig::cardSheet(this));
}

QString FolderDropCard::localPath(const QUrl &url)
{
    if (!url.isValid() || !url.isLocalFile())
        return {};
    // file://host/... names another machine unless the host is this one.
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return {};
    // QUrl::toLocalFile would decode the bytes as UTF-8 and replace what is
    // not valid; the name codec keeps them.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!bytes.startsWith('/'))
        return {};
    QString path = platform::decodeFileName(bytes);
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString FolderDropCard::localDirectory(const QUrl &url)
{
    const QString path = localPath(url);
    return !path.isEmpty() && platform::isDirectory(path) ? path : QString();
}

void FolderDropCard::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_chooseButton->isEnabled())
        emit browseRequested();
    QFrame::mouseDoubleClickEvent(event);
}

void FolderDropCard::dragEnterEvent(QDragEnterEvent *event)
{
    if (firstLocalDirectory(event->mimeData()).isEmpty() || !acceptWithoutMove(event))
        return;
    setDragActive(true);
}

void FolderDropCard::dragLeaveEvent(QDragLeaveEvent *event)
{
    QFrame::dragLeaveEvent(event);
    setDragActive(false);
}

void FolderDropCard::dropEvent(QDropEvent *event)
{
    setDragActive(false);
    const QString path = firstLocalDirectory(event->mimeData());
    if (path.isEmpty() || !acceptWithoutMove(event))
        return;
    emit pathDropped(path);
}

} // namespace qv::ui
