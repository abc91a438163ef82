#pragma once

#include <QPointer>
#include <QString>
#include <functional>

#include "platform/ui/Controls.h"

namespace rb {

// Binds the menu bar's standard editing commands (EditCut, EditCopy, EditPaste, EditSelectAll,
// EditClear) to `control`, acting on its Qt editor `edit` (a QLineEdit or QTextEdit) while the
// control has the focus. A read-only editor is copied and selected from, never changed;
// `clearSelection` removes the selected text.
template <class Edit>
void AddEditingCommands(RectControl& control, QPointer<Edit> edit,
                        std::function<void()> clearSelection) {
    control._AddMenuHandler(QStringLiteral("EditCut"), [edit] {
        if (!edit->isReadOnly()) edit->cut();
        return true;
    });
    control._AddMenuHandler(QStringLiteral("EditCopy"), [edit] {
        edit->copy();
        return true;
    });
    control._AddMenuHandler(QStringLiteral("EditPaste"), [edit] {
        if (!edit->isReadOnly()) edit->paste();
        return true;
    });
    control._AddMenuHandler(QStringLiteral("EditSelectAll"), [edit] {
        edit->selectAll();
        return true;
    });
    control._AddMenuHandler(QStringLiteral("EditClear"), [edit, clear = std::move(clearSelection)] {
        if (!edit->isReadOnly()) clear();
        return true;
    });
}

}  // namespace rb
