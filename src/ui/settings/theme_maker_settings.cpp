/*
 * Edits one theme as a working copy, t_, and writes it to the store only on save. Input in the
 * form and picks from the wells change t_ and then run syncPreview(), which repaints the wells,
 * the swatch and the sample panel. Commands that replace t_ as a whole run syncForm() instead,
 * which fills the fields and then the preview. The saved rows are driven by the store alone: save,
 * delete and import change the store, and its customsChanged signal rebuilds the list. The current
 * look is switched only after the store holds the theme.
 */
#include "ui/settings/theme_maker_settings.h"

#include "editor/file_dialogs.h"
#include "ui/kit/key.h"
#include "ui/kit/lcd.h"
#include "ui/kit/panel.h"
#include "ui/kit/themed.h"
#include "ui/kit/view_parts.h"
#include "ui/settings/theme_swatch.h"
#include "ui/theme/hex_color.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"
#include "ui/theme/theme_store.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tx {

namespace {

// Must equal the id that Look::studio() is built with; remove() falls back to it.
const QString studioId = QStringLiteral("studio");

// A well's face: the colour, opaque.
void paintWell(QPushButton* well, std::uint32_t value)
{
    // The name is "#rrggbb", so 0xFFAE2E gives "#ffae2e". The description carries the same text,
    // so that the colour can be read without seeing the face.
    const QColor c = Look::c(value);
    well->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #777; "
                                       "border-radius: 4px; min-width: 44px; min-height: 20px; }")
                            .arg(c.name(QColor::HexRgb)));
    well->setAccessibleDescription(c.name(QColor::HexRgb));
}

} // namespace

const QList<ThemeMakerSettings::ColourRow>& ThemeMakerSettings::colourRows()
{
    // The order here is also the order of wells_, which syncPreview() pairs with these rows by
    // index. The labels serve as the wells' accessible names, by which well() finds them.
    static const QList<ColourRow> rows {
        {"Background", &CustomTheme::background},
        {"Panels", &CustomTheme::panels},
        {"Text", &CustomTheme::text},
        {"Accent (buttons, highlights, playhead)", &CustomTheme::accent},
        {"Second accent", &CustomTheme::accent2},
        {"Timecode display", &CustomTheme::timecode},
        {"Video clips", &CustomTheme::video},
        {"Audio clips", &CustomTheme::audio},
        {"Titles", &CustomTheme::titles},
    };
    return rows;
}

// Carries over nine colours and the light switch; CustomTheme::look() mixes the rest anew, so the
// copy can differ slightly from its source. Studio's panel bottom has red 0x0F, while its copy
// gets 27 × 0.55 + 7 × 0.45 = 18, which is 0x12. The id comes from CustomTheme's own initialiser.
// A name that already ends in " (mine)" gets a second one.
CustomTheme ThemeMakerSettings::fromLook(const Look& look)
{
    CustomTheme t;
    t.name = look.name + QStringLiteral(" (mine)");
    t.background = HexColor::from(look.bg);
    t.panels = HexColor::from(look.panelTop);
    t.text = HexColor::from(look.text);
    t.accent = HexColor::from(look.accent);
    t.accent2 = HexColor::from(look.accent2);
    t.timecode = HexColor::from(look.lcd);
    t.video = HexColor::from(look.video);
    t.audio = HexColor::from(look.audio);
    t.titles = HexColor::from(look.title);
    t.light = !look.dark;
    return t;
}

ThemeMakerSettings::ThemeMakerSettings(SettingsHub& hub, ThemeStore& store, Seams seams, QWidget* parent)
    : QWidget(parent)
    , hub_(hub)
    , store_(store)
    , seams_(std::move(seams))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Margins::sheet);
    row->setSpacing(Spacing::page);
    row->addWidget(editorColumn(), 0, Qt::AlignTop);
    row->addWidget(previewColumn(), 1, Qt::AlignTop);

    // Needs both columns built, as it writes to the fields on the left and to the preview on the
    // right. It also gives the save button its first text.
    syncForm();
    rebuildRows();
    // Later changes of the list arrive here, whoever makes them; the commands below do not rebuild
    // the rows themselves.
    connect(&store_, &ThemeStore::customsChanged, this, [this] { rebuildRows(); });
}

