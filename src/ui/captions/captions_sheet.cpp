/*
 * Gathers the choices for a caption run and hands them to CaptionCommands. The constructor builds
 * the controls, selects the starting values through load(), then starts a background read of the
 * languages that ends in setLanguages. The spoken language lives in Defaults under languageKey,
 * and both the footer and the final command read it from there rather than from the combo box.
 * refreshFooter turns that language into the note and the state of the make button, and
 * makeCaptions goes by that state. Scopes are computed from the document on demand and matched by
 * id.
 */
#include "ui/captions/captions_sheet.h"

#include "editor/editor_document.h"
#include "platform/sys/background_job.h"
#include "platform/sys/defaults.h"
#include "tools/captions/caption_jobs.h"
#include "ui/captions/caption_style_tile.h"
#include "ui/kit/look_palette.h"
#include "ui/kit/sheet_parts.h"
#include "ui/theme/tfonts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tx {

namespace {

constexpr int sheetWidth = 720;
constexpr int inset = 22;
constexpr int columnWidth = 125;
constexpr int spacing = 8;

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    l->setWordWrap(true);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, colour);
    l->setPalette(palette);
    return l;
}

} // namespace

// The document, jobs and defaults are held by reference and must outlive the sheet. The language
// source is moved into the background job, so the sheet keeps no copy.
CaptionsSheet::CaptionsSheet(EditorDocument& model, CaptionJobs& jobs, Defaults& defaults,
    LanguageSource languages, std::function<void()> close, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , jobs_(jobs)
    , defaults_(defaults)
    , close_(std::move(close))
    , look_(look)
    , styleID_(Captions::lastStyleID(defaults))
{
    setFixedWidth(sheetWidth);
    auto* column = sheetColumn(this, look, inset);

    column->addWidget(
        label(QStringLiteral("Auto Captions"), TFonts::display(20, QFont::Bold), look.text, this));
    column->addWidget(
        label(QStringLiteral("Tavrix listens to the talking and writes it as captions on a Captions "
                             "track, timed to the words. It all happens on this computer: your sound "
                             "is never uploaded."),
            TFonts::body(12), look.soft, this));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(spacing);
    grid->setVerticalSpacing(spacing);
    // n columns have n - 1 gaps, so one extra gap is added to the room before dividing: (720 - 44
    // + 8) / (125 + 8) = 684 / 133, which gives 5.
    const int columns = std::max(1, (sheetWidth - 2 * inset + spacing) / (columnWidth + spacing));
    for (const Captions::Style& s : Captions::styles()) {
        auto* tile = new CaptionStyleTile(s, look, this);
        tile->setSelected(s.id == styleID_);
        // Captures the id by value rather than the loop's reference, and looks the style up again
        // at the click.
        connect(tile, &QAbstractButton::clicked, this, [this, id = s.id] { pick(Captions::style(id)); });
        // The count before the append is this tile's index: with 5 columns the sixth tile has
        // index 5 and goes to row 1, column 0. Appending first would shift the grid by one.
        grid->addWidget(tile, int(tiles_.size()) / columns, int(tiles_.size()) % columns, Qt::AlignCenter);
        tiles_.append(tile);
    }
    column->addLayout(grid);

    auto* form = new QFormLayout;
    scopeBox_ = new QComboBox(this);
    languageBox_ = new QComboBox(this);
    modeBox_ = new QComboBox(this);
    form->addRow(label(QStringLiteral("What to caption"), TFonts::body(12), look.text, this), scopeBox_);
    form->addRow(label(QStringLiteral("Language spoken"), TFonts::body(12), look.text, this), languageBox_);
    form->addRow(label(QStringLiteral("Show"), TFonts::body(12), look.text, this), modeBox_);
    auto* formBox = new QWidget(this);
    formBox->setLayout(form);
    formBox->setFixedHeight(160);
    column->addWidget(formBox);
    for (const Scope& s : scopes())
        scopeBox_->addItem(s.label, s.id);
    for (Captions::Mode m : Captions::allModes())
        modeBox_->addItem(Captions::label(m), Captions::rawValue(m));
    // activated comes from the user's choice only, not from setCurrentIndex, so filling the box in
    // setLanguages does not write to the defaults through here.
    connect(languageBox_, &QComboBox::activated, this, [this](int index) {
        defaults_.setString(languageKey, languageBox_->itemData(index).toString());
        refreshFooter();
    });

    SheetFooter footer
        = sheetFooter(this, QString(), 11, QStringLiteral("Make Captions"), look, Qt::AlignVCenter);
    note_ = footer.hint;
    cancel_ = footer.cancel;
    make_ = footer.confirm;
    connect(cancel_, &QPushButton::clicked, this, [this] { close_(); });
    connect(make_, &QPushButton::clicked, this, [this] { makeCaptions(); });
    column->addLayout(footer.row);
    // The keys reach the same two actions as the buttons but bypass the buttons themselves, which
    // is why makeCaptions checks whether the make button is enabled.
    new SheetKeys(
        this, [this] { close_(); }, [this] { makeCaptions(); });

    // Needs the scope and mode boxes filled and the footer's widgets assigned, because it selects
    // items and ends in refreshFooter.
    load();
    // The recogniser's languages are read away from the main thread; the sheet may be gone by the
    // time they come back.
    QPointer<CaptionsSheet> self(this);
    BackgroundJobs::shared().run(
        [languages = std::move(languages)] {
            // Calling an empty std::function would throw, so a missing source counts as an empty
            // list.
            return languages ? languages() : QList<Transcriber::Language> {};
        },
        Scheduler::main(), JobGuard(this),
        [self](const QList<Transcriber::Language>& list) { self->setLanguages(list); });
}

// Built from the document on each call, in a fixed order: the selected clip if it can be
// captioned, then all clips, then one entry for each track that has any. load() relies on the
// selected clip being first.
QList<CaptionsSheet::Scope> CaptionsSheet::scopes() const
{
    QList<Scope> list;
    const QList<Clip> all = CaptionCommands::captionableClips(model_, std::nullopt);
    // A selection counts only if it is among the captionable clips; otherwise the entry is left
    // out.
    if (const std::optional<Clip> selected = model_.selectedClip())
        for (const Clip& c : all)
            if (c.id == selected->id) {
                list.append({QStringLiteral("selected"),
                    QStringLiteral("The selected clip (") + selected->name + u')', {selected->id}});
                break;
            }
    // Added even when no clip qualifies, with a count of 0, so the list is never empty and load()
    // has an entry to fall back on.
    Scope every {QStringLiteral("all"),
        QStringLiteral("Every clip with sound (") + QString::number(all.size()) + u')', {}};
    for (const Clip& c : all)
        every.clips.append(c.id);
    list.append(every);
    for (const Track& t : model_.project().tracks) {
        const QList<Clip> onTrack = CaptionCommands::captionableClips(model_, t.id);
        if (onTrack.isEmpty())
            continue;
        // The id carries the track's own id and not its position, so it still matches after the
        // list is built again.
        Scope s {QStringLiteral("track:") + t.id.toString(QUuid::WithoutBraces).toUpper(),
            QStringLiteral("Everything on ") + t.name + QStringLiteral(" (") + QString::number(onTrack.size())
                + u')',
            {}};
        for (const Clip& c : onTrack)
            s.clips.append(c.id);
        list.append(s);
    }
    return list;
}

void CaptionsSheet::load()
{
    const QList<Scope> now = scopes();
    if (!now.isEmpty() && now.front().id == u"selected")
        scopeBox_->setCurrentIndex(scopeBox_->findData(QStringLiteral("selected")));
    else
        scopeBox_->setCurrentIndex(scopeBox_->findData(QStringLiteral("all")));
    // The starting mode is the one suggested by the remembered style, just as when a tile is
    // picked.
    modeBox_->setCurrentIndex(modeBox_->findData(Captions::rawValue(Captions::style(styleID_).suggested)));
    refreshFooter();
}

// Runs when the background read is done. languages_ must be set before refreshFooter, which
// searches it, and loaded_ before makeCaptions, which would otherwise only note the request again.
void CaptionsSheet::setLanguages(const QList<Transcriber::Language>& list)
{
    languages_ = list;
    loaded_ = true;
    const QString stored = defaults_.string(languageKey).value_or(QString());
    // A stored language that is not in the list, or none stored, is replaced by the default in
    // Defaults itself, so that later reads of the key agree with the box.
    if (std::none_of(
            list.begin(), list.end(), [&](const Transcriber::Language& l) { return l.id == stored; }))
        defaults_.setString(languageKey, Transcriber::defaultLanguage(list));
    languageBox_->clear();
    for (const Transcriber::Language& l : list)
        languageBox_->addItem(l.name
                + (l.onDevice ? QStringLiteral(" \u00B7 on this computer")
                              : QStringLiteral(" \u00B7 needs download")),
            l.id);
    languageBox_->setCurrentIndex(languageBox_->findData(defaults_.string(languageKey).value_or(QString())));
    // Sets the make button from the new list; the postponed start below depends on it. The
    // exchange clears the flag, so one early request starts at most one run.
    refreshFooter();
    // Return pressed while the languages were still being read starts the captions now that they
    // are here, when the language the sheet shows can make them.
    if (std::exchange(makeWhenLoaded_, false))
        makeCaptions();
}

// Gives nullopt until the list has arrived, and also when the stored id matches none of its
// entries.
std::optional<Transcriber::Language> CaptionsSheet::currentLanguage() const
{
    const QString id = defaults_.string(languageKey).value_or(QString());
    for (const Transcriber::Language& l : languages_)
        if (l.id == id)
            return l;
    return std::nullopt;
}

// Picking a look also resets the mode to the one it suggests, replacing the user's earlier choice;
// a mode chosen afterwards stays.
void CaptionsSheet::pick(const Captions::Style& style)
{
    styleID_ = style.id;
    for (CaptionStyleTile* t : tiles_)
        t->setSelected(t->style().id == styleID_);
    modeBox_->setCurrentIndex(modeBox_->findData(Captions::rawValue(style.suggested)));
}

// Without a known language the ordinary note is shown but the button stays off; the warning
// appears only for a known language that is not on this computer. Call it after each change to
// languages_ or to the stored id.
void CaptionsSheet::refreshFooter()
{
    const std::optional<Transcriber::Language> language = currentLanguage();
    QPalette palette = note_->palette();
    if (language && !language->onDevice) {
        // The recogniser's own account (a speech runtime not installed, or damaged) when it has one.
        note_->setText(!language->problem.isEmpty() ? language->problem
                                                    : language->name
                    + QStringLiteral(" isn't on this computer yet. Install its speech model in the \"Speech "
                                     "Models\" folder, or pick another language."));
        // The warning's orange, darkened or lightened where the look's ground would swallow it.
        palette.setColor(QPalette::WindowText, legibleOn(QColor(255, 149, 0), look_.bg));
    } else {
        note_->setText(QStringLiteral("Captions are ordinary titles: double-click one to fix a word."));
        palette.setColor(QPalette::WindowText, look_.soft);
    }
    note_->setPalette(palette);
    make_->setEnabled(!languages_.isEmpty() && language && language->onDevice);
}

// Reached from the button, from the keys and from setLanguages. Before the languages are in, the
// request is only remembered.
void CaptionsSheet::makeCaptions()
{
    if (!loaded_) {
        makeWhenLoaded_ = true;
        return;
    }
    if (!make_->isEnabled())
        return;
    // The scopes are built again here, so the clips are those the document holds now and not those
    // at the time the sheet opened.
    QList<QUuid> clips;
    const QString scope = scopeBox_->currentData().toString();
    for (const Scope& s : scopes())
        if (s.id == scope) {
            clips = s.clips;
            break;
        }
    // Falls back to lines when the box's value does not name a mode.
    const Captions::Mode mode
        = Captions::modeFromRaw(modeBox_->currentData().toString()).value_or(Captions::Mode::lines);
    (void)CaptionCommands::autoCaptions(model_, jobs_, clips,
        defaults_.string(languageKey).value_or(QString()), Captions::style(styleID_), mode);
    // Comes last, so no member is read after the callback has run.
    close_();
}

} // namespace tx
