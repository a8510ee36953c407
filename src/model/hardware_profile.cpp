/*
 * Reads what a Linux computer is made of from the text files under proc, sys and etc, and turns it
 * into facts, a score and report lines. read() fills one HardwareFacts through a chain of small
 * readers, each of which leaves its fields alone when its files are missing, so a partial tree
 * still gives a result. Hardware encoders are found separately, by running ffmpeg and matching its
 * list against the graphics devices found. The parameterless accessors compute once per process
 * and keep the result, while the overloads that take facts work only on what they are given.
 */
#include "model/hardware_profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <algorithm>
#include <map>
#include <set>
#include <unistd.h>

namespace tx {

namespace {

// A file that is missing or cannot be opened gives the same empty text as an empty file, so
// callers need only one test for "nothing there".
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The first line of a sysfs attribute, trimmed; device-tree strings end in a zero byte.
QString readAttribute(const QString& path)
{
    QString text = readText(path);
    const qsizetype end = text.indexOf(QChar(0));
    if (end >= 0)
        text.truncate(end);
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

// Gives no value when the file is missing, empty or not a plain number, which keeps a real 0
// (package 0, core 0) apart from an absent attribute.
std::optional<quint64> readNumber(const QString& path, int base = 10)
{
    QString text = readAttribute(path);
    // PCI ids are written as "0x8086" but the memory block size as bare hex digits; both forms end
    // up as the same kind of text here.
    if (base == 16 && text.startsWith(QStringLiteral("0x")))
        text = text.mid(2);
    bool ok = false;
    const quint64 value = text.toULongLong(&ok, base);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

// "key : value" blocks of /proc/cpuinfo, one map per processor.
std::vector<std::map<QString, QString>> cpuinfoBlocks(const QString& text)
{
    // Starting with one empty block means back() is valid from the first line on.
    std::vector<std::map<QString, QString>> blocks(1);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            // Several blank lines in a row must not open several blocks, so a new one starts only
            // after the current one has content.
            if (!blocks.back().empty())
                blocks.emplace_back();
            continue;
        }
        // Only the first colon splits the line, so a value may contain colons itself. Lines
        // without a colon, or with nothing before it, are dropped.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            blocks.back()[line.left(colon).trimmed()] = line.mid(colon + 1).trimmed();
    }
    // The blank line that ends the text leaves an empty block behind; empty text therefore gives
    // no blocks at all.
    if (blocks.back().empty())
        blocks.pop_back();
    return blocks;
}

// Names the processor and counts its threads and cores. The thread count prefers cpuinfo and the
// core count prefers the sysfs topology, each falling back to the other source and then to a last
// resort. facts.architecture must already be set, because the fallback name depends on it.
void readProcessor(const QString& root, HardwareFacts& facts)
{
    const auto blocks = cpuinfoBlocks(readText(root + QStringLiteral("proc/cpuinfo")));
    int logical = 0;
    std::set<std::pair<QString, QString>> cpuinfoCores;
    for (const auto& block : blocks) {
        // Some ARM kernels add a closing block that describes the board; without a "processor" key
        // it is not a thread and must not be counted.
        if (!block.contains(QStringLiteral("processor")))
            continue;
        ++logical;
        if (facts.cpuName.isEmpty() && block.contains(QStringLiteral("model name")))
            facts.cpuName = block.at(QStringLiteral("model name"));
        // Core ids repeat from package to package, so the package id is part of the key. Two
        // threads of one core insert the same pair, which the set keeps once.
        if (block.contains(QStringLiteral("core id")))
            cpuinfoCores.emplace(block.contains(QStringLiteral("physical id"))
                    ? block.at(QStringLiteral("physical id"))
                    : QString(),
                block.at(QStringLiteral("core id")));
    }
    if (facts.cpuName.isEmpty())
        facts.cpuName = facts.arm()
            ? QStringLiteral("ARM processor")
            : HardwareProfile::architectureLabel(facts.architecture) + QStringLiteral(" processor");

    // Physical cores from the kernel's topology: one (package, core) pair per core.
    const QDir cpus(root + QStringLiteral("sys/devices/system/cpu"));
    // The digits keep out neighbours such as "cpufreq" and "cpuidle".
    static const QRegularExpression cpuName(QStringLiteral("^cpu[0-9]+$"));
    std::set<std::pair<quint64, quint64>> topologyCores;
    std::map<std::pair<quint64, quint64>, quint64> capacity;
    int topologyThreads = 0;
    for (const QString& name : cpus.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!cpuName.match(name).hasMatch())
            continue;
        const QString dir = cpus.filePath(name);
        const auto package = readNumber(dir + QStringLiteral("/topology/physical_package_id"));
        const auto core = readNumber(dir + QStringLiteral("/topology/core_id"));
        if (!package || !core)
            continue; // offline processors have no topology
        ++topologyThreads;
        topologyCores.emplace(*package, *core);
        if (auto c = readNumber(dir + QStringLiteral("/cpu_capacity")))
            capacity[{*package, *core}] = *c;
    }

