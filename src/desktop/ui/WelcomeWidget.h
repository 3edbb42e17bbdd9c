#pragma once

#include <QWidget>

namespace qv::ui {

/// The empty state of the main window while no results exist: what the
/// program does, what this computer brings to it, and how to start.
class WelcomeWidget : public QWidget {
    Q_OBJECT

public:
    explicit WelcomeWidget(QWidget *parent = nullptr);
};

} // namespace qv::ui
