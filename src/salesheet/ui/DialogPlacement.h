#pragma once

class QWidget;

// Where the module's dialogs appear when they are shown.
namespace DialogPlacement {

// Centred on the screen the dialog will appear on.
void CenterOnScreen(QWidget* dialog);
// Centred on the application's main window: the window of the dialog's owner,
// else the first visible main window; on the screen when there is none.
void CenterOnMainWindow(QWidget* dialog);

} // namespace DialogPlacement