    // Topology threads count only when cpuinfo listed no processor.
    facts.logicalCores = logical > 0 ? logical : topologyThreads;
    // sysconf asks the running system, whatever root is, and returns -1 on failure; the max turns
    // that into at least one thread.
    if (facts.logicalCores <= 0)
        facts.logicalCores = int(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
    if (!topologyCores.empty())
        facts.physicalCores = int(topologyCores.size());
    else if (!cpuinfoCores.empty())
        facts.physicalCores = int(cpuinfoCores.size());
    else
        facts.physicalCores = facts.logicalCores;

    // Cores of mixed sizes report different capacities; the biggest ones are the performance cores.
    if (!capacity.empty() && capacity.size() == topologyCores.size()) {
        // Reached only when each core in the topology has a capacity, so a partly reported set
        // never yields a count. With four cores at 1024 and four at 446, lowest and highest differ
        // and performanceCores becomes 4; with equal capacities it is left as it was.
        quint64 lowest = ~0ull, highest = 0;
        for (const auto& [core, c] : capacity) {
            lowest = std::min(lowest, c);
            highest = std::max(highest, c);
        }
        if (lowest != highest)
            facts.performanceCores = int(std::count_if(
                capacity.begin(), capacity.end(), [&](const auto& e) { return e.second == highest; }));
    }
}

// Sets memoryBytes from the first source that works: memory blocks, then MemTotal. With neither,
// the field keeps its value.
void readMemory(const QString& root, HardwareFacts& facts)
{
    // Installed memory: the online memory blocks. MemTotal leaves out what the kernel reserved,
    // which would make a 16 GiB computer read as 15.
    const QString memoryDir = root + QStringLiteral("sys/devices/system/memory");
    // The size is hexadecimal without a prefix: "8000000" is 134217728 bytes, or 128 MiB, so 128
    // online blocks make 16 GiB. Read as decimal it would be far too small.
    if (auto blockSize = readNumber(memoryDir + QStringLiteral("/block_size_bytes"), 16)) {
        quint64 blocks = 0;
        static const QRegularExpression blockName(QStringLiteral("^memory[0-9]+$"));
        for (const QString& name : QDir(memoryDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (blockName.match(name).hasMatch()
                && readAttribute(memoryDir + QLatin1Char('/') + name + QStringLiteral("/online"))
                    == QLatin1String("1"))
                ++blocks;
        }
        // A kernel may give a block size yet list no block as online; the total would then be 0,
        // so MemTotal is used instead.
        if (blocks > 0) {
            facts.memoryBytes = blocks * *blockSize;
            return;
        }
    }
    static const QRegularExpression total(
        QStringLiteral(R"(^MemTotal:\s+(\d+)\s*kB)"), QRegularExpression::MultilineOption);
    const auto match = total.match(readText(root + QStringLiteral("proc/meminfo")));
    // The kernel's "kB" here means 1024 bytes.
    if (match.hasMatch())
        facts.memoryBytes = match.captured(1).toULongLong() * 1024;
}

// PC firmware fills the DMI name, while ARM boards usually describe themselves in the device tree.
// The first one that is not empty wins.
void readModel(const QString& root, HardwareFacts& facts)
{
    for (const QString& path :
        {QStringLiteral("sys/class/dmi/id/product_name"), QStringLiteral("proc/device-tree/model")}) {
        const QString model = readAttribute(root + path);
        if (!model.isEmpty()) {
            facts.modelID = model;
            return;
        }
    }
}

// The file in etc takes precedence, and the one in usr/lib is used only when etc has no
// PRETTY_NAME line.
void readDistribution(const QString& root, HardwareFacts& facts)
{
    static const QRegularExpression pretty(
        QStringLiteral(R"(^PRETTY_NAME=(.*)$)"), QRegularExpression::MultilineOption);
    for (const QString& path : {QStringLiteral("etc/os-release"), QStringLiteral("usr/lib/os-release")}) {
        const auto match = pretty.match(readText(root + path));
        if (!match.hasMatch())
            continue;
        QString value = match.captured(1).trimmed();
        // The quotes are part of the file's shell-like syntax: "Arch Linux" in quotes is stored
        // without them. The size test leaves a lone quote character as it is.
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))))
            value = value.mid(1, value.size() - 2);
        facts.distribution = value;
        return;
    }
}

