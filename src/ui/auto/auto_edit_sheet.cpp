/*
 * Builds the Auto Edit sheet from a scrolling grid of checkable recipe cards, a form for song,
 * length and number of versions, and a footer with two buttons. The form's widgets hold their own
 * values and are read only when needed. The chosen recipe is kept apart in recipe_, and
 * refreshCards() derives the checked state of the cards from it. runMake() hands all the choices
 * to the make callback and then closes; the sheet itself makes no edit to the document.
 */
#include "ui/auto/auto_edit_sheet.h"

#include "editor/editor_document.h"
#include "tools/auto/auto_recipe.h"
#include "ui/kit/look_palette.h"
#include "ui/kit/sheet_parts.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace tx {

namespace {

constexpr int columns = 3; // 760 points less padding hold three cards of at least 220

// One recipe: its name above its description, which wraps onto as many lines as the card's
// width needs, on a rounded face tinted with the accent while chosen. The texts keep 4.5 to 1
// on the face as it is drawn (the tint laid over the sheet's ground).
class RecipeCard : public QAbstractButton {
public:
    RecipeCard(const AutoRecipe& recipe, const Look& look)
        : look_(look)
    {
        // refreshCards() compares this name with recipe_ to find the chosen card, so it has to
        // stay the recipe's id.
        setObjectName(recipe.id);
        setCheckable(true);
        setToolTip(recipe.blurb);
        setAccessibleName(recipe.name);
        setMinimumSize(220, 92);
        // Wrapped text makes a card taller as it gets narrower, so the grid has to ask for a
        // height to suit the width instead of taking a fixed one.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(Margins::even(Spacing::wide));
        layout->setSpacing(Spacing::row);
        name_ = new QLabel(recipe.name);
        name_->setTextFormat(Qt::PlainText);
        name_->setFont(TFonts::body(13, QFont::Black));
        name_->setWordWrap(true);
        blurb_ = new QLabel(recipe.blurb);
        blurb_->setObjectName(QStringLiteral("recipeBlurb"));
        blurb_->setTextFormat(Qt::PlainText);
        blurb_->setFont(TFonts::body(11));
        blurb_->setWordWrap(true);
        blurb_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        for (QLabel* label : {name_, blurb_}) {
            // Clicks on the words go to the card.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(label);
        }
        layout->addStretch(1);
        connect(this, &QAbstractButton::toggled, this, [this] { colour(); });
        // A card starts unchecked and `toggled` fires only on a change, so the first colours have
        // to be set here.
        colour();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Short texts still get the minimum height of 92; longer ones grow the card past it.
        return std::max(minimumHeight(), layout()->totalHeightForWidth(width));
    }
    QSize sizeHint() const override
    {
        const int width = minimumWidth();
        return {width, heightForWidth(width)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool chosen = isChecked();
        const qreal line = chosen ? 2 : 1;
        // A pen is centred on its path, so the rectangle shrinks by half the line's width on each
        // side: 1 for the chosen outline of 2, and 0.5 for the plain one. Without this the outer
        // half of the line would be cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        p.setPen(QPen(chosen ? look_.accent : QColor(128, 128, 128, 77), line));
        p.setBrush(face(chosen, look_));
        p.drawRoundedRect(r, 8, 8);
    }

private:
    // The card's tint: the accent at 0.22 while chosen, else black at 0.2.
    static QColor face(bool chosen, const Look& look)
    {
        QColor c = chosen ? look.accent : QColor(Qt::black);
        c.setAlphaF(chosen ? 0.22f : 0.2f);
        return c;
    }

    // The face is translucent, so the inks are checked against the face laid over the sheet's
    // ground, not against the tint alone. It runs again on each toggle, because the chosen and
    // plain faces differ and an ink that reads well on one may not on the other.
    void colour()
    {
        const QColor ground = over(face(isChecked(), look_), look_.bg);
        const std::pair<QLabel*, QColor> inks[] = {{name_, look_.text}, {blurb_, look_.soft}};
        for (const auto& [label, ink] : inks) {
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, legibleOn(ink, ground));
            label->setPalette(p);
        }
    }

    Look look_;
    QLabel* name_ = nullptr;
    QLabel* blurb_ = nullptr;
};

} // namespace

// A song is a media item with sound and no picture, so a video with sound is left out. The
// project's order is kept, which decides the song selected when the sheet opens.
QList<MediaItem> AutoEditSheet::songs(const EditorDocument& model)
{
    QList<MediaItem> out;
    for (const MediaItem& m : model.project().media)
        if (m.hasAudio && !m.hasVideo)
            out.append(m);
    return out;
}

