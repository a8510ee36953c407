/*
 * Builds the voice wiring once, then serves menu entries and sheets from it. The synthesiser,
 * clock and recordings folder set at installation reach the speech sheet through the shared
 * services; the ducking sheet needs only the model. Sheets take the look in force when they are
 * opened.
 */
#include "wire_voice.h"

#include "platform/speech/espeak_synthesizer.h"
#include "platform/sys/clock.h"
#include "platform/sys/defaults.h"
#include "tools/voice/speech_maker.h"
#include "tools/voice/voice_preset.h"
#include "ui/theme/look.h"
#include "ui/theme/settings_hub.h"
#include "ui/voice/ducking_sheet.h"
#include "ui/voice/speech_sheet.h"

namespace tx {

namespace {

Look sheetLook()
{
    return SettingsHub::shared().look();
}

} // namespace

QList<MenuItem> VoiceWiring::items(
    EditorDocument& model, const std::function<void(CaptionsVoiceSheet)>& show) const
{
    // The entries keep this bare pointer, so the menu must not be used after the document is gone.
    // The show callback is copied into its entries instead, because the caller's reference may end
    // first.
    EditorDocument* m = &model;
    QList<MenuItem> presets;
    for (const VoicePreset& p : VoicePreset::all())
        presets.append(MenuItem::entry(p.name, [m, id = p.id] {
            // Only the id was captured, so the preset is looked up again when chosen; an id no
            // longer listed does nothing.
            for (const VoicePreset& preset : VoicePreset::all())
                if (preset.id == id)
                    VoiceTools::applyVoice(*m, preset);
        }));
    presets.append(MenuItem::divider());
    presets.append(
        MenuItem::entry(QStringLiteral("Remove Voice Effect"), [m] { VoiceTools::removeVoice(*m); }));
    return {
        MenuItem::entry(QStringLiteral("Text to Speech\u2026"), [show] { show(CaptionsVoiceSheet::speech); }),
        MenuItem::entry(
            QStringLiteral("Duck Music Under Voices\u2026"), [show] { show(CaptionsVoiceSheet::ducking); }),
        MenuItem::sub(QStringLiteral("Voice Changer (selected clip)"), presets)};
}

QWidget* VoiceWiring::sheet(EditorModel& model, CaptionsVoiceSheet which, TimelineSheets::Close close) const
{
    switch (which) {
    case CaptionsVoiceSheet::speech:
        return new SpeechSheet(model, services, Defaults::standard(), std::move(close), sheetLook());
    case CaptionsVoiceSheet::ducking:
        return new DuckingSheet(model, std::move(close), sheetLook());
    case CaptionsVoiceSheet::captions:
        break;
    }
    return nullptr;
}

std::shared_ptr<VoiceWiring> installVoice()
{
    auto voice = std::make_shared<VoiceWiring>();
    voice->synth = std::make_shared<EspeakSynthesizer>();
    // A plain pointer: the shared pointer beside it in the wiring keeps the synthesiser alive.
    voice->services.synth = voice->synth.get();
    voice->services.clock = &Clock::system();
    voice->services.folder = [] { return SpeechMaker::folder(); };
    return voice;
}

} // namespace tx