QString vendorName(quint32 vendor)
{
    switch (vendor) {
    case 0x8086:
        return QStringLiteral("Intel");
    case 0x1002:
        return QStringLiteral("AMD");
    case 0x10de:
        return QStringLiteral("NVIDIA");
    default:
        // An unknown vendor shows its id as at least four hex digits, so 0x0abc reads "Vendor
        // 0abc"; 0 means no id was found and gives an empty name.
        return vendor ? QStringLiteral("Vendor %1").arg(vendor, 4, 16, QLatin1Char('0')) : QString();
    }
}

// Builds one GPUInfo for each DRM card that has a device behind it. The facts are replaced only at
// the end, with the complete sorted list.
void readGraphics(const QString& root, HardwareFacts& facts)
{
    const QDir drm(root + QStringLiteral("sys/class/drm"));
    static const QRegularExpression cardName(QStringLiteral("^card([0-9]+)$"));
    static const QRegularExpression pciAddress(
        QStringLiteral("^[0-9a-f]{4}:[0-9a-f]{2}:[0-9a-f]{2}\\.[0-9a-f]$"));
    std::vector<GPUInfo> gpus;
    for (const QString& name : drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const auto match = cardName.match(name); // connectors ("card0-HDMI-A-1") are skipped
        if (!match.hasMatch())
            continue;
        const QString device = drm.filePath(name) + QStringLiteral("/device");
        if (!QFileInfo::exists(device))
            continue;
        GPUInfo gpu;
        gpu.id = match.captured(1).toULongLong();
        // Devices that are not on PCI have no vendor file; 0 stands for that and selects the plain
        // "Graphics" name below.
        gpu.vendor = quint32(readNumber(device + QStringLiteral("/vendor"), 16).value_or(0));
        QString driver;
        for (const QString& line : readText(device + QStringLiteral("/uevent")).split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("DRIVER=")))
                driver = line.mid(7).trimmed();
        }
        if (gpu.vendor) {
            const auto id = readNumber(device + QStringLiteral("/device"), 16).value_or(0);
            gpu.name = vendorName(gpu.vendor) + QStringLiteral(" graphics ")
                + QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
        } else {
            gpu.name = QStringLiteral("Graphics");
        }
        if (!driver.isEmpty())
            gpu.name += QStringLiteral(" (") + driver + QLatin1Char(')');
        // Only some drivers, such as amdgpu, offer this file. Without it memoryGB keeps its
        // default and adds nothing measured to the score.
        if (auto vram = readNumber(device + QStringLiteral("/mem_info_vram_total")))
            gpu.memoryGB = double(*vram) / double(1ull << 30);
        gpu.external = readAttribute(device + QStringLiteral("/removable")) == QLatin1String("removable");

        // A graphics device on the root PCI bus (no bridge in between), or one that is not on PCI
        // at all (a system-on-chip), is built into the processor's package and shares its memory.
        int pciDepth = 0;
        // The device entry is a symbolic link, so the path has to be resolved before its PCI
        // addresses can be counted. A path ending in 0000:00:02.0 directly under pci0000:00 has
        // depth 1, since the bus name does not match; 0000:00:01.0/0000:01:00.0 has depth 2 and
        // counts as a separate card.
        for (const QString& part : QFileInfo(device).canonicalFilePath().split(QLatin1Char('/'))) {
            if (pciAddress.match(part).hasMatch())
                ++pciDepth;
        }
        gpu.unified = pciDepth <= 1;
        gpu.lowPower = gpu.unified;
        gpus.push_back(gpu);
    }
    // Directory order is by name, which puts card10 before card2; sorting by number keeps the
    // report's numbering in card order.
    std::sort(gpus.begin(), gpus.end(), [](const GPUInfo& a, const GPUInfo& b) { return a.id < b.id; });
    facts.gpus = std::move(gpus);
}

} // namespace

