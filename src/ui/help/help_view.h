// The help window's content: a searchable list of the manual's chapters on the left and the
// selected chapter on the right, its section headings with level chips and its paragraphs with
// the first match of the search marked. The mark is a text format laid over plain text, so the
// search text never becomes markup; every title, heading and paragraph is shown as plain text.
// The toolbar exports the manual as a web page and closes the window. Each presentation starts at
// the chapter given, with an empty search. Main thread only.
#pragma once

#include <QIcon>
#include <QList>
#include <QPalette>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;
class QVBoxLayout;

namespace tx {

class TXHelpView : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 940;
    static constexpr int minimumHeight = 640;
    // A chapter's symbol in the list's text colour, and its highlighted text colour when the row is
    // selected; none for a name our icon set lacks.
    static QIcon chapterIcon(const QString& name, const QPalette& palette);
    // Yellow at 35 % behind the first match.
    static QColor highlightColour();

    struct Actions {
        std::function<void()> exportWebPage;
        std::function<void()> done;
    };

    explicit TXHelpView(const QString& selected, Actions actions, QWidget* parent = nullptr);

    const QString& selected() const { return selected_; }
    void select(const QString& id);
    const QString& search() const { return search_; }
    void setSearch(const QString& text);

    // The ids listed in the sidebar, in order.
    QStringList listed() const;
    QLineEdit* searchField() const { return field_; }
    QListWidget* sidebar() const { return list_; }
    QPushButton* exportButton() const { return export_; }
    QPushButton* doneButton() const { return done_; }
    // The page: its title ("" when no chapter has the id), its headings as shown (without the
    // prefix), the chip labels, and the paragraph views of each section.
    QString pageTitle() const;
    QStringList pageHeadings() const;
    QStringList pageChips() const;
    QList<QTextEdit*> paragraphViews() const { return paragraphs_; }

    // The formats laid over one paragraph for a search: the first case-insensitive match.
    static QList<QTextLayout::FormatRange> highlight(const QString& paragraph, const QString& search);

private:
    void rebuildList();
    void rebuildPage();

    QString selected_;
    QString search_;
    Actions actions_;
    QLineEdit* field_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* done_ = nullptr;
    QWidget* page_ = nullptr;
    QVBoxLayout* pageLayout_ = nullptr;
    QString title_;
    QStringList headings_;
    QStringList chips_;
    QList<QTextEdit*> paragraphs_;
    bool rebuilding_ = false;
};

} // namespace tx
