#include "desktop/ui/DeferredRebuild.h"

#include <QEvent>
#include <QWidget>

namespace qv::ui {

DeferredRebuild::DeferredRebuild(QWidget *view, std::function<void()> rebuild)
    : QObject(view)
    , m_view(view)
    , m_rebuild(std::move(rebuild))
{
    view->installEventFilter(this);
}

void DeferredRebuild::request()
{
    if (!m_view->isVisible()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    m_rebuild();
}

bool DeferredRebuild::eventFilter(QObject *watched, QEvent *event)
{
    // The show event comes once the view counts as visible and before it
    // is painted, so the first frame already has the new rows.
    if (watched == m_view && event->type() == QEvent::Show && m_stale) {
        m_stale = false;
        m_rebuild();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv::ui
