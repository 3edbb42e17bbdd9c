#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace qv::ui {

/// Runs a view's rebuild only while the view can be seen. A request made
/// while it is hidden (another page of a stack, a window not shown yet) only
/// marks it stale; the view then rebuilds when it is next shown, before it
/// paints. Large trees take a while to rebuild, and a hidden page would
/// otherwise pay for it on every change of the results or filters.
class DeferredRebuild : public QObject {
    Q_OBJECT

public:
    /// Owned by `view`, watching its show events.
    DeferredRebuild(QWidget *view, std::function<void()> rebuild);

    /// Rebuilds now when the view is visible, else on its next show.
    void request();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_view;
    std::function<void()> m_rebuild;
    bool m_stale = false;
};

} // namespace qv::ui
