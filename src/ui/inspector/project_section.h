// The "Project" section, shown while no clip is selected: the project's name, one of six frame
// sizes and one of five frame rates, and a hint on selecting a clip. Each control reads the
// project from the model and writes by assigning the whole project once (a size sets width and
// height together). A size or rate that is not among the choices shows no selection. It follows
// every publish of the model in place. Main thread only.
#pragma once

#include "ui/kit/group2.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tx {

class EditorDocument;

class ProjectSection : public Group2 {
    Q_OBJECT
public:
    struct Choice {
        QString label;
        QString value;
    };

    static inline const QString hint
        = QStringLiteral("Select a clip on the timeline to edit it. Effects, transitions and titles are in "
                         "the browser on the left.");

    ProjectSection(EditorDocument& model, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    // Shows the project as the model now holds it.
    void refresh();

    // The six frame sizes ("1080p HD (1920×1080)" → "1920x1080", …) and the five rates (24 … 60).
    static const QList<Choice>& frameSizes();
    static const QList<int>& frameRates();
    // Width and height from a value such as "1080x1920": the pieces between the letters x that
    // read as decimal integers, when there are exactly two of them.
    static std::optional<std::pair<int, int>> parseSize(const QString& value);

    QLineEdit* nameField() const { return name_; }
    QComboBox* sizeMenu() const { return size_; }
    QComboBox* rateMenu() const { return rate_; }
    QLabel* hintLabel() const { return hint_; }

private:
    EditorDocument& model_;
    QLineEdit* name_;
    QComboBox* size_;
    QComboBox* rate_;
    QLabel* sizeLabel_;
    QLabel* rateLabel_;
    QLabel* hint_;
};

} // namespace tx
