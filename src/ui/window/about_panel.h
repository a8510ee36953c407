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
// Where the licences and copyright notices of the third-party work installed with the program lie:
// share/doc/tavrix beside the program's folder (`programFolder`, bin), when they are there; empty
// otherwise (a program run from its build folder).
QString noticesFolder(const QString& programFolder);
// The box's text (rich text): the bold product line, the linked domain, the credit sentence, the
// licence, and the third-party work the program comes with and where its notices are
// (`notices`, as noticesFolder gives it).
QString creditsText(const QString& notices);
QString creditsText();
inline const QString creditsButton = QStringLiteral("Credits");
// Shows the box over the active window and brings the application to the front; its "Credits"
// button opens the model's credits screen (without a model it does nothing).
void show(EditorDocument* model, QWidget* parent = nullptr);
// The credits screen over the main window (the model's showCredits).
void showCredits(EditorDocument& model);

} // namespace tx::AboutPanel
