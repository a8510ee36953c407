#include "helper/moonshine_decoder.h"

#include "platform/speech/sherpa_onnx_api.h"
#include "platform/speech/speech_protocol.h"
#include "platform/speech/utterances.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <fstream>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace tx {

struct MoonshineDecoder::Api {
    SherpaOnnx::GetVersionStr version = nullptr;
    SherpaOnnx::CreateOfflineRecognizer create = nullptr;
    SherpaOnnx::DestroyOfflineRecognizer destroy = nullptr;
    SherpaOnnx::CreateOfflineStream createStream = nullptr;
    SherpaOnnx::DestroyOfflineStream destroyStream = nullptr;
    SherpaOnnx::AcceptWaveformOffline accept = nullptr;
    SherpaOnnx::DecodeOfflineStream decode = nullptr;
    SherpaOnnx::GetOfflineStreamResult result = nullptr;
    SherpaOnnx::DestroyOfflineRecognizerResult destroyResult = nullptr;
};

namespace {

std::string quoted(const std::string& text)
{
    return "\u201C" + text + "\u201D";
}

// The line the program leaves when the library ends it with an exception while loading.
std::string terminateLine;

[[noreturn]] void onTerminate()
{
    std::string line = terminateLine;
    if (!line.empty()) {
        line.push_back('\n');
        [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, line.data(), line.size());
    }
    ::_exit(6);
}

bool regularFile(const std::string& path, std::int64_t* size = nullptr)
{
    struct stat s { };
    if (::stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode))
        return false;
    if (size)
        *size = std::int64_t(s.st_size);
    return true;
}

// "BASE64 id" on every line, the ids counting up from 0.
bool tokenTable(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int id = 0;
    while (std::getline(in, line)) {
        const std::size_t gap = line.find(' ');
        if (gap == 0 || gap == std::string::npos || line.substr(gap + 1) != std::to_string(id))
            return false;
        for (std::size_t i = 0; i < gap; ++i) {
            const char c = line[i];
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '='))
                return false;
        }
        ++id;
    }
    return id == MoonshineDecoder::tokenCount;
}

} // namespace

std::string runtimeProblem(const std::string& what, const std::string& folder)
{
    return "The English speech recognizer is incomplete: " + what + " in " + quoted(folder)
        + ". Run scripts/install-deps, then build (or install) Tavrix again.";
}

MoonshineDecoder::~MoonshineDecoder()
{
    if (recognizer_ && api_)
        api_->destroy(static_cast<const SherpaOnnx::OfflineRecognizer*>(recognizer_));
    delete api_;
    // The library stays loaded: its threads may still be winding down.
}

