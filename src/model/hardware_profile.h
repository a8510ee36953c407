// Facts about the computer the program runs on: model, processor, cores, memory, graphics devices
// (for information: frames are rendered on the processor), hardware video encoders FFmpeg offers,
// a rough machine class and a report of all of these as lines of text. Facts are read from /proc,
// /sys and /etc once per process; read(root) reads them from another root for tests. Any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tx {

struct GPUInfo {
    quint64 id = 0; // the DRM card number
    QString name;
    double memoryGB = 0; // dedicated video memory in GiB; 0 when the driver does not say
    bool lowPower = false;
    bool external = false; // on a removable connection
    bool unified = false; // shares the system memory (integrated)
    quint32 vendor = 0; // PCI vendor identifier; 0 for a device that is not on PCI

    QString kind() const;
    bool operator==(const GPUInfo&) const = default;
};

struct HardwareFacts {
    QString modelID = QStringLiteral("Computer");
    QString architecture; // as QSysInfo names it: "x86_64", "arm64", …
    QString cpuName;
    int physicalCores = 1;
    int logicalCores = 1;
    std::optional<int> performanceCores; // on processors with big and little cores
    quint64 memoryBytes = 0;
    std::vector<GPUInfo> gpus;
    QStringList hardwareEncoders; // subset of "H.264", "HEVC", in that order
    QString distribution; // PRETTY_NAME of os-release

    bool arm() const;
    double memoryGB() const { return double(memoryBytes) / double(1ull << 30); }
};

class HardwareProfile {
public:
    // Reads everything except the encoders from root ("/" for this computer): proc/cpuinfo,
    // proc/meminfo, sys/devices/system/{cpu,memory}, sys/class/dmi/id, proc/device-tree/model,
    // sys/class/drm and etc/os-release. architecture: empty means this process's.
    static HardwareFacts read(const QString& root = QStringLiteral("/"), const QString& architecture = {});

    // Families with a hardware encoder in the output of "ffmpeg -hide_banner -encoders", kept only
    // where a matching graphics device is present, sorted and without duplicates.
    static QStringList encodersFrom(const QString& ffmpegEncoders, const std::vector<GPUInfo>& gpus);
    // Runs the FFmpeg program (TX_FFMPEG, else PATH) with an argument list; empty on failure.
    static QStringList probeEncoders(const std::vector<GPUInfo>& gpus);

    // This computer's facts, read once; the encoders are probed once, on first use of report().
    static const HardwareFacts& facts();
    static const QStringList& hardwareEncoders();

    static QString modelID() { return facts().modelID; }
    static QString cpuName() { return facts().cpuName; }
    static int physicalCores() { return facts().physicalCores; }
    static int logicalCores() { return facts().logicalCores; }
    static std::optional<int> performanceCores() { return facts().performanceCores; }
    static double memoryGB() { return facts().memoryGB(); }
    static const std::vector<GPUInfo>& gpus() { return facts().gpus; }
    // True on an ARM processor (the cores line then names the performance cores).
    static bool arm() { return facts().arm(); }

    // "Studio (solid all-rounder)" etc., from cores, memory and graphics devices.
    static double classScore(const HardwareFacts& facts);
    static QString classLabel(const HardwareFacts& facts);
    static QString classLabel();

    // "ARM", "x86-64" or the architecture's own name.
    static QString architectureLabel(const QString& architecture);

    // One text per line: model, processor, cores, memory, graphics, encoders, machine class.
    static QStringList report(const HardwareFacts& facts);
    static QStringList report();
};

} // namespace tx