// The name, the light switch, a well per colour, then Save, New and Start from Current.
QWidget* ThemeMakerSettings::editorColumn()
{
    auto* left = new QWidget(this);
    left->setFixedWidth(380);
    auto* form = new QFormLayout(left);
    form->setContentsMargins(Margins::none);
    name_ = new QLineEdit(left);
    form->addRow(QStringLiteral("Theme name"), name_);
    // textEdited fires for the user's typing and not for setText(), so filling the form does not
    // come back here.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        t_.name = text;
        syncPreview();
    });
    light_ = new QCheckBox(QStringLiteral("Light theme (dark text on light panels)"), left);
    form->addRow(light_);
    connect(light_, &QCheckBox::toggled, this, [this](bool on) {
        t_.light = on;
        syncPreview();
    });
    addColourWells(form, left);
    auto* buttons = new QHBoxLayout;
    // Created without text, since its label depends on editingExisting_ and is set by syncForm().
    // It is not in commands_, so button() does not find it.
    save_ = new QPushButton(left);
    save_->setDefault(true);
    buttons->addWidget(save_);
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    addCommand(
        QStringLiteral("New"), [this] { newTheme(); }, buttons, left);
    addCommand(
        QStringLiteral("Start from Current"), [this] { startFromCurrent(); }, buttons, left);
    form->addRow(buttons);
    return left;
}

void ThemeMakerSettings::addColourWells(QFormLayout* form, QWidget* owner)
{
    for (const ColourRow& r : colourRows()) {
        auto* well = new QPushButton(owner);
        well->setAccessibleName(QString::fromUtf8(r.label));
        wells_.append(well);
        form->addRow(QString::fromUtf8(r.label), well);
        // The field pointer is captured by value and t_ is read at the click, so the panel opens
        // with the colour of whichever theme is being edited by then. Without a colour seam the
        // click does nothing, and a cancelled panel leaves t_ as it was.
        connect(well, &QPushButton::clicked, this, [this, field = r.field, well] {
            if (!seams_.chooseColor)
                return;
            if (const auto c = seams_.chooseColor(Look::c(t_.*field), well))
                pick(field, *c);
        });
    }
}

// The live preview (a swatch and a panel with two keys and an LCD), then the saved themes.
QWidget* ThemeMakerSettings::previewColumn()
{
    auto* right = new QWidget(this);
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(Margins::none);
    column->setSpacing(Spacing::wide);
    column->addWidget(ViewParts::heading(QStringLiteral("Live preview"), right));
    // Drawn as selected so that the outline shows the accent colour too.
    preview_ = new ThemeSwatch(t_.look(), true, right);
    preview_->setFixedWidth(220);
    // Replaces the pointing hand that ThemeSwatch sets for itself, because a click on this one has
    // no effect.
    preview_->setCursor(Qt::ArrowCursor);
    column->addWidget(preview_);
    column->addWidget(previewPanel(right), 0, Qt::AlignLeft);
    column->addSpacing(8);
    column->addWidget(ViewParts::heading(QStringLiteral("My themes"), right));
    column->addWidget(themeList(right));
    auto* importRow = new QHBoxLayout;
    addCommand(
        QStringLiteral("Import Theme…"), [this] { importTheme(); }, importRow, right);
    importRow->addStretch();
    column->addLayout(importRow);
    column->addStretch();
    return right;
}

Panel* ThemeMakerSettings::previewPanel(QWidget* owner)
{
    // The panel and its parts start with the look of the moment; syncPreview() passes later looks
    // on through panel_, so this must have run before the first sync.
    panel_ = new Panel(t_.look(), 10, true, owner);
    panel_->setSettings(&hub_);
    auto* keys = new QHBoxLayout;
    keys->setSpacing(Spacing::row);
    keys->addWidget(
        new Key(QStringLiteral("Split"), t_.look(), QStringLiteral("scissors"), false, false, panel_));
    keys->addWidget(
        new Key(QStringLiteral("Snap"), t_.look(), QStringLiteral("magnet"), true, false, panel_));
    auto* lcd = new LCD(t_.look(), panel_);
    auto* digits = new QLabel(QStringLiteral("00:00:12:04"), lcd);
    digits->setFont(TFonts::lcd(13));
    lcd->addContent(digits);
    keys->addWidget(lcd);
    panel_->contentLayout()->addLayout(keys);
    return panel_;
}

QScrollArea* ThemeMakerSettings::themeList(QWidget* owner)
{
    auto* list = new QScrollArea(owner);
    list->setFixedHeight(150);
    list->setWidgetResizable(true);
    rows_ = new QWidget(list);
    rowsLayout_ = new QVBoxLayout(rows_);
    rowsLayout_->setContentsMargins(Margins::list);
    // This stretch stays the last item for good. Rows go in before it, rebuildRows() stops at it
    // and rowCount() subtracts it.
    rowsLayout_->addStretch();
    list->setWidget(rows_);
    return list;
}

