/*
 * Shows an effect chain as a column of rows and turns clicks into editor operations addressed by
 * owner and effect id. The chain is not edited in place: a click calls an operation on the model,
 * and the rows change when setList() is given a chain that differs from the shown one. Both
 * setList() and setLook() end in rebuild(), which deletes the rows and makes new ones through
 * makeRow(). The row callbacks therefore hold ids by value, not pointers into the chain.
 */
#include "ui/inspector/audio_fx_list.h"

#include "audio/audio_edit_hooks.h"
#include "audio/audio_fx_operations.h"
#include "audio/audio_fx_values.h"
#include "audio/hvfx.h"
#include "ui/inspector/audio_catalogue_menu.h"
#include "ui/inspector/audio_symbol.h"
#include "ui/inspector/mini_button.h"
#include "ui/kit/label2.h"
#include "ui/kit/look_palette.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace tx {

namespace {

// One effect's row: a dark rounded ground, dimmed while bypassed; a double-click opens the panel.
class FXRow : public QWidget {
public:
    // open must hold a callable, since the double-click handler runs it without testing for an
    // empty function.
    FXRow(std::function<void()> open, QWidget* parent = nullptr)
        : QWidget(parent)
        , open_(std::move(open))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 5, 5);
        p.fillPath(path, QColor(0, 0, 0, 56));
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            open_();
    }

private:
    std::function<void()> open_;
};

// Shared by a row's double-click and its slider button. The panel is opened by a hook looked up
// from the model; while that hook is unset, the request does nothing.
void openPanel(const EditorDocument& model, const QUuid& owner, const QUuid& fx)
{
    if (const AudioEditHooks& hooks = audioEditHooks(model); hooks.openAudioFXPanel)
        hooks.openAudioFXPanel(owner, fx);
}

} // namespace

QString AudioFXList::emptyHint() const
{
    return QStringLiteral(
               "EQ, compressor, noise reduction, hum removal, de-esser, reverb, echo… plus Harmonvale's ")
        + QString::number(AudioCatalogueMenu::catalogueCount(model_)) + QStringLiteral(" effects");
}

AudioFXList::AudioFXList(EditorDocument& model, const QUuid& owner, const QList<AudioFX>& list,
    const Look& look, bool compact, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , owner_(owner)
    , list_(list)
    , look_(look)
    , compact_(compact)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::tight);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header_ = new Label2({}, look, 8.5);
    header->addWidget(header_);
    header->addStretch(1);
    add_ = new QToolButton;
    add_->setText(QStringLiteral("Add"));
    add_->setFont(TFonts::body(10.5, QFont::Bold));
    add_->setAutoRaise(true);
    add_->setPopupMode(QToolButton::InstantPopup);
    add_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* menu = new QMenu(add_);
    // Built when opened, so it always lists the current catalogue.
    connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        menu->clear();
        menu->addSection(QStringLiteral("Tavrix"));
        AudioCatalogueMenu::addBuiltIn(menu, model_, owner_);
        menu->addSection(QStringLiteral("Harmonvale (")
            + QString::number(AudioCatalogueMenu::catalogueCount(model_)) + QStringLiteral(" effects)"));
        AudioCatalogueMenu::addCatalogue(menu, model_, owner_);
    });
    add_->setMenu(menu);
    header->addWidget(add_);
    column->addLayout(header);
    if (!compact_) {
        // The hint's text, with its effect count, is taken once here; rebuild() only shows or
        // hides the label. In compact form hint_ stays null, which is why rebuild() tests it.
        auto* hint = new QLabel(emptyHint());
        hint->setFont(TFonts::body(10.5));
        hint->setWordWrap(true);
        QPalette palette = hint->palette();
        palette.setColor(QPalette::WindowText, look.muted);
        hint->setPalette(palette);
        hint_ = hint;
        column->addWidget(hint_);
    }
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(Spacing::tight);
    column->addLayout(rowsLayout_);
    // Runs last because it also builds the first rows, which needs header_, add_, hint_ and
    // rowsLayout_ in place.
    setLook(look);
}

