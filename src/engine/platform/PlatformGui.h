#pragma once

#include <QColor>
#include <QString>

class QWidget;

/// The platform operations that only the desktop program needs. They live in
/// a library of their own so that the core library and quorvel-cli never
/// link Gui, Widgets or DBus. All of them run on the GUI thread.
namespace qv::platform {

/// The running application's palette highlight; opaque RGB (0, 120, 212)
/// before a GUI application exists.
QColor accentColor();

/// Darkens the title bar of `window` where the system lets a program choose.
/// Never fails, also for a null window or one without a native handle.
void applyDarkTitleBar(QWidget *window);

/// Shows the folder at `path` selected in the desktop's file manager, or
/// opens its parent folder when no file manager answers. Never waits for the
/// file manager; reports nothing. Empty, relative and missing paths do
/// nothing.
void revealInFileManager(const QString &path);

/// The word for the file manager on reveal buttons.
QString fileManagerName();

} // namespace qv::platform
