#pragma once

#include <QColor>
#include <QFrame>

class QLabel;
class QPushButton;
class QUrl;

namespace qv::ui {

class ElidedLabel;

/// One source of the folder selector bar: a card that shows the chosen
/// folder, takes a folder dropped from the file manager and offers
/// "Choose…". It keeps no path of its own; the bar sets what it shows.
class FolderDropCard : public QFrame {
    Q_OBJECT

public:
    FolderDropCard(const QString &title, const QColor &tint, QWidget *parent = nullptr);

    /// Shows the folder at `path`, or the prompts when it is empty.
    void setPath(const QString &path);
    /// Switches between the resting border and the dashed drag-over one.
    void setDragActive(bool active);

    QLabel *titleLabel() const { return m_titleLabel; }
    QPushButton *chooseButton() const { return m_chooseButton; }

    /// The local path a file URL names, rebuilt from the URL's
    /// percent-decoded bytes through the platform's name codec, so that a
    /// name that is not valid UTF-8 keeps its exact bytes (QUrl::toLocalFile
    /// would replace them). Empty for other schemes and other hosts.
    static QString localPath(const QUrl &url);
    /// localPath when it names an existing directory, else empty.
    static QString localDirectory(const QUrl &url);

signals:
    void browseRequested();
    void pathDropped(const QString &path);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QColor m_tint;
    QLabel *m_titleLabel = nullptr;
    ElidedLabel *m_nameLabel = nullptr;
    ElidedLabel *m_pathLabel = nullptr;
    QPushButton *m_chooseButton = nullptr;
};

} // namespace qv::ui
