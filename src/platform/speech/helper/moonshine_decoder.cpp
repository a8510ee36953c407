#include "helper/moonshine_decoder.h"

#include "platform/speech/sherpa_onnx_api.h"
#include "platform/speech/speech_protocol.h"
#include "platform/speech/utterances.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <fstream>
#include <optional>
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

using SpeechRuntime::decoderFile;
using SpeechRuntime::encoderFile;
using SpeechRuntime::tokensFile;

std::string quoted(const std::string& text)
{
    return "\u201C" + text + "\u201D";
}

// What a crash while a file is loaded leaves, and where: set before each file, written by the
// handlers below (nothing but write and _exit there).
char crashText[4096];
std::size_t crashSize = 0;
int crashOutput = STDOUT_FILENO;

[[noreturn]] void leaveCrashText()
{
    if (crashSize > 0) {
        [[maybe_unused]] const ssize_t n = ::write(crashOutput, crashText, crashSize);
    }
    ::_exit(6);
}

// An exception nothing catches (a model the runtime cannot read).
[[noreturn]] void onTerminate()
{
    leaveCrashText();
}

void onCrashSignal(int)
{
    leaveCrashText();
}

// While it lives, a crash (a bad access, a bus error on a file cut short under its mapping, an
// illegal instruction) or an exception nothing catches ends the program with the crash text, on a
// stack of its own; afterwards everything is as before.
class CrashText {
public:
    explicit CrashText(int output)
    {
        crashOutput = output;
        stack_.ss_sp = stackBytes_;
        stack_.ss_size = sizeof stackBytes_;
        stack_.ss_flags = 0;
        ::sigaltstack(&stack_, &oldStack_);
        struct sigaction action { };
        action.sa_handler = onCrashSignal;
        action.sa_flags = SA_ONSTACK | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < signals_.size(); ++i)
            ::sigaction(signals_[i], &action, &old_[i]);
        terminate_ = std::set_terminate(onTerminate);
    }
    ~CrashText()
    {
        std::set_terminate(terminate_);
        for (std::size_t i = 0; i < signals_.size(); ++i)
            ::sigaction(signals_[i], &old_[i], nullptr);
        ::sigaltstack(&oldStack_, nullptr);
        crashSize = 0;
    }
    CrashText(const CrashText&) = delete;
    CrashText& operator=(const CrashText&) = delete;

    static void set(const std::string& text)
    {
        crashSize = std::min(text.size(), sizeof crashText);
        std::memcpy(crashText, text.data(), crashSize);
    }

private:
    static constexpr std::array<int, 4> signals_ = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
    std::array<struct sigaction, 4> old_ {};
    stack_t stack_ {};
    stack_t oldStack_ {};
    std::terminate_handler terminate_ = nullptr;
    alignas(16) char stackBytes_[64 * 1024];
};

// "BASE64 id" on every line, the ids counting up from 0. Read no further than a token table of
// the model can reach.
bool tokenTable(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int id = 0;
    std::int64_t read = 0;
    while (std::getline(in, line)) {
        read += std::int64_t(line.size()) + 1;
        if (read > SpeechRuntime::files.back().largest || id >= MoonshineDecoder::tokenCount)
            return false;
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

std::int64_t sizeOf(const std::string& path)
{
    struct stat s { };
    return ::stat(path.c_str(), &s) == 0 ? std::int64_t(s.st_size) : -1;
}

} // namespace

MoonshineDecoder::~MoonshineDecoder()
{
    if (recognizer_ && api_)
        api_->destroy(static_cast<const SherpaOnnx::OfflineRecognizer*>(recognizer_));
    delete api_;
    // The libraries stay loaded: their threads may still be winding down.
}

bool MoonshineDecoder::load(const std::string& folder, const LoadOptions& options, std::string* why)
{
    auto fail = [&](const std::string& what) {
        *why = SpeechRuntime::incomplete(what, folder);
        return false;
    };
    if (const std::optional<SpeechRuntime::Problem> problem = SpeechRuntime::check(folder, options.cache)) {
        *why = SpeechRuntime::sentence(*problem, folder);
        return false;
    }
    const std::string base = folder + '/';
    for (const auto& [name, size] :
        {std::pair {encoderFile, encoderSize}, std::pair {decoderFile, decoderSize}})
        if (sizeOf(base + name) != size)
            return fail(quoted(name) + " is not the model Tavrix is built for");
    if (!tokenTable(base + tokensFile))
        return fail(quoted(tokensFile) + " is not the token table of the model");

    const CrashText crash(options.crashOutput);
    auto loading = [&](const std::string& file) {
        CrashText::set(options.loading ? options.loading(file) : std::string());
    };
    // ONNX Runtime first, on its own, so that a crash inside it names it; the API library then finds
    // it loaded under its name.
    loading(SherpaOnnx::runtimeLibrary);
    void* runtime = ::dlopen((base + SherpaOnnx::runtimeLibrary).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!runtime)
        return fail(quoted(SherpaOnnx::runtimeLibrary) + " could not be loaded");
    loading(SherpaOnnx::library);
    library_ = ::dlopen((base + SherpaOnnx::library).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_)
        return fail(quoted(SherpaOnnx::library) + " could not be loaded");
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
    config.model_config.num_threads = options.threads;
    config.model_config.provider = "cpu";
    config.decoding_method = "greedy_search";
    // The recogniser reads the encoder, the decoder and the token table: announced as the encoder,
    // which SpeechRuntime::crashedLoading tells as the whole model.
    loading(encoderFile);
    recognizer_ = api_->create(&config);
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