bool MoonshineDecoder::load(const std::string& folder, int threads, std::string* why)
{
    auto fail = [&](const std::string& what) {
        *why = runtimeProblem(what, folder);
        return false;
    };
    const std::string base = folder + '/';
    for (const char* name :
        {SherpaOnnx::library, SherpaOnnx::runtimeLibrary, encoderFile, decoderFile, tokensFile})
        if (!regularFile(base + name))
            return fail(quoted(name) + " is missing");
    for (const auto& [name, size] :
        {std::pair {encoderFile, encoderSize}, std::pair {decoderFile, decoderSize}}) {
        std::int64_t found = 0;
        regularFile(base + name, &found);
        if (found != size)
            return fail(quoted(name) + " is damaged or not the model Tavrix is built for");
    }
    if (!tokenTable(base + tokensFile))
        return fail(quoted(tokensFile) + " is not the token table of the model");

    // The API library finds the ONNX Runtime beside itself.
    library_ = ::dlopen((base + SherpaOnnx::library).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        const char* error = ::dlerror();
        const std::string text = error ? error : "";
        const char* name = text.find(SherpaOnnx::runtimeLibrary) != std::string::npos
            ? SherpaOnnx::runtimeLibrary
            : SherpaOnnx::library;
        return fail(quoted(name) + " could not be loaded");
    }
    api_ = new Api;
    bool all = true;
    auto find = [&](auto& function, const char* symbol) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(::dlsym(library_, symbol));
        all = all && function;
    };
    find(api_->version, "SherpaOnnxGetVersionStr");
    find(api_->create, "SherpaOnnxCreateOfflineRecognizer");
    find(api_->destroy, "SherpaOnnxDestroyOfflineRecognizer");
    find(api_->createStream, "SherpaOnnxCreateOfflineStream");
    find(api_->destroyStream, "SherpaOnnxDestroyOfflineStream");
    find(api_->accept, "SherpaOnnxAcceptWaveformOffline");
    find(api_->decode, "SherpaOnnxDecodeOfflineStream");
    find(api_->result, "SherpaOnnxGetOfflineStreamResult");
    find(api_->destroyResult, "SherpaOnnxDestroyOfflineRecognizerResult");
    const char* version = all ? api_->version() : nullptr;
    if (!version || std::strcmp(version, SherpaOnnx::version) != 0)
        return fail(quoted(SherpaOnnx::library) + " is not release " + SherpaOnnx::version);

    SherpaOnnx::OfflineRecognizerConfig config;
    std::memset(&config, 0, sizeof config);
    const std::string encoder = base + encoderFile, decoder = base + decoderFile, tokens = base + tokensFile;
    config.feat_config.sample_rate = SpeechProtocol::sampleRate;
    config.feat_config.feature_dim = 80;
    config.model_config.moonshine.encoder = encoder.c_str();
    config.model_config.moonshine.merged_decoder = decoder.c_str();
    config.model_config.tokens = tokens.c_str();
    config.model_config.num_threads = threads;
    config.model_config.provider = "cpu";
    config.decoding_method = "greedy_search";
    // A model the runtime cannot read ends in an exception that nothing catches.
    terminateLine = SpeechProtocol::errorLine(runtimeProblem("the speech model is damaged", folder));
    const std::terminate_handler before = std::set_terminate(onTerminate);
    recognizer_ = api_->create(&config);
    std::set_terminate(before);
    terminateLine.clear();
    if (!recognizer_)
        return fail("the speech model could not be loaded");
    return true;
}

bool MoonshineDecoder::feed(const std::int16_t* samples, std::size_t count)
{
    if (!recognizer_ || count > longestUtterance - utterance_.size())
        return false;
    utterance_.insert(utterance_.end(), samples, samples + count);
    return true;
}

std::string MoonshineDecoder::recognise(const std::int16_t* samples, std::size_t count)
{
    if (!recognizer_ || count == 0)
        return {};
    // The model hears quiet speech best brought up to a level like loud speech's: its peak near full
    // scale, with at most 60 dB of gain.
    int peak = 1;
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    const float gain = std::min(1000.0f, 0.9f / (float(peak) / 32768.0f)) / 32768.0f;
    // Silence around the utterance: speech from its very first sample made the model hear a word
    // before it ("And the weather...").
    const std::size_t margin = SpeechProtocol::sampleRate / 4;
    std::vector<float> sound(count + 2 * margin, 0.0f);
    for (std::size_t i = 0; i < count; ++i)
        sound[margin + i] = float(samples[i]) * gain;
    const auto* recognizer = static_cast<const SherpaOnnx::OfflineRecognizer*>(recognizer_);
    const SherpaOnnx::OfflineStream* stream = api_->createStream(recognizer);
    if (!stream)
        return {};
    api_->accept(stream, SpeechProtocol::sampleRate, sound.data(), std::int32_t(sound.size()));
    api_->decode(recognizer, stream);
    std::string text;
    if (const SherpaOnnx::OfflineRecognizerResult* result = api_->result(stream)) {
        if (result->text)
            text = result->text;
        api_->destroyResult(result);
    }
    api_->destroyStream(stream);
    // Control characters (a byte token of the vocabulary) become blanks.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return text;
}

std::vector<MoonshineDecoder::Token> MoonshineDecoder::finish()
{
    std::vector<Token> tokens;
    const std::vector<std::int16_t> sound = std::exchange(utterance_, {});
    for (const Utterances::Utterance& u : Utterances::cut(sound.data(), sound.size())) {
        const std::string text = recognise(sound.data() + u.first, u.last - u.first);
        for (Utterances::Word& w : Utterances::spread(text, u.start, u.end))
            // A word longer than a token line carries is no word.
            if (w.text.size() <= SpeechProtocol::maxToken)
                tokens.push_back({std::move(w.text), w.start, w.end});
    }
    return tokens;
}

} // namespace tx
