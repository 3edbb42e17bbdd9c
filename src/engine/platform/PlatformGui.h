#pragma once

#include <QColor>
#include <QString>

class QWidget;

/// The platform operations that only the desktop program needs. They live in
/// a library of their own so that the core library and quorvel-cli never
/// link Gui, Widgets or DBus.
namespace qv::platform {

} // namespace qv::platform
