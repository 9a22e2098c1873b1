/*
 * Turns each binding in KeyBindings that the grid does not handle into a QShortcut owned by the
 * window. When the shortcut fires, it passes the binding's command to the caller's function.
 * KeysOf maps the core's key and modifier onto Qt key sequences.
 */
#include "app/qt/key_shortcuts.h"

#include <QList>
#include <QShortcut>

namespace zuv::app {

namespace {

// The keys of one binding: Enter is both the main key and the keypad's.
QList<QKeySequence> KeysOf(const KeyBinding& binding) {
    // Any modifier other than Ctrl or Alt maps to none.
    const Qt::KeyboardModifiers modifiers = binding.modifier == KeyModifier::Ctrl  ? Qt::ControlModifier
                                            : binding.modifier == KeyModifier::Alt ? Qt::AltModifier
                                                                                   : Qt::NoModifier;
    const auto with = [modifiers](Qt::Key key) { return QKeySequence(QKeyCombination(modifiers, key)); };
    switch (binding.key) {
        case Key::O: return {with(Qt::Key_O)};
        case Key::U: return {with(Qt::Key_U)};
        case Key::F5: return {with(Qt::Key_F5)};
        case Key::Enter: return {with(Qt::Key_Return), with(Qt::Key_Enter)};  // the grid's alone
    }
    // A key outside the switch gets no sequence, so its shortcut has no key to fire on.
    return {};
}

}  // namespace

void MakeKeyShortcuts(QWidget& window, const std::function<void(KeyCommand)>& pressed) {
    for (const KeyBinding& binding : KeyBindings) {
        if (binding.onGrid) continue;
        auto* shortcut = new QShortcut(&window);
        shortcut->setKeys(KeysOf(binding));
        const KeyCommand command = binding.command;
        QObject::connect(shortcut, &QShortcut::activated, &window, [pressed, command] { pressed(command); });
    }
}

}  // namespace zuv::app
