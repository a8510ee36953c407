// The About box: product line, the maker's web page and a short credit, centred, with a button to
// the credits screen. Main thread.
#pragma once

#include <QString>

class QWidget;

namespace tx::AboutPanel {

inline const QString applicationName = QStringLiteral("KLMR Tavrix");
// The box's text (rich text): the bold product line, the linked domain, the credit sentence.
QString creditsText();
inline const QString creditsButton = QStringLiteral("Credits");
// Shows the box over the active window and brings the application to the front; its "Credits"
// button opens the credits screen.
void show(QWidget* parent = nullptr);
// The credits screen over the main window (the shared editor model's showCredits).
void showCredits();

} // namespace tx::AboutPanel