// The first recipe is the starting choice, so AutoRecipes::pro() must not be empty.
AutoEditSheet::AutoEditSheet(
    EditorDocument& model, const Look& look, Make make, std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
    , makeAction_(std::move(make))
    , close_(std::move(close))
    , recipe_(AutoRecipes::pro().first().id)
{
    setWindowTitle(QStringLiteral("Auto Edit"));
    resize(760, 640);
    // The look's ground and text colours, so the soft notes read as the look's secondary text on
    // its own panel.
    auto* column = sheetColumn(this, look_, Margins::wideSheet.left());

    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Auto Edit"));
    title->setFont(TFonts::display(20, QFont::Bold));
    titles->addWidget(title);
    titles->addWidget(
        softNote(QStringLiteral("Pick a style. Tavrix cuts your clips to the song, adds transitions, a "
                                "look and titles, and sets the sound. Each version is a new tab you "
                                "can keep, change or delete."),
            12, look_));
    header->addLayout(titles, 1);
    column->addLayout(header);

    auto* grid = new QWidget;
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setSpacing(Spacing::wide);
    const QList<AutoRecipe>& recipes = AutoRecipes::pro();
    for (qsizetype i = 0; i < recipes.size(); ++i) {
        const AutoRecipe& r = recipes[i];
        auto* card = new RecipeCard(r, look_);
        // `clicked` is used and not `toggled`, because setChecked() in refreshCards() emits
        // `toggled` and would lead straight back into chooseRecipe(). The id is captured by value,
        // so the connection does not depend on the loop's reference.
        connect(card, &QAbstractButton::clicked, this, [this, id = r.id] { chooseRecipe(id); });
        // Fills the grid row by row: with three columns, index 4 lands in row 1, column 1.
        gridLayout->addWidget(card, int(i / columns), int(i % columns));
        cards_.append(card);
    }
    auto* scroll = new QScrollArea;
    scroll->setWidget(grid);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(330);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(scroll);

    auto* form = new QFormLayout;
    song_ = new QComboBox;
    const QList<MediaItem> bin = songs(model_);
    // This entry carries no data, unlike the songs below with their media ids; music() tells "no
    // song" by that.
    song_->addItem(bin.isEmpty() ? QStringLiteral("No song in the Media bin (cuts on a steady rhythm)")
                                 : QStringLiteral("No song (cuts on a steady rhythm)"));
    for (const MediaItem& m : bin)
        song_->addItem(m.name, m.id);
    // On opening the first song of the bin is the choice.
    song_->setCurrentIndex(bin.isEmpty() ? 0 : 1);
    form->addRow(QStringLiteral("Song"), song_);
    length_ = new QComboBox;
    // The 0 marks a length left open; runMake() passes it on as an empty optional, not as zero
    // seconds.
    const QList<std::pair<QString, double>> lengths {{QStringLiteral("Whole song (or about 1 minute)"), 0},
        {QStringLiteral("15 seconds"), 15}, {QStringLiteral("30 seconds"), 30},
        {QStringLiteral("60 seconds"), 60}, {QStringLiteral("90 seconds"), 90},
        {QStringLiteral("3 minutes"), 180}};
    for (const auto& [text, seconds] : lengths)
        length_->addItem(text, seconds);
    form->addRow(QStringLiteral("Length"), length_);
    count_ = new QSpinBox;
    count_->setRange(1, 20);
    count_->setValue(5);
    countLabel_ = new QLabel;
    form->addRow(countLabel_, count_);
    column->addLayout(form);
    column->addStretch(1);

    SheetFooter footer = sheetFooter(this,
        QStringLiteral("Your original clips aren't changed. Every edit is ordinary clips, cuts and effects "
                       "you can adjust."),
        11, QString(), look_);
    cancel_ = footer.cancel;
    make_ = footer.confirm;
    column->addLayout(footer.row);

    connect(cancel_, &QPushButton::clicked, this, &AutoEditSheet::runCancel);
    connect(make_, &QPushButton::clicked, this, &AutoEditSheet::runMake);
    // Connected only once the label and the make button exist, as refreshMakeTitle() writes to
    // both. The setValue(5) above came too early to reach it, hence the direct call below.
    connect(count_, &QSpinBox::valueChanged, this, &AutoEditSheet::refreshMakeTitle);
    new SheetKeys(
        this, [this] { runCancel(); }, [this] { runMake(); });
    refreshMakeTitle();
    refreshCards();
}

// A click on the card already chosen has unchecked it by the time this runs. refreshCards() checks
// it again, so the choice cannot be clicked away.
void AutoEditSheet::chooseRecipe(const QString& id)
{
    recipe_ = id;
    refreshCards();
}

std::optional<QUuid> AutoEditSheet::music() const
{
    const QVariant v = song_->currentData();
    if (!v.isValid())
        return std::nullopt;
    return v.toUuid();
}

int AutoEditSheet::count() const
{
    return count_->value();
}

double AutoEditSheet::lengthChoice() const
{
    return length_->currentData().toDouble();
}

// An unknown recipe id or a missing make callback skips the making, yet the sheet still closes.
// With "30 seconds" chosen the callback gets 30.0, and with the first entry no length at all.
void AutoEditSheet::runMake()
{
    if (const auto recipe = AutoRecipes::find(recipe_); recipe && makeAction_) {
        const double length = lengthChoice();
        makeAction_(*recipe, music(), count(), length == 0 ? std::nullopt : std::optional<double>(length));
    }
    // Closing comes last, because the form is read above and the callback may take the sheet down.
    if (close_)
        close_();
}

void AutoEditSheet::runCancel()
{
    if (close_)
        close_();
}

void AutoEditSheet::refreshCards()
{
    // The cards are in no exclusive group, so the one chosen before has to be unchecked here as
    // well.
    for (QAbstractButton* card : cards_)
        card->setChecked(card->objectName() == recipe_);
}

// Keeps the label and the button in step with the spin box: 1 gives "Make 1 Edit" and 5 gives
// "Make 5 Edits".
void AutoEditSheet::refreshMakeTitle()
{
    const int n = count();
    countLabel_->setText(QStringLiteral("Versions to make: %1").arg(n));
    make_->setText(QStringLiteral("Make %1 Edit%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s")));
}

} // namespace tx
