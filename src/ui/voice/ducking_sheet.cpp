/*
 * Builds a form for choosing a music track and five ducking settings, then hands them to
 * VoiceTools::duckMusic. The track list is read from the project once, during construction, while
 * the sliders are read only on confirmation. Button and SheetKeys callbacks both end in duck(),
 * and either cancelling or confirming calls the close callback. The order of the slider rows is
 * shared between the constructor and settings().
 */
#include "ui/voice/ducking_sheet.h"

#include "editor/editor_model.h"
#include "tools/voice/duck_music.h"
#include "ui/kit/row_parts.h"
#include "ui/kit/sheet_parts.h"
#include "ui/kit/value_row.h"
#include "ui/theme/tfonts.h"
#include "ui/voice/sheet_header.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tx {

DuckingSheet::DuckingSheet(EditorModel& model, std::function<void()> close, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , close_(std::move(close))
{
    setFixedWidth(600);
    auto* column = sheetColumn(this, look, 22);
    column->addWidget(new SheetHeader(QStringLiteral("speaker.wave.2.bubble.left"),
        QStringLiteral("Duck Music Under Voices"),
        QStringLiteral(
            "Tavrix listens for talking on your other tracks and turns the music down while people "
            "speak, then back up in the pauses. It adds ordinary volume keyframes you can change."),
        look, this));

    auto* formBox = new QWidget(this);
    auto* form = new QVBoxLayout(formBox);
    auto* trackRow = new QFormLayout;
    trackBox_ = new QComboBox(formBox);
    // Each item carries the track's id as its data, so the choice doesn't depend on the label or
    // on the row matching a track index in the project.
    for (const Track& t : audioTracks()) {
        const qsizetype n = t.clips.size();
        trackBox_->addItem(t.name + QStringLiteral(" (") + QString::number(n) + QStringLiteral(" clip")
                + (n == 1 ? QString() : QStringLiteral("s")) + u')',
            t.id);
    }
    trackRow->addRow(QStringLiteral("Music track"), trackBox_);
    form->addLayout(trackRow);
    // The starting slider values come from the defaults of Ducker::Settings.
    const Ducker::Settings s;
    struct Row {
        const char* label;
        double value, low, high;
        const char* format;
    };
    // Row order is a contract: settings() reads the sliders by position and fills Ducker::Settings
    // in that order. Moving or inserting a row here means changing it there too, or a value ends
    // up in the wrong setting.
    const Row rows[] = {{"Turn the music down by", s.amountDB, -30, -3, "%.0f dB"},
        {"Fade down before talking", s.rampDown, 0.05, 1.5, "%.2f s"},
        {"Fade back up after", s.rampUp, 0.1, 3, "%.2f s"},
        {"Stay down through pauses shorter than", s.mergeGap, 0.2, 3, "%.1f s"},
        {"Talking is louder than", s.thresholdDB, -55, -25, "%.0f dB"}};
    // The captions share one column, as wide as the longest.
    const QFontMetricsF metrics(TFonts::body(11));
    // Starts from the shared caption width, so the column can grow for a long label but never gets
    // narrower than that. The result is rounded up when passed on, since cutting off the fraction
    // could clip the longest text.
    double captionWidth = RowParts::captionWidth;
    for (const Row& r : rows)
        captionWidth = std::max(captionWidth, metrics.horizontalAdvance(QString::fromUtf8(r.label)));
    for (const Row& r : rows) {
        auto* slider = new ValueRow(QString::fromUtf8(r.label), r.value, r.low, r.high, look, nullptr,
            QString::fromUtf8(r.format), voiceReadoutWidth, int(std::ceil(captionWidth)), formBox);
        slider->setReadoutInk(&Look::text, look);
        form->addWidget(slider);
        sliders_.append(slider);
    }
    formBox->setFixedHeight(300);
    column->addWidget(formBox);

    SheetFooter footer = sheetFooter(this,
        QStringLiteral("Tip: Undo first if you want to try different settings. Running it twice dips twice."),
        11, QStringLiteral("Duck the Music"), look, Qt::AlignVCenter);
    cancel_ = footer.cancel;
    duck_ = footer.confirm;
    column->addLayout(footer.row);
    connect(cancel_, &QPushButton::clicked, this, [this] { close_(); });
    connect(duck_, &QPushButton::clicked, this, [this] { duck(); });

    // The proposed music track is chosen as the sheet opens.
    if (const auto id = VoiceTools::defaultMusicTrackID(model_.project()))
        trackBox_->setCurrentIndex(trackBox_->findData(*id));
    // Set once by hand because the signal is connected only afterwards and so misses the initial
    // choice.
    duck_->setEnabled(musicTrack().has_value());
    connect(trackBox_, &QComboBox::currentIndexChanged, this,
        [this] { duck_->setEnabled(musicTrack().has_value()); });
    new SheetKeys(
        this, [this] { close_(); }, [this] { duck(); });
}

QList<Track> DuckingSheet::audioTracks() const
{
    QList<Track> out;
    // Empty audio tracks are skipped, so with no clips on any audio track the list is empty and
    // ducking stays disabled.
    for (const Track& t : model_.project().tracks)
        if (t.kind == TrackKind::audio && !t.clips.isEmpty())
            out.append(t);
    return out;
}

Ducker::Settings DuckingSheet::settings() const
{
    return {sliders_[0]->value(), sliders_[1]->value(), sliders_[2]->value(), sliders_[3]->value(),
        sliders_[4]->value()};
}

std::optional<QUuid> DuckingSheet::musicTrack() const
{
    if (trackBox_->currentIndex() < 0)
        return std::nullopt;
    return trackBox_->currentData().toUuid();
}

void DuckingSheet::duck()
{
    // SheetKeys calls this directly, not through the button, so the disabled state has to be
    // checked here as well.
    if (!duck_->isEnabled())
        return;
    if (const auto id = musicTrack())
        (void)VoiceTools::duckMusic(model_, *id, settings());
    // Comes last because the callback belongs to the caller and may dispose of the sheet; no
    // member should be used after it.
    close_();
}

} // namespace tx
