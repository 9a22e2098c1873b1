// The folder view's path bar on Qt: a tool bar below the window's own, above the grid, with "Up", the
// editable folder path and the filter's scope. It shows what the core's FolderBar says and reports the
// user's gestures; the core decides what they do.
#pragma once

#include <QToolBar>

#include "app/core/folder_bar.h"

class QCheckBox;
class QLineEdit;
class QToolButton;

namespace zuv::app {

class FolderBarView : public QToolBar {
    Q_OBJECT
public:
    explicit FolderBarView(QWidget* parent);

    void Show(const FolderBar& bar);

    QToolButton* upButton;
    QLineEdit* pathField;
    QCheckBox* scopeBox;

signals:
    void UpClicked();
    // Return in the path field, with its text (UTF-8).
    void PathEntered(const std::string& path);
    void ScopeChanged(FilterScope scope);
};

}  // namespace zuv::app