void AudioFXList::setLook(const Look& look)
{
    look_ = look;
    // A key raised on hover only: its legend lies on the panel, so it takes the look's button text
    // and face rather than Qt's, whose dark text is made for a light face.
    useLookPalette(add_, look);
    add_->setIcon(audioSymbol(QStringLiteral("plus"), look.soft));
    // Rows take their colours and icons from look_ when they are made, so a new look needs new
    // rows even if the chain is the same.
    rebuild();
}

void AudioFXList::setList(const QList<AudioFX>& list)
{
    // An equal chain keeps the existing row widgets, so a refresh without a change leaves them
    // alone.
    if (list == list_)
        return;
    list_ = list;
    rebuild();
}

void AudioFXList::rebuild()
{
    header_->setText(QStringLiteral("Audio effects · ") + QString::number(list_.size()));
    if (hint_)
        hint_->setVisible(list_.isEmpty());
    for (QWidget* row : rows_)
        delete row;
    rows_.clear();
    for (const AudioFX& fx : list_) {
        QWidget* row = makeRow(fx);
        rowsLayout_->addWidget(row);
        rows_.append(row);
    }
}

QWidget* AudioFXList::makeRow(const AudioFX& fx)
{
    // Copies for the callbacks: fx refers to an element of list_, which setList() may replace, and
    // the ids are all the operations need to find the effect again.
    const QUuid owner = owner_, id = fx.id;
    EditorDocument& model = model_;
    auto* row = new FXRow([&model, owner, id] { openPanel(model, owner, id); });
    row->setObjectName(QStringLiteral("audioFXRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(5, 2, 5, 2);
    line->setSpacing(Spacing::tight);
    auto* on = new QCheckBox;
    on->setObjectName(QStringLiteral("enabled"));
    // Set before the connection below, because toggled is also emitted by setChecked() and would
    // otherwise write to the document for each enabled effect while its row is built.
    on->setChecked(fx.enabled);
    connect(on, &QCheckBox::toggled, row, [&model, owner, id](bool checked) {
        changeAudioFX(model, owner, id, [checked](AudioFX& f) { f.enabled = checked; });
    });
    line->addWidget(on);
    auto* icon = new QLabel;
    const AudioCatalog& catalog = audioEffects(model).catalog();
    icon->setPixmap(audioSymbol(displayIcon(fx, catalog), look_.accent2, 12).pixmap(12, 12));
    line->addWidget(icon);
    auto* name = new QLabel(displayName(fx, catalog));
    name->setObjectName(QStringLiteral("name"));
    name->setFont(TFonts::body(11, QFont::Bold));
    name->setToolTip(displayName(fx, catalog));
    QPalette palette = name->palette();
    palette.setColor(QPalette::WindowText, look_.text);
    name->setPalette(palette);
    line->addWidget(name);
    line->addStretch(1);
    // The helper captures by reference because it runs only within this call; the action outlives
    // the call, moved into a connection that ends with row.
    auto mini = [&](const QString& symbol, const QString& tip, std::function<void()> action) {
        auto* b = new MiniButton(symbol, look_);
        b->setToolTip(tip);
        connect(b, &QAbstractButton::clicked, row, std::move(action));
        line->addWidget(b);
        return b;
    };
    mini(QStringLiteral("slider.horizontal.3"), QStringLiteral("Open its controls"),
        [&model, owner, id] { openPanel(model, owner, id); });
    if (!compact_) {
        mini(QStringLiteral("chevron.up"), {}, [&model, owner, id] { moveAudioFX(model, owner, id, -1); });
        mini(QStringLiteral("chevron.down"), {}, [&model, owner, id] { moveAudioFX(model, owner, id, +1); });
    }
    mini(QStringLiteral("xmark"), QStringLiteral("Remove"),
        [&model, owner, id] { removeAudioFX(model, owner, id); });
    // A bypassed effect's row is drawn at 55 %.
    auto* opacity = new QGraphicsOpacityEffect(row);
    // Fixed when the row is made: a changed enabled flag shows in the opacity only after the rows
    // are rebuilt.
    opacity->setOpacity(fx.enabled ? 1.0 : 0.55);
    row->setGraphicsEffect(opacity);
    return row;
}

} // namespace tx
