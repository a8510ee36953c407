// tavrix-speech: the editor's speech recogniser, run by the editor as a child process so that a
// model that crashes the library, makes it end the process or never finishes loading cannot take
// the editor with it. Started as
//   tavrix-speech --parent <pid> --hmm <folder> --lm <file> --dict <file>
// it loads the model, then recognises the sound it reads from its standard input and answers on
// its standard output (see speech_protocol.h). It ends when its input ends, and is killed when the
// thread of the editor that started it ends.
#include "helper/sphinx_decoder.h"
#include "platform/speech/speech_protocol.h"

#include <array>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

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
    std::string hmm, lm, dict;
    long parent = 0;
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
        else if (key == "--parent")
            a.parent = std::strtol(value, nullptr, 10);
        else
            return false;
    }
    return argc % 2 == 1 && !a.hmm.empty() && !a.lm.empty() && !a.dict.empty() && a.parent > 0;
}

// Answers the editor until its input ends; the exit code.
int serve(SphinxDecoder& decoder)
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
    if (!parseArguments(argc, argv, arguments))
        return 2;
    if (::getppid() != pid_t(arguments.parent))
        return 3;
    std::signal(SIGPIPE, SIG_DFL);

    SphinxDecoder decoder;
    if (!decoder.load(arguments.hmm, arguments.lm, arguments.dict)) {
        writeLine(SpeechProtocol::errorLine("The speech model could not be loaded."));
        return 1;
    }
    if (!writeLine(std::string(SpeechProtocol::readyLine)))
        return 0;
    return serve(decoder);
}
