/*
 * Lets the user type a text, pick a voice, hear it and send it to the timeline. The settings store
 * is the one record of the chosen voice: the list writes to it and voiceID() reads it back, while
 * speed and pitch are read from their rows when needed. Changes of text, voice or preview state
 * run through refresh(), which sets the buttons. Adding and cancelling both stop the preview
 * before they call the close action.
 */
#include "ui/voice/speech_sheet.h"

#include "platform/sys/defaults.h"
#include "tools/voice/speech_preview.h"
#include "ui/kit/sheet_parts.h"
#include "ui/kit/value_row.h"
#include "ui/theme/tfonts.h"
#include "ui/voice/sheet_header.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tx {

// The model and the settings are held by reference and must outlive the sheet. services.synth must
// be set, as it is dereferenced here for the preview and again below for the voice list, and close
// must be callable, since it is called without a check.
SpeechSheet::SpeechSheet(EditorModel& model, const SpeechServices& services, Defaults& defaults,
    std::function<void()> close, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , services_(services)
    , defaults_(defaults)
    , close_(std::move(close))
    , preview_(new SpeechPreview(*services.synth, this))
{
    setFixedWidth(640);
    auto* column = sheetColumn(this, look, 22);
    column->addWidget(new SheetHeader(QStringLiteral("text.bubble"), QStringLiteral("Text to Speech"),
        QStringLiteral(
            "Type what the voice should say. Tavrix records it with a voice installed on this computer "
            "(free, nothing goes online) and puts it on an audio track at the playhead."),
        look, this));

    text_ = new QPlainTextEdit(this);
    text_->setFont(TFonts::body(13));
    text_->setFixedHeight(120);
    text_->setTabChangesFocus(true);
    column->addWidget(text_);

    auto* formBox = new QWidget(this);
    auto* form = new QVBoxLayout(formBox);
    auto* voiceRow = new QFormLayout;
    voiceBox_ = new QComboBox(formBox);
    voiceRow->addRow(QStringLiteral("Voice"), voiceBox_);
    form->addLayout(voiceRow);
    // A stored number from an older range is shown held to today's.
    const auto held = [this](const QString& key, double fallback, double lo, double hi) {
        // With the speed's range of 0.2 to 0.75, a stored 0.9 is shown as 0.75, and a missing
        // number gives the fallback. The store itself is not written here.
        return std::clamp(defaults_.number(key).value_or(fallback), lo, hi);
    };
    speed_ = new ValueRow(
        QStringLiteral("Speed"), held(rateKey, SpeechSynthesizer::defaultRate, 0.2, 0.75), 0.2, 0.75, look,
        [this](double v) { defaults_.setNumber(rateKey, v); }, QStringLiteral("%.2f"), voiceReadoutWidth);
    pitch_ = new ValueRow(
        QStringLiteral("Pitch"), held(pitchKey, 1.0, 0.5, 2.0), 0.5, 2.0, look,
        [this](double v) { defaults_.setNumber(pitchKey, v); }, QStringLiteral("%.2f\u00D7"),
        voiceReadoutWidth);
    for (ValueRow* row : {speed_, pitch_}) {
        row->setReadoutInk(&Look::text, look);
        form->addWidget(row);
    }
    formBox->setFixedHeight(170);
    column->addWidget(formBox);

    previewButton_ = new QPushButton(QStringLiteral("Preview"), this);
    SheetFooter footer = sheetFooter(this,
        QStringLiteral("More voices: install the espeak-ng-data and mbrola voice packages of your system."),
        10.5, QStringLiteral("Add to Timeline"), look, Qt::AlignVCenter);
    footer.row->insertWidget(0, previewButton_, 0, Qt::AlignVCenter);
    cancel_ = footer.cancel;
    add_ = footer.confirm;
    column->addLayout(footer.row);

    // The voices as the sheet appears; a stored voice that is gone gives way to the first one.
    voices_ = SpeechMaker::voices(*services_.synth);
    for (const SpeechMaker::Voice& v : voices_)
        voiceBox_->addItem(v.label(), v.id);
    // After this step the store names a voice in the list, or nothing when no voice was found. In
    // that case the index is -1 and "Add to Timeline" stays disabled.
    const QString stored = defaults_.string(voiceKey).value_or(QString());
    if (voiceBox_->findData(stored) < 0)
        defaults_.setString(voiceKey, voices_.isEmpty() ? QString() : voices_.first().id);
    voiceBox_->setCurrentIndex(voiceBox_->findData(defaults_.string(voiceKey).value_or(QString())));

    // Qt sends activated only for a choice by the user, so the selection made by code above does
    // not write to the store.
    connect(voiceBox_, &QComboBox::activated, this, [this](int index) {
        defaults_.setString(voiceKey, voiceBox_->itemData(index).toString());
        refresh();
    });
    connect(text_, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
    // Speech can also end by itself; this turns the button from "Stop" back to "Preview" without a
    // click.
    connect(preview_, &SpeechPreview::speakingChanged, this, [this] { refresh(); });
    connect(previewButton_, &QPushButton::clicked, this, [this] { togglePreview(); });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        preview_->stop();
        close_();
    });
    connect(add_, &QPushButton::clicked, this, [this] { addToTimeline(); });
    new SheetKeys(
        this,
        [this] {
            preview_->stop();
            close_();
        },
        [this] { addToTimeline(); });
    // The text starts empty, so this first call disables both Preview and Add.
    refresh();
}

SpeechSheet::~SpeechSheet() = default;

QString SpeechSheet::voiceID() const
{
    return defaults_.string(voiceKey).value_or(QString());
}

// Text of spaces and line breaks alone counts as blank. Preview asks only for text, while adding
// also needs a voice.
void SpeechSheet::refresh()
{
    const bool blank = text_->toPlainText().trimmed().isEmpty();
    previewButton_->setText(preview_->speaking() ? QStringLiteral("Stop") : QStringLiteral("Preview"));
    previewButton_->setEnabled(!blank);
    add_->setEnabled(!blank && !voiceID().isEmpty());
}

void SpeechSheet::togglePreview()
{
    if (preview_->speaking()) {
        preview_->stop();
        return;
    }
    preview_->speak(
        SpeechMaker::utterance(text_->toPlainText(), voiceID(), speed_->value(), pitch_->value()));
}

void SpeechSheet::addToTimeline()
{
    // The sheet's confirm key comes here without passing through the button, so the button's state
    // is checked again; otherwise Return could add a blank text.
    if (!add_->isEnabled())
        return;
    // The preview is silenced first, then the command gets the text and settings as they are now.
    // Its result is dropped and the sheet closes whatever it was.
    preview_->stop();
    (void)VoiceTools::addSpeech(
        model_, services_, text_->toPlainText(), voiceID(), speed_->value(), pitch_->value());
    close_();
}

// Catches the routes that pass neither Cancel nor Add, such as a parent being hidden; after those
// two it merely stops the preview a second time.
void SpeechSheet::hideEvent(QHideEvent* event)
{
    preview_->stop();
    QWidget::hideEvent(event);
}

} // namespace tx