// The order of the tests decides: shared memory outranks the external flag, and that outranks low
// power.
QString GPUInfo::kind() const
{
    if (unified)
        return QStringLiteral("Integrated GPU (shared memory)");
    if (external)
        return QStringLiteral("External GPU (eGPU)");
    if (lowPower)
        return QStringLiteral("Built-in graphics");
    return QStringLiteral("Graphics card");
}

bool HardwareFacts::arm() const
{
    return architecture.startsWith(QStringLiteral("arm"))
        || architecture.startsWith(QStringLiteral("aarch64"));
}

QString HardwareProfile::architectureLabel(const QString& architecture)
{
    if (architecture.startsWith(QStringLiteral("arm")) || architecture.startsWith(QStringLiteral("aarch64")))
        return QStringLiteral("ARM");
    if (architecture == QLatin1String("x86_64"))
        return QStringLiteral("x86-64");
    return architecture;
}

// Runs the readers against a folder laid out like the root of a file system. An empty architecture
// means that of the running processor.
HardwareFacts HardwareProfile::read(const QString& rootFolder, const QString& architecture)
{
    // The readers append relative paths such as "proc/cpuinfo" directly, so root must end in a
    // slash. An empty folder becomes "/".
    const QString root = rootFolder.endsWith(QLatin1Char('/')) ? rootFolder : rootFolder + QLatin1Char('/');
    HardwareFacts facts;
    facts.architecture = architecture.isEmpty() ? QSysInfo::currentCpuArchitecture() : architecture;
    readModel(root, facts);
    readProcessor(root, facts);
    readMemory(root, facts);
    readGraphics(root, facts);
    readDistribution(root, facts);
    return facts;
}

QStringList HardwareProfile::encodersFrom(const QString& ffmpegEncoders, const std::vector<GPUInfo>& gpus)
{
    auto hasVendor = [&](quint32 vendor) {
        return std::any_of(gpus.begin(), gpus.end(), [&](const GPUInfo& g) { return g.vendor == vendor; });
    };
    // FFmpeg lists every encoder it was built with; a family counts only with a device to run it.
    static const QRegularExpression line(
        QStringLiteral(R"(^\s*V\S{5}\s+(h264|hevc)_(nvenc|qsv|amf|vaapi)\s)"),
        QRegularExpression::MultilineOption);
    // Several APIs can offer the same family; the set keeps each name once and in a fixed order.
    std::set<QString> families;
    for (auto it = line.globalMatch(ffmpegEncoders); it.hasNext();) {
        const auto match = it.next();
        const QString api = match.captured(2);
        const bool present = api == QLatin1String("nvenc") ? hasVendor(0x10de)
            : api == QLatin1String("qsv")                  ? hasVendor(0x8086)
            : api == QLatin1String("amf")                  ? hasVendor(0x1002)
                                                           : !gpus.empty();
        if (present)
            families.insert(match.captured(1) == QLatin1String("h264") ? QStringLiteral("H.264")
                                                                       : QStringLiteral("HEVC"));
    }
    return QStringList(families.begin(), families.end());
}

// Blocks the calling thread while ffmpeg runs, up to 5 seconds for the start and 10 for the
// finish. Every failure gives an empty list, the same answer as having no encoder.
QStringList HardwareProfile::probeEncoders(const std::vector<GPUInfo>& gpus)
{
    // encodersFrom accepts nothing without a device, so starting the process would be wasted.
    if (gpus.empty())
        return {};
    QString program = qEnvironmentVariable("TX_FFMPEG");
    if (program.isEmpty())
        program = QStringLiteral("ffmpeg");
    QProcess ffmpeg;
    ffmpeg.setProgram(program);
    ffmpeg.setArguments({QStringLiteral("-hide_banner"), QStringLiteral("-encoders")});
    // Only standard output is parsed; keeping the channels apart stops warnings from mixing into
    // the list.
    ffmpeg.setProcessChannelMode(QProcess::SeparateChannels);
    ffmpeg.start();
    if (!ffmpeg.waitForStarted(5000))
        return {};
    if (!ffmpeg.waitForFinished(10000)) {
        ffmpeg.kill();
        // The process must have ended before the QProcess object goes out of scope, so the kill is
        // followed by a wait.
        ffmpeg.waitForFinished();
        return {};
    }
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return {};
    return encodersFrom(QString::fromUtf8(ffmpeg.readAllStandardOutput()), gpus);
}

