#pragma once

#include <QString>

class QWidget;

namespace qv::ui {

/// A modal warning box with an OK button. The text shows literally: it
/// carries paths and system error texts, which a box guessing its format
/// would render as markup.
void showFailureBox(QWidget *parent, const QString &title, const QString &text);

} // namespace qv::ui
