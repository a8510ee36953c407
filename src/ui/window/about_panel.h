// The About box: product line, the maker's web page and a short credit, centred, with a button to
// the credits screen. Main thread.
#pragma once

#include <QString>

class QWidget;

namespace tx {
class EditorDocument;
}

namespace tx::AboutPanel {

inline const QString applicationName = QStringLiteral("KLMR Tavrix");
// The box's text (rich text): the bold product line, the linked domain, the credit sentence.
QString creditsText();
inline const QString creditsButton = QStringLiteral("Credits");
// Shows the box over the active window and brings the application to the front; its "Credits"
// button opens the model's credits screen (without a model it does nothing).
void show(EditorDocument* model, QWidget* parent = nullptr);
// The credits screen over the main window (the model's showCredits).
void showCredits(EditorDocument& model);

} // namespace tx::AboutPanel
