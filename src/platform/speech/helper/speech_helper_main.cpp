// tavrix-speech: the editor's speech recogniser, run by the editor as a child process so that a
// model that crashes the library, makes it end the process or never finishes loading cannot take
// the editor with it. Started as
//   tavrix-speech --parent <pid> --moonshine <folder>     (English: the speech runtime's model)
//   tavrix-speech --parent <pid> --hmm <folder> --lm <file> --dict <file>     (a PocketSphinx model)
// it loads the model, then recognises the sound it reads from its standard input and answers on
// its standard output (see speech_protocol.h). It ends when its input ends, and is killed when the
// thread of the editor that started it ends.
//
//   tavrix-speech --transcribe <file> [--moonshine <folder>]
// recognises the English speech of a sound file (anything the ffmpeg program reads) with the
// speech runtime beside the program, printing "START<TAB>END<TAB>TEXT" (seconds) for every
// utterance: for checks and bug reports. The file is read a minute at a time.
#include "helper/moonshine_decoder.h"
#include "helper/sphinx_decoder.h"
#include "platform/speech/speech_protocol.h"
#include "platform/speech/speech_runtime.h"
#include "platform/speech/utterances.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

static_assert(std::endian::native == std::endian::little, "samples are read as little-endian");

namespace {

using namespace tx;

// Reads exactly `size` bytes; false at the end of the input or on an error.
bool readAll(char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(STDIN_FILENO, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool writeLine(std::string line)
{
    line.push_back('\n');
    const char* data = line.data();
    std::size_t size = line.size();
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

struct Arguments {
    std::string hmm, lm, dict, moonshine, transcribe, cache;
    long parent = 0;
    int threads = 0; // 0: modelThreads
};

bool parseArguments(int argc, char** argv, Arguments& a)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--hmm")
            a.hmm = value;
        else if (key == "--lm")
            a.lm = value;
        else if (key == "--dict")
            a.dict = value;
        else if (key == "--moonshine")
            a.moonshine = value;
        else if (key == "--transcribe")
            a.transcribe = value;
        else if (key == "--cache")
            a.cache = value;
        else if (key == "--parent")
            a.parent = std::strtol(value, nullptr, 10);
        else if (key == "--threads") {
            a.threads = int(std::strtol(value, nullptr, 10));
            if (a.threads < 1 || a.threads > 16)
                return false;
        } else
            return false;
    }
    if (argc % 2 != 1)
        return false;
    if (!a.transcribe.empty())
        return a.hmm.empty() && a.parent == 0;
    const bool sphinx = !a.hmm.empty() && !a.lm.empty() && !a.dict.empty();
    return sphinx != !a.moonshine.empty() && a.parent > 0;
}

// The speech runtime beside the program: <its folder>/../lib/tavrix-speech.
std::string runtimeBesideProgram()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "lib/tavrix-speech";
    std::string exe(path, std::size_t(n));
    return exe.substr(0, exe.rfind('/')) + "/../lib/tavrix-speech";
}

// The model's own threads. One: a caption job's utterances are decoded one after another, each
// a few seconds of sound, and ONNX Runtime's threads share such small steps so poorly that two or
// four of them finish a job no sooner than one (three minutes of dialogue: about 11 s on one
// thread whether the program has one, two or four processors, and no less on two or four threads)
// while they use two and four times its processor time, most of it waiting in a spin between
// steps. sherpa-onnx's C API (release 1.13.4) passes ONNX Runtime no session option (such as
// "session.intra_op.allow_spinning") and reads no environment variable for it; a single thread
// runs every step on the calling thread and so never spins.
//
// Nor can the processor level (TX_CPU_LEVEL) reach the model: ONNX Runtime picks its kernels,
// AVX-512 ones where the processor has them, from the processor's own report (cpuid and the
// operating system's saved state), with no option or environment variable to cap them.
constexpr int modelThreads = 1;

// Answers the editor until its input ends; the exit code.
template <typename Decoder> int serve(Decoder& decoder)
{
    std::vector<std::int16_t> samples(SpeechProtocol::maxSamples);
    for (;;) {
        std::array<char, SpeechProtocol::headerSize> bytes {};
        if (!readAll(bytes.data(), bytes.size()))
            return 0;
        const std::optional<SpeechProtocol::Header> header = SpeechProtocol::readHeader(bytes);
        if (!header)
            return 4;
        if (header->kind == SpeechProtocol::soundKind) {
            if (!readAll(reinterpret_cast<char*>(samples.data()), header->count * sizeof(std::int16_t)))
                return 0;
            if (!decoder.feed(samples.data(), header->count)) {
                writeLine(SpeechProtocol::errorLine("The speech recognizer could not read the sound."));
                return 5;
            }
            continue;
        }
        for (const SphinxDecoder::Token& token : decoder.finish())
            if (!token.text.empty()
                && !writeLine(SpeechProtocol::wordLine(token.start, token.end, token.text)))
                return 0;
        if (!writeLine(std::string(SpeechProtocol::endLine)))
            return 0;
    }
}

// The sound of a file at 16 kHz mono, read by the ffmpeg program through a pipe.
class SoundReader {
public:
    // False when the file is not a local regular file or the program cannot start.
    bool open(const std::string& file)
    {
        char resolved[PATH_MAX];
        struct stat s { };
        if (!::realpath(file.c_str(), resolved) || ::stat(resolved, &s) != 0 || !S_ISREG(s.st_mode))
            return false;
        int pipe[2];
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            return false;
        // The file protocol, so that a name can never be read as another protocol or option.
        std::string input = std::string("file:") + resolved;
        std::vector<std::string> texts {"ffmpeg", "-nostdin", "-v", "error", "-i", input, "-vn", "-f",
            "s16le", "-ac", "1", "-ar", std::to_string(SpeechProtocol::sampleRate), "pipe:1"};
        std::vector<char*> argv;
        for (std::string& t : texts)
            argv.push_back(t.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        const int spawned = ::posix_spawnp(&pid_, "ffmpeg", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        if (spawned != 0) {
            ::close(pipe[0]);
            pid_ = -1;
            return false;
        }
        fd_ = pipe[0];
        return true;
    }
    ~SoundReader()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Up to `count` more samples; fewer only at the end of the sound.
    std::size_t read(std::int16_t* samples, std::size_t count)
    {
        char* data = reinterpret_cast<char*>(samples);
        std::size_t got = 0;
        const std::size_t want = count * sizeof(std::int16_t);
        while (got < want) {
            const ssize_t n = ::read(fd_, data + got, want - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        return got / sizeof(std::int16_t);
    }
    // Whether the program read the whole file.
    bool finished()
    {
        int status = 0;
        const bool ok = pid_ > 0 && ::waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)
            && WEXITSTATUS(status) == 0;
        pid_ = -1;
        return ok;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

// The sample of the quietest 20 ms at or after `from` (as the editor cuts its chunks).
std::size_t quietestPoint(const std::vector<std::int16_t>& sound, std::size_t from)
{
    const std::size_t window = SpeechProtocol::sampleRate / 50, step = window / 2;
    std::size_t best = sound.size();
    double lowest = INFINITY;
    for (std::size_t at = from; at + window <= sound.size(); at += step) {
        double sum = 0;
        for (std::size_t i = at; i < at + window; ++i)
            sum += double(sound[i]) * double(sound[i]);
        if (sum < lowest) {
            lowest = sum;
            best = at + step;
        }
    }
    return best;
}

// Prints the utterances of a file; the exit code.
int transcribe(const Arguments& arguments)
{
    const std::string folder = arguments.moonshine.empty() ? runtimeBesideProgram() : arguments.moonshine;
    MoonshineDecoder decoder;
    MoonshineDecoder::LoadOptions options;
    options.threads = arguments.threads > 0 ? arguments.threads : modelThreads;
    options.cache = arguments.cache;
    options.crashOutput = STDERR_FILENO;
    options.loading
        = [&folder](const std::string& file) { return SpeechRuntime::crashedLoading(file, folder) + '\n'; };
    std::string why;
    if (!decoder.load(folder, options, &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    SoundReader reader;
    if (!reader.open(arguments.transcribe)) {
        std::fprintf(stderr, "The sound file could not be read.\n");
        return 3;
    }
    // A minute at most is held: chunks of up to 50 s are cut at their quietest moment after 38 s.
    constexpr std::size_t rate = SpeechProtocol::sampleRate, longest = 50 * rate, searchFrom = 38 * rate;
    std::vector<std::int16_t> sound;
    std::vector<std::int16_t> block(rate);
    double offset = 0; // seconds of the file before `sound`
    bool ended = false;
    while (!ended || !sound.empty()) {
        while (!ended && sound.size() < longest) {
            const std::size_t want = std::min(block.size(), longest - sound.size());
            const std::size_t n = reader.read(block.data(), want);
            sound.insert(sound.end(), block.begin(), block.begin() + std::ptrdiff_t(n));
            ended = n < want;
        }
        const std::size_t cut
            = ended ? sound.size() : std::max<std::size_t>(quietestPoint(sound, searchFrom), 1);
        for (const Utterances::Utterance& u : Utterances::cut(sound.data(), cut)) {
            std::string text = decoder.recognise(sound.data() + u.first, u.last - u.first);
            const std::size_t from = text.find_first_not_of(' ');
            if (from == std::string::npos)
                continue;
            text = text.substr(from, text.find_last_not_of(' ') + 1 - from);
            std::printf("%.2f\t%.2f\t%s\n", offset + u.start, offset + u.end, text.c_str());
            std::fflush(stdout);
        }
        offset += double(cut) / rate;
        sound.erase(sound.begin(), sound.begin() + std::ptrdiff_t(cut));
    }
    if (!reader.finished()) {
        std::fprintf(stderr, "The sound file could not be read to its end.\n");
        return 3;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A damaged model crashes the library: the crash must not leave a core file, as big as the
    // loaded model, in whatever folder the editor was started from.
    const rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Dies with the editor's thread that started it. The editor may already have gone between
    // the start and this line, which the parent's identity tells.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    Arguments arguments;
    if (!parseArguments(argc, argv, arguments)) {
        std::fprintf(stderr,
            "usage: tavrix-speech --transcribe FILE [--moonshine FOLDER] [--cache FILE] [--threads N]\n");
        return 2;
    }
    if (!arguments.transcribe.empty())
        return transcribe(arguments);
    if (::getppid() != pid_t(arguments.parent))
        return 3;
    std::signal(SIGPIPE, SIG_DFL);

    if (!arguments.moonshine.empty()) {
        MoonshineDecoder moonshine;
        MoonshineDecoder::LoadOptions options;
        options.threads = arguments.threads > 0 ? arguments.threads : modelThreads;
        options.cache = arguments.cache;
        options.loading = [&arguments](const std::string& file) {
            writeLine(SpeechProtocol::loadingLine(file));
            return SpeechProtocol::errorLine(SpeechRuntime::crashedLoading(file, arguments.moonshine)) + '\n';
        };
        std::string why;
        if (!moonshine.load(arguments.moonshine, options, &why)) {
            writeLine(SpeechProtocol::errorLine(why));
            return 1;
        }
        if (!writeLine(std::string(SpeechProtocol::readyLine)))
            return 0;
        return serve(moonshine);
    }
    SphinxDecoder decoder;
    if (!decoder.load(arguments.hmm, arguments.lm, arguments.dict)) {
        writeLine(SpeechProtocol::errorLine("The speech model could not be loaded."));
        return 1;
    }
    if (!writeLine(std::string(SpeechProtocol::readyLine)))
        return 0;
    return serve(decoder);
}
