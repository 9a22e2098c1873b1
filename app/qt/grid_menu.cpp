/*
 * Builds a one-shot QMenu from the core's items and runs it modally. Each action carries its
 * MenuCommand as an int in its data, which is read back from the chosen action.
 */
#include "app/qt/grid_menu.h"

#include "app/core/design_names.h"

#include <QAction>
#include <QMenu>
#include <QString>

namespace zuv::app {

std::optional<MenuCommand> ShowGridMenu(QWidget* owner, const std::vector<ContextMenuItem>& items,
                                        QPoint globalPosition) {
    QMenu menu(owner);
    menu.setObjectName(QString::fromLatin1(design_names::GridMenu));
    menu.setAccessibleName(QObject::tr("Stored file"));
    for (const ContextMenuItem& item : items) {
        // A stored name is shown as it is: "&" in it marks no shortcut key.
        QString text = QString::fromStdString(item.text);
        text.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu.addAction(text);
        // The enum goes through int so that QVariant can hold it, and the cast below turns the
        // same value back.
        action->setData(static_cast<int>(item.command));
        action->setEnabled(item.enabled);
    }
    const QAction* chosen = menu.exec(globalPosition);
    if (!chosen) return std::nullopt;
    return static_cast<MenuCommand>(chosen->data().toInt());
}

}  // namespace zuv::app
