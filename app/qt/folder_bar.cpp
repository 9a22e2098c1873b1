/*
 * Builds the path bar's three controls (Up, the path field and the scope box) and turns their Qt
 * signals into the bar's own signals. The path is sent as UTF-8 and the box's state as a
 * FilterScope. Show writes the core's FolderBar back into the controls and can run any number of
 * times after construction.
 */
#include "app/qt/folder_bar.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

namespace zuv::app {

FolderBarView::FolderBarView(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("FolderBar"));
    setAccessibleName(tr("Folder bar"));
    setMovable(false);
    setFloatable(false);
    upButton = new QToolButton(this);
    upButton->setObjectName(QStringLiteral("FolderUpButton"));
    upButton->setText(QString::fromUtf8(FolderUpCaption));
    upButton->setAccessibleName(QString::fromUtf8(FolderUpCaption));
    upButton->setToolTip(tr("Up (Backspace, Alt+Up)"));
    upButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    upButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Up never takes focus, so a click leaves the keyboard with the grid, where Backspace and
    // Alt+Up do the same.
    upButton->setFocusPolicy(Qt::NoFocus);
    pathField = new QLineEdit(this);
    pathField->setObjectName(QStringLiteral("FolderPath"));
    pathField->setAccessibleName(QString::fromUtf8(FolderPathName));
    scopeBox = new QCheckBox(QString::fromUtf8(FolderScopeCaption), this);
    scopeBox->setObjectName(QStringLiteral("FolderScope"));
    scopeBox->setFocusPolicy(Qt::NoFocus);
    addWidget(upButton);
    addWidget(pathField);
    addWidget(scopeBox);

    connect(upButton, &QToolButton::clicked, this, [this] { emit UpClicked(); });
    // Only Return sends the path, not each edit, so half-typed text never reaches the core.
    connect(pathField, &QLineEdit::returnPressed, this, [this] { emit PathEntered(pathField->text().toStdString()); });
    connect(scopeBox, &QCheckBox::toggled, this, [this](bool below) {
        emit ScopeChanged(below ? FilterScope::FolderAndBelow : FilterScope::WholePackage);
    });
}

void FolderBarView::Show(const FolderBar& bar) {
    setVisible(bar.shown);
    pathField->setText(QString::fromStdString(bar.path));
    upButton->setEnabled(bar.upEnabled);
    // Signals stay blocked while the box is set, so showing the core's scope does not come back as
    // a ScopeChanged the user never made.
    const QSignalBlocker quiet(scopeBox);
    scopeBox->setChecked(bar.scope == FilterScope::FolderAndBelow);
}

}  // namespace zuv::app