void ThemeMakerSettings::addCommand(
    const QString& title, std::function<void()> run, QBoxLayout* into, QWidget* owner)
{
    auto* b = new QPushButton(title, owner);
    into->addWidget(b);
    // button() searches this list by text and takes the first match, so two commands of the tab
    // should not share a title.
    commands_.append(b);
    connect(b, &QPushButton::clicked, this, [run = std::move(run)] { run(); });
}

// Brings the whole form in line with t_. Call it after t_ is replaced or editingExisting_ changes;
// for a single changed value syncPreview() is enough.
void ThemeMakerSettings::syncForm()
{
    {
        const QSignalBlocker block(name_);
        name_->setText(t_.name);
    }
    {
        // setChecked() would otherwise emit toggled, and its handler would refresh the preview
        // before the rest of the form is up to date.
        const QSignalBlocker block(light_);
        light_->setChecked(t_.light);
    }
    // The flag only picks the label; save() decides by id whether to replace or append.
    save_->setText(editingExisting_ ? QStringLiteral("Save Changes") : QStringLiteral("Save Theme"));
    syncPreview();
}

void ThemeMakerSettings::syncPreview()
{
    // wells_ and colourRows() must have equal length and order, which addColourWells() ensures by
    // making one well for each row.
    for (int i = 0; i < wells_.size(); ++i)
        paintWell(wells_[i], t_.*colourRows()[i].field);
    const Look look = t_.look();
    preview_->setLook(look);
    applyLook(panel_, look, Look::all(store_.customs()));
}

// Drops every row and builds them again in store order. It can run inside a click handler of one
// of those rows, by way of remove() and the store's signal.
void ThemeMakerSettings::rebuildRows()
{
    while (rowsLayout_->count() > 1) {
        QLayoutItem* item = rowsLayout_->takeAt(0);
        // A row's own button may be running this (delete): the row goes once that returns.
        if (QWidget* w = item->widget()) {
            w->hide();
            // Takes the old row out of rows_ at once. Until its deferred deletion it would
            // otherwise still be a child with the theme's id, and rowButton() could return a
            // button of the dying row.
            w->setParent(nullptr);
            w->deleteLater();
        }
        // The layout gives up the item with takeAt(), so it is deleted here; a widget item does
        // not own its widget, which is why the row is dealt with separately.
        delete item;
    }
    int at = 0;
    for (const CustomTheme& theme : store_.customs()) {
        auto* line = new QWidget(rows_);
        // The theme's id names the row; rowButton() looks it up by this.
        line->setObjectName(theme.id);
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(Margins::none);
        auto* name = new QLabel(theme.name, line);
        // The name is the user's text, so one like "<b>A</b>" must appear as typed and not as
        // markup.
        name->setTextFormat(Qt::PlainText);
        h->addWidget(name);
        h->addStretch();
        // A copy for the handlers, which run long after this loop's theme reference is gone.
        const QString id = theme.id;
        // The title is the lookup and accessible name, the text is the face. They differ for the
        // delete button, which rowButton() finds as "Delete" although it shows a symbol.
        auto add = [&](const QString& title, const QString& text, std::function<void()> run) {
            auto* b = new QPushButton(text, line);
            b->setObjectName(title);
            b->setFlat(true);
            b->setAccessibleName(title);
            h->addWidget(b);
            connect(b, &QPushButton::clicked, this, [run = std::move(run)] { run(); });
        };
        add(QStringLiteral("Edit"), QStringLiteral("Edit"), [this, id] { edit(id); });
        add(QStringLiteral("Export…"), QStringLiteral("Export…"), [this, id] { exportTheme(id); });
        // The destructive key shows the trash symbol; the desktop's icon theme may lack it.
        add(QStringLiteral("Delete"), QString::fromUtf8("🗑"), [this, id] { remove(id); });
        // Inserting at a rising index keeps store order and the stretch last: three themes take 0,
        // 1 and 2 and the stretch ends up at 3.
        rowsLayout_->insertWidget(at++, line);
    }
}

// Changes t_ alone; the store sees the colour at the next save. An invalid colour is taken as
// black by HexColor::from().
void ThemeMakerSettings::pick(std::uint32_t CustomTheme::*field, const QColor& colour)
{
    t_.*field = HexColor::from(colour);
    syncPreview();
}