const HardwareFacts& HardwareProfile::facts()
{
    // Initialised on the first call, with other threads waiting for it; hardware added later is
    // not noticed. Its encoder list stays unfilled, because read() never runs ffmpeg.
    static const HardwareFacts facts = read();
    return facts;
}

const QStringList& HardwareProfile::hardwareEncoders()
{
    // An empty result is kept too, so a probe that failed is not tried again in this run.
    static const QStringList encoders = probeEncoders(facts().gpus);
    return encoders;
}

// Weighs cores, memory and graphics in one number. With 8 cores, 16 GB and one separate 8 GB card
// it is 8 + 2 + 4 + 0 = 14. With 4 cores, 8 GB and only integrated graphics without a memory
// figure it is 4 + 1 + 0 - 2 = 3.
double HardwareProfile::classScore(const HardwareFacts& facts)
{
    double largest = 0;
    int discrete = 0;
    for (const GPUInfo& gpu : facts.gpus) {
        if (!gpu.lowPower || gpu.unified)
            largest = std::max(largest, gpu.memoryGB);
        if (!gpu.lowPower)
            ++discrete;
    }
    // The first separate card adds nothing, each further one adds 2, and having none costs 2.
    return facts.physicalCores + facts.memoryGB() * 0.125 + largest / 2 + 2.0 * (discrete - 1);
}

// Each limit belongs to the class above it: a score of exactly 8 is already "Studio" and exactly
// 16 is "Pro".
QString HardwareProfile::classLabel(const HardwareFacts& facts)
{
    const double score = classScore(facts);
    if (score < 8)
        return QStringLiteral("Cobbel (lighter machine: Tavrix keeps preview light so it stays smooth)");
    if (score < 16)
        return QStringLiteral("Studio (solid all-rounder)");
    if (score < 28)
        return QStringLiteral("Pro (lots of power for many tracks and heavy effects)");
    return QStringLiteral("Orvalle (top-end workstation)");
}

QString HardwareProfile::classLabel()
{
    return classLabel(facts());
}

QStringList HardwareProfile::report(const HardwareFacts& facts)
{
    QStringList lines;
    lines << QStringLiteral("Model: ") + facts.modelID + QStringLiteral("  ·  ")
            + architectureLabel(facts.architecture) + QStringLiteral(" computer");
    QString cpu = facts.cpuName;
    static const QRegularExpression edges(QStringLiteral("^[ \\t]+|[ \\t]+$"));
    lines << QStringLiteral("Processor: ") + cpu.remove(edges);
    QString cores
        = QStringLiteral("Cores: %1 physical, %2 threads").arg(facts.physicalCores).arg(facts.logicalCores);
    // The count is shown on ARM only, although readProcessor fills it for any processor with mixed
    // capacities.
    if (facts.arm() && facts.performanceCores)
        cores += QStringLiteral(" (%1 performance cores)").arg(*facts.performanceCores);
    lines << cores;
    lines << QString::asprintf("Memory: %.0f GB", facts.memoryGB());
    if (facts.gpus.empty())
        lines << QStringLiteral("Graphics: none found");
    for (std::size_t i = 0; i < facts.gpus.size(); ++i) {
        const GPUInfo& gpu = facts.gpus[i];
        // asprintf takes C strings, so names pass through qUtf8Printable, whose temporaries live
        // until the statement ends. The number is the position in the list, from 1, not the card's
        // id.
        lines << QString::asprintf("Graphics %d: %s, %s, %.1f GB usable", int(i + 1),
            qUtf8Printable(gpu.name), qUtf8Printable(gpu.kind()), gpu.memoryGB);
    }
    lines << QStringLiteral("Hardware video encoders: ")
            + (facts.hardwareEncoders.isEmpty() ? QStringLiteral("none found (exports use the processor)")
                                                : facts.hardwareEncoders.join(QStringLiteral(", ")));
    lines << QStringLiteral("Machine class: ") + classLabel(facts);
    return lines;
}

QStringList HardwareProfile::report()
{
    // Works on a copy, since the cached facts are const and shared; the encoders are added to the
    // copy only, and the first call may wait for ffmpeg.
    HardwareFacts withEncoders = facts();
    withEncoders.hardwareEncoders = hardwareEncoders();
    return report(withEncoders);
}

} // namespace tx