// Replaces the saved theme with the same id or appends a new one. A theme deleted from the list
// while still in the form is therefore appended again under its old id.
void ThemeMakerSettings::save()
{
    QList<CustomTheme> list = store_.customs();
    auto it = std::find_if(list.begin(), list.end(), [this](const CustomTheme& c) { return c.id == t_.id; });
    if (it != list.end())
        *it = t_;
    else
        list.append(t_);
    store_.setCustoms(std::move(list));
    // Follows setCustoms(), because Look::named() gives Studio for an id that it does not find
    // among the customs.
    hub_.setLookId(t_.id);
    editingExisting_ = true;
    syncForm();
}

// The default initialisers supply a new id, so the next save appends. Unsaved changes in the form
// are dropped without asking.
void ThemeMakerSettings::newTheme()
{
    t_ = CustomTheme();
    editingExisting_ = false;
    syncForm();
}

void ThemeMakerSettings::startFromCurrent()
{
    // named() also resolves a saved theme, and falls back to Studio for an unknown id. Because
    // fromLook() gives a new id, saving the copy leaves the source untouched.
    t_ = fromLook(Look::named(hub_.lookId(), store_.customs()));
    editingExisting_ = false;
    syncForm();
}

// Loads a copy, so the saved theme stays as it is until save(). An unknown id leaves the form
// alone.
void ThemeMakerSettings::edit(const QString& id)
{
    for (const CustomTheme& c : store_.customs())
        if (c.id == id) {
            t_ = c;
            editingExisting_ = true;
            syncForm();
            return;
        }
}

// Writes the theme as saved, without changes still pending in the form. No dialogs, a cancelled
// panel or a target that is not a local file all end without writing.
void ThemeMakerSettings::exportTheme(const QString& id)
{
    if (!seams_.dialogs)
        return;
    for (const CustomTheme& c : store_.customs()) {
        if (c.id != id)
            continue;
        FileDialogs::SavePanel panel;
        panel.allowed.extensions = {ThemeStore::extension};
        panel.nameField = ThemeStore::exportName(c.name);
        const std::optional<QUrl> target = seams_.dialogs->save(panel);
        if (target && target->isLocalFile())
            ThemeStore::exportFile(c, target->toLocalFile()); // a failed write is not reported
        return;
    }
}

void ThemeMakerSettings::remove(const QString& id)
{
    QList<CustomTheme> list = store_.customs();
    list.removeIf([&id](const CustomTheme& c) { return c.id == id; });
    store_.setCustoms(std::move(list));
    // The id may be a reference into the handler of the clicked row, which setCustoms() can have
    // had rebuilt by now. It is still valid because rebuildRows() defers the deletion of old rows.
    if (hub_.lookId() == id)
        hub_.setLookId(studioId);
}

// Makes the imported theme current but does not load it into the form. Returns none without
// dialogs, on cancel, for a file that is not local, or when the store adds nothing.
std::optional<CustomTheme> ThemeMakerSettings::importTheme()
{
    if (!seams_.dialogs)
        return std::nullopt;
    FileDialogs::OpenPanel panel;
    panel.allowed.extensions = {ThemeStore::extension, QStringLiteral("json")};
    panel.allowed.mimeTypes = {QStringLiteral("application/json")};
    const std::optional<QUrl> file = seams_.dialogs->open(panel);
    if (!file || !file->isLocalFile())
        return std::nullopt;
    const auto added = store_.importFile(file->toLocalFile());
    if (added)
        hub_.setLookId(added->id);
    return added;
}

QPushButton* ThemeMakerSettings::button(const QString& title) const
{
    for (QPushButton* b : commands_)
        if (b->text() == title)
            return b;
    return nullptr;
}

QPushButton* ThemeMakerSettings::well(const QString& label) const
{
    for (QPushButton* w : wells_)
        if (w->accessibleName() == label)
            return w;
    return nullptr;
}

QPushButton* ThemeMakerSettings::rowButton(const QString& id, const QString& title) const
{
    // Direct children only, as the rows themselves carry the ids; the button is then found inside
    // the row by its title.
    for (QWidget* line : rows_->findChildren<QWidget*>(id, Qt::FindDirectChildrenOnly))
        if (auto* b = line->findChild<QPushButton*>(title))
            return b;
    return nullptr;
}

int ThemeMakerSettings::rowCount() const
{
    // Leaves out the closing stretch, so an empty list gives 1 - 1 = 0.
    return rowsLayout_->count() - 1;
}

} // namespace tx
